/*
 * Turns each tick's drift into a resync, a forward jump or a small rate change, tried in that
 * order; the first two forget the average, so the next tick's drift starts it afresh.
 */
#include "media/AudioClockFollower.h"

#include <algorithm>
#include <cmath>

AudioClockFollower::Step AudioClockFollower::follow(double driftSeconds)
{
    Step step;
    if (driftSeconds <= -resyncSeconds) {
        m_known = false;
        step.resyncSound = true;
        return step;
    }
    if (driftSeconds >= jumpAheadSeconds) {
        m_known = false;
        step.jumpSeconds = driftSeconds;
        return step;
    }
    if (m_known)
        m_average += (driftSeconds - m_average) * smoothing;
    else
        m_average = driftSeconds;
    m_known = true;
    // An average drift of 0.02 s gives a factor of 1.02; 0.2 s is clamped to 1.05.
    step.rateFactor = 1 + std::clamp(m_average * slewPerSecond, -maximumSlew, maximumSlew);
    return step;
}
