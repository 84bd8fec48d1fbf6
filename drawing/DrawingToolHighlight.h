#pragma once

#include <memory>

class AnimatedDrawing;

// What a drawing tool needs of the highlight whose drawings it shows; the highlight kinds of the timeline and the
// playlists implement it (through their common highlight interface).
class DrawingToolHighlight {
public:
    virtual ~DrawingToolHighlight() = default;

    // The drawing of the highlight's current angle layout, or nothing.
    virtual std::shared_ptr<AnimatedDrawing> animatedDrawingInCurrentAngle() const = 0;
    // Stores under the current angle layout (nothing without one).
    virtual void setAnimatedDrawingInCurrentAngle(const std::shared_ptr<AnimatedDrawing>& drawing) = 0;
    // The highlight's length plus its still frames in the current angle layout, in seconds.
    virtual double durationIncludingStillFrames() const = 0;
    virtual bool isSameDrawingHighlight(const DrawingToolHighlight& other) const = 0;
};
