#pragma once

#include "drawing/DrawingToolPosition.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class AngleVideo;
class QBoxLayout;
class DrawingToolMainToolbar;
class DrawingToolSubToolbar;
class QLabel;
class SubVideoHighlightschemeViewController;
class SubVideoVideoControlsViewController;
class SubVideoView;

// The video pane of a sub-video window: the player view with the field-colour warning over it. Space toggles
// playback; the drawing overlay takes its keys first while drawing is on.
class SubVideoViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit SubVideoViewController(QWidget* parent = nullptr);

    SubVideoView* subVideoView() const { return m_subVideoView; }
    QLabel* fieldColourWarningView() const { return m_fieldColourWarningView; }
    DrawingToolMainToolbar* drawingToolMainToolbar() const { return m_drawingToolMainToolbar; }
    DrawingToolSubToolbar* drawingToolSubToolbar() const { return m_drawingToolSubToolbar; }

    QWidget* markForRemovalView() const { return m_markForRemovalView; }

    // The window's keys for the picture: playback, Tab between entries, marking for removal, Escape closes. True
    // when the key was one of them.
    bool handleSubVideoKeys(QKeyEvent* event);

    // The window's tagging panel, which sees every key of the picture after the window's own (Escape aside).
    void setTaggingPanel(SubVideoHighlightschemeViewController* panel);
    // Whose angle layouts' hot keys a key press may choose, before the tagging panel sees it.
    void setVideoControls(SubVideoVideoControlsViewController* controls);

    // Switches the window's drawing tool to `enabled` (not a toggle) and shows or hides the warning and the
    // toolbars for it.
    void setDrawingToolEnabled(bool enabled);
    // The analyst's switch: the drawing tool on or off, the current entry's drawing loaded again; a window that is
    // neither read-only nor resizing keeps the toolbars' state in "showDrawingToolSubVideo" for the next one.
    void toggleDrawingTool();
    // The toolbars show while the tool is on and no object is being tracked.
    void updateDrawingToolbarVisibility();
    // Where "drawingToolPosition" put the main drawing toolbar when the pane was last shown: above the picture
    // (its options always are), or in a column left or right of it.
    DrawingToolPosition drawingToolPosition() const { return m_drawingToolPosition; }
    // The warning's link: the first video of the angles of the playing entry's layout goes to the window, which
    // opens the field colours for it; without one, a message says the colours cannot be set from here.
    void showFieldColourWizard();

signals:
    // Escape: the window is asked to close.
    void closeRequested();
    // The field colours of `video` are to be set.
    void fieldColoursRequested(std::shared_ptr<AngleVideo> video);

protected:
    // Tab and Shift+Tab reach the keys instead of moving the focus.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The release of an arrow key plays on what played before it went down.
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWarning();
    void placeDrawingToolbars(DrawingToolPosition position);

    QPointer<SubVideoView> m_subVideoView;
    QPointer<SubVideoHighlightschemeViewController> m_taggingPanel;
    QPointer<SubVideoVideoControlsViewController> m_videoControls;
    QLabel* m_fieldColourWarningView = nullptr;
    QWidget* m_markForRemovalView = nullptr;
    DrawingToolMainToolbar* m_drawingToolMainToolbar = nullptr;
    DrawingToolSubToolbar* m_drawingToolSubToolbar = nullptr;
    QBoxLayout* m_subVideoStackView = nullptr;
    QBoxLayout* m_videoColumn = nullptr;
    DrawingToolPosition m_drawingToolPosition = DrawingToolPosition::Default;
};
