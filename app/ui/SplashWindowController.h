#pragma once

#include "widgets/SkinnedWindowController.h"

class SplashViewController;

// The start window ("splashWindow"): the version, the commands that create or open documents, and the recent
// documents. It exists for the whole run; the shared document controller shows it exactly while no document
// and no capture set-up window is open. It can be moved by dragging its background. Main thread only.
class SplashWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit SplashWindowController(QObject* parent = nullptr);

    static constexpr const char* windowIdentifier = "splashWindow";

    SplashViewController* contentViewController() const { return m_content; }

protected:
    // Without a menu bar of its own, closing the start window (or Ctrl+Q) is how the user quits.
    bool windowShouldClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SplashViewController* m_content = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    // Whether the analyst moved the window in this run: only then is its place stored.
    bool m_movedByAnalyst = false;
};
