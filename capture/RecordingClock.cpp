#include "capture/RecordingClock.h"

#include <algorithm>
#include <cmath>

double RecordingClock::place(Kind kind, double source, double arrival)
{
    if (kind == Kind::audio && !m_audioSeen) {
        m_audioSeen = true;
        m_audioSharesVideo = m_video.offset && std::abs(arrival - source - *m_video.offset) < sameClock;
    }
    Mapping& map = mapping(kind);
    if (!map.offset) {
        map.offset = arrival - source;
        map.windowStart = arrival;
        return arrival;
    }
    double placed = source + *map.offset;
    const double late = arrival - placed;
    if (late < 0) {
        *map.offset += late;
        placed = arrival;
    }
    map.lateness = std::min(map.lateness, std::max(late, 0.0));
    if (arrival - map.windowStart >= window) {
        if (map.lateness > jump)
            *map.offset += map.lateness;
        else
            *map.offset += std::min(map.lateness, slew);
        map.windowStart = arrival;
        map.lateness = std::numeric_limits<double>::infinity();
    }
    return placed;
}
