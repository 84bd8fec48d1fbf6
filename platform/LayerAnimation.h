#pragma once

#include "platform/LayerTimingFunction.h"

#include <QString>
#include <QVariant>

#include <optional>

// An animation of one property of a layer, on the layer tree's time model: times are in the time space of the
// layer it is added to (its begin time, speed and offset applied), a duration repeats `repeatCount` times (0 counts
// as once), optionally back and forth, and outside its active time it shows nothing unless its fill mode says so.
// Nothing animates unless an animation is added. Values are numbers, points, rectangles, colours or Booleans
// (which switch at the end of a segment).
class LayerAnimation {
public:
    enum class FillMode { removed, forwards, backwards, both };

    // A begin time that stands for the start of the time line itself (an export's time 0).
    static constexpr double beginTimeAtZero = 1e-100;
    // The begin time for a layer starting at time 0 (0 itself reads as unset).
    static constexpr double beginOrAtZero(double begin) { return begin == 0 ? beginTimeAtZero : begin; }

    virtual ~LayerAnimation() = default;

    QString keyPath;
    double beginTime = 0;
    double duration = 0;
    double speed = 1;
    double timeOffset = 0;
    double repeatCount = 0;
    bool autoreverses = false;
    FillMode fillMode = FillMode::removed;
    bool removedOnCompletion = true;

    // The value shown at `layerTime`, or nothing when the animation shows nothing then.
    std::optional<QVariant> valueAt(double layerTime) const;
    // Whether the active time has passed (never for an endless animation).
    bool isCompleted(double layerTime) const;

protected:
    // The value at a fraction (0 to 1) of one pass.
    virtual QVariant valueAtFraction(double fraction) const = 0;

    static QVariant interpolated(const QVariant& from, const QVariant& to, double fraction);

private:
    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    double activeDuration() const;
};
