#include "platform/LayerAnimation.h"

#include <QPointF>

#include <cmath>
#include <limits>

double LayerAnimation::activeDuration() const
{
    const double passes = repeatCount > 0 ? repeatCount : 1;
    if (passes >= std::numeric_limits<float>::max())
        return std::numeric_limits<double>::infinity();
    return effectiveDuration() * passes * (autoreverses ? 2 : 1);
}

bool LayerAnimation::isCompleted(double layerTime) const
{
    const double local = (layerTime - beginTime) * speed + timeOffset;
    return local >= activeDuration();
}

std::optional<QVariant> LayerAnimation::valueAt(double layerTime) const
{
    double local = (layerTime - beginTime) * speed + timeOffset;
    const double active = activeDuration();
    if (local < 0) {
        if (fillMode != FillMode::backwards && fillMode != FillMode::both)
            return std::nullopt;
        local = 0;
    }
    const double pass = effectiveDuration();
    double fraction = 0;
    if (local >= active) {
        if (removedOnCompletion || (fillMode != FillMode::forwards && fillMode != FillMode::both))
            return std::nullopt;
        // The last pass ended at its end, or back at its start when it went back and forth.
        fraction = autoreverses ? 0 : 1;
    } else {
        const double cycle = autoreverses ? 2 * pass : pass;
        double within = std::fmod(local, cycle);
        if (autoreverses && within > pass)
            within = cycle - within;
        fraction = within / pass;
    }
    return valueAtFraction(fraction);
}

QVariant LayerAnimation::interpolated(const QVariant& from, const QVariant& to, double fraction)
{
    if (from.metaType().id() == QMetaType::QPointF || to.metaType().id() == QMetaType::QPointF) {
        const QPointF a = from.toPointF();
        const QPointF b = to.toPointF();
        return QVariant(a + (b - a) * fraction);
    }
    const double a = from.toDouble();
    const double b = to.toDouble();
    return QVariant(a + (b - a) * fraction);
}
