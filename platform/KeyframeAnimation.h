#pragma once

#include "platform/LayerAnimation.h"

#include <memory>
#include <vector>

// Through a list of values at key times (fractions of a pass, evenly spread when not given), each segment paced by
// its own timing function (linear when not given).
class KeyframeAnimation : public LayerAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> make(
        const QString& keyPath, std::vector<QVariant> values, double duration);

    std::vector<QVariant> values;
    std::vector<double> keyTimes;
    std::vector<LayerTimingFunction> timingFunctions;
    // Each value holds from its key time until the next key time, without blending; with one key time more than
    // values the last value starts at the second last key time.
    bool discrete = false;

protected:
    QVariant valueAtFraction(double fraction) const override;
};
