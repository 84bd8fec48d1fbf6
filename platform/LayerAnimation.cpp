/*
 * Maps a layer's time to a fraction of one pass and leaves the value at that fraction to the
 * subclass. valueAt and isCompleted convert the time the same way and compare it with the same
 * active duration, so both agree on when the animation ends.
 */
#include "platform/LayerAnimation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cmath>
#include <limits>

double LayerAnimation::activeDuration() const
{
    const double passes = repeatCount > 0 ? repeatCount : 1;
    // A repeat count this large means endless; the infinite result is never reached by a finite
    // time, so the animation never completes.
    if (passes >= std::numeric_limits<float>::max())
        return std::numeric_limits<double>::infinity();
    // A duration of 2 repeated 3 times back and forth is active for 12.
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
        // Removal on completion overrides the fill mode: holding the end value needs
        // removedOnCompletion off as well.
        if (removedOnCompletion || (fillMode != FillMode::forwards && fillMode != FillMode::both))
            return std::nullopt;
        // The last pass ended at its end, or back at its start when it went back and forth.
        fraction = autoreverses ? 0 : 1;
    } else {
        // For a pass of 2 back and forth the cycle is 4: a time of 3.5 folds back to 0.5, a
        // fraction of 0.25. effectiveDuration is above zero, so the divisions hold.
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
    // One end of a type is enough to choose the branch; the other end is converted to it.
    if (from.metaType().id() == QMetaType::QRectF || to.metaType().id() == QMetaType::QRectF) {
        const QRectF a = from.toRectF();
        const QRectF b = to.toRectF();
        return QVariant(QRectF(a.x() + (b.x() - a.x()) * fraction, a.y() + (b.y() - a.y()) * fraction,
            a.width() + (b.width() - a.width()) * fraction, a.height() + (b.height() - a.height()) * fraction));
    }
    if (from.metaType().id() == QMetaType::QColor || to.metaType().id() == QMetaType::QColor) {
        const QColor a = from.value<QColor>().toRgb();
        const QColor b = to.value<QColor>().toRgb();
        const auto mix = [&](float x, float y) { return x + (y - x) * float(fraction); };
        return QVariant(QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF())));
    }
    // Tested ahead of the number branch, which would turn Booleans into fractions.
    if (from.metaType().id() == QMetaType::Bool || to.metaType().id() == QMetaType::Bool)
        return fraction < 1 ? from : to;
    if (from.metaType().id() == QMetaType::QPointF || to.metaType().id() == QMetaType::QPointF) {
        const QPointF a = from.toPointF();
        const QPointF b = to.toPointF();
        return QVariant(a + (b - a) * fraction);
    }
    const double a = from.toDouble();
    const double b = to.toDouble();
    return QVariant(a + (b - a) * fraction);
}
