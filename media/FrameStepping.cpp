/*
 * Works out how long one frame lasts from a frame rate, or from the fastest video track of an
 * asset, and wraps the player's seek so that its completion runs only on success.
 */
#include "media/FrameStepping.h"

#include "media/MediaAsset.h"
#include "media/Player.h"

#include <cmath>

namespace {

std::optional<MediaTime> frameDurationOfRate(double rate)
{
    // Written as a negation so that NaN is rejected too.
    if (!(rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    // 24 fps gives 100/2400 s, and 23.976 is cut to 2397 hundredths. Rates under 0.01 become 0,
    // which could not serve as a timescale.
    const auto hundredths = static_cast<int64_t>(rate * 100);
    if (hundredths <= 0 || hundredths > INT32_MAX)
        return std::nullopt;
    return MediaTime(100, static_cast<int32_t>(hundredths));
}

} // namespace

MediaTime frameDurationForFrameRate(double framesPerSecond)
{
    return frameDurationOfRate(framesPerSecond).value_or(MediaTime(1, 25));
}

MediaTime frameDuration(const MediaAsset& asset)
{
    std::optional<MediaTime> shortest;
    for (const MediaTrack& track : asset.tracks(MediaTrack::Kind::Video)) {
        const auto duration = frameDurationOfRate(track.nominalFrameRate);
        // The shortest frame wins: tracks at 25 and 50 fps give 1/50 s.
        if (duration && (!shortest || *duration < *shortest))
            shortest = duration;
    }
    return shortest.value_or(MediaTime(1, 25));
}

void seekExactly(Player& player, const MediaTime& time, std::function<void()> completion)
{
    if (!player.currentItem())
        return;
    player.seek(time, [completion = std::move(completion)](bool finished) {
        if (finished && completion)
            completion();
    });
}
