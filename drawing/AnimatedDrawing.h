#pragma once

#include "drawing/AnimatedDrawingObject.h"
#include "services/StillFrameTimeRange.h"

#include <QUuid>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The telestration of a clip under one angle layout: animated objects over the clip's time.
class AnimatedDrawing {
public:
    std::vector<std::shared_ptr<AnimatedDrawingObject>> objects;

    // Takes out the objects that have a keyframe of this drawing (by its "uniqueID").
    void remove(const QUuid& drawing);

    // One inner list per object with its keyframe dictionaries; nothing when an object has no keyframes.
    std::optional<QVariantList> dictionaries() const;
    // One object per inner list; nothing when any element is not a readable object.
    static std::shared_ptr<AnimatedDrawing> fromDictionaries(const QVariantList& dictionaries);

    // After the clip was trimmed (shifts are old minus new start and end, `length` the duration before): moves the
    // keyframes and the still frames by the start shift, so they stay at the same moment of the video, and drops the
    // still frames that now start outside the clip. Nothing in, nothing out.
    std::optional<StillFrameList> retime(
        const std::optional<StillFrameList>& stillFrames, double startShift, double endShift, double length);
};

using AnimatedDrawingInAngle = std::map<QUuid, std::shared_ptr<AnimatedDrawing>>;
