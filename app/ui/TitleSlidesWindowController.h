#pragma once

#include "app/ui/SkinnedWindowController.h"

class QSplitter;
class TitleSlidesInspectorViewController;
class TitleSlidesMainViewController;
class TitleSlidesMenuViewController;

// The title-slide preset manager: the presets with their layouts, the canvas that shows the selected one and the
// inspector of its style.
class TitleSlidesWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit TitleSlidesWindowController(QObject* parent = nullptr);
    ~TitleSlidesWindowController() override;

    QSplitter* contentViewController() const { return m_split; }
    // The panes, when the split has them.
    TitleSlidesMenuViewController* menuViewController() const;
    TitleSlidesMainViewController* mainViewController() const;
    TitleSlidesInspectorViewController* inspectorViewController() const;

    // Shows or hides the preset list.
    void toggleToolbar();
    // Collapses the inspector when it shows, shows it when collapsed.
    void toggleInspector();

private:
    QSplitter* m_split;
};
