#pragma once

#include "drawing/DrawingObject.h"
#include "platform/BasicAnimation.h"
#include "platform/MediaClock.h"

#include <limits>

// An endless animation of a drawing's layer, beginning now (media time, unscaled), its duration given in seconds
// and run in the drawing time base.
inline std::shared_ptr<BasicAnimation> makeDrawingLoopAnimation(
    const char* keyPath, QVariant from, QVariant to, double seconds, LayerTimingFunction::Name timing)
{
    auto animation = BasicAnimation::make(
        QLatin1String(keyPath), std::move(from), std::move(to), seconds * DrawingObject::drawingTimeScale);
    animation->timingFunction = LayerTimingFunction(timing);
    animation->removedOnCompletion = false;
    animation->repeatCount = std::numeric_limits<float>::max();
    animation->beginTime = currentMediaTime();
    return animation;
}
