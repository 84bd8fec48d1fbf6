#pragma once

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
};
