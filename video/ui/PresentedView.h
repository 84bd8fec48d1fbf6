#pragma once

#include <QSizeF>

class AnimatedDrawing;
class QWidget;

// A view that presentation mode shows on the second screen (a sub-video view). Presentation mode holds it only
// while it is attached and tells it when it stops showing it.
class PresentedView {
public:
    virtual ~PresentedView() = default;
    // The view as a widget: presentation mode follows its life and makes its window the active one.
    virtual QWidget* presentedWidget() = 0;
    // Presentation mode no longer shows this view.
    virtual void exitPresentationMode() = 0;
    // The animated drawing of the current item in its current angle; none without an item or a drawing.
    virtual const AnimatedDrawing* presentedAnimatedDrawing() const = 0;
    // The proportions of the view's drawing canvas; empty when it has none.
    virtual QSizeF presentedCanvasSize() const = 0;
};
