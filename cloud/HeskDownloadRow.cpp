/*
 * Downloads one cloud project as a row that waits for its turn in the shared download group. run()
 * starts a turn: the project answer creates the package, then each video passes through
 * requestFile(), downloadFile(), startTransfer() and handleTransferCompletion(), which goes round
 * again until m_files is empty and finishDownload() puts the package in place. Answers carry the
 * turn number they were asked in, so one that outlives a pause or cancel is dropped. fail(),
 * pause(), cancel() and finishDownload() leave a running turn through endTurn(), which reports to
 * the group.
 */
#include "cloud/HeskDownloadRow.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskDownloadReplies.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskTransport.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/LocalizedString.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/UserNotifications.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <utility>

namespace {

SerialGroup& downloadGroup()
{
    return HeskApi::shared().serialDownloadGroup();
}

QString downloadStatus(const char* key)
{
    return localizedString(key, "Status for download row (progress)");
}

QString incorrectResponse()
{
    return downloadStatus("Incorrect response from the server");
}

QString incorrectData()
{
    return downloadStatus("Incorrect data received from the server");
}

QString receivedStatus(int status)
{
    return localized("Received status code %@", "Status for download row (progress)", QString::number(status));
}

// The folder of "HeskDownloadLocation", else the Desktop; empty when there is none.
QString downloadFolder()
{
    const QString stored
        = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDownloadLocation), QString());
    if (!stored.isEmpty())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace

std::shared_ptr<HeskDownloadRow> HeskDownloadRow::create(const QString& project, const QString& name)
{
    std::shared_ptr<HeskDownloadRow> row(new HeskDownloadRow);
    row->m_project = project;
    row->m_name = name;
    row->setStatus(downloadStatus("Waiting"));
    row->setProgress(0);
    row->canPause = false;
    row->reload(QStringLiteral("button"));
    if (ExportRowDisplay* display = ExportRowDisplay::shared())
        display->showAndAddRow(row);
    // Added to the group last, so the row is fully set up and on display before its turn can come.
    downloadGroup().add(row);
    return row;
}

QString HeskDownloadRow::kindTitle() const
{
    return QStringLiteral("Download");
}

QString HeskDownloadRow::icon() const
{
    return QStringLiteral("icloud.and.arrow.down");
}

std::shared_ptr<HeskDownloadRow> HeskDownloadRow::self()
{
    return std::static_pointer_cast<HeskDownloadRow>(shared_from_this());
}

// --- the turn in the download group

void HeskDownloadRow::run()
{
    runOnMain([row = self()] {
        // The state is judged on the main thread, where the controls change it, and not at the
        // moment the group called run().
        const bool active = downloadGroup().activeElement().get() == row.get();
        if (!active || row->m_inTurn || row->isPaused || row->isCancelled || row->done || row->error) {
            // Paused or removed between the group's start and now.
            row->giveBackSleepHold();
            // An active row that will not start must still report itself finished, or the group
            // would go on waiting for it.
            if (active)
                downloadGroup().finish(row.get());
            return;
        }
        ++row->m_turn;
        row->m_inTurn = true;
        // A valid storage address means the pause fell within a video's transfer, so that transfer
        // goes on from the size of the partial file. A row paused before any transfer has no
        // address and starts with the project request.
        if (row->m_hasPaused && row->m_storageAddress.isValid()) {
            row->canPause = true;
            row->reload(QStringLiteral("button"));
            row->startTransfer(QFileInfo(row->m_package.partialVideoPath()).size());
        } else {
            row->requestProject();
        }
    });
}

// An answer counts only for the turn that asked for it. If turn 1 is paused, m_turn becomes 2, and
// the next run() makes it 3; a late answer still carrying 1 is ignored even though the row is in a
// turn again.
bool HeskDownloadRow::isCurrentTurn(int turn) const
{
    return m_inTurn && turn == m_turn && !isCancelled && !isPaused;
}

// The turn is closed before the group is told, so whatever finish() sets off already finds old
// answers out of date.
void HeskDownloadRow::endTurn()
{
    ++m_turn;
    m_inTurn = false;
    downloadGroup().finish(this);
    giveBackSleepHold();
}

// Ends the row for good: with `error` set, run(), pause() and resume() no longer act on it. The
// hidden package is removed before the turn ends, so the cleanup is over when the group moves on.
void HeskDownloadRow::fail(const QString& text)
{
    error = true;
    canPause = false;
    std::exchange(m_task, nullptr);
    reload(QStringLiteral("button"));
    setStatus(text);
    m_package.remove();
    endTurn();
}

bool HeskDownloadRow::loggedIn() const
{
    HeskApi& api = HeskApi::shared();
    return api.user() && api.token();
}

HeskRequest HeskDownloadRow::request(const QString& path, const std::optional<QString>& file) const
{
    // The person is fetched once and kept in a local pointer, so the null test and the use of _id
    // see the same object even if a logout comes between them. The ids travel as headers; the
    // posts themselves have an empty body.
    HeskApi& api = HeskApi::shared();
    HeskRequest call;
    call.address = api.restAddress(path);
    call.replyLimit = projectReplyLimit;
    const std::shared_ptr<HeskObject> user = api.user();
    call.headers = {
        { "x-user", user ? user->_id.toUtf8() : QByteArray() },
        { "x-token", api.token().value_or(QString()).toUtf8() },
        { "x-project", m_project.toUtf8() },
    };
    if (file)
        call.headers.append({ "x-file", file->toUtf8() });
    return call;
}

// --- the project

void HeskDownloadRow::requestProject()
{
    // Checked again at each request, because a logout can happen while the row waits or between
    // two videos.
    if (!loggedIn()) {
        fail(localizedString(
            "You are no longer logged in. Please log in and try again!", "Cloud download without a login"));
        return;
    }
    setStatus(downloadStatus("Getting project data"));
    const HeskRequest call = request(QStringLiteral("/download/pre"), std::nullopt);
    if (!call.address.isValid()) {
        fail(downloadStatus("Can not create URL"));
        return;
    }
    // The callback holds a weak pointer, so a pending request does not keep a removed row alive.
    std::weak_ptr<HeskDownloadRow> weak = self();
    HeskTransport::post(call, QByteArray(), [weak, turn = m_turn](const HeskReply& reply) {
        if (auto row = weak.lock(); row && row->isCurrentTurn(turn))
            row->handleProjectReply(reply);
    });
}

void HeskDownloadRow::handleProjectReply(const HeskReply& reply)
{
    // Comes first so that an oversized answer is reported as incorrect data even if a transport
    // error is set as well.
    if (reply.tooLarge)
        return fail(incorrectData());
    if (reply.transportError)
        return fail(*reply.transportError);
    if (!reply.status)
        return fail(incorrectResponse());
    // An empty body fails here too, and then the row shows "Received status code 200".
    if (*reply.status != 200 || reply.body.isEmpty())
        return fail(receivedStatus(*reply.status));
    Expected<HeskDownloadReplies::Project, QString> project = HeskDownloadReplies::readProject(reply.body);
    if (!project)
        return fail(project.error());
    m_files = project->files;
    // Fixed here as the total for the status texts, because m_files shrinks with each request.
    m_filesToDownload = int(m_files.size());
    createProjectPackage(project->timeline, project->playlists);
}

void HeskDownloadRow::createProjectPackage(const QJsonObject& timeline, const QList<QJsonObject>& playlists)
{
    const QString folder = downloadFolder();
    if (folder.isEmpty())
        return fail(downloadStatus("No download folder was found."));
    if (std::optional<QString> failure = m_package.create(folder, m_name)) {
        // Clears the folders made before the failure; the second removal inside fail() then finds
        // nothing left.
        m_package.remove();
        return fail(*failure);
    }
    m_packageMade = true;
    url = m_package.finalPath();
    // The start of "project.plist"; the names of the videos are added as they land, and
    // finishDownload() writes it all at once.
    m_plist = QVariantMap { { QStringLiteral("fileVersion"), 0 },
        { QStringLiteral("applicationVersion"), appVersionString() } };
    if (std::optional<QString> failure = m_package.writeTimeline(timeline)) {
        UserNotifications::post(localizedString("Error downloading", "Cloud download notification title"),
            localized("Could not download: %@", "Cloud download notification body", m_name));
        return fail(downloadStatus("Timeline not imported") + QStringLiteral(", ") + *failure);
    }
    m_package.writePlaylists(playlists);
    requestFile();
}

// --- the videos

QString HeskDownloadRow::counted(const char* status) const
{
    // Counts on the current id having been taken out of m_files already. With 3 videos, the first
    // request leaves 2 in the list, and 3 - 2 gives "1 of 3".
    const int current = m_filesToDownload - int(m_files.size());
    return localized(
        status, "Status for download row (progress)", QString::number(current), QString::number(m_filesToDownload));
}

void HeskDownloadRow::requestFile()
{
    if (!loggedIn()) {
        fail(localizedString(
            "You are no longer logged in. Please log in and try again!", "Cloud download without a login"));
        return;
    }
    // m_files must not be empty here. readProject() refuses a project without files, and
    // handleTransferCompletion() tests the list before it calls again.
    const QString file = m_files.takeFirst();
    setStatus(counted("Obtaining video %@ of %@"));
    setProgress(0);
    const HeskRequest call = request(QStringLiteral("/download/data"), file);
    if (!call.address.isValid()) {
        fail(downloadStatus("Unable to create URL"));
        return;
    }
    std::weak_ptr<HeskDownloadRow> weak = self();
    HeskTransport::post(call, QByteArray(), [weak, turn = m_turn](const HeskReply& reply) {
        if (auto row = weak.lock(); row && row->isCurrentTurn(turn))
            row->handleFileReply(reply);
    });
}

void HeskDownloadRow::handleFileReply(const HeskReply& reply)
{
    if (reply.transportError)
        return fail(*reply.transportError);
    if (!reply.status || *reply.status != 200 || reply.body.isEmpty())
        return fail(incorrectResponse());
    Expected<HeskDownloadReplies::File, QString> file = HeskDownloadReplies::readFile(reply.body);
    if (!file)
        return fail(file.error());
    setStatus(counted("Downloading video %@ of %@"));
    downloadFile(file->accessToken, file->type);
}

void HeskDownloadRow::downloadFile(const QString& accessToken, const QString& type)
{
    m_videoType = type;
    // One path segment whatever the service sent.
    m_storageAddress = HeskApi::shared().pageAddress(QStringLiteral("/storage/")
        + QString::fromLatin1(QUrl::toPercentEncoding(accessToken)) + QLatin1Char('.') + type);
    if (!m_storageAddress.isValid())
        return fail(downloadStatus("Unable to create URL"));
    // Removes any leftover partial file, since this transfer starts at offset 0.
    QFile::remove(m_package.partialVideoPath());
    // Pausing is possible only from here until the transfer completes, when there is a partial
    // file to go on from.
    canPause = true;
    reload(QStringLiteral("button"));
    startTransfer(0);
}

// Used both for a new video (offset 0) and for a resumed one. Both callbacks carry the turn they
// began in, so a transfer stopped by pause() cannot complete the one that follows it.
void HeskDownloadRow::startTransfer(qint64 offset)
{
    std::weak_ptr<HeskDownloadRow> weak = self();
    const int turn = m_turn;
    m_task = HeskTransport::download(
        m_storageAddress, m_package.partialVideoPath(), offset,
        [weak, turn](qint64 received, qint64 total) {
            auto row = weak.lock();
            // A total of 0 or less gives no usable fraction, and the test also prevents a division
            // by zero; the bar then stays where it is.
            if (row && row->isCurrentTurn(turn) && total > 0)
                row->setProgress(float(received) / float(total));
        },
        [weak, turn](const HeskDownloadResult& result) {
            if (auto row = weak.lock(); row && row->isCurrentTurn(turn))
                row->handleTransferCompletion(result);
        });
}

void HeskDownloadRow::handleTransferCompletion(const HeskDownloadResult& result)
{
    m_task.reset();
    canPause = false;
    reload(QStringLiteral("button"));
    // A refused status is looked at before the general error, so the row names the code the server
    // gave.
    if (result.refusedStatus)
        return fail(receivedStatus(*result.refusedStatus));
    if (result.error)
        return fail(*result.error);
    setStatus(counted("Moving video %@ of %@"));
    QString fileName;
    if (std::optional<QString> failure = m_package.storeVideo(m_videoType, &fileName))
        return fail(*failure);
    // This video is stored, so its address must not make a later run() take it for a transfer to
    // resume.
    m_storageAddress = QUrl();
    // value() returns a copy, so the longer list has to be put back into the map. For the first
    // video the key is missing and the list starts empty.
    QStringList videos = m_plist.value(QStringLiteral("videos")).toStringList();
    videos.append(fileName);
    m_plist.insert(QStringLiteral("videos"), videos);
    if (!m_files.isEmpty())
        return requestFile();
    finishDownload();
}

void HeskDownloadRow::finishDownload()
{
    if (std::optional<QString> failure = m_package.finish(m_plist))
        return fail(*failure);
    // Read again because finish() may have had to choose another name than the one set when the
    // package was made.
    url = m_package.finalPath();
    done = true;
    reload(QStringLiteral("button"));
    setProgress(1);
    setStatus(downloadStatus("Done"));
    endTurn();
}

// --- the window's controls

void HeskDownloadRow::pause()
{
    if (done || error || isCancelled)
        return;
    m_hasPaused = true;
    // Taken out of m_task first and cancelled last, so the row no longer refers to the transfer
    // when its final callback arrives. The partial file is kept for resume().
    std::shared_ptr<HeskUploadTask> task = std::exchange(m_task, nullptr);
    // Ends the turn first, so that the stopped transfer's answer finds it over.
    if (m_inTurn)
        endTurn();
    else
        downloadGroup().finish(this);
    if (task)
        task->cancel();
}

void HeskDownloadRow::resume()
{
    if (done || error || isCancelled)
        return;
    // Only joins the group again; the work goes on in run() when the row's turn comes.
    downloadGroup().add(self());
}

void HeskDownloadRow::cancel()
{
    // Set before anything else, so a run() already posted to the main thread and any late answer
    // find the row cancelled.
    isCancelled = true;
    std::shared_ptr<HeskUploadTask> task = std::exchange(m_task, nullptr);
    if (m_inTurn)
        endTurn();
    if (task)
        task->cancel();
    ExportRow::cancel();
    downloadGroup().finish(this);
    // Comes after the transfer is told to stop, since the partial video lies inside this package.
    // A finished project is left alone by remove().
    m_package.remove();
}
