#pragma once

#include "platform/LayerAnimation.h"

#include <memory>

// From one value to another over a pass, paced by one timing function.
class BasicAnimation : public LayerAnimation {
public:
    static std::shared_ptr<BasicAnimation> make(const QString& keyPath, QVariant from, QVariant to, double duration);

    QVariant fromValue;
    QVariant toValue;
    LayerTimingFunction timingFunction;

protected:
    QVariant valueAtFraction(double fraction) const override;
};
