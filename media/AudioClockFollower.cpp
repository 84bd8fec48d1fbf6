#include "media/AudioClockFollower.h"

#include <cmath>

double AudioClockFollower::correction(double driftSeconds)
{
    if (m_known && std::abs(driftSeconds) < jumpSeconds)
        m_average += (driftSeconds - m_average) * smoothing;
    else
        m_average = driftSeconds;
    m_known = true;
    if (std::abs(m_average) <= toleranceSeconds)
        return 0;
    // Once moved, the clock has the average drift no longer.
    const double move = m_average;
    m_average = 0;
    return move;
}
