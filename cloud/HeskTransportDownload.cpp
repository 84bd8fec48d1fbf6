#include "cloud/HeskTransport.h"

#include "platform/SerialQueue.h"
#include "services/LocalizedString.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The body of a download is read on the main thread and written on a thread of its own: writing gigabytes into
// the page cache makes the writer reclaim memory and wait for the disk, which would stall the windows.

namespace {

// Bytes handed to the writer and not yet written before the main thread stops reading (the reply's own buffer
// then holds the connection back).
constexpr qint64 heskWriteBacklog = 8 * 1024 * 1024;

// Every file operation of every download, in order: a resumed download's file is touched only after what the
// stopped one still had to write.
SerialQueue& heskDownloadFiles()
{
    static SerialQueue queue("com.Quorlane.hesk.downloadFiles");
    return queue;
}

// One download. The file is the writer's once the answer has started; the rest belongs to the main thread but
// for the writer's count and its failure.
struct HeskDownloadState {
    QFile file;
    qint64 offset = 0;
    qint64 total = -1;
    // Body bytes handed to the writer, on top of `offset`.
    qint64 received = 0;
    bool started = false;
    bool failed = false;
    HeskDownloadResult result;
    QPointer<QNetworkReply> reply;
    std::function<void(qint64 received, qint64 total)> progress;

    std::atomic<qint64> queued { 0 };
    std::mutex writerMutex;
    std::optional<QString> writerError;

    std::optional<QString> writeFailure()
    {
        std::lock_guard lock(writerMutex);
        return writerError;
    }
};

void heskDrainDownload(const std::shared_ptr<HeskDownloadState>& state);

// Called on the writer: the first failure is kept, the transfer stopped from the main thread.
void heskWriterFailed(const std::shared_ptr<HeskDownloadState>& state, const QString& error)
{
    {
        std::lock_guard lock(state->writerMutex);
        if (state->writerError)
            return;
        state->writerError = error;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [state, error] {
            if (state->failed || !state->reply)
                return;
            state->failed = true;
            state->result.error = error;
            state->reply->abort();
        },
        Qt::QueuedConnection);
}

// Judges the answer's head once: where the body goes in the file and how long it may be. False stops the
// transfer (the reason is in the result).
bool heskStartDownload(const std::shared_ptr<HeskDownloadState>& state, QNetworkReply& reply)
{
    state->started = true;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool rest = status == 206 && state->offset > 0;
    if (status != 200 && !rest) {
        state->result.refusedStatus = status;
        return false;
    }
    if (rest) {
        // The rest must start where the file ends.
        const QString range = QString::fromLatin1(reply.rawHeader("Content-Range"));
        if (!range.startsWith(QLatin1String("bytes "))
            || range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong() != state->offset) {
            state->result.refusedStatus = status;
            return false;
        }
    } else {
        state->offset = 0;
    }
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    state->total = length.isValid() ? state->offset + length.toLongLong() : -1;
    heskDownloadFiles().async([state, offset = state->offset] {
        if (!state->file.resize(offset) || !state->file.seek(offset))
            heskWriterFailed(state, state->file.errorString());
    });
    return true;
}

// Hands what has arrived to the writer, all of it or until the backlog is full; false stops the transfer (the
// reason is in the result).
bool heskHandOver(const std::shared_ptr<HeskDownloadState>& state, QNetworkReply& reply, bool everything)
{
    if (std::optional<QString> failure = state->writeFailure()) {
        state->result.error = *failure;
        return false;
    }
    const qint64 limit = state->total >= 0 ? state->total : HeskTransport::downloadLimit;
    while (reply.bytesAvailable() > 0 && (everything || state->queued.load() < heskWriteBacklog)) {
        const QByteArray bytes = reply.read(256 * 1024);
        if (state->offset + state->received + bytes.size() > limit) {
            state->result.error = localizedString(
                "The server sent more than the file's announced size.", "Cloud download over its length");
            return false;
        }
        state->received += bytes.size();
        state->queued += bytes.size();
        heskDownloadFiles().async([state, bytes] {
            const qint64 size = bytes.size();
            if (!state->writeFailure() && state->file.write(bytes) != size)
                heskWriterFailed(state, state->file.errorString());
            // Crossing half the backlog on the way down: the main thread reads on.
            const qint64 left = state->queued.fetch_sub(size) - size;
            QCoreApplication* application = QCoreApplication::instance();
            if (application && left <= heskWriteBacklog / 2 && left + size > heskWriteBacklog / 2)
                QMetaObject::invokeMethod(application, [state] { heskDrainDownload(state); }, Qt::QueuedConnection);
        });
    }
    return true;
}

void heskDrainDownload(const std::shared_ptr<HeskDownloadState>& state)
{
    if (state->failed || !state->reply)
        return;
    QNetworkReply& reply = *state->reply;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    if ((!state->started && !heskStartDownload(state, reply)) || !heskHandOver(state, reply, false)) {
        state->failed = true;
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
        return;
    }
    state->progress(state->offset + state->received, state->total);
}

} // namespace

std::shared_ptr<HeskUploadTask> HeskTransport::download(const QUrl& address, const QString& path, qint64 offset,
    std::function<void(qint64 received, qint64 total)> progress, std::function<void(const HeskDownloadResult&)> done)
{
    QNetworkRequest networkRequest = request(address, QByteArray(), 60 * 1000);
    auto state = std::make_shared<HeskDownloadState>();
    state->file.setFileName(path);
    state->progress = std::move(progress);
    if (!state->file.open(QIODevice::ReadWrite)) {
        state->result.error = state->file.errorString();
        QMetaObject::invokeMethod(
            &network(), [state, done = std::move(done)] { done(state->result); }, Qt::QueuedConnection);
        return std::make_shared<HeskUploadTask>(nullptr);
    }
    state->offset = std::min(offset, state->file.size());
    if (state->offset > 0)
        networkRequest.setRawHeader("Range", "bytes=" + QByteArray::number(state->offset) + "-");
    QNetworkReply* reply = network().get(networkRequest);
    state->reply = reply;
    // The body goes to the file as it comes: little of it waits in memory.
    reply->setReadBufferSize(1024 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state] { heskDrainDownload(state); });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, state, done = std::move(done)] {
            if (!state->failed && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                if ((!state->started && !heskStartDownload(state, *reply)) || !heskHandOver(state, *reply, true))
                    state->failed = true;
            }
            HeskDownloadResult result = state->result;
            if (!state->failed) {
                if (reply->error() != QNetworkReply::NoError) {
                    result.cancelled = reply->error() == QNetworkReply::OperationCanceledError;
                    result.error = reply->errorString();
                } else if (state->total >= 0 && state->offset + state->received != state->total) {
                    result.error = localizedString(
                        "The download ended before the whole file arrived.", "Cloud download cut short");
                }
            }
            reply->deleteLater();
            // After the last write: closing a file written after a truncation makes the file system write it
            // back first (seconds for a large video).
            QObject* home = &network();
            heskDownloadFiles().async([state, result, home, done]() mutable {
                if (std::optional<QString> failure = state->writeFailure(); failure && !result.error)
                    result.error = *failure;
                if (!state->file.flush() && !result.error)
                    result.error = state->file.errorString();
                result.size = state->file.size();
                state->file.close();
                QMetaObject::invokeMethod(
                    home, [result = std::move(result), done = std::move(done)] { done(result); },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
    return std::make_shared<HeskUploadTask>(reply);
}
