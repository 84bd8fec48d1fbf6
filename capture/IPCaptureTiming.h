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

// The stream times of a connection's pictures where some have none: an RTSP connection's first picture comes out
// of the decoder before its packets carry times. Such a picture takes the time one picture before the next one,
// so it is held until that one comes; after a timed picture it takes the time one picture after; in a stream
// without times at all (two in a row without) every picture is timed by the host clock, as an invalid time says.
class IPCapturePictureTimes {
public:
    struct Answer {
        bool holdThis = false; // keep this picture until the next one says its time
        bool releaseHeld = false; // hand over the picture held, at `heldTime`, before this one
        MediaTime heldTime;
        MediaTime time; // this picture's (invalid: the host clock's)
    };
    Answer next(const MediaTime& time, const MediaTime& pictureDuration);
    // A new connection, or the stream's clock started again: a picture held is no longer told its time.
    void startAnew() { *this = IPCapturePictureTimes(); }

private:
    std::optional<MediaTime> m_last;
    bool m_holding = false;
    bool m_untimed = false;
};

// One clock for a camera's pictures and sound across its connections: each connection's stream times, moved so
// that the connection goes on where the one before ended plus the time the camera was away. A stream whose clock
// jumps back, or far beyond the time that passed, goes on the same way; a camera without times is timed by the
// host clock. The recording writer places what it is handed by these times.
class IPCaptureSourceClock {
public:
    // A forward jump this far beyond the host time that passed is no real gap.
    static constexpr double maximumLead = 10.0;
    // How long a new connection's times are checked against the arrivals: a camera that only began to send some
    // time after its connection was asked for delivers all its first pictures and sound later than that; its
    // times then move by the least of that lateness, where it is over `settleSlack` (a camera whose server takes
    // a moment to start its stream, under a second, keeps its first times).
    static constexpr double settleSeconds = 1.0;
    static constexpr double settleSlack = 1.0;
    // The burst read while the connection opened is decoded first, every sample of it less late than the one
    // before: the lateness is judged only once it has held within `settleFall` for `settleQuiet` seconds (a
    // loaded machine decodes a burst for longer than `settleSeconds`), or after `settleLongest` seconds at most.
    static constexpr double settleFall = 0.05;
    static constexpr double settleQuiet = 0.5;
    static constexpr double settleLongest = 5.0;
    // A step back this large starts the stream's clock anew.
    static constexpr double maximumStepBack = 1.0;

    // The next time starts a new run (a new connection, a stream that started its clock again). `connectedAt`, the
    // host seconds when a new connection was asked for, is where its first time goes: nothing it sends was taken
    // before, and what it sends while it opens is read (and buffered) to learn its streams, arriving late in one
    // burst. An anchor later than that could place a time after its arrival, which the recording clock would
    // take back with a step.
    void startAnew(std::optional<double> connectedAt = std::nullopt)
    {
        m_offset.reset();
        m_connectedAt = connectedAt;
        m_settle.reset();
        m_move.reset();
        // Each kind's first time of the run is judged against the latest of either kind, not against the last
        // of its own kind before the camera was away: the kind that comes second would seem to jump ahead.
        m_lastOf[0].reset();
        m_lastOf[1].reset();
    }
    // Pictures and sound of one stream: a step back is judged against the last time of the same kind, since a
    // stream may send one kind ahead of the other (by a second or more).
    enum class Kind { video, audio };
    // `streamTime` on the stream's clock (invalid: none), `host` seconds of the host clock at its arrival; the
    // answer keeps the stream time's scale.
    MediaTime place(const MediaTime& streamTime, double host, Kind kind = Kind::video);
    // While a new connection's lateness is judged, its times may still move: the reader holds what it placed
    // until then and moves it by `settledMove`, so that the whole run keeps one offset (no step in the file).
    bool settling() const { return m_settle.has_value(); }
    // Judges now with what was seen (the reader's hold is full).
    void settleNow();
    // How far the run's times moved when its lateness was judged (zero: not at all).
    MediaTime settledMove() const { return m_move.value_or(MediaTime::zero()); }

private:
    // The run's offset, with the move once its lateness was judged.
    MediaTime offset() const;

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
        double lastFall = 0; // when the lateness last fell by over `settleFall`, and to what
        double lateAtFall = 0;
        double longest = 0;
    };
    std::optional<Settle> m_settle;
    // The settled move: it applies to the whole run, whatever the kind (what was placed before it is moved by
    // the reader's hold), so that a moment's sound and its picture keep one offset though one kind arrives ahead
    // of the other.
    std::optional<MediaTime> m_move;
};
