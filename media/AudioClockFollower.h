#pragma once

// How far a player's clock moves to follow the sound heard. The time heard moves in steps of the device's
// buffer bursts (tens of milliseconds either way), so the clock follows the average drift over about a quarter
// of a second: following each step made the picture jump back and forth by a frame. A drift far beyond the
// bursts (the sound stalled, or started late) is followed at once.
class AudioClockFollower {
public:
    static constexpr double toleranceSeconds = 0.04; // drift left alone
    static constexpr double jumpSeconds = 0.25; // drift followed without averaging
    static constexpr double smoothing = 0.02; // the share of each tick's drift the average takes in

    // The sound starts again (a new start, rate or position): the average starts over.
    void reset() { m_known = false; }
    // One tick's drift (time heard minus the clock's time); returns the seconds to move the clock by (0: none).
    double correction(double driftSeconds);

private:
    double m_average = 0;
    bool m_known = false;
};
