// A sub-video view on the presentation screen: attaching and leaving, the zoom that the screen follows, and the
// drawings and captions it is sent.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "media/Player.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/ui/PresentationMode.h"
#include "video/ui/PresentationModeViewController.h"
#include "video/ui/VideoScrollView.h"

#include <QEvent>
#include <QToolButton>

// Puts a sub-video view on the shared presentation screen and keeps the screen in step with it.
// setPresentationMode asks for the screen, notes in m_presented whether this view really got it,
// and then sends overlays, zoom and the current frame. That flag gates the later zoom and overlay
// updates, and exitPresentationMode clears it. A window that becomes active can also take over a
// screen that is already showing.
void SubVideoView::setPresentationMode(bool on)
{
    PresentationMode& presentation = PresentationMode::shared();
    if (!on) {
        if (m_presented)
            presentation.detachAndBlank();
        return;
    }
    if (m_tornDown)
        return;
    presentation.show(this);
    // Without a second screen presentation mode stays off and shows nothing of this view.
    m_presented = presentation.isVisible() && presentation.currentSubVideoView() == this;
    if (m_delegate)
        m_delegate->presentationModeButton()->setChecked(m_presented);
    if (!m_presented)
        return;
    if (m_currentHighlight)
        refreshOverlays(m_currentHighlight);
    syncPresentationZoom();
    if (m_player)
        renderCurrentFrame(m_player->currentTime(), true);
}

// Resets only the view's own flag and button; the screen itself is not touched here.
void SubVideoView::exitPresentationMode()
{
    m_presented = false;
    if (m_delegate) {
        m_delegate->presentationModeButton()->setChecked(false);
        m_delegate->presentationModeButton()->setStyleSheet(QString());
    }
}

void SubVideoView::syncPresentationZoom()
{
    PresentationMode& presentation = PresentationMode::shared();
    if (!m_presented || !presentation.isVisible() || !presentation.viewController())
        return;
    presentation.viewController()->mainScrollView()->followZoomOf(*m_subVideoPlayerScrollView);
}

// The pointer is not owned by the caller: the entry holds the drawing. It is null without a
// current entry.
const AnimatedDrawing* SubVideoView::presentedAnimatedDrawing() const
{
    return m_currentHighlight ? m_currentHighlight->animatedDrawing().get() : nullptr;
}

QSizeF SubVideoView::presentedCanvasSize() const
{
    if (!m_drawingView)
        return {};
    const auto& tool = m_drawingView->drawingTool();
    return QSizeF(tool->canvasWidth(), tool->canvasHeight());
}

void SubVideoView::presentationRefresh()
{
    if (m_presented)
        PresentationMode::shared().setNeedsOverlayUpdate();
}

// All three texts are set before the one update, so the screen does not mix captions of two
// entries.
void SubVideoView::showPresentationCaptions(
    const QString& title, const std::optional<QString>& comment, const QString& events)
{
    PresentationMode& presentation = PresentationMode::shared();
    presentation.name = title;
    presentation.comment = comment;
    presentation.events = events;
    presentation.updateOverlayTexts();
}

void SubVideoView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Activation changes also arrive when the window loses focus, so it must be the active one
    // now. A view already presented has nothing to take over.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || m_tornDown || m_presented)
        return;
    const QVariant mode = Preferences::get(
        QString::fromLatin1(PreferenceIdentifier::Playback::Sub::Presentation::subVideoPresentationDisplayMode), 0);
    // With the value 1 the view takes the screen over, but only one that is already visible;
    // activating a window does not open it.
    if (mode.toInt() == 1 && PresentationMode::shared().isVisible())
        setPresentationMode(true);
}
