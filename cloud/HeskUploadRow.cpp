/*
 * Drives one upload from export to finished meta, as a chain of callbacks on the main thread.
 * handleExportProgress() follows the export, has the file hashed on a worker and queues the row in
 * the upload group. When the group starts the row, run() opens a turn and startTransfer() leads
 * through sendPre(), which finds the resume offset, and sendData(), which streams the rest, to
 * sendMeta(). Failures in between go through retry(message), which either allows another attempt
 * or fails the row. The turn number, the cancelled and paused flags and the group's active element
 * decide whether a late callback may still act.
 */
#include "cloud/HeskUploadRow.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskTransport.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/DockProgress.h"
#include "export/ExportSettings.h"
#include "export/VideoExportFormat.h"
#include "media/PlayerItem.h"
#include "platform/Dispatch.h"
#include "platform/PrivateFiles.h"
#include "platform/SerialQueue.h"
#include "services/DataExtensions.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

QString uploadStatus(const char* key)
{
    return localizedString(key, "Status for upload row (progress)");
}

SerialGroup& uploadGroup()
{
    return HeskApi::shared().serialUploadGroup();
}

// A whole number that fits 64 bits, as JSON carries it (a double): text and fractions are no size.
std::optional<std::int64_t> heskWholeSize(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds lie just inside the 64-bit range (about 9.22e18), so the cast below cannot
    // overflow. 1048576 passes and 10.5 is refused; a negative whole number passes too, and
    // sendData() starts it at byte 0.
    if (number != std::floor(number) || number < -9.2e18 || number > 9.2e18)
        return std::nullopt;
    return std::int64_t(number);
}

SerialQueue& heskDigestQueue()
{
    // Allocated once and never deleted, so no destructor runs at exit while a digest may still be
    // working.
    static SerialQueue* queue = new SerialQueue("HeskUploadDigest");
    return *queue;
}

HeskUploadRow::Delays& heskUploadDelays()
{
    // One shared instance, handed out by reference so that the test setter changes what later
    // calls read. Timers already started keep their old delay.
    static HeskUploadRow::Delays delays;
    return delays;
}

} // namespace

HeskUploadRow::Delays HeskUploadRow::delays()
{
    return heskUploadDelays();
}

void HeskUploadRow::setDelaysForTesting(Delays delays)
{
    heskUploadDelays() = delays;
}

std::shared_ptr<HeskUploadRow> HeskUploadRow::create(
    const QString& name, const QJsonObject& data, HeskUploadVideo video)
{
    return create(name, data, cloudExport(std::move(video)));
}

std::shared_ptr<HeskUploadRow> HeskUploadRow::create(
    const QString& name, const QJsonObject& data, ExportStarter starter)
{
    std::shared_ptr<HeskUploadRow> row(new HeskUploadRow);
    row->m_data = data;
    const QString fileName = Functions::randomString(16) + QStringLiteral(".mp4");
    // A folder of this process, which the next instance to start leaves alone while this one runs.
    row->m_folder = PrivateFiles::makeScratchFolder(QStringLiteral("upload"));
    if (row->m_folder.isEmpty())
        logInternal(QStringLiteral("HeskUploadRow"), QStringLiteral("No private folder for the upload's export"));
    const QString path = row->m_folder.isEmpty() ? QString() : Functions::uniqueFileURL(row->m_folder, fileName, 99);
    // The random base name without ".mp4" becomes the "x-hash" header. It is set once here, so
    // that every request of this row, resumed ones included, carries the same value.
    row->m_fileHash = QFileInfo(path).completeBaseName();
    const QJsonValue organisation = data.value(QStringLiteral("organisation"));
    // Without a text here the organisation stays unset and missingForTransfer() stops the upload
    // after the export.
    if (organisation.isString())
        row->m_organisation = organisation.toString();
    row->url = path;
    row->m_name = name;
    // The row holds the exporter and the exporter holds this handler, so a strong pointer would
    // form a cycle that keeps both alive.
    std::weak_ptr<HeskUploadRow> weak = row;
    row->videoExporter = starter(path, [weak](const VideoExporter::ErrorPointer& error, float progress) {
        if (auto alive = weak.lock())
            alive->handleExportProgress(error, progress);
    });
    if (ExportRowDisplay* display = ExportRowDisplay::shared())
        display->showAndAddRow(row);
    return row;
}

HeskUploadRow::ExportStarter HeskUploadRow::cloudExport(HeskUploadVideo video)
{
    return [video = std::move(video)](const QString& path, VideoExporter::ProgressHandler report) {
        std::shared_ptr<VideoExporter> exporter;
        // Highlights win over the composition; an empty list counts as none and falls through to
        // it.
        if (video.highlights && !video.highlights->empty()) {
            // The highlights' own composition, as the sub-video window's other exports build it.
            auto source = std::make_shared<AngleLayoutPlayerItem>(
                std::vector<std::shared_ptr<HighlightProtocol>>(video.highlights->begin(), video.highlights->end()));
            exporter = VideoExporter::initWithPlayerItem(source->makeComposition(false), *source);
        } else if (video.composition) {
            exporter = VideoExporter::initWithVideoComposition(
                video.composition, video.playerItem ? video.playerItem->videoComposition() : nullptr);
        } else {
            exporter = VideoExporter::initWithComposition(nullptr);
        }
        // Set before exportTo(), so that no report of the export, an early failure included, goes
        // unheard.
        exporter->progressHandler = std::move(report);
        // The choices are read when the starter runs, not when cloudExport() is called; a change
        // made after that does not reach this export.
        exporter->exportWithOverlay = storedChoice(Hesk::HeskIncludeOverlay, false);
        exporter->exportWithDrawings = storedChoice(Hesk::HeskIncludeDrawings, false);
        exporter->exportTo(path, true, VideoExportFormats::customTitle(),
            QString::fromLatin1(ExportSettings::hestavelPreset), storedChoice(Hesk::HeskIncludeAudio, true));
        return exporter;
    };
}

bool HeskUploadRow::storedChoice(const char* key, bool fallback)
{
    return Preferences::getBool(QString::fromLatin1(key), fallback);
}

QString HeskUploadRow::kindTitle() const
{
    return isProjectUpload() ? QStringLiteral("Project") : QStringLiteral("Video");
}

QString HeskUploadRow::icon() const
{
    return QStringLiteral("icloud.and.arrow.up");
}

bool HeskUploadRow::isProjectUpload() const
{
    const QJsonValue createProject = m_data.value(QStringLiteral("createProject"));
    // Only a JSON true counts: a text "true" or the number 1 leaves this a video upload.
    return createProject.isBool() && createProject.toBool();
}

QString HeskUploadRow::creatingStatus() const
{
    return isProjectUpload() ? QStringLiteral("Creating project on Hestavel")
                             : QStringLiteral("Creating file on Hestavel");
}

std::shared_ptr<HeskUploadRow> HeskUploadRow::self()
{
    // Needs a shared pointer that already owns the row. The private constructor leaves create() as
    // the way to make one, which sees to that.
    return std::static_pointer_cast<HeskUploadRow>(shared_from_this());
}

// --- export phase

void HeskUploadRow::handleExportProgress(const VideoExporter::ErrorPointer& failure, float value)
{
    // An export failure is final: the file goes and m_exportEnded stays false, so the window's
    // retry() returns without doing anything.
    if (failure) {
        setProgress(value);
        fail(failure->localizedDescription());
        removeFile();
        videoExporter.reset();
        return;
    }
    // Exactly 1 marks the end of the export; any other value is just progress.
    if (value != 1) {
        setStatus(uploadStatus("Exporting"));
        setProgress(value);
        return;
    }
    setStatus(uploadStatus("Waiting"));
    // The bar starts over, since from here on it shows the transfer.
    setProgress(0);
    videoExporter.reset();
    const QFileInfo file(*url);
    if (!file.isFile()) {
        canPause = true;
        fail(uploadStatus("File not found"));
        return;
    }
    m_fileSize = file.size();
    // Hashing a large file takes seconds: a worker does it, and the row joins the group once it is known. One
    // queue for all rows, so they join in the order their exports ended.
    std::weak_ptr<HeskUploadRow> weak = self();
    // The worker gets a copy of the path and only a weak pointer, so it never touches the row's
    // state and does not keep a removed row alive.
    heskDigestQueue().async([weak, path = *url] {
        std::optional<QString> digest = sha256HexOfFile(path);
        runOnMain([weak, digest = std::move(digest)] {
            auto row = weak.lock();
            if (!row || row->isCancelled)
                return;
            // A failed digest does not stop the upload: the value stays empty and request() leaves
            // out "x-sha256".
            row->m_sha256checksum = digest;
            row->m_exportEnded = true;
            row->canPause = true;
            row->reload(QStringLiteral("button"));
            // A row paused during hashing stays out of the group; resume() adds it later, as
            // m_exportEnded is now set.
            if (!row->isPaused)
                row->joinGroup();
        });
    });
}

// --- the turn in the upload group

void HeskUploadRow::joinGroup()
{
    uploadGroup().add(self());
}

void HeskUploadRow::run()
{
    runOnMain([row = self()] {
        // The hop to the main thread takes time, so the group may have moved on. If the row is
        // still active but cannot run, finish() has to be called, or the group would keep waiting
        // for it.
        const bool active = uploadGroup().activeElement().get() == row.get();
        if (!active || row->m_inTurn || row->isPaused || row->isCancelled || row->done) {
            // Paused or removed between the group's start and now.
            row->giveBackSleepHold();
            if (active)
                uploadGroup().finish(row.get());
            return;
        }
        // Start and end both raise the number. A first start makes it 1, a pause 2 and the next
        // start 3, so an answer that was asked for in turn 1 is still refused after the resume.
        ++row->m_turn;
        row->m_inTurn = true;
        row->startTransfer();
    });
}

bool HeskUploadRow::isCurrentTurn(int turn) const
{
    return m_inTurn && turn == m_turn && !isCancelled && !isPaused;
}

void HeskUploadRow::later(int delayMs, std::function<void()> step)
{
    std::weak_ptr<HeskUploadRow> weak = self();
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [weak, turn = m_turn, step = std::move(step)] {
        auto row = weak.lock();
        // The step is dropped, not postponed, once the turn is over; whatever starts the next turn
        // begins again from startTransfer().
        if (row && row->isCurrentTurn(turn) && uploadGroup().activeElement().get() == row.get())
            step();
    });
}

void HeskUploadRow::endTurn()
{
    ++m_turn;
    m_inTurn = false;
    // The dock progress is shared by all rows. pause() and cancel() also come here for a row that
    // is merely waiting, and that must not wipe the progress of the one transferring. The check
    // has to precede finish(), which gives up the row's place.
    if (uploadGroup().activeElement().get() == this) {
        DockProgress::uploadProgress = 0;
        DockProgress::lastUploadProgress = 0;
        DockProgress::redraw();
    }
    uploadGroup().finish(this);
    giveBackSleepHold();
}

void HeskUploadRow::fail(const QString& text)
{
    // Only marks and shows the failure. It does not end the turn, so callers inside one must still
    // call endTurn() or the group stays blocked. The exported file is kept for a later retry().
    error = true;
    reload(QStringLiteral("button"));
    setStatus(text);
}

std::optional<QString> HeskUploadRow::missingForTransfer() const
{
    HeskApi& api = HeskApi::shared();
    if (!api.user() || !api.token())
        return localizedString(
            "You are no longer logged in. Please log in and try again!", "Cloud upload without a login");
    if (!m_organisation)
        return localizedString("Organisation is required!", "Cloud upload without an organisation");
    // An exported file of 0 bytes counts as not found.
    if (m_fileSize < 1 || !url || !QFileInfo(*url).isFile())
        return uploadStatus("File not found");
    return std::nullopt;
}

HeskRequest HeskUploadRow::request(const QString& path, const QByteArray& contentType, bool withFileSize) const
{
    HeskApi& api = HeskApi::shared();
    HeskRequest call;
    call.address = api.restAddress(path);
    call.contentType = contentType;
    call.replyLimit = replyLimit;
    const std::shared_ptr<HeskObject> user = api.user();
    // The fallbacks to empty values only keep this from failing: the transfer steps call
    // missingForTransfer() first, which demands a user, a token and an organisation.
    call.headers = {
        { "x-qorl-version", appVersionString().toUtf8() },
        { "x-organisation", m_organisation.value_or(QString()).toUtf8() },
        { "x-hash", m_fileHash.toUtf8() },
        { "x-user", user ? user->_id.toUtf8() : QByteArray() },
        { "x-token", api.token().value_or(QString()).toUtf8() },
    };
    if (withFileSize)
        call.headers.append({ "x-filesize", QByteArray::number(qint64(m_fileSize)) });
    if (m_sha256checksum)
        call.headers.append({ "x-sha256", m_sha256checksum->toUtf8() });
    return call;
}

void HeskUploadRow::startTransfer()
{
    // Checked on every attempt, not just the first, as the login can end or the file vanish while
    // the row waits in the group or for a retry.
    if (const std::optional<QString> missing = missingForTransfer()) {
        fail(*missing);
        endTurn();
        return;
    }
    setStatus(uploadStatus("Uploading"));
    if (!HeskApi::shared().restAddress(QStringLiteral("/upload/data")).isValid()) {
        fail(uploadStatus("Could not create URL"));
        endTurn();
        return;
    }
    error = false;
    canPause = true;
    reload(QStringLiteral("button"));
    std::weak_ptr<HeskUploadRow> weak = self();
    sendPre([weak](std::int64_t size, bool failed) {
        if (auto row = weak.lock())
            row->sendData(size, failed);
    });
}

// --- "/upload/pre"

void HeskUploadRow::sendPre(std::function<void(std::int64_t size, bool failed)> completion)
{
    // A fresh row starts at byte 0 without asking.
    if (!m_hasPaused) {
        completion(0, false);
        return;
    }
    // Logged out (or the file gone) while a retry waited: the row cannot go on.
    if (const std::optional<QString> missing = missingForTransfer()) {
        // This way out ends the turn itself and leaves `completion` uncalled; calling it with
        // `failed` would end the turn a second time through sendData().
        fail(*missing);
        endTurn();
        return;
    }
    const HeskRequest call = request(QStringLiteral("/upload/pre"), "application/json", true);
    if (!call.address.isValid()) {
        fail(uploadStatus("Could not create URL"));
        endTurn();
        return;
    }
    const int turn = m_turn;
    HeskTransport::post(call, QByteArray(), [row = self(), turn, completion](const HeskReply& reply) {
        // A stale answer is dropped without calling `completion`, since whatever ended the turn
        // has already cleaned up.
        if (!row->isCurrentTurn(turn))
            return;
        // While attempts remain, the same question is asked again after a wait, within the same
        // turn. Once they are used up the row has already failed, and `completion` only has to end
        // the turn.
        const auto again = [&](const QString& message) {
            if (row->retry(message)) {
                completion(0, true);
                return;
            }
            row->later(delays().preRetryMs, [row, completion] { row->sendPre(completion); });
        };
        if (reply.transportError) {
            again(*reply.transportError);
            return;
        }
        // A bad status or an empty body may pass, so it is retried. A 200 with unreadable JSON or
        // without a whole "size" fails the row at once.
        if (reply.status != 200 || reply.body.isEmpty()) {
            again(localized("Received status code %@", "Status for upload row (progress)", reply.status.value_or(0)));
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        if (document.isNull()) {
            row->fail(parseError.errorString());
            completion(0, true);
            return;
        }
        const QJsonObject object = document.object();
        if (document.isObject()) {
            if (const std::optional<std::int64_t> size = heskWholeSize(object.value(QStringLiteral("size")))) {
                completion(*size, false);
                return;
            }
        }
        // For a JSON array, object() gives an empty object, so this ends in "Unknown error".
        const QJsonValue message = object.value(QStringLiteral("error"));
        row->fail(message.isString() ? message.toString() : uploadStatus("Unknown error"));
        completion(0, true);
    });
}

// --- "/upload/data"

void HeskUploadRow::sendData(std::int64_t size, bool failed)
{
    if (failed) {
        endTurn();
        return;
    }
    auto file = std::make_unique<QFile>(*url);
    if (!file->open(QIODevice::ReadOnly)) {
        fail(uploadStatus("File not found"));
        endTurn();
        return;
    }
    setStatus(uploadStatus("Uploading"));
    // The service already has every byte, as after a failed meta post: only the meta is sent
    // again. With a file of 1000 bytes, a size of 1000 ends here, while 400 streams the remaining
    // 600 from byte 400.
    if (size >= m_fileSize) {
        setStatus(creatingStatus());
        setProgress(1);
        sendMeta();
        endTurn();
        return;
    }
    HeskRequest call = request(QStringLiteral("/upload/data"), "application/octet-stream", true);
    // A resume offset is taken only inside the file.
    m_bitsOffset = size > 0 ? size : 0;
    // Despite its name, the offset counts bytes.
    if (m_bitsOffset > 0) {
        call.headers.append({ "x-startbyte", QByteArray::number(qint64(m_bitsOffset)) });
        if (!file->seek(m_bitsOffset)) {
            fail(uploadStatus("File not found"));
            endTurn();
            return;
        }
    }
    const int turn = m_turn;
    std::weak_ptr<HeskUploadRow> weak = self();
    m_task = HeskTransport::stream(
        call, std::move(file), m_fileSize - m_bitsOffset,
        [weak, turn](qint64 sent) {
            // Reports of an ended turn must not pass: they would move the bar of a paused row and
            // reset its failure count.
            if (auto row = weak.lock(); row && row->isCurrentTurn(turn))
                row->updateTransferProgress(sent);
        },
        [row = self(), turn](const HeskReply& reply) {
            if (row->isCurrentTurn(turn)) {
                row->handleTransferCompletion(reply);
                return;
            }
            // The transfer a pause stopped.
            if (reply.cancelled && row->isPaused && !row->error && !row->isCancelled)
                row->setStatus(uploadStatus("Paused"));
        });
}

void HeskUploadRow::updateTransferProgress(qint64 sent)
{
    if (m_fileSize <= 0)
        return;
    // Any progress clears the count, so the limit applies to failures in a row, not to the whole
    // upload.
    m_errorCount = 0;
    // `sent` counts this transfer only. Resumed at 400 of 1000 bytes with 200 sent, the bar shows
    // 0.6.
    setProgress(float(sent + m_bitsOffset) / float(m_fileSize));
}

void HeskUploadRow::handleTransferCompletion(const HeskReply& reply)
{
    m_task.reset();
    if (!reply.transportError && reply.status) {
        // 200, 409 and 412 are final answers. Any other status, like a transport error, falls
        // through to the retry below.
        switch (*reply.status) {
        case 200:
            setStatus(creatingStatus());
            setProgress(1);
            sendMeta();
            // The turn ends while the meta post is still under way, so the next row can start its
            // transfer without waiting for that answer.
            endTurn();
            return;
        case 409:
            fail(
                uploadStatus("SHA256 checksums do not match, file was altered during upload and might be unplayable!"));
            endTurn();
            return;
        case 412:
            fail(uploadStatus("Not enough diskspace"));
            endTurn();
            return;
        default:
            break;
        }
    }
    const QString message = reply.transportError
        ? *reply.transportError
        : localized("Server error %@", "Status for upload row (progress)", reply.status.value_or(0));
    if (retry(message)) {
        endTurn();
        return;
    }
    std::weak_ptr<HeskUploadRow> weak = self();
    // The turn stays open during the wait, so the row keeps its place in the group.
    // startTransfer() then asks "/upload/pre" for the offset, because retry() has set m_hasPaused.
    later(delays().dataRetryMs, [weak] {
        if (auto row = weak.lock())
            row->startTransfer();
    });
}

// --- "/upload/post"

void HeskUploadRow::sendMeta()
{
    if (const std::optional<QString> missing = missingForTransfer()) {
        fail(*missing);
        return;
    }
    const HeskRequest call = request(QStringLiteral("/upload/post"), "application/json", false);
    if (!call.address.isValid()) {
        fail(uploadStatus("Could not create URL"));
        return;
    }
    const QByteArray body = QJsonDocument(m_data).toJson(QJsonDocument::Indented);
    HeskTransport::post(call, body, [row = self()](const HeskReply& reply) {
        // The callers end the turn right after posting, so isCurrentTurn() would refuse every
        // answer here. `done` covers a second meta post, sent by a manual retry, whose answer
        // comes after the first succeeded.
        if (row->isCancelled || row->done)
            return;
        if (reply.transportError) {
            // Meta failures are not repeated automatically. The window's retry() queues the row
            // again, and if the service reports the full size, only the meta is posted.
            row->fail(*reply.transportError);
            return;
        }
        if (reply.status == 200) {
            row->setStatus(uploadStatus("Done"));
            row->done = true;
            row->reload(QStringLiteral("button"));
            row->giveBackSleepHold();
            // The service has the video: the exported copy goes.
            row->removeFile();
            return;
        }
        if (reply.body.isEmpty()) {
            row->fail(localized("Received status code %@", "Status for upload row (progress)", *reply.status));
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        if (document.isNull())
            row->setStatus(parseError.errorString());
        else if (const QJsonValue message = document.object().value(QStringLiteral("error")); message.isString())
            row->setStatus(message.toString());
        // Set whatever the body said, as retry() refuses a row without an error.
        row->error = true;
        row->reload(QStringLiteral("button"));
    });
}

// --- failures, pause and resume

bool HeskUploadRow::retry(const QString& message)
{
    ++m_errorCount;
    m_hasPaused = true;
    // Failures 1 to 5 show a bare counter, 6 to 60 add the reason, and the 61st in a row fails the
    // row.
    if (m_errorCount > errorRetry) {
        fail(message);
        return true;
    }
    if (m_errorCount < 6)
        setStatus(localized("Retry %@/%@...", "Status for upload row (progress)", m_errorCount, errorRetry));
    else
        setStatus(
            localized("Retry %@/%@: (%@)", "Status for upload row (progress)", m_errorCount, errorRetry, message));
    return false;
}

void HeskUploadRow::pause()
{
    if (m_isPausing)
        return;
    m_isPausing = true;
    // Ends the turn first, so that the stopped transfer's answer finds it over.
    std::shared_ptr<HeskUploadTask> task = std::exchange(m_task, nullptr);
    // The stopped transfer's answer shows "Paused" only on a row without an error, so this is
    // cleared before the task is cancelled.
    error = false;
    reload(QStringLiteral("button"));
    m_errorCount = 0;
    m_hasPaused = true;
    endTurn();
    if (task)
        task->cancel();
    std::weak_ptr<HeskUploadRow> weak = self();
    // A plain timer instead of later(): the turn has just ended, and later() would drop the step,
    // leaving m_isPausing set and resume() blocked for good.
    QTimer::singleShot(delays().pauseQuietMs, QCoreApplication::instance(), [weak] {
        if (auto row = weak.lock()) {
            row->m_isPausing = false;
            row->reload(QStringLiteral("button"));
        }
    });
}

void HeskUploadRow::resume()
{
    // Before the export is hashed there is nothing to queue; handleExportProgress() adds the row
    // itself when the digest arrives, unless it is paused then.
    if (m_isPausing || done || isCancelled || !m_exportEnded)
        return;
    joinGroup();
}

void HeskUploadRow::retry()
{
    if (!error || done || isCancelled || m_isPausing || !m_exportEnded)
        return;
    error = false;
    // A manual retry gets the full number of attempts again, and m_hasPaused makes it continue
    // from the bytes the service holds.
    m_errorCount = 0;
    m_hasPaused = true;
    reload(QStringLiteral("button"));
    joinGroup();
}

void HeskUploadRow::cancel()
{
    // Set first, so that the digest, a pending start and any late answer find the row removed and
    // leave it alone.
    isCancelled = true;
    std::shared_ptr<HeskUploadTask> task = std::exchange(m_task, nullptr);
    endTurn();
    if (task)
        task->cancel();
    ExportRow::cancel();
    // Comes after the transfer has been told to stop, since that transfer reads from this file.
    removeFile();
}

void HeskUploadRow::removeFile()
{
    // Can run twice, after a finished upload and again when the row is removed; a file that is
    // already gone just makes remove() return false.
    if (url)
        QFile::remove(*url);
    // The check matters: QDir takes an empty path as the current directory, and
    // removeRecursively() would then delete that.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}
