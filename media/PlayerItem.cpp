/*
 * Collects what a player needs from a file or a composition: segment lists, duration, picture size
 * and the outputs to feed. A file is turned into a single segment per track, so both kinds of item
 * are read through the same lists. Both paths end in finish, which sets the status and then runs
 * the waiting handlers. The other fields therefore have to be filled before that call, because a
 * handler may read them at once.
 */
#include "media/PlayerItem.h"

#include "media/Composition.h"
#include "media/FrameStepping.h"
#include "media/VideoComposition.h"
#include "media/VideoOutput.h"

#include <algorithm>

namespace {

// The segments of a track, gaps included, when it has any media at all.
std::vector<CompositionSegment> segmentsWithMedia(const std::shared_ptr<CompositionTrack>& track)
{
    if (!track)
        return {};
    const auto& segments = track->segments();
    // A track of nothing but gaps gives an empty list, so it is left out of the video tracks, and
    // as the audio track it leaves hasAudio() false.
    bool hasMedia = std::any_of(segments.begin(), segments.end(), [](const auto& s) { return !s.isEmpty(); });
    return hasMedia ? segments : std::vector<CompositionSegment> {};
}

} // namespace

std::shared_ptr<PlayerItem> PlayerItem::create(const QString& path)
{
    std::shared_ptr<PlayerItem> item(new PlayerItem(path));
    // The load holds only a weak pointer, so it does not keep a dropped item alive; its result is
    // then discarded.
    std::weak_ptr<PlayerItem> weak = item;
    MediaAsset::loadAsync(path, [weak](MediaAsset::Result result) {
        if (auto item = weak.lock())
            item->finishLoading(std::move(result));
    });
    return item;
}

std::shared_ptr<PlayerItem> PlayerItem::create(
    const Composition& composition, std::shared_ptr<const VideoComposition> videoComposition)
{
    std::shared_ptr<PlayerItem> item(new PlayerItem(QString()));
    auto videoTracks = composition.tracks(MediaTrack::Kind::Video);
    auto audioTracks = composition.tracks(MediaTrack::Kind::Audio);
    for (const auto& track : videoTracks) {
        auto segments = segmentsWithMedia(track);
        if (!segments.empty())
            item->m_videoTracks.push_back({ track->trackID(), std::move(segments) });
    }
    if (!item->m_videoTracks.empty())
        item->m_videoSegments = item->m_videoTracks.front().segments;
    item->m_videoComposition = std::move(videoComposition);
    item->m_audioSegments = segmentsWithMedia(audioTracks.empty() ? nullptr : audioTracks.front());
    // Leading gaps have no asset, so the first segment that has one stands for the whole
    // composition.
    for (const auto& segment : item->m_videoSegments) {
        if (segment.asset) {
            item->m_asset = segment.asset;
            break;
        }
    }
    // Duration and size are not set on this path. No handler can be waiting yet, so a caller
    // learns of the failure from status() or whenLoaded.
    if (!item->m_asset) {
        item->m_error = MediaError(MediaErrorCode::NoVideoTrack);
        item->finish(Status::Failed);
        return item;
    }
    item->m_duration = composition.duration();
    const MediaTrack* track = item->m_asset->preferredTrack(MediaTrack::Kind::Video);
    // The first size available wins: the video composition's, the composition's own unless empty,
    // then the display size of the first asset's preferred video track.
    item->m_naturalSize = item->m_videoComposition ? item->m_videoComposition->renderSize
        : !composition.naturalSize().isEmpty()     ? composition.naturalSize()
        : track                                    ? track->displaySize()
                                                   : QSize();
    item->finish(Status::ReadyToPlay);
    return item;
}

MediaTime PlayerItem::duration() const
{
    // After a later failure m_duration still holds its value, but callers get indefinite again.
    return m_status == Status::ReadyToPlay ? m_duration : MediaTime::indefinite();
}

MediaTime PlayerItem::frameDuration() const
{
    if (m_videoComposition && m_videoComposition->frameDuration.isNumeric()
        && m_videoComposition->frameDuration > MediaTime::zero())
        return m_videoComposition->frameDuration;
    MediaTime shortest = MediaTime::invalid();
    auto consider = [&](const MediaAsset& asset) {
        for (const MediaTrack& track : asset.tracks(MediaTrack::Kind::Video)) {
            // Written as a negation so that a NaN rate is skipped as well as zero and negative
            // ones.
            if (!(track.nominalFrameRate > 0))
                continue;
            MediaTime frame = frameDurationForFrameRate(track.nominalFrameRate);
            if (!shortest.isValid() || frame < shortest)
                shortest = frame;
        }
    };
    if (m_videoTracks.empty())
        for (const auto& segment : m_videoSegments)
            if (segment.asset)
                consider(*segment.asset);
    for (const auto& track : m_videoTracks)
        for (const auto& segment : track.segments)
            if (segment.asset)
                consider(*segment.asset);
    // Still invalid here when no track had a usable rate.
    if (!shortest.isNumeric() || shortest <= MediaTime::zero())
        return MediaTime(1, 25);
    return shortest;
}

void PlayerItem::finishLoading(MediaAsset::Result result)
{
    if (result) {
        m_asset = *result;
        if (m_asset->hasVideo()) {
            m_duration = m_asset->duration();
            m_naturalSize = m_asset->preferredTrack(MediaTrack::Kind::Video)->displaySize();
            // The same range serves as both ranges of the segment, so time in the file and time in
            // the item are equal.
            TimeRange whole(MediaTime::zero(), m_duration);
            const int trackID = m_asset->preferredTrack(MediaTrack::Kind::Video)->trackID;
            m_videoSegments.push_back({ m_asset, trackID, whole, whole });
            m_videoTracks.push_back({ trackID, m_videoSegments });
            if (const MediaTrack* audio = m_asset->preferredTrack(MediaTrack::Kind::Audio))
                m_audioSegments.push_back({ m_asset, audio->trackID, whole, whole });
            finish(Status::ReadyToPlay);
            return;
        }
        // The asset stays set here, so asset() can be non-null on a failed item.
        m_error = MediaError(MediaErrorCode::NoVideoTrack, m_path);
    } else {
        m_error = result.error();
    }
    finish(Status::Failed);
}

void PlayerItem::failAfterLoading(MediaError error)
{
    m_error = std::move(error);
    finish(Status::Failed);
}

void PlayerItem::addOutput(std::shared_ptr<VideoOutput> output)
{
    if (output && std::find(m_outputs.begin(), m_outputs.end(), output) == m_outputs.end())
        m_outputs.push_back(std::move(output));
}

void PlayerItem::removeOutput(const std::shared_ptr<VideoOutput>& output)
{
    std::erase(m_outputs, output);
}

void PlayerItem::finish(Status status)
{
    m_status = status;
    // The list is taken out before the calls, so a handler may call back into the item without
    // disturbing the loop, and each handler runs once. The status is already set, so whenLoaded
    // from within a handler answers at once.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers)
        handler(m_status);
}

void PlayerItem::whenLoaded(std::function<void(Status)> handler)
{
    if (m_status != Status::Unknown)
        handler(m_status);
    else
        m_handlers.push_back(std::move(handler));
}
