#include "video/ui/VideoViewController.h"

#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/ui/PlayerViewCustom.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

void VideoViewController::applyVideoControlsSetting()
{
    const QString setting
        = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::showVideoControls), QStringLiteral("Auto"));
    // "Auto" shows the bar while the pointer is over the pane: a pane shown again under the pointer (its window
    // back from behind another) keeps it, as no entry will come to show it.
    m_videoControls->setVisible(setting == QLatin1String("Always")
        || (setting != QLatin1String("Never") && !m_captureMode && underMouse()));
}

void VideoViewController::enterEvent(QEnterEvent* event)
{
    QorlViewController::enterEvent(event);
    revealVideoControls();
}

void VideoViewController::revealVideoControls()
{
    if (!m_captureMode && m_videoControls->isHidden()
        && Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::showVideoControls), {}) != QLatin1String("Never"))
        m_videoControls->show();
}

void VideoViewController::leaveEvent(QEvent* event)
{
    QorlViewController::leaveEvent(event);
    if (!m_captureMode
        && Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::showVideoControls), {}) != QLatin1String("Always"))
        m_videoControls->hide();
}

void VideoViewController::mouseReleaseEvent(QMouseEvent* event)
{
    QorlViewController::mouseReleaseEvent(event);
    if (m_captureMode || event->button() != Qt::LeftButton)
        return;
    if (m_videoControls->isVisible() && m_videoControls->geometry().contains(event->position().toPoint()))
        return;
    togglePlayPause();
}

bool VideoViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainVideoPlayerScrollViewView && event->type() == QEvent::Resize)
        layoutScrollViewContent();
    if (watched == m_mainVideoPlayer && event->type() == QEvent::Resize)
        placeAngleDots();
    if (watched == m_captureView && event->type() == QEvent::Resize) {
        placeAudioMeters();
        if (m_angleSelectorPreview)
            m_angleSelectorPreview->move(m_captureView->width() - m_angleSelectorPreview->width() - 8, 8);
    }
    // Clicks on the picture reach the pane (the player view itself takes no input but the wheel); a press moved
    // away drags the video out instead.
    if (watched == m_mainVideoPlayer && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            pictureMousePressed(mouse->globalPosition().toPoint());
    }
    if (watched == m_mainVideoPlayer && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            revealVideoControls();
        if (mouse->buttons().testFlag(Qt::LeftButton) && pictureMouseMoved(mouse->globalPosition().toPoint()))
            return true;
    }
    if (watched == m_mainVideoPlayer && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool dragged = m_dragStarted && mouse->button() == Qt::LeftButton;
        if (mouse->button() == Qt::LeftButton) {
            m_mouseDownPosition.reset();
            m_dragStarted = false;
        }
        if (dragged)
            return true;
        QMouseEvent mapped(mouse->type(), m_mainVideoPlayer->mapTo(this, mouse->position()), mouse->globalPosition(),
            mouse->button(), mouse->buttons(), mouse->modifiers());
        mouseReleaseEvent(&mapped);
        return true;
    }
    return QorlViewController::eventFilter(watched, event);
}

void VideoViewController::keyPressEvent(QKeyEvent* event)
{
    if (isInFullScreenMode() && event->key() == Qt::Key_Escape) {
        toggleFullscreen();
        return;
    }
    m_sliderSkipNextUpdate = 0;
    // The project window hands its keys to the project before the pane sees them; in full screen, or outside a
    // project window, they come here first.
    if (m_document && m_document->handleKeyDown(*event))
        return;
    QorlViewController::keyPressEvent(event);
}
