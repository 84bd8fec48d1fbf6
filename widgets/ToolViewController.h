#pragma once

#include "widgets/PaneContainer.h"

class QKeyEvent;

// What the tool pane asks of the tab view of tagging boards and playlists that fills it. The tab view implements
// it beside being a QWidget; a view without it is shown but gets neither call.
class ToolViewInterface {
public:
    virtual ~ToolViewInterface() = default;
    // Builds the tab view's menu anew; called each time the pane is put on screen.
    virtual void rebuildMenu() = 0;
    // When the selected tab shows a playlist, deselects every row of its outline; otherwise nothing.
    virtual void deselectSelectedPlaylistRows() = 0;
    // A key the project window did not use, for the selected tagging board; true when it was used.
    virtual bool handleKeyDown(QKeyEvent& event) = 0;
};

// The tool pane of the project window. The project finds it by its class name and takes its tool view
// (toolView), the tab view of tagging boards and playlists, which the tagging panel hands it with setToolView.
class ToolViewController : public PaneContainer {
    Q_OBJECT
public:
    explicit ToolViewController(QWidget* parent = nullptr);
    ~ToolViewController() override;

    QWidget* toolView() const { return content(); }
    // Takes ownership, as setContent does.
    void setToolView(QWidget* toolView) { setContent(toolView); }
    // Hands the key to the tool view; false without one or when it did not use the key.
    bool handleKeyDown(QKeyEvent& event);

protected:
    void viewDidAppear() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ToolViewInterface* toolViewInterface() const;
};
