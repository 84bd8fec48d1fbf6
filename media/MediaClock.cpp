#include "media/MediaClock.h"

namespace {
constexpr int32_t clockTimescale = 1000000;
}

MediaTime MediaClock::timeAt(Clock::time_point now) const
{
    if (m_rate == 0)
        return m_anchorTime;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_anchorInstant).count();
    return m_anchorTime + MediaTime(static_cast<int64_t>(elapsed * m_rate), clockTimescale);
}

void MediaClock::setRate(double rate)
{
    auto now = Clock::now();
    m_anchorTime = timeAt(now);
    m_anchorInstant = now;
    m_rate = rate;
}

void MediaClock::setTime(const MediaTime& time)
{
    m_anchorTime = time;
    m_anchorInstant = Clock::now();
}
