#include "video/AnglePosition.h"

#include <atomic>

namespace {
// Layout compositions are built on the main thread and on the highlight composition queue.
std::atomic<std::int32_t> trackIDCounter { 1000 };
} // namespace

std::int32_t AnglePosition::nextTrackID()
{
    return ++trackIDCounter;
}

AnglePosition AnglePosition::withNewTrackIDs(std::weak_ptr<Angle> angle, double x, double y, bool audio, double scale)
{
    AnglePosition position;
    position.videoTrackID = nextTrackID();
    position.audioTrackID = nextTrackID();
    position.audio = audio;
    position.angle = std::move(angle);
    position.x = x;
    position.y = y;
    position.scale = scale;
    return position;
}
