#pragma once

#include "media/MediaTime.h"

#include <cstdint>
#include <optional>

// The frame rate a network camera is timed at, and the guard against pictures that come back in time; the times
// themselves are the stream's own (`IPCaptureSourceClock`).
class IPCaptureTiming {
public:
    static constexpr double fallbackFrameRate = 25.0;
    // A picture this far behind the last one is taken as a new start of the stream's clock.
    static constexpr std::int64_t resetDistance = 100;

    struct RateChoice {
        double rate = fallbackFrameRate;
        bool askUser = false; // a manual rate above the detected one
    };
    // `detected` is NaN when the stream announces none. The answer can always time pictures: a rate that is not
    // finite, below 1 or beyond 32 bits becomes the fallback.
    static RateChoice chooseFrameRate(double detected, std::optional<double> manual);

    enum class Verdict { accept, acceptAsNewStart, drop };
    // Pictures at or after the last accepted time are accepted; see `resetDistance`.
    Verdict check(std::int64_t pts);
    void resetPts() { m_previousPts = 0; }

    // A picture's duration at `rate`, exact to a 90 kHz tick (29.97 is 1/29.97 s, not 1/29).
    static MediaTime pictureDuration(double rate);

private:
    std::int64_t m_previousPts = 0;
};

// One clock for a camera's pictures and sound across its connections: each connection's stream times, moved so
// that the connection goes on where the one before ended plus the time the camera was away. A stream whose clock
// jumps back, or far beyond the time that passed, goes on the same way; a camera without times is timed by the
// host clock. The recording writer places what it is handed by these times.
class IPCaptureSourceClock {
public:
    // A forward jump this far beyond the host time that passed is no real gap.
    static constexpr double maximumLead = 10.0;
    // How long a new connection's times are checked against the arrivals: a camera that only began to send once
    // connected (plugged back, its encoder starting) delivers its first pictures later than the connection was
    // asked for, all of them; they are then moved by the least of that lateness, where it is over `settleSlack`.
    static constexpr double settleSeconds = 1.0;
    static constexpr double settleSlack = 0.1;
    // A step back this large starts the stream's clock anew.
    static constexpr double maximumStepBack = 1.0;

    // The next time starts a new run (a new connection, a stream that started its clock again). `connectedAt`, the
    // host seconds when a new connection was asked for, is when its first pictures were taken: they are read
    // (and buffered) while it opens, and arrive late in one burst.
    void startAnew(std::optional<double> connectedAt = std::nullopt)
    {
        m_offset.reset();
        m_connectedAt = connectedAt;
        m_settle.reset();
    }
    // Pictures and sound of one stream: a step back is judged against the last time of the same kind, since a
    // stream may send one kind ahead of the other (by a second or more).
    enum class Kind { video, audio };
    // `streamTime` on the stream's clock (invalid: none), `host` seconds of the host clock at its arrival; the
    // answer keeps the stream time's scale.
    MediaTime place(const MediaTime& streamTime, double host, Kind kind = Kind::video);

private:
    std::optional<MediaTime> m_offset;
    std::optional<MediaTime> m_last;
    std::optional<MediaTime> m_lastOf[2];
    double m_lastHost = 0;
    std::optional<double> m_connectedAt;
    // A connection timed from when it was asked for: where that was on the host clock, its first stream time,
    // until when its lateness is measured, and the least of it so far.
    struct Settle {
        double connectedAt = 0;
        MediaTime firstGiven;
        double until = 0;
        double leastLate = 0;
    };
    std::optional<Settle> m_settle;
};
