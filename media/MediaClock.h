#pragma once

#include "media/MediaTime.h"

#include <chrono>

// The playback clock: media time advancing at `rate` from an anchor on the system's steady clock.
// Players use it when no audio device paces them.
class MediaClock {
public:
    using Clock = std::chrono::steady_clock;

    MediaTime time() const { return timeAt(Clock::now()); }
    MediaTime timeAt(Clock::time_point now) const;
    double rate() const { return m_rate; }

    // Both keep the clock continuous: the time at the moment of the call stays where it was.
    void setRate(double rate);
    void setTime(const MediaTime& time);
    // Keeps the time where it is, the rate kept, until release(), from which it runs on from there.
    void hold();
    void release();
    bool isHeld() const { return m_held; }

private:
    MediaTime m_anchorTime = MediaTime::zero();
    Clock::time_point m_anchorInstant = Clock::now();
    double m_rate = 0;
    bool m_held = false;
};
