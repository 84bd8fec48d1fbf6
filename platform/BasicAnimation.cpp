/*
 * Builds an animation between two values and computes its value within a pass: the fraction goes
 * through the timing function first, and the paced result drives the interpolation.
 */
#include "platform/BasicAnimation.h"

std::shared_ptr<BasicAnimation> BasicAnimation::make(
    const QString& keyPath, QVariant from, QVariant to, double duration)
{
    auto animation = std::make_shared<BasicAnimation>();
    animation->keyPath = keyPath;
    animation->fromValue = std::move(from);
    animation->toValue = std::move(to);
    animation->duration = duration;
    return animation;
}

QVariant BasicAnimation::valueAtFraction(double fraction) const
{
    return interpolated(fromValue, toValue, timingFunction.value(fraction));
}
