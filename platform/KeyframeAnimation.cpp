/*
 * Picks or blends the value that LayerAnimation::valueAt asks for at a fraction of one pass.
 * Discrete animations hold a value until the next key time; others find the segment around the
 * fraction, pace it with that segment's timing function and blend its two ends.
 */
#include "platform/KeyframeAnimation.h"

#include <algorithm>

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::make(
    const QString& keyPath, std::vector<QVariant> values, double duration)
{
    auto animation = std::make_shared<KeyframeAnimation>();
    animation->keyPath = keyPath;
    animation->values = std::move(values);
    animation->duration = duration;
    return animation;
}

QVariant KeyframeAnimation::valueAtFraction(double fraction) const
{
    if (values.empty())
        return {};
    if (values.size() == 1)
        return values.front();
    const std::size_t count = values.size();
    // Spread times divide by the count here, so the last value also gets a share: four values
    // start at 0, 0.25, 0.5 and 0.75.
    if (discrete) {
        std::vector<double> times = keyTimes;
        if (times.size() < count) {
            times.resize(count);
            for (std::size_t index = 0; index < count; ++index)
                times[index] = static_cast<double>(index) / static_cast<double>(count);
        }
        std::size_t shown = 0;
        while (shown + 1 < count && fraction >= times[shown + 1])
            ++shown;
        return values[shown];
    }
    std::vector<double> times = keyTimes;
    // Blending needs a value at both ends, so three values lie at 0, 0.5 and 1.
    if (times.size() != count) {
        times.resize(count);
        for (std::size_t index = 0; index < count; ++index)
            times[index] = static_cast<double>(index) / static_cast<double>(count - 1);
    }
    if (fraction <= times.front())
        return values.front();
    if (fraction >= times.back())
        return values.back();
    std::size_t segment = 0;
    while (segment + 2 < count && fraction >= times[segment + 1])
        ++segment;
    const double span = times[segment + 1] - times[segment];
    double local = span > 0 ? (fraction - times[segment]) / span : 1;
    if (segment < timingFunctions.size())
        local = timingFunctions[segment].value(local);
    // The clamp keeps a timing result outside 0 to 1 from leading past the segment's values.
    return interpolated(values[segment], values[segment + 1], std::clamp(local, 0.0, 1.0));
}
