/*
 * Serves a list of highlights as a playlist of segments that one transcode writes to a folder. The
 * first playlist request starts the preparation on the main thread; prepareAsset then answers the
 * waiting playlist requests and asks for a transcode slot, with which transcode starts the
 * transcoder. storeSegment adds a file at a time and releases the segment requests waiting for it,
 * and transcoderEnded settles those left over. drop can end the stream at any of these stages. The
 * lock guards the state these steps share, and callbacks run after it is released.
 */
#include "webserver/HLSVod.h"

#include "webserver/HighlightCompilation.h"
#include "webserver/ServerResponse.h"
#include "capture/fMP4SegmentationData.h"
#include "media/RecordingContainer.h"
#include "platform/Dispatch.h"
#include "platform/PrivateFiles.h"
#include "services/Functions.h"
#include "services/StringExtensions.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

double vodTotalSeconds(const std::vector<RemoteHighlight>& highlights)
{
    double total = 0;
    for (const RemoteHighlight& highlight : highlights)
        total += highlight.end - highlight.start;
    return total;
}

// Rounds up so that a shorter last segment counts: if a segment lasted 6 seconds, a total of 14
// would give 3. An empty or negative total gives 0.
std::int64_t vodSegmentsOf(double total)
{
    const double segment = vodSegmentDuration().seconds();
    return total > 0 ? std::int64_t(std::ceil(total / segment)) : 0;
}

// Asks `file` for the path of each request's index; where it returns none, the status is what the
// requester gets to send.
void answerVodRequests(std::vector<HLSVodRequest> requests, const std::function<std::optional<QString>(std::int64_t)>& file, int status)
{
    for (HLSVodRequest& request : requests)
        request.callback(file(request.index), status);
}

} // namespace

// The same angle with the same ranges in the same order gives the same key, and with it the same
// folder. The order counts, since the ranges are joined as they come.
QString HLSVod::keyFor(const QUuid& angle, const std::vector<RemoteHighlight>& highlights)
{
    QStringList pieces;
    for (const RemoteHighlight& highlight : highlights)
        pieces << fMP4SegmentationData::playlistNumber(highlight.start) + QLatin1Char('-')
                + fMP4SegmentationData::playlistNumber(highlight.end);
    return sha256Hex(angle.toString(QUuid::WithoutBraces).toUpper() + pieces.join(QLatin1Char(',')));
}

QString HLSVod::projectFolder(const QString& projectKey)
{
    const QString cache = Functions::cacheItemsURL();
    // Empty without a cache folder, which initForHighlights takes as a failure.
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("QorlWebServer/") + projectKey);
}

QByteArray HLSVod::playlistText(
    const QString& projectKey, const QString& key, const std::vector<RemoteHighlight>& highlights)
{
    const RecordingContainer& container = RecordingContainer::standard();
    const QString end = QStringLiteral("\r\n");
    const QString prefix = QLatin1Char('/') + projectKey + QLatin1Char('/') + key + QLatin1Char('/');
    const double segment = vodSegmentDuration().seconds();
    QString text = QStringLiteral("#EXTM3U") + end + QStringLiteral("#EXT-X-PLAYLIST-TYPE:VOD") + end
        + QStringLiteral("#EXT-X-TARGETDURATION:") + QString::number(std::int64_t(segment)) + end
        + QStringLiteral("#EXT-X-VERSION:9") + end + QStringLiteral("#EXT-X-MAP:URI=\"") + prefix
        + container.segmentFileName(QStringLiteral("init")) + QLatin1Char('"') + end;
    const double total = vodTotalSeconds(highlights);
    const std::int64_t count = vodSegmentsOf(total);
    for (std::int64_t k = 1; k <= count; ++k) {
        const double start = double(k - 1) * segment;
        // The last segment is cut at the total: with 6 second segments and a total of 14, k = 3
        // starts at 12 and lasts 2. Rounded to milliseconds.
        const double duration = std::round((std::min(total, start + segment) - start) * 1000) / 1000;
        const QString number = QString::number(k);
        text += QStringLiteral("#EXTINF:") + fMP4SegmentationData::playlistNumber(duration) + QLatin1Char(',') + end
            + prefix + container.segmentFileName(QStringLiteral("movie-") + number) + QStringLiteral("?index=") + number
            + end;
    }
    text += end + QStringLiteral("#EXT-X-ENDLIST") + end;
    return text.toUtf8();
}

std::shared_ptr<HLSVod> HLSVod::initForHighlights(Project project, const QUuid& angle, std::vector<RemoteHighlight> highlights)
{
    std::shared_ptr<HLSVod> stream(new HLSVod());
    // The key and the folder are derived before the highlights and the project are moved into the
    // stream.
    stream->m_uuid = keyFor(angle, highlights);
    const QString folder = projectFolder(project.key);
    if (folder.isEmpty())
        return nullptr;
    stream->m_url = QDir(folder).filePath(stream->m_uuid);
    stream->m_project = std::move(project);
    stream->m_angle = angle;
    stream->m_remoteHighlights = std::move(highlights);
    stream->m_lastUsed = QDateTime::currentDateTimeUtc();
    if (!PrivateFiles::makeFolder(stream->m_url))
        return nullptr;
    return stream;
}

HLSVod::~HLSVod() = default;

bool HLSVod::done() const
{
    std::lock_guard lock(m_lock);
    return m_done;
}

QDateTime HLSVod::lastUsed() const
{
    std::lock_guard lock(m_lock);
    return m_lastUsed;
}

int HLSVod::failureStatus() const
{
    std::lock_guard lock(m_lock);
    return m_failureStatus;
}

std::int64_t HLSVod::segmentCount() const
{
    std::lock_guard lock(m_lock);
    return vodSegmentsOf(vodTotalSeconds(m_remoteHighlights));
}

std::int64_t HLSVod::partsAvailable() const
{
    std::lock_guard lock(m_lock);
    return m_partsAvailable;
}

bool HLSVod::isTranscoding() const
{
    std::lock_guard lock(m_lock);
    return bool(m_fragmenter);
}

std::size_t HLSVod::waitingSegmentRequests() const
{
    std::lock_guard lock(m_lock);
    return m_resultQueue.size();
}

QByteArray HLSVod::playlist()
{
    std::vector<RemoteHighlight> highlights;
    {
        std::lock_guard lock(m_lock);
        m_lastUsed = QDateTime::currentDateTimeUtc();
        // Copied under the lock, because prepareAsset may replace the highlights while the text is
        // being built.
        highlights = m_remoteHighlights;
    }
    return playlistText(m_project.key, m_uuid, highlights);
}

void HLSVod::handlePlaylistRequest(std::function<void(bool ready)> answer)
{
    bool ready = false;
    {
        std::lock_guard lock(m_lock);
        m_lastUsed = QDateTime::currentDateTimeUtc();
        // Tested before the asset: a segment that could not be written sets the failure too, and
        // then the playlist is no longer ready although the asset exists.
        if (m_failedCreatingAsset || m_dropped) {
            ready = false;
        } else if (m_asset) {
            ready = true;
        } else {
            m_callbacks.push_back(std::move(answer));
            // Only the first request starts the preparation; those arriving during it just join
            // the list.
            if (m_busy)
                return;
            m_busy = true;
            // The angle and its videos are the main thread's.
            runOnMain([weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->prepare();
            });
            return;
        }
    }
    answer(ready);
}

void HLSVod::prepare()
{
    std::vector<RemoteHighlight> highlights;
    {
        std::lock_guard lock(m_lock);
        if (m_dropped)
            return;
        highlights = m_remoteHighlights;
    }
    // Called without the lock, which prepareAsset takes itself should the result come at once. The
    // weak pointer lets the stream go away while the compilation runs.
    HighlightCompilation::compile(*m_project.servers, m_project.server, m_angle, std::move(highlights),
        [weak = weak_from_this()](std::shared_ptr<Composition> composition, std::vector<RemoteHighlight> used, int status) {
            if (const auto self = weak.lock())
                self->prepareAsset(std::move(composition), std::move(used), status);
        });
}

void HLSVod::prepareAsset(std::shared_ptr<Composition> composition, std::vector<RemoteHighlight> used, int failureStatus)
{
    std::vector<std::function<void(bool)>> callbacks;
    const bool ready = bool(composition);
    {
        std::lock_guard lock(m_lock);
        if (m_dropped)
            return;
        m_done = true;
        if (ready) {
            m_asset = std::move(composition);
            // The highlights really used replace the requested ones, so that the playlist and the
            // segment count match what is transcoded. m_uuid keeps naming the folder made for the
            // requested ones.
            m_remoteHighlights = std::move(used);
        } else {
            m_failedCreatingAsset = true;
            m_failureStatus = failureStatus;
        }
        // Taken under the lock that publishes the outcome: a later request sees the outcome and is
        // answered directly, so none is left behind in the list.
        callbacks = std::exchange(m_callbacks, {});
    }
    // Answered before a slot is asked for, since the playlist needs only the durations; segment
    // requests do the waiting for the transcode.
    for (const auto& callback : callbacks)
        callback(ready);
    if (!ready)
        return;
    VodTranscodeSlots::shared().acquire(m_project.key, [weak = weak_from_this()](VodTranscodeSlots::Slot slot) {
        if (const auto self = weak.lock())
            self->transcode(std::move(slot));
    });
}

void HLSVod::transcode(VodTranscodeSlots::Slot slot)
{
    std::lock_guard lock(m_lock);
    // A slot can arrive after a drop; starting then would transcode for a folder that is gone.
    if (m_dropped || m_fragmenter || m_transcodeEnded)
        return;
    m_slot = std::move(slot);
    // Made under the lock: an end reported at once waits until the transcoder is stored.
    m_fragmenter = fMP4::create(m_asset, weak_from_this());
}

QString HLSVod::segmentPath(std::int64_t index) const
{
    return QDir(m_url).filePath(RecordingContainer::standard().segmentFileName(QString::number(index)));
}

// With the lock held. Requests waiting for 3, 5 and 4 and an index of 4 give 3 and 4 in that order
// and leave 5 waiting.
std::vector<HLSVodRequest> HLSVod::takeRequestsUpTo(std::int64_t index)
{
    std::vector<HLSVodRequest> taken;
    std::erase_if(m_resultQueue, [&](HLSVodRequest& request) {
        if (request.index > index)
            return false;
        taken.push_back(std::move(request));
        return true;
    });
    return taken;
}

void HLSVod::storeSegment(const QByteArray& data)
{
    std::vector<HLSVodRequest> ready;
    std::shared_ptr<fMP4> cancelled;
    {
        std::lock_guard lock(m_lock);
        // After a failed write later data is ignored, so the numbering never skips a segment.
        if (m_dropped || m_failedCreatingAsset)
            return;
        const std::int64_t next = m_partsAvailable + 1;
        // Written under the lock: a drop removes the folder only after it, and nothing writes there afterwards.
        QFile file(segmentPath(next));
        // A short write counts as a failure. The file object closes before the lock is released,
        // so no request is sent to a file still open for writing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
            m_failedCreatingAsset = true;
            cancelled = m_fragmenter;
        } else {
            // Raised only after the write, as handleSegmentRequest takes an index up to this one
            // for a file that exists.
            m_partsAvailable = next;
            ready = takeRequestsUpTo(next);
        }
    }
    // Outside the lock, which transcoderEnded needs if the cancel reports the end at once. That
    // end also answers the requests still waiting.
    if (cancelled)
        cancelled->cancel();
    answerVodRequests(std::move(ready), [this](std::int64_t index) { return segmentPath(index); }, 0);
}

void HLSVod::transcoderEnded(const fMP4& transcoder, bool failed)
{
    // Declared outside the block so that the transcoder and the slot are let go after the lock is
    // released.
    std::vector<HLSVodRequest> left;
    VodTranscodeSlots::Slot slot;
    std::shared_ptr<fMP4> ended;
    {
        std::lock_guard lock(m_lock);
        // Ignores a transcoder other than the current one, and a second report of the same end, as
        // m_fragmenter is empty by then.
        if (m_fragmenter.get() != &transcoder)
            return;
        ended = std::exchange(m_fragmenter, nullptr);
        m_transcodeEnded = true;
        m_transcodeFailed = failed || m_failedCreatingAsset;
        // Nothing will write what these wait for.
        left = std::exchange(m_resultQueue, {});
        slot = std::exchange(m_slot, nullptr);
    }
    answerVodRequests(std::move(left), [](std::int64_t) { return std::nullopt; }, failed ? 500 : 404);
}

void HLSVod::handleSegmentRequest(std::int64_t index, const FileAnswer& answer)
{
    // Holds its own copy of the answer, which keeps the connection and the response alive while
    // the request waits in the queue.
    const auto respond = [answer](std::optional<QString> file, int status) {
        if (file)
            FileResponse::sendFile(answer, *file, FileKind::segment, false);
        else
            answer.response->sendStatus(status);
    };
    int status = 0;
    {
        std::lock_guard lock(m_lock);
        const std::int64_t listed = vodSegmentsOf(vodTotalSeconds(m_remoteHighlights));
        // A failed transcode is tested first, so its 500 wins over 404. If 4 segments are listed
        // and the transcode ended after 3, index 3 is served and 4 gets 404; while it still runs,
        // 4 waits.
        if (m_transcodeFailed)
            status = 500;
        else if (m_failedCreatingAsset || m_dropped || index < 0 || index > listed
            || (m_transcodeEnded && index > m_partsAvailable))
            status = 404;
        if (!status) {
            m_lastUsed = QDateTime::currentDateTimeUtc();
            if (index > m_partsAvailable) {
                m_resultQueue.push_back({ index, respond });
                return;
            }
        }
    }
    if (status)
        respond(std::nullopt, status);
    else
        respond(segmentPath(index), 0);
}

void HLSVod::drop()
{
    std::vector<HLSVodRequest> waiting;
    std::vector<std::function<void(bool)>> callbacks;
    std::shared_ptr<fMP4> fragmenter;
    VodTranscodeSlots::Slot slot;
    {
        std::lock_guard lock(m_lock);
        if (m_dropped)
            return;
        // Set before anything is torn down: later steps see it and return, and a second drop does
        // nothing, so each callback is answered once.
        m_dropped = true;
        m_failureStatus = 404;
        waiting = std::exchange(m_resultQueue, {});
        callbacks = std::exchange(m_callbacks, {});
        // Copied rather than taken, so that transcoderEnded still recognizes this transcoder when
        // its end is reported.
        fragmenter = m_fragmenter;
        slot = std::exchange(m_slot, nullptr);
    }
    if (fragmenter)
        fragmenter->cancel();
    QDir(m_url).removeRecursively();
    answerVodRequests(std::move(waiting), [](std::int64_t) { return std::nullopt; }, 404);
    for (const auto& callback : callbacks)
        callback(false);
}
