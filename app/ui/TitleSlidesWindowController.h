#pragma once

#include "app/ui/SkinnedWindowController.h"

class QSplitter;
class TitleSlidesMainViewController;
class TitleSlidesMenuViewController;

// The title-slide preset manager: the presets with their layouts beside the canvas that shows the selected one.
class TitleSlidesWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit TitleSlidesWindowController(QObject* parent = nullptr);
    ~TitleSlidesWindowController() override;

    QSplitter* contentViewController() const { return m_split; }
    // The panes, when the split has them.
    TitleSlidesMenuViewController* menuViewController() const;
    TitleSlidesMainViewController* mainViewController() const;

    // Shows or hides the preset list.
    void toggleToolbar();

private:
    QSplitter* m_split;
};
