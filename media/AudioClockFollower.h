#pragma once

// How a player's clock follows the sound heard without ever running backwards. Small drifts either way are
// followed by running the clock a little faster or slower (at most `maximumSlew`), in proportion to the average
// drift over about a quarter of a second, so that the picture never jumps. Sound that fell far behind the clock
// (the device stalled or ran dry) is brought back to the clock instead: the samples that are late are skipped.
// Sound far ahead of the clock (it started late) moves the clock forward to it.
class AudioClockFollower {
public:
    static constexpr double maximumSlew = 0.05; // the most the clock's rate moves from the one asked for
    static constexpr double slewPerSecond = 1.0; // the rate's share moved per second of average drift
    static constexpr double resyncSeconds = 0.15; // sound this far behind is brought to the clock
    // Sound this far ahead moves the clock forward to it; less is slewed (a device's latency, counted only once it
    // has played a while, makes its time heard run ahead at first).
    static constexpr double jumpAheadSeconds = 0.5;
    static constexpr double smoothing = 0.02; // the share of each tick's drift the average takes in

    struct Step {
        double rateFactor = 1; // the clock runs at the rate asked for times this
        double jumpSeconds = 0; // moves the clock forward by this (never backward)
        bool resyncSound = false; // the sound is to be brought to the clock's time
    };

    // The sound starts again (a new start, rate, position or resync): the average starts over.
    void reset() { m_known = false; }
    // One tick's drift (time heard minus the clock's time).
    Step follow(double driftSeconds);

private:
    double m_average = 0;
    bool m_known = false;
};
