/*
 * Probes a media file into an immutable description of its tracks, duration and preferred streams.
 * load asks the memo first and opens the file only when that knows nothing; loadAsync does the
 * same on a pool thread and delivers on the main thread. The getters then read what the probe
 * stored, most of them by way of the preferred video track.
 */
#include "media/MediaAsset.h"

#include "media/FormatContext.h"
#include "media/FrameStepping.h"
#include "media/MediaProbeMemo.h"
#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"

MediaAsset::Result MediaAsset::load(const QString& path)
{
    // Taken before the probe: a file that changes meanwhile no longer matches what is remembered.
    const auto identity = MediaProbeMemo::identify(path);
    if (identity) {
        if (auto known = MediaProbeMemo::find(path, *identity))
            return known;
    }
    auto probed = probe(path);
    // Only successes are remembered, so a file that failed is probed again next time. Without an
    // identity nothing is looked up or kept.
    if (identity && probed)
        MediaProbeMemo::remember(path, *identity, *probed);
    return probed;
}

MediaAsset::Result MediaAsset::probe(const QString& path)
{
    auto opened = openFormatContext(path);
    if (!opened)
        return opened.error();
    AVFormatContext* format = opened->get();

    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<MediaAsset> asset(new MediaAsset);
    asset->m_path = path;
    asset->m_formatName = QString::fromUtf8(format->iformat->name);
    asset->m_startTimeMicroseconds = mediaOrigin(format);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue; // cover art, not a video track
        asset->m_tracks.push_back(describeStream(format, stream));
    }
    // A negative result means that there is no such stream. Otherwise it is a stream index, which
    // track() compares with trackID, so the two have to stay the same number.
    asset->m_preferredVideo = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    asset->m_preferredAudio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // FFmpeg may choose the cover art that the loop skipped; without a track for it, the file
    // counts as having no video.
    if (asset->m_preferredVideo >= 0 && !asset->track(asset->m_preferredVideo))
        asset->m_preferredVideo = -1;
    if (asset->m_preferredVideo < 0 && asset->m_preferredAudio < 0)
        return MediaError(MediaErrorCode::NoMediaTracks, path);

    // The latest end of a video or audio track counts: video to 10 s and audio to 10.5 s give 10.5
    // s. Other kinds do not lengthen the asset. Only when no track has a valid range does the
    // container's own duration serve, in microseconds.
    MediaTime longest = MediaTime::invalid();
    for (const MediaTrack& track : asset->m_tracks) {
        if ((track.isVideo() || track.isAudio()) && track.timeRange.isValid()
            && (!longest.isValid() || track.timeRange.end() > longest))
            longest = track.timeRange.end();
    }
    if (!longest.isValid() && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        longest = MediaTime(format->duration, AV_TIME_BASE);
    asset->m_duration = longest.isValid() ? longest : MediaTime::indefinite();
    // Worked out once here: the asset never changes afterwards, and stepping asks for it on every frame.
    asset->m_frameDuration = ::frameDuration(*asset);
    return std::shared_ptr<const MediaAsset>(std::move(asset));
}

void MediaAsset::loadAsync(const QString& path, std::function<void(Result)> completion)
{
    startOnThreadPool([path, completion = std::move(completion)]() mutable {
        // The result travels in a shared_ptr, so the inner lambda, which is not mutable, can still
        // move it out for the completion.
        auto result = std::make_shared<Result>(load(path));
        runOnMain([result, completion = std::move(completion)] { completion(std::move(*result)); });
    });
}

std::vector<MediaTrack> MediaAsset::tracks(MediaTrack::Kind kind) const
{
    std::vector<MediaTrack> matching;
    for (const MediaTrack& track : m_tracks)
        if (track.kind == kind)
            matching.push_back(track);
    return matching;
}

// The pointer leads into m_tracks, so it is valid only while the asset lives.
const MediaTrack* MediaAsset::track(int trackID) const
{
    for (const MediaTrack& track : m_tracks)
        if (track.trackID == trackID)
            return &track;
    return nullptr;
}

// Video and audio follow FFmpeg's choice, with no fallback to another track; other kinds give the
// first in file order.
const MediaTrack* MediaAsset::preferredTrack(MediaTrack::Kind kind) const
{
    if (kind == MediaTrack::Kind::Video)
        return m_preferredVideo >= 0 ? track(m_preferredVideo) : nullptr;
    if (kind == MediaTrack::Kind::Audio)
        return m_preferredAudio >= 0 ? track(m_preferredAudio) : nullptr;
    for (const MediaTrack& track : m_tracks)
        if (track.kind == kind)
            return &track;
    return nullptr;
}

QSize MediaAsset::naturalSize() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->naturalSize : QSize();
}

int MediaAsset::rotationDegrees() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->rotationDegrees : 0;
}

// This is the preferred track's rate, while m_frameDuration comes from the fastest video track, so
// the two may differ.
double MediaAsset::nominalFrameRate() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->nominalFrameRate : 0;
}

std::shared_ptr<const MediaAsset> MediaAsset::relocated(const QString& path) const
{
    // A copy, because other holders may be reading this asset. The preferred tracks are stored as
    // numbers, not pointers, so they hold in the copy too.
    std::shared_ptr<MediaAsset> copy(new MediaAsset(*this));
    copy->m_path = path;
    return copy;
}
