#pragma once

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ui/DrawingViewHost.h"
#include "subvideo/SubVideoHighlight.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

// The highlight a sub-video window draws on, as the tool sees it: its drawing and its length.
class OverlayHighlight : public DrawingToolHighlight {
public:
    std::shared_ptr<AnimatedDrawing> drawing;
    std::shared_ptr<AnimatedDrawing> animatedDrawingInCurrentAngle() const override { return drawing; }
    void setAnimatedDrawingInCurrentAngle(const std::shared_ptr<AnimatedDrawing>& value) override { drawing = value; }
    double durationIncludingStillFrames() const override { return 20; }
    bool isSameDrawingHighlight(const DrawingToolHighlight& other) const override { return &other == this; }
};

// Stands in for the sub-video window around the overlay: an entry, a player view, the frame's field test.
class WindowHost : public DrawingViewHost {
public:
    std::shared_ptr<SubVideoHighlight> entry;
    QWidget* player = nullptr;
    bool showsField = true;
    std::optional<QImage> frame;
    int edits = 0;
    int pauses = 0;
    void drawingsDidChange() override { }
    std::shared_ptr<SubVideoHighlight> currentEntry() const override { return entry; }
    QWidget* playerView() const override { return player; }
    void pausePlayback() override { ++pauses; }
    bool averageColor(bool, const QRectF&) override { return showsField; }
    std::optional<QImage> currentFrame() override { return frame; }
    void renderCurrentFrame() override { }
    void refreshCustomVideoLayer() override { }
    void presentationRefresh() override { }
    void drawingsEdited() override { ++edits; }
};
