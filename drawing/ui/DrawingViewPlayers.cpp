// The overlay's drawings placed on a player: finding the player under the click, and the call-out and move-player
// drawings made around them.
#include "detection/PlayerSaliency.h"
#include "drawing/DrawingObjectCalloutPlayer.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"

#include <algorithm>
#include <cmath>

namespace {

// A player's box in canvas fractions, standing on the click, when no player can be found in the picture.
constexpr double playerWidth = 0.025;
constexpr double playerHeight = 0.05;

} // namespace

QRectF DrawingView::detectPlayerRect(const QPointF& p)
{
    const double width = m_drawingTool->canvasWidth();
    const double height = m_drawingTool->canvasHeight();
    const QPointF click(p.x() / width, p.y() / height);
    const double x = std::isfinite(click.x()) ? std::clamp(click.x() - playerWidth / 2, 0.0, 1 - playerWidth) : 0;
    const QRectF fallback(x, click.y(), playerWidth, playerHeight);
    if (!m_subVideoView)
        return fallback;
    const auto frame = m_subVideoView->currentFrame();
    if (!frame || frame->isNull())
        return fallback;
    return PlayerSaliency::playerBox(*frame, m_subVideoView->fieldMask(*frame), click).value_or(fallback);
}

template <class Kind> std::shared_ptr<Kind> DrawingView::placeAroundPlayer(const QRectF& player)
{
    const double width = m_drawingTool->canvasWidth();
    const double height = m_drawingTool->canvasHeight();
    const QRectF r(player.x() * width, player.y() * height, player.width() * width, player.height() * height);
    // Half a player width either side, a quarter of the height above and below.
    const QRectF box(r.x() - r.width() / 2, r.y() - r.height() / 4, 2 * r.width(), 1.5 * r.height());
    auto object = Kind::make();
    object->setDrawingTool(m_drawingTool);
    object->setRectBounds(box);
    object->applyToolDefaults();
    object->finishInitialization();
    return object;
}

void DrawingView::finishPlayerObject(const std::shared_ptr<DrawingObject>& object)
{
    m_drawingTool->add(object, false);
    object->isSelected = true;
    m_drawingTool->updateSelection(false);
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->selectTool(*object);
    // The drag that follows moves the arrow's ghost.
    m_boundingBox = BoundingBox(QRectF(), BoundingBoxAnchor::movePlayer, 0);
    applyAutoOrder(*object, object->rect());
    QColor color = object->color;
    color.setAlphaF(std::isfinite(object->alpha) ? std::clamp(object->alpha, 0.0, 1.0) : 1.0);
    syncToolColor(color);
    m_gestureEdited = true;
    frameRerender();
    presentationRefresh();
}

void DrawingView::createCalloutPlayer(const QRectF& player)
{
    finishPlayerObject(placeAroundPlayer<DrawingObjectCalloutPlayer>(player));
}

void DrawingView::createMovePlayer(const QRectF& player)
{
    const auto arrow = placeAroundPlayer<DrawingObjectMovePlayer>(player);
    m_tmpDrawingObject = arrow;
    const DrawingToolSubToolbarPreferencesMovePlayer stored;
    arrow->setMovePlayerLineType(stored.lineType());
    if (arrow->arrowType != stored.arrowType()) {
        arrow->arrowType = stored.arrowType();
        arrow->resetLayers();
        arrow->updateLayers(true);
    }
    finishPlayerObject(arrow);
}
