/*
 * Computes media time from an anchor, a time paired with an instant, plus the elapsed time
 * multiplied by the rate.
 */
#include "media/MediaClock.h"

namespace {
constexpr int32_t clockTimescale = 1000000;
}

MediaTime MediaClock::timeAt(Clock::time_point now) const
{
    if (m_rate == 0 || m_held)
        return m_anchorTime;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_anchorInstant).count();
    return m_anchorTime + MediaTime(static_cast<int64_t>(elapsed * m_rate), clockTimescale);
}

void MediaClock::setRate(double rate)
{
    auto now = Clock::now();
    // Read under the old rate; setting m_rate first would rescale time already played.
    m_anchorTime = timeAt(now);
    m_anchorInstant = now;
    m_rate = rate;
}

void MediaClock::setTime(const MediaTime& time)
{
    m_anchorTime = time;
    m_anchorInstant = Clock::now();
}

void MediaClock::hold()
{
    if (m_held)
        return;
    // Must precede m_held, which makes time() return the old anchor.
    setTime(time());
    m_held = true;
}

void MediaClock::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_anchorInstant = Clock::now();
}
