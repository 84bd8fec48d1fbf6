#pragma once

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"

#include <QPointF>
#include <QVariantMap>

// The gap between keyframes that lie end to end.
inline constexpr double testGap = AnimatedDrawingObject::keyframeGap;

// A still frame of `duration` seconds at `start` seconds of video.
inline std::shared_ptr<StillFrameTimeRange> testStillFrame(double start, double duration)
{
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime::fromSeconds(start, StillFrameTimeRange::timescale);
    frame->duration = MediaTime::fromSeconds(duration, StillFrameTimeRange::timescale);
    return frame;
}

// A straight red line between two points in canvas fractions, flat and without entry animation.
inline std::shared_ptr<DrawingObjectLine> testLine(
    const QPointF& from = QPointF(0.1, 0.1), const QPointF& to = QPointF(0.5, 0.5))
{
    return DrawingObjectLine::make(QColor(Qt::red), 1, 0.005, false, false, DrawingObjectLineArrowType::both, from, to,
        std::nullopt, DrawingObjectLineType::solid, std::nullopt);
}

// An animated drawing of `count` lines, each one keyframe over start–end.
inline std::shared_ptr<AnimatedDrawing> drawingOfLines(int count, double start = 0, double end = 1)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    for (int index = 0; index < count; ++index)
        drawing->add(testLine(), start, end);
    return drawing;
}

// Shows an object on a tool as a drawing of the tool's presentation (made when missing), from its start for 10 s,
// so that the tool's refreshes keep it.
inline void showOnTool(DrawingTool& tool, const std::shared_ptr<DrawingObject>& object)
{
    if (!tool.presentationAnimatedDrawing)
        tool.presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    tool.presentationAnimatedDrawing->add(object, object->start, object->start + 10);
    tool.add(object, true);
}

// A stored form with some keys changed, an invalid value removing its key.
inline QVariantMap changedDictionary(QVariantMap dictionary, const QVariantMap& changes)
{
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (change.value().isValid())
            dictionary.insert(change.key(), change.value());
        else
            dictionary.remove(change.key());
    }
    return dictionary;
}
