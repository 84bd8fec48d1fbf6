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
        map.lastArrival = arrival;
        return arrival;
    }
    if (const double away = arrival - map.lastArrival; away >= absence) {
        map.newRunAfter = away;
        m_mappingFixed = true;
        map.windowStart = arrival;
        map.lateness = std::numeric_limits<double>::infinity();
    }
    map.lastArrival = std::max(map.lastArrival, arrival);
    double placed = source + *map.offset;
    const double late = arrival - placed;
    // Sound on the pictures' clock comes in blocks, ahead of the pictures of its moment by as much as a block
    // holds, and by more or less in each run of the source: once the first window or a run before fixed the
    // mapping, such sound keeps the place its pictures give it rather than move them.
    const bool aheadWithItsPictures
        = kind == Kind::audio && m_audioSharesVideo && m_mappingFixed && late > -soundAhead;
    if (late < 0 && aheadWithItsPictures) {
        map.lastArrival = std::max(map.lastArrival, arrival);
        return placed;
    }
    if (late < 0) {
        *map.offset += late;
        placed = arrival;
    }
    map.lateness = std::min(map.lateness, std::max(late, 0.0));
    if (arrival - map.windowStart >= window) {
        const double beyond = map.lateness - map.keptLateness;
        if (map.newRunAfter && map.lateness < *map.newRunAfter / 2)
            map.keptLateness = map.lateness;
        else if (beyond > jump)
            *map.offset += beyond;
        else if (beyond < 0)
            map.keptLateness = map.lateness; // it arrives sooner than the run began to
        else
            *map.offset += std::min(beyond, slew);
        map.newRunAfter.reset();
        m_mappingFixed = true;
        map.windowStart = arrival;
        map.lateness = std::numeric_limits<double>::infinity();
    }
    return placed;
}
