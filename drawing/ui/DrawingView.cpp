/*
 * Lays a drawing tool's layers over a video and paints them. updateVideoRect works out the canvas
 * from the player's place and the video sizes and hands it to the tool; paintEvent then renders
 * the tool's drawings and, above them, its handles. Requests to the surrounding screen, such as
 * rendering a frame or reporting an edit, go through m_subVideoView and are skipped while there is
 * none. The layer tree counts y upwards and Qt counts it downwards, so positions are flipped where
 * the two meet.
 */
#include "drawing/ui/DrawingView.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"
#include "playlist/PlaylistHighlight.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"

#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

namespace {

QRectF sizeFittedInto(const QSizeF& size, const QRectF& box)
{
    return ImageLayer::aspectFitted(size, box);
}

// Both sides must be 0: a size of 0 by 1080 does not count, nor does a default QSizeF, which is -1
// by -1.
bool isZeroSize(const QSizeF& size)
{
    return size.width() == 0 && size.height() == 0;
}

} // namespace

DrawingView::DrawingView(QWidget* parent)
    : QWidget(parent)
    , m_drawingTool(DrawingTool::make())
{
    setObjectName(QStringLiteral("DrawingView"));
    // Qt does not fill the background before painting, so only the layers are drawn here.
    setAttribute(Qt::WA_NoSystemBackground);
    // Mouse moves arrive even with no button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    QorlColorPanel& panel = QorlColorPanel::shared();
    // The view claims the shared colour panel as soon as it is built; text editing may take it
    // over later.
    panel.setTarget(this);
    QPointer<DrawingView> self(this);
    panel.setCallback([self](const QColor& color) {
        if (self)
            self->applyPickedColor(color);
    });
}

DrawingView::~DrawingView() = default;

bool DrawingView::isTracking() const
{
    return m_drawingTool->isTracking;
}

void DrawingView::updateVideoRect()
{
    // Without a host the whole view is the frame.
    QRectF frame(QPointF(0, 0), QSizeF(size()));
    if (m_subVideoView) {
        QWidget* player = m_subVideoView->playerView();
        // With a host but no player, the previous rectangle stays in force.
        if (!player)
            return;
        // Going through global coordinates works wherever the player sits in the widget tree. In a
        // view 600 high, a player 400 high whose top is at 50 gets the y up origin 600 - (50 +
        // 400) = 150.
        const QPoint origin = mapFromGlobal(player->mapToGlobal(QPoint(0, 0)));
        // The tree is y up: the player's frame measured from this view's bottom.
        frame = QRectF(origin.x(), height() - (origin.y() + player->height()), player->width(), player->height());
    }
    QRectF canvas;
    // Both sizes must be known for the nested fit, in which the angle is fitted into the frame and
    // the video into the angle's rectangle. If either is zero, 1920 by 1080 is used.
    if (isZeroSize(m_videoSize) || isZeroSize(m_angleSize))
        canvas = sizeFittedInto(QSizeF(1920, 1080), frame);
    else
        canvas = sizeFittedInto(m_videoSize, sizeFittedInto(m_angleSize, frame));
    m_videoRect = canvas;
    m_drawingTool->setVideoRect(canvas);
    update();
}

// Runs on the next turn of the event loop, when layout changes made by the caller can have taken
// effect. Calls are not merged: each queues its own update.
void DrawingView::updateVideoRectAsync()
{
    QPointer<DrawingView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updateVideoRect();
    });
}

void DrawingView::setSubVideoView(const std::shared_ptr<DrawingViewHost>& view)
{
    m_subVideoView = view;
    // The tool reports to the same host as the view, so the two are set together.
    m_drawingTool->delegate = view;
}

void DrawingView::setDrawingToolMainToolbar(DrawingToolMainToolbar* toolbar)
{
    m_drawingToolMainToolbar = toolbar;
}

DrawingToolMainToolbar* DrawingView::drawingToolMainToolbar() const
{
    return m_drawingToolMainToolbar;
}

void DrawingView::playbackRateChanged()
{
    // Without a toolbar there is no option to ask, so the drawings stay.
    if (!m_drawingToolMainToolbar || !m_drawingToolMainToolbar->cleanOnPlayChecked())
        return;
    m_drawingTool->cleanOnPlay();
    presentationRefresh();
    update();
}

QPointF DrawingView::toolPoint(const QPointF& viewPoint) const
{
    const QRectF frame = m_drawingTool->layer()->frame();
    // Flips y and makes the point relative to the tool's layer, with a shift of 2 on each axis. In
    // a view 600 high with the layer at (100, 150), the view point (300, 200) becomes x = 300 -
    // 100 - 2 = 198 and y = 400 - 150 + 2 = 252.
    return QPointF(viewPoint.x() - frame.x() - 2, (height() - viewPoint.y()) - frame.y() + 2);
}

// With several drawings selected, the first in the tool's list wins; with none the result is null.
std::shared_ptr<DrawingObject> DrawingView::firstSelectedObject() const
{
    for (const auto& object : m_drawingTool->objects()) {
        if (object->isSelected)
            return object;
    }
    return nullptr;
}

// --- the order under or above the players

void DrawingView::applyAutoOrder(DrawingObject& object, const QRectF& rect)
{
    // The object is raised when the host answers false for the area; without a host it is not
    // raised.
    const bool raised = m_subVideoView ? !m_subVideoView->averageColor(false, rect) : false;
    // Compared before the flag is overwritten, so that the layers are placed again only when the
    // order really changes.
    const bool changed = object.preferredSortingOrderAutoSet != raised;
    object.preferredSortingOrderAutoSet = raised;
    if (changed) {
        if (const auto tool = object.drawingTool())
            tool->placeLayers(object);
    }
}

void DrawingView::syncConnectorSortingOrder()
{
    // A connector lies above the players when one of its spotlights was raised there.
    for (const auto& object : m_drawingTool->objects()) {
        const auto* connector = dynamic_cast<const DrawingObjectSpotlightConnector*>(object.get());
        if (!connector)
            continue;
        // Either end may be missing and then counts as not raised. Since the spotlights' flags are
        // read here, they must be up to date before this runs.
        const bool raised = (connector->objectStart() && connector->objectStart()->preferredSortingOrderAutoSet)
            || (connector->objectEnd() && connector->objectEnd()->preferredSortingOrderAutoSet);
        if (object->preferredSortingOrderAutoSet != raised) {
            object->preferredSortingOrderAutoSet = raised;
            m_drawingTool->placeLayers(*object);
        }
    }
}

void DrawingView::drawingsEdited()
{
    // Cleared before the host is told, so code that the host runs in reply already sees the
    // gesture as dealt with.
    m_gestureEdited = false;
    if (m_subVideoView)
        m_subVideoView->drawingsEdited();
}

bool DrawingView::fieldOverlayEnabled() const
{
    const QVariant stored
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::Playback::enableDrawingToolFieldOverlay), {});
    // Only a stored bool counts: a missing value, or one kept as a number or string, reads as off.
    return stored.typeId() == QMetaType::Bool && stored.toBool();
}

void DrawingView::refreshFieldOverlayIfNeeded(bool wasInactive)
{
    // The overlay is refreshed only on leaving the inactive state, and only if there are drawings
    // to show.
    if (wasInactive && fieldOverlayEnabled() && !m_drawingTool->objects().empty() && m_subVideoView)
        m_subVideoView->refreshCustomVideoLayer();
}

void DrawingView::frameRerender()
{
    if (m_subVideoView)
        m_subVideoView->renderCurrentFrame();
}

void DrawingView::presentationRefresh()
{
    if (m_subVideoView)
        m_subVideoView->presentationRefresh();
}

void DrawingView::showStoredDrawings()
{
    // The tool lays the stored states over what it lists, so that drawings still shown keep their place on screen
    // (taken out and added again, they would play their entry animation as if new).
    m_drawingTool->refreshBackground();
    // Comes after the refresh, since the stored states may have changed which drawings there are.
    m_drawingTool->updateSelection(true);
    frameRerender();
    presentationRefresh();
    update();
}

void DrawingView::selectNoTool()
{
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->updateButtons(DrawingObjectType::none);
}

bool DrawingView::refusesDrawing() const
{
    // Without a host, an entry or a playlist item the answer is false, so drawing is allowed. Only
    // images and title slides refuse it.
    const auto entry = m_subVideoView ? m_subVideoView->currentEntry() : nullptr;
    const auto* item = entry ? dynamic_cast<const PlaylistHighlight*>(entry->highlight().get()) : nullptr;
    return item
        && (item->type == PlaylistHighlightItemType::Image || item->type == PlaylistHighlightItemType::TitleSlide);
}

// --- display

void DrawingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The tree is laid out in the view's coordinates (its canvas is the video rectangle), y up; the handles on top.
    const double now = currentMediaTime();
    LayerRenderer::render(painter, *m_drawingTool->layer(), now, height());
    LayerRenderer::render(painter, *m_drawingTool->boundingBoxLayer(), now, height());
    // An entry animation runs on the clock, not on the video: paused, nothing else paints its next steps.
    if (!m_animationFrame.isActive()
        && (m_drawingTool->layer()->hasRunningAnimations(now) || m_drawingTool->boundingBoxLayer()->hasRunningAnimations(now)))
        m_animationFrame.start(animationFrameMs, this);
}

// Together with paintEvent this forms a loop: the timer stops itself and asks for a repaint, and
// paintEvent starts it again only while an animation is still running. With the last animation the
// loop ends by itself.
void DrawingView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_animationFrame.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_animationFrame.stop();
    update();
}

void DrawingView::hideEvent(QHideEvent* event)
{
    // An area or connection still being drawn is ended here, so that it does not carry over to the
    // next time the view is shown.
    finishOpenArea();
    cancelConnection();
    QWidget::hideEvent(event);
}

void DrawingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The widget already has its new size at this point, so the canvas can be worked out at once.
    updateVideoRect();
}
