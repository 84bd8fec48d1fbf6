/*
 * Turns a time fraction into a paced one by solving the curve's x coordinate for the parameter t,
 * then evaluating its y coordinate at that t.
 */
#include "platform/LayerTimingFunction.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of the curve at parameter t, the ends being 0 and 1.
double bezierAt(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// Derivative of bezierAt with respect to t, the divisor of the Newton step.
double bezierSlope(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

LayerTimingFunction::LayerTimingFunction(Name name)
{
    switch (name) {
    // Keeps the member defaults, which isLinear() recognises.
    case Name::linear:
        break;
    case Name::easeIn:
        *this = LayerTimingFunction(0.42, 0, 1, 1);
        break;
    case Name::easeOut:
        *this = LayerTimingFunction(0, 0, 0.58, 1);
        break;
    case Name::easeInEaseOut:
        *this = LayerTimingFunction(0.42, 0, 0.58, 1);
        break;
    case Name::standard:
        *this = LayerTimingFunction(0.25, 0.1, 0.25, 1);
        break;
    }
}

LayerTimingFunction::LayerTimingFunction(double x1, double y1, double x2, double y2)
    : m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
{
}

double LayerTimingFunction::value(double fraction) const
{
    const double x = std::clamp(fraction, 0.0, 1.0);
    // With equal x and y control values both coordinates are the same polynomial, so y equals x.
    if (isLinear() || x == 0 || x == 1)
        return x;
    // Newton steps from the input, then bisection where the slope is too flat to trust.
    double t = x;
    for (int step = 0; step < 8; ++step) {
        const double error = bezierAt(t, m_x1, m_x2) - x;
        if (std::abs(error) < 1e-7)
            return bezierAt(t, m_y1, m_y2);
        const double slope = bezierSlope(t, m_x1, m_x2);
        if (std::abs(slope) < 1e-6)
            break;
        // For easeIn at 0.5, the first pass has x 0.6575 and slope 1.185, moving t to about 0.367.
        t -= error / slope;
    }
    double low = 0;
    double high = 1;
    // Drops Newton's last t, which may lie outside 0 to 1; eight steps without convergence also
    // lead here.
    t = x;
    for (int step = 0; step < 40; ++step) {
        const double current = bezierAt(t, m_x1, m_x2);
        if (std::abs(current - x) < 1e-7)
            break;
        // Halving relies on x rising with t, as it does while m_x1 and m_x2 are within 0 to 1.
        if (current < x)
            low = t;
        else
            high = t;
        t = (low + high) / 2;
    }
    return bezierAt(t, m_y1, m_y2);
}
