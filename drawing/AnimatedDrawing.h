#pragma once

#include "drawing/AnimatedDrawingObject.h"
#include "services/StillFrameTimeRange.h"

#include <QUuid>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class DrawingObject;

// The drawings of one highlight in one angle layout: its animated objects, in the order they were added or read
// (the stored order is z-order). Keyframe times run on the highlight's drawing clock, which goes on during still
// frames; still-frame starts are video times. Main thread only.
class AnimatedDrawing {
public:
    std::vector<std::shared_ptr<AnimatedDrawingObject>> objects;

    // Whether an animated object holding the object (by identity) has more than one keyframe.
    bool isAnimated(const DrawingObject& object) const;
    // A new animated object of the one keyframe over start–end.
    void add(const std::shared_ptr<DrawingObject>& object, double start, double end);
    // Takes the drawing's keyframes and display copy out of their tool and drops every animated object holding it.
    void remove(const DrawingObject& object);
    // Drops animated objects left without keyframes.
    void removeEmptyObjects();
    std::shared_ptr<AnimatedDrawingObject> animatedObject(const DrawingObject& containing) const;
    // Whether some animated object's first keyframe has the object's identity.
    bool hasAnimatedObject(const DrawingObject& withIDOf) const;
    // The keyframes that start or end within from–to, of the objects that start or end there.
    std::vector<std::shared_ptr<DrawingObject>> objectsFrom(double from, double to) const;
    void deselectAll();

    // One inner list per animated object, highest default z-position of the first keyframe first; nothing for an
    // empty drawing (which is then not stored).
    std::optional<QVariantList> dictionaries() const;
    // One animated object per readable inner list, in order; nothing when none can be read.
    static std::shared_ptr<AnimatedDrawing> fromDictionaries(const QVariantList& dictionaries);

    // After the highlight's start or end moved (seconds from the old start: startShift = old − new start, endShift =
    // old − new end, length the duration before): moves, cuts and drops keyframes and still frames so that they
    // stay at the same moment of the video. Gives the still frames to store, or nothing when none were given or
    // nothing moved. The still frames kept are changed in place.
    std::optional<StillFrameList> retime(
        const std::optional<StillFrameList>& stillFrames, double startShift, double endShift, double length);
};

using AnimatedDrawingInAngle = std::map<QUuid, std::shared_ptr<AnimatedDrawing>>;
