/*
 * Settles how long one exported frame lasts and which track paces the frames. applyFrameTiming
 * takes the rate from firstVideoFrameRate or the duration asked for, and keeps 1/25 s when that
 * value is unusable.
 */
#include "export/VideoCompositionFrameTiming.h"

#include "media/Composition.h"
#include "media/FrameStepping.h"
#include "media/MediaAsset.h"
#include "media/VideoComposition.h"

#include <cmath>

namespace {

constexpr double highestTimedFrameRate = 120;

} // namespace

double firstVideoFrameRate(const Composition& composition)
{
    const auto tracks = composition.tracks(MediaTrack::Kind::Video);
    if (tracks.empty())
        return 0;
    // Segments without an asset have no rate to give, so a track that starts with an empty stretch
    // answers with its first real clip.
    for (const auto& segment : tracks.front()->segments()) {
        if (!segment.asset)
            continue;
        if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
            return source->nominalFrameRate;
        return segment.asset->nominalFrameRate();
    }
    return 0;
}

void applyFrameTiming(
    const Composition* composition, const MediaTime& requested, bool fromVideoTrack, VideoComposition& videoComposition)
{
    const MediaTime fallback(1, 25);
    MediaTime duration = fallback;
    if (fromVideoTrack) {
        const double rate = composition ? firstVideoFrameRate(*composition) : 0;
        // A rate of 120 still counts; 240, 0 or NaN leaves 1/25 s in place.
        if (std::isfinite(rate) && rate > 0 && rate <= highestTimedFrameRate)
            duration = frameDurationForFrameRate(rate);
    } else if (requested.isNumeric() && requested > MediaTime::zero()) {
        duration = requested;
    }
    videoComposition.frameDuration = duration;
    // Cleared first, since a copied video composition may still carry a track ID.
    videoComposition.sourceTrackIDForFrameTiming = 0;
    if (composition) {
        const auto timecodes = composition->tracks(MediaTrack::Kind::Timecode);
        if (!timecodes.empty())
            videoComposition.sourceTrackIDForFrameTiming = timecodes.front()->trackID();
    }
}
