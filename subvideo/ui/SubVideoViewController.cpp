#include "subvideo/ui/SubVideoViewController.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "platform/Localized.h"
#include "subvideo/ui/SubVideoView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

SubVideoViewController::SubVideoViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("SubVideoViewController"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subVideoView = new SubVideoView(this);
    // The drawing toolbar over the picture it draws on.
    m_drawingToolMainToolbar = new DrawingToolMainToolbar(this);
    m_drawingToolMainToolbar->setDrawingView(m_subVideoView->drawingView());
    layout->addWidget(m_drawingToolMainToolbar);
    m_drawingToolSubToolbar = new DrawingToolSubToolbar(this);
    m_drawingToolMainToolbar->setSubToolbar(m_drawingToolSubToolbar);
    layout->addWidget(m_drawingToolSubToolbar);
    layout->addWidget(m_subVideoView, 1);

    m_fieldColourWarningView
        = new QLabel(localized("Drawing under players is not available: the field colours of this video are not known.",
                         "warning over the sub video when drawings cannot be placed under the players"),
            this);
    m_fieldColourWarningView->setObjectName(QStringLiteral("fieldColourWarningView"));
    m_fieldColourWarningView->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 160); color: white; padding: 4px; }"));
    m_fieldColourWarningView->setWordWrap(true);
    m_fieldColourWarningView->hide();
    connect(m_subVideoView, &SubVideoView::fieldColourWarningChanged, m_fieldColourWarningView, [this](bool visible) {
        m_fieldColourWarningView->setVisible(visible);
        if (visible)
            placeWarning();
    });
}

void SubVideoViewController::setDrawingToolEnabled(bool enabled)
{
    if (!m_subVideoView)
        return;
    if (DrawingView* drawingView = m_subVideoView->drawingView()) {
        drawingView->drawingTool()->setEnabled(enabled);
        m_drawingToolMainToolbar->setVisible(enabled && !drawingView->isTracking());
        m_drawingToolSubToolbar->setVisible(m_drawingToolMainToolbar->isVisibleTo(this));
    }
    m_subVideoView->updateDrawingUnderAvailability();
}

void SubVideoViewController::keyPressEvent(QKeyEvent* event)
{
    DrawingView* drawingView = m_subVideoView ? m_subVideoView->drawingView() : nullptr;
    if (drawingView && drawingView->drawingTool()->isEnabled() && drawingView->handleKeyDown(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && m_subVideoView) {
        m_subVideoView->togglePlayback();
        event->accept();
        return;
    }
    QorlViewController::keyPressEvent(event);
}

void SubVideoViewController::resizeEvent(QResizeEvent* event)
{
    QorlViewController::resizeEvent(event);
    placeWarning();
}

void SubVideoViewController::placeWarning()
{
    const int width = std::min(this->width() - 16, 420);
    m_fieldColourWarningView->setFixedWidth(std::max(width, 100));
    m_fieldColourWarningView->adjustSize();
    // Below the drawing toolbar and its options when they show.
    QWidget* above = m_drawingToolSubToolbar && m_drawingToolSubToolbar->isVisible()
        ? static_cast<QWidget*>(m_drawingToolSubToolbar)
        : m_drawingToolMainToolbar;
    const int top = above && above->isVisible() ? above->geometry().bottom() + 1 : 0;
    m_fieldColourWarningView->move(8, top + 8);
    m_fieldColourWarningView->raise();
}
