#pragma once

#include "drawing/DrawingToolDelegate.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"

#include <QImage>
#include <QRectF>

#include <optional>

#include <memory>

class DrawingToolObjectTracking;
class QWidget;
class StillFrameTimeRange;
class SubVideoHighlight;
class UndoManager;

// What the drawing overlay asks of the sub-video view under it; the view implements it and hands it to the
// overlay, which also makes it its tool's delegate. Main thread only.
class DrawingViewHost : public DrawingToolDelegate {
public:
    // The entry shown now, or nothing between entries.
    virtual std::shared_ptr<SubVideoHighlight> currentEntry() const = 0;
    // The player view whose frame the picture fills; a disabled tool hands it the mouse.
    virtual QWidget* playerView() const = 0;
    // A new drawing begins: playback stops and the controls show the pause.
    virtual void pausePlayback() = 0;
    // Whether the current frame shows field over `rect` (canvas fractions, y up); false without a frame.
    virtual bool averageColor(bool acceptBlack, const QRectF& rect) = 0;
    // The picture at the player's time, and its field mask (field transparent) when the angle has field colours.
    virtual std::optional<QImage> currentFrame() { return std::nullopt; }
    virtual std::optional<QImage> fieldMask(const QImage& frame) { (void)frame; return std::nullopt; }
    // Renders the frame at the player's time again, with the drawings painted into the picture, shown at once.
    virtual void renderCurrentFrame() = 0;
    virtual void refreshCustomVideoLayer() = 0;
    // The second screen shows the drawings again.
    virtual void presentationRefresh() = 0;
    // A drawing of the current entry changed: its owner counts an edit, so autosave keeps it.
    virtual void drawingsEdited() = 0;
    // Where deleting and ending drawings register their undo: the undo manager of the document that holds the
    // current entry; none without one.
    virtual UndoManager* undoManager() const { return nullptr; }
    // The player's time in seconds of the whole composition; 0 without a player.
    virtual double playerTime() const { return 0; }
    // --- object tracking
    // The current entry's video alone from `startSeconds` of it on; none without an entry or a video.
    virtual std::unique_ptr<DrawingToolObjectTrackingFrames> trackingFrames(double startSeconds)
    {
        (void)startSeconds;
        return nullptr;
    }
    // A run begins (the view pauses, shows its progress and lets the user's stop cancel it) or, with none, ends.
    virtual void setTracking(std::shared_ptr<DrawingToolObjectTracking> run) { (void)run; }
    // The run reached `seconds` of the entry: the player shows that frame, the bar the share of `duration` done.
    virtual void trackingDidAdvance(double seconds, double duration) { (void)seconds, (void)duration; }
    // Puts the player at `seconds` of the whole composition.
    virtual void seekPlayer(double seconds) { (void)seconds; }
    // Holds the current entry's picture on screen for `duration` seconds (the picture stored in the package, the
    // drawings re-timed); false when nothing plays.
    virtual bool addStillFrameAtCurrentTime(double duration) { (void)duration; return false; }
    // Takes the current entry's still frame equal to `stillFrame` out again; false when it has none such.
    virtual bool removeStillFrame(const StillFrameTimeRange& stillFrame) { (void)stillFrame; return false; }
};
