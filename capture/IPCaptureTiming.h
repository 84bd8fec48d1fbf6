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
    // How long a new connection's times are checked against the arrivals. A run's lead is the least distance
    // from a time it was given to the host time of its arrival (the stream's transport and decoding, at best).
    // A new connection's first time is placed where it was asked for, but a camera starts its stream some time
    // later (its protocol's start-up, from a fraction of a second to seconds): once judged, the run moves so that
    // its lead is the run's before it, and every run of the camera keeps one distance to the camera's clock.
    static constexpr double settleSeconds = 1.0;
    // The burst read while the connection opened is decoded first, every sample of it less late than the one
    // before: the lead is judged only once it has held within `settleFall` for `settleQuiet` seconds (a
    // loaded machine decodes a burst for longer than `settleSeconds`), or after `settleLongest` seconds at most.
    static constexpr double settleFall = 0.05;
    static constexpr double settleQuiet = 0.5;
    static constexpr double settleLongest = 5.0;
    // A step back this large starts the stream's clock anew.
    static constexpr double maximumStepBack = 1.0;
    // A moved run is judged on: the least lead of a second's pictures only bounds the camera's from above (a few
    // more pictures, a network's better moments, a machine that kept up only later), and one that arrives sooner
    // after its time than the run was judged to keep shows that it was moved too far: it moves back by that much,
    // never before where it was first placed. Closer than this is the same lead.
    static constexpr double moveBackTolerance = 0.002;
    // The sound keeps its place while the pictures move back, and follows them in one step once they have not
    // moved for this long: moved with each of the pictures' steps, it would lie over itself again and again.
    static constexpr double soundFollowQuiet = settleQuiet;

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
        m_soundMove.reset();
        // Each kind's first time of the run is judged against the latest of either kind, not against the last
        // of its own kind before the camera was away: the kind that comes second would seem to jump ahead.
        m_lastOf[0].reset();
        m_lastOf[1].reset();
        for (int kind = 0; kind < 2; ++kind) {
            if (m_lead[kind])
                m_reference[kind] = m_lead[kind];
            m_lead[kind].reset();
        }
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
    // Whether the run has placed a time yet (its first one starts its clock).
    bool started() const { return m_offset.has_value(); }
    // Judges now with what was seen (the reader's hold is full).
    void settleNow();
    // How far the run's pictures are moved from where they were placed first (zero: not at all): as far as its
    // lateness was judged, less what the run moved back since.
    MediaTime settledMove() const { return m_move.value_or(MediaTime::zero()); }
    // The same for the run's sound, which follows the pictures' moves back late (`soundFollowQuiet`).
    MediaTime soundMove() const { return m_soundMove.value_or(settledMove()); }
    // How much later than the run's earliest a picture placed at `placed` arrived at `host` seconds: the
    // reader's own lag (a machine too busy to decode as fast as the camera sends). None while a new connection
    // is judged, whose burst is late by its nature, and before the run's first picture.
    std::optional<double> pictureLateness(const MediaTime& placed, double host) const
    {
        if (m_settle || !m_lead[0])
            return std::nullopt;
        return host - placed.seconds() - *m_lead[0];
    }

private:
    // The run's offset for `kind`, with its move once its lateness was judged.
    MediaTime offset(int kind) const;
    // A judged run's sample of `kind` arriving `lead` after its time at `host`: how far the run moves back (zero:
    // not).
    double moveBack(int kind, double lead, double host);
    // The sound takes the pictures' move, once they have held still.
    void soundFollows(double host);

    std::optional<MediaTime> m_offset;
    std::optional<MediaTime> m_last;
    std::optional<MediaTime> m_lastOf[2];
    double m_lastHost = 0;
    std::optional<double> m_connectedAt;
    // The lead of the current run and of the run before, of each kind (a stream may send one kind ahead).
    std::optional<double> m_lead[2];
    std::optional<double> m_reference[2];
    // A connection being judged: until when, the least lead of each kind so far (before any move).
    struct Settle {
        double until = 0;
        std::optional<double> least[2];
        double lastFall = 0; // when the lead last fell by over `settleFall`, and to what
        double leadAtFall = 0;
        double longest = 0;
    };
    std::optional<Settle> m_settle;
    // The settled move: it applies to the whole run, whatever the kind (what was placed before it is moved by
    // the reader's hold), so that a moment's sound and its picture keep one offset though one kind arrives ahead
    // of the other.
    std::optional<MediaTime> m_move;
    // The sound's move while it has not followed the pictures' latest moves back, and when they last moved.
    std::optional<MediaTime> m_soundMove;
    double m_movedBackAt = 0;
    int m_judgedKind = 0;
};
