#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class AngleVideo;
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

    // Switches the window's drawing tool to `enabled` (not a toggle) and shows or hides the warning for it.
    void setDrawingToolEnabled(bool enabled);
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
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWarning();

    QPointer<SubVideoView> m_subVideoView;
    QPointer<SubVideoHighlightschemeViewController> m_taggingPanel;
    QPointer<SubVideoVideoControlsViewController> m_videoControls;
    QLabel* m_fieldColourWarningView = nullptr;
    QWidget* m_markForRemovalView = nullptr;
    DrawingToolMainToolbar* m_drawingToolMainToolbar = nullptr;
    DrawingToolSubToolbar* m_drawingToolSubToolbar = nullptr;
};
