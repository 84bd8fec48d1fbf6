#pragma once

#include <limits>
#include <optional>

// Maps a source's own clock onto the host clock of a recording. A sample goes where its source time says, shifted
// by an offset taken from its arrival: the earliest arrival seen fixes it, since nothing arrives before it was
// taken. A source whose clock runs slow against the host, or stops and goes on, arrives ever later: the offset
// follows by a few milliseconds each window, or jumps where every sample of a window came over a second late.
// A picture that is late for a while (a stalled network, a busy decoder) keeps its own time. Sound shares the
// pictures' mapping when its clock is theirs (its first offset within a second of theirs), so the two stay
// together however either is moved. One thread at a time.
//
// A source back after an absence (a network camera plugged back) has placed its times after the gap itself, and
// they may sit a little early against their arrivals (its stream began a moment after its connection was asked
// for): the lateness of the new run's first window is its own, kept without a step; later windows are judged
// against it. A source whose times went on by less than half the time away (a clock that stopped while the
// source was away) still jumps.
class RecordingClock {
public:
    enum class Kind { video, audio };
    // Seconds of arrivals over which the lateness is judged.
    static constexpr double window = 5.0;
    // Every sample of a window this late: the source's clock stopped or jumped, and the offset follows at once.
    static constexpr double jump = 1.0;
    // Otherwise the offset moves later by at most this much a window (a slow source clock).
    static constexpr double slew = 0.005;
    // Sound whose first offset lies this close to the pictures' runs on their clock.
    static constexpr double sameClock = 1.0;
    // Sound on the pictures' clock may arrive this far ahead of its place, after the first window or in a later
    // run, before it moves the pictures' mapping.
    static constexpr double soundAhead = 0.5;
    // Seconds without an arrival after which the next one starts a new run of the source.
    static constexpr double absence = 5.0;

    // Seconds of the host clock for a sample at `source` seconds of its source's clock that reached the writer at
    // `arrival` seconds of the host clock; never later than the arrival.
    double place(Kind kind, double source, double arrival);
    bool soundSharesPictureClock() const { return m_audioSharesVideo; }
    // The pictures' offset (host time less source time) so far; none before the first picture.
    std::optional<double> pictureOffset() const { return m_video.offset; }
    // Until the first window is judged, the offset is the least of what arrived: it only moves earlier.
    bool judgingFirstWindow() const { return !m_mappingFixed; }

private:
    struct Mapping {
        std::optional<double> offset;
        double windowStart = 0;
        double lateness = std::numeric_limits<double>::infinity();
        // The lateness the current run keeps as its own, and the last arrival.
        double keptLateness = 0;
        double lastArrival = 0;
        // Set in a new run's first window: the time away before it.
        std::optional<double> newRunAfter;
    };
    Mapping& mapping(Kind kind) { return kind == Kind::audio && !m_audioSharesVideo ? m_audio : m_video; }

    Mapping m_video;
    Mapping m_audio;
    bool m_audioSharesVideo = false;
    bool m_audioSeen = false;
    bool m_mappingFixed = false;
};
