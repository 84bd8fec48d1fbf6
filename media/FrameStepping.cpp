#include "media/FrameStepping.h"

#include "media/MediaAsset.h"
#include "media/Player.h"

#include <cmath>

MediaTime frameDuration(const MediaAsset& asset)
{
    std::optional<MediaTime> shortest;
    for (const MediaTrack& track : asset.tracks(MediaTrack::Kind::Video)) {
        const double rate = track.nominalFrameRate;
        if (!(rate > 0) || !std::isfinite(rate))
            continue;
        const auto hundredths = static_cast<int64_t>(rate * 100);
        if (hundredths <= 0 || hundredths > INT32_MAX)
            continue;
        const MediaTime duration(100, static_cast<int32_t>(hundredths));
        if (!shortest || duration < *shortest)
            shortest = duration;
    }
    if (!shortest || !shortest->isNumeric() || *shortest <= MediaTime::zero())
        return MediaTime(1, 25);
    return *shortest;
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
