#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

class DrawingToolMainToolbar;
class DrawingToolSubToolbar;
class QLabel;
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

    // Switches the window's drawing tool to `enabled` (not a toggle) and shows or hides the warning for it.
    void setDrawingToolEnabled(bool enabled);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWarning();

    QPointer<SubVideoView> m_subVideoView;
    QLabel* m_fieldColourWarningView = nullptr;
    DrawingToolMainToolbar* m_drawingToolMainToolbar = nullptr;
    DrawingToolSubToolbar* m_drawingToolSubToolbar = nullptr;
};
