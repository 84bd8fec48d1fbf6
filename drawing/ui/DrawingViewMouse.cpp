// The overlay's mouse: a press, drag and release that select, create, move and resize drawings, and what
// the overlay passes on to the player beneath it.
#include "drawing/ui/DrawingView.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingObjectShape.h"
#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolKind.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/AlertStyle.h"
#include "platform/Layer.h"
#include "platform/Localized.h"
#include "platform/ShapeLayer.h"
#include "services/Functions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Command is Ctrl here, Control is Meta.
constexpr Qt::KeyboardModifier controlModifier = Qt::MetaModifier;
// On macOS, Qt reports the Command key as ControlModifier and the Control key as MetaModifier.
// Control at a press skips handles and existing drawings and starts a new one; Command during a
// tilt drag applies the tilt to every listed drawing.
constexpr Qt::KeyboardModifier commandModifier = Qt::ControlModifier;

// A box handle's drag: the handle's edges follow the pointer (y up, so N is the top edge).
void resizeByHandle(DrawingObject& object, BoundingBoxAnchor anchor, double dx, double dy)
{
    // The first two numbers of move shift the lower left corner, the next two grow the size.
    // Dragging the top or right edge only grows; dragging the bottom or left must also shift, so
    // that the opposite edge stays put. With y 10 and height 40, pulling S up by 5 gives y 15 and
    // height 35, and the top stays at 50.
    switch (anchor) {
    case BoundingBoxAnchor::N:
        object.move(0, 0, 0, dy, std::nullopt);
        break;
    case BoundingBoxAnchor::S:
        object.move(0, dy, 0, -dy, std::nullopt);
        break;
    case BoundingBoxAnchor::E:
        object.move(0, 0, dx, 0, std::nullopt);
        break;
    case BoundingBoxAnchor::W:
        object.move(dx, 0, -dx, 0, std::nullopt);
        break;
    case BoundingBoxAnchor::NE:
        object.move(0, 0, dx, dy, std::nullopt);
        break;
    case BoundingBoxAnchor::NW:
        object.move(dx, 0, -dx, dy, std::nullopt);
        break;
    case BoundingBoxAnchor::SW:
        object.move(dx, dy, -dx, -dy, std::nullopt);
        break;
    case BoundingBoxAnchor::SE:
        object.move(0, dy, dx, -dy, std::nullopt);
        break;
    // The remaining anchors have no edges to follow; mouseDragged handles them itself.
    default:
        break;
    }
}

// A drawing keeps its opacity apart from its colour, and the picker takes both in one value.
QColor colorAtAlpha(const DrawingObject& object)
{
    QColor color = object.color;
    const double alpha = object.alpha;
    // The finite test is needed besides the clamp, because std::clamp lets a value that is not a
    // number through. Such an opacity becomes fully opaque.
    color.setAlphaF(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0);
    return color;
}

} // namespace

// Only wheel and mouse events may come here: whatever is not a wheel event is cast to a mouse
// event. A new event is built because the position must be in the player's coordinates, and the
// global position gives that wherever the two widgets lie.
void DrawingView::passToPlayer(QEvent* event)
{
    QWidget* player = m_subVideoView ? m_subVideoView->playerView() : nullptr;
    // Sending to itself would call this handler again without end. An ignored event goes on to the
    // parent widget instead.
    if (!player || player == this) {
        event->ignore();
        return;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(player->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
            wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
        QApplication::sendEvent(player, &copy);
        return;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    QMouseEvent copy(mouse->type(), player->mapFromGlobal(mouse->globalPosition()), mouse->globalPosition(),
        mouse->button(), mouse->buttons(), mouse->modifiers());
    // sendEvent runs the player's handler before it returns, so the copy can live on the stack.
    QApplication::sendEvent(player, &copy);
}

void DrawingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseDown(event, 1);
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt delivers the second press of a double click here and not to mousePressEvent, so it has to
    // begin a gesture as well. The first click has already run through mouseDown with a count of
    // 1.
    mouseDown(event, 2);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mouseIsDown || (event->buttons() & Qt::LeftButton))
        mouseDragged(event);
    else
        mouseMoved(event);
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseUp(event);
}

void DrawingView::wheelEvent(QWheelEvent* event)
{
    // Scrubbing is the player's, also over the overlay.
    passToPlayer(event);
}

void DrawingView::mouseMoved(QMouseEvent* event)
{
    if (!m_drawingTool->isEnabled()) {
        passToPlayer(event);
        return;
    }
    const QPointF p = toolPoint(event->position());
    // Hovering does different things by state: a started connector comes first, then an open area,
    // and the cursor changes for a handle only when neither is being drawn.
    if (m_selectedSpotlight && m_drawingToolMainToolbar
        && DrawingKind::is(m_drawingToolMainToolbar->selectedType(), DrawingKind::connector)) {
        // The connector being drawn runs from its spotlight to the pointer.
        m_selectedSpotlight->tmpPoint = p;
        m_selectedSpotlight->updateLayers(true);
        update();
        return;
    }
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(firstSelectedObject());
        area && !area->isClosed()) {
        // The rubber band runs from the last corner to the pointer.
        const bool moved = !area->tmpPoint || *area->tmpPoint != p;
        area->tmpPoint = p;
        // The layers are rebuilt only when the pointer's tool point really changed.
        if (moved) {
            area->updateLayers(true);
            update();
        }
        return;
    }
    if (const auto handle = handleAt(p)) {
        setCursor(handle->cursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
}

// Works in two passes. A handle whose outline holds the point wins at once, whatever its kind;
// only then is the nearest small square considered.
std::optional<BoundingBox> DrawingView::handleAt(const QPointF& p) const
{
    for (const BoundingBox& handle : m_drawingTool->boundingBoxes) {
        QPainterPath bounds = handle.bounds;
        // A path starts with the odd-even rule, under which overlapping parts of an outline would
        // leave holes that miss the pointer.
        bounds.setFillRule(Qt::WindingFill);
        if (bounds.contains(p))
            return handle;
    }
    // The handles are drawn where the layers are, and the tool point lies (-2, +2) from there; a 6-point square is
    // also a small target beside a thick stroke, whose corner the eye takes for the shape's. So the pointer over a
    // handle's square, or close to it, takes the nearest handle, before the stroke under it moves the whole shape.
    // Only the eight resize handles, and only on a shape large enough that their reaches leave its middle free
    // (a spotlight's middle is where a connector is drawn from).
    constexpr double reach = 7;
    constexpr double smallHandle = 8;
    // The size test keeps a resize anchor with a large outline out of the second pass, where only
    // the distance to the centre counts.
    const auto resizes = [](const BoundingBox& handle) {
        switch (handle.anchor) {
        case BoundingBoxAnchor::N:
        case BoundingBoxAnchor::S:
        case BoundingBoxAnchor::E:
        case BoundingBoxAnchor::W:
        case BoundingBoxAnchor::NE:
        case BoundingBoxAnchor::NW:
        case BoundingBoxAnchor::SW:
        case BoundingBoxAnchor::SE:
            return handle.bounds.boundingRect().width() <= smallHandle
                && handle.bounds.boundingRect().height() <= smallHandle;
        default:
            return false;
        }
    };
    QRectF spread;
    for (const BoundingBox& handle : m_drawingTool->boundingBoxes) {
        if (resizes(handle))
            spread = spread.isNull() ? handle.bounds.boundingRect() : spread.united(handle.bounds.boundingRect());
    }
    // Opposite handles must not claim the whole shape between them. With 6-point squares, a spread
    // of 28 puts opposite centres 22 apart; 7 from each side leaves 8 free in the middle. Without
    // any small handle the spread is empty and the pass ends here too.
    if (spread.width() < 4 * reach || spread.height() < 4 * reach)
        return std::nullopt;
    // Undoes the tool point's offset, giving the place where the pointer is seen.
    const QPointF shown = p + QPointF(2, -2);
    std::optional<BoundingBox> nearest;
    double best = reach;
    for (const BoundingBox& handle : m_drawingTool->boundingBoxes) {
        const QRectF square = handle.bounds.boundingRect();
        if (!resizes(handle))
            continue;
        const QPointF offset = shown - square.center();
        // The larger of the two offsets makes the reach a square around the centre: an offset of
        // (6, 5) counts as 6 and is taken, (7, 0) is not. At equal distance the earlier handle in
        // the list wins.
        const double distance = std::max(std::abs(offset.x()), std::abs(offset.y()));
        if (distance < best) {
            best = distance;
            nearest = handle;
        }
    }
    return nearest;
}

// A press is tried in a fixed order: corner of the open area, handle of the selected drawing,
// drawing under the pointer, new drawing. The first that fits returns, so moving a case changes
// which one wins where they overlap.
void DrawingView::mouseDown(QMouseEvent* event, int clickCount)
{
    if (!m_drawingTool->isEnabled()) {
        passToPlayer(event);
        return;
    }
    m_mouseIsDown = true;
    m_gestureEdited = false;
    if (refusesDrawing()) {
        Functions::showMessage(localized("Drawing is not supported on images and title slides!",
                                   "You can not draw on an image in a playlist"),
            AlertStyle::informational, window());
        selectNoTool();
        return;
    }
    // Must be read before the press adds anything, since it records whether the field overlay was
    // off or had no drawing yet.
    const bool wasInactive = !(fieldOverlayEnabled() && !m_drawingTool->objects().empty());
    const QPointF p = toolPoint(event->position());
    const bool control = event->modifiers() & controlModifier;

    // The next corner of the open area.
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(firstSelectedObject());
        area && !area->isClosed()) {
        area->addPoint(p.x(), p.y());
        // A corner can close the area. It then stops being the drawing in progress; otherwise it
        // stays there for the next click.
        if (area->isClosed())
            m_tmpDrawingObject.reset();
        m_gestureEdited = true;
        refreshFieldOverlayIfNeeded(wasInactive);
        update();
        return;
    }
    // An area left open by selecting something else is finished now.
    finishOpenArea();

    // A handle of the selected drawing.
    m_boundingBox.reset();
    // Handles come before drawings because they lie on the outline, where select would take the
    // whole shape.
    if (firstSelectedObject() && !control) {
        if (const auto handle = handleAt(p)) {
            m_boundingBox = *handle;
            m_startPosition = p;
            refreshFieldOverlayIfNeeded(wasInactive);
            return;
        }
    }

    // The drawing under the pointer.
    if (const auto hit = m_drawingTool->select(p); hit && !control) {
        // While the editor is open, a single click on another text is enough to switch to it.
        if (const auto text = std::dynamic_pointer_cast<DrawingObjectText>(hit);
            text && (clickCount == 2 || textEditorIsVisible())) {
            editText(text);
            m_startPosition = p;
            refreshFieldOverlayIfNeeded(wasInactive);
            update();
            return;
        }
        const auto spotlight = std::dynamic_pointer_cast<DrawingObjectSpotlight>(hit);
        // With the connector tool a click on a spotlight joins it and does not prepare a move.
        if (spotlight && m_drawingToolMainToolbar
            && DrawingKind::is(m_drawingToolMainToolbar->selectedType(), DrawingKind::connector)) {
            connectSpotlight(spotlight);
            m_gestureEdited = true;
            update();
            return;
        }
        cancelConnection();
        m_startPosition = p;
        if (m_drawingToolMainToolbar)
            m_drawingToolMainToolbar->selectTool(*hit);
        syncToolColor(colorAtAlpha(*hit));
        // A double click on an oval or rectangle asks for its caption; the other kinds' editors come with them.
        if (const auto framed = std::dynamic_pointer_cast<DrawingObjectShapeFillStrokeOvalRect>(hit);
            framed && clickCount == 2 && !DrawingKind::is(framed->type(), DrawingKind::lens)) {
            // The answer can come after the view is gone, hence the guarded pointer; the shape is
            // kept alive by the callback itself.
            QPointer<DrawingView> self(this);
            Functions::askTextOkCancel(localized("Set the text for the drawing object.", "drawing view message"),
                framed->text(), false, window(), [self, framed](std::optional<QString> text) {
                    if (self)
                        self->applyShapeText(text, framed);
                });
        } else if (spotlight && clickCount == 2) {
            editSpotlight(spotlight);
        }
        refreshFieldOverlayIfNeeded(wasInactive);
        update();
        return;
    }

    // A new drawing; a connector being drawn goes on only with the connector tool.
    if (!m_drawingToolMainToolbar || !DrawingKind::is(m_drawingToolMainToolbar->selectedType(), DrawingKind::connector))
        cancelConnection();
    m_startPosition = p;
    m_clickToDraw = true;
    // The old selection must go first, because mouseDragged and mouseUp work on the first selected
    // drawing and have to find the new one.
    m_drawingTool->deselectAll();
    if (m_subVideoView)
        m_subVideoView->pausePlayback();
    // Set before createObject, which clears it again for a drawing that stays open. In the other
    // order that would be lost.
    m_isCreatingNewObject = true;
    createObject(p);
    // Empty when the tool made nothing or the drawing was complete at once.
    if (m_tmpDrawingObject)
        syncToolColor(colorAtAlpha(*m_tmpDrawingObject));
    refreshFieldOverlayIfNeeded(wasInactive);
    update();
}

void DrawingView::mouseDragged(QMouseEvent* event)
{
    if (!m_drawingTool->isEnabled()) {
        passToPlayer(event);
        return;
    }
    // While a connector is drawn the mouse only points.
    if (m_selectedSpotlight)
        return;
    const auto selected = firstSelectedObject();
    if (!selected) {
        presentationRefresh();
        m_shouldReset = false;
        return;
    }
    const auto e = m_drawingTool->editableObject(selected);
    const QPointF p = toolPoint(event->position());
    // m_startPosition moves along with every handled event, so this is the step since the last
    // one, not the distance from the press.
    const QPointF delta = p - m_startPosition;
    const double dx = delta.x();
    const double dy = delta.y();
    const double width = m_drawingTool->canvasWidth();
    const double height = m_drawingTool->canvasHeight();
    // A move-player arrow is built on the line, but a drag places its ghost, not its ends.
    auto* line
        = DrawingKind::is(e->type(), DrawingKind::playerEffect) ? nullptr : dynamic_cast<DrawingObjectLine*>(e.get());
    // Line points are stored as fractions of the canvas: a pointer at (320, 90) on a 640 by 360
    // canvas becomes (0.5, 0.25). Without a line, or a line without its tool, nothing happens.
    const auto setLinePoint = [&](QPointF DrawingObjectLine::*point) {
        if (!line || !line->drawingTool())
            return;
        line->*point = QPointF(p.x() / width, p.y() / height);
        m_drawingTool->updateSelection(true);
    };

    // A drawing still being created is shaped by the drag, an existing one is moved or changed by
    // its handle. They are compared by value, since the editable object need not be the same
    // instance.
    if (m_tmpDrawingObject && *m_tmpDrawingObject == *e) {
        if (!m_boundingBox) {
            // Small shakes of the hand are ignored until one direction reaches 10. The start stays
            // where it is meanwhile, so steps of 4, 4 and 4 act at the third with the full 12.
            if (std::abs(dx) < 10 && std::abs(dy) < 10)
                return;
            std::optional<BoundingBoxAnchor> corner;
            // The direction of the first real drag picks the corner that follows the pointer for
            // the rest of the gesture. From (100, 100) to (112, 88) the step is (12, -12), so SE
            // is chosen and the upper left corner stays fixed.
            if (dx > 0 && dy > 0)
                corner = BoundingBoxAnchor::NE;
            else if (dx < 0 && dy > 0)
                corner = BoundingBoxAnchor::NW;
            else if (dx > 0 && dy < 0)
                corner = BoundingBoxAnchor::SE;
            else if (dx < 0 && dy < 0)
                corner = BoundingBoxAnchor::SW;
            if (corner)
                m_boundingBox = BoundingBox(QRectF(), *corner, 0);
        }
        m_startPosition = p;
        // For a freehand or a line the corner does not resize anything; it only records that the
        // threshold was passed, so later small steps count.
        if (auto* freehand = dynamic_cast<DrawingObjectFreehand*>(e.get())) {
            freehand->addPoint(p);
        } else if (line) {
            setLinePoint(&DrawingObjectLine::endPoint);
        } else if (m_boundingBox && m_boundingBox->anchor == BoundingBoxAnchor::movePlayer) {
            if (auto* player = dynamic_cast<DrawingObjectMovePlayer*>(e.get()))
                player->moveMovePoint(p);
        } else if (m_boundingBox) {
            resizeByHandle(*e, m_boundingBox->anchor, dx, dy);
        }
    } else {
        m_startPosition = p;
        // No handle was taken at the press, so the drawing moves as a whole.
        if (!m_boundingBox) {
            e->move(dx, dy, 0, 0, p);
        } else {
            switch (m_boundingBox->anchor) {
            case BoundingBoxAnchor::N:
            case BoundingBoxAnchor::S:
            case BoundingBoxAnchor::E:
            case BoundingBoxAnchor::W:
            case BoundingBoxAnchor::NE:
            case BoundingBoxAnchor::NW:
            case BoundingBoxAnchor::SW:
            case BoundingBoxAnchor::SE:
                resizeByHandle(*e, m_boundingBox->anchor, dx, dy);
                break;
            case BoundingBoxAnchor::startPoint:
                setLinePoint(&DrawingObjectLine::startPoint);
                break;
            case BoundingBoxAnchor::endPoint:
                setLinePoint(&DrawingObjectLine::endPoint);
                break;
            case BoundingBoxAnchor::controlPoint:
                if (line)
                    line->moveControlPoint(p);
                else if (auto* area = dynamic_cast<DrawingObjectArea*>(e.get()))
                    area->movePoint(m_boundingBox->index, p.x(), p.y());
                break;
            case BoundingBoxAnchor::threeD: {
                if (e->isThreeD()) {
                    // Dragging up by 10 lowers the tilt by 1. A result outside the open range from
                    // 0.9 to 1.5 is dropped, not clamped: from 1.2, a step of 2 up gives 1.0,
                    // while a step of 4 up would give 0.8 and leaves 1.2.
                    const double tilt = e->threeDPerspective() + dy / -10;
                    if (0.9 < tilt && tilt < 1.5)
                        e->setThreeDPerspective(tilt);
                }
                if (event->modifiers() & commandModifier) {
                    // Read back after the change, so the others get the tilt this drawing really
                    // has, also when the step was dropped.
                    const double value = e->threeDPerspective();
                    const auto listed = m_drawingTool->objects();
                    for (const auto& object : listed)
                        object->setThreeDPerspective(value);
                }
                break;
            }
            case BoundingBoxAnchor::movePlayer:
                if (auto* player = dynamic_cast<DrawingObjectMovePlayer*>(e.get()))
                    player->moveMovePoint(p);
                break;
            }
        }
    }
    m_gestureEdited = true;
    // Checked at every step, because the ground under the drawing changes as it moves. The
    // connectors' order is brought into line afterwards. Without a path there is no area to look
    // at.
    if (e->defaultZPosition() < 100 && !e->pathBounds().isNull()) {
        applyAutoOrder(*e, e->pathBounds());
        syncConnectorSortingOrder();
    }
    if (e->usesVideoFilter())
        frameRerender();
    presentationRefresh();
    m_shouldReset = false;
    update();
}

void DrawingView::mouseUp(QMouseEvent* event)
{
    m_shouldReset = true;
    if (!m_drawingTool->isEnabled()) {
        passToPlayer(event);
        return;
    }
    if (!m_mouseIsDown)
        return; // a press refused or begun elsewhere
    m_mouseIsDown = false;
    const QPointF releasePoint = toolPoint(event->position());
    // m_tmpDrawingObject is deliberately not reset on this way out; finishOpenArea and Escape find
    // the open area through it.
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(m_tmpDrawingObject); area && !area->isClosed()) {
        // Still open: the next click adds a corner.
        applyAutoOrder(*area, area->drawingBounds());
        finishGesture();
        return;
    }
    if (const auto player = std::dynamic_pointer_cast<DrawingObjectMovePlayer>(m_tmpDrawingObject);
        player && !player->hasMovePoint()) {
        // A click without a drag puts the ghost at the box's lower right corner.
        const QRectF bounds = player->rectBounds().normalized();
        // With y up, QRectF's top is the smallest y and therefore the lower edge. The rectangle is
        // normalized first, since a negative size would swap the edges.
        player->moveMovePoint(QPointF(bounds.right(), bounds.top()));
        frameRerender();
    }
    bool skipToReleaseOrder = false;
    if (m_tmpDrawingObject && m_tmpDrawingObject->createsWithDefaultSize()) {
        const QRectF bounds = m_tmpDrawingObject->rectBounds();
        // Both sides must be under 5 for the press to count as a click: a shape 3 wide and 40 high
        // stays as drawn.
        if (bounds.width() < 5 && bounds.height() < 5) {
            const QRectF growth = DrawingToolKind::of(m_tmpDrawingObject->type()).clickGrowth;
            m_tmpDrawingObject->move(growth.x(), growth.y(), growth.width(), growth.height(), std::nullopt);
            if (m_tmpDrawingObject->usesVideoFilter())
                frameRerender();
            m_gestureEdited = true;
            // The drawing has just got its default size, so the next test must not throw it away
            // as an empty click.
            skipToReleaseOrder = true;
        }
    }
    // m_startPosition follows the drag, so equal points alone would also fit the end of a real
    // drag. The handle or corner in m_boundingBox tells the two apart.
    if (!skipToReleaseOrder && releasePoint == m_startPosition && !m_boundingBox) {
        if (m_tmpDrawingObject) {
            const auto selected = firstSelectedObject();
            if (selected && *selected == *m_tmpDrawingObject) {
                // A click draws nothing: the new drawing goes again.
                m_tmpDrawingObject->deleteObject();
                selectNoTool();
                m_tmpDrawingObject.reset();
                // The drawing came and went within one gesture, so its creation is not counted as
                // an edit.
                m_gestureEdited = false;
            }
        }
    }
    if (const auto text = std::dynamic_pointer_cast<DrawingObjectText>(m_tmpDrawingObject)) {
        const QRectF box = text->rect();
        if (text->fontSize() < 0.01 || std::abs(box.width()) < 0.01 || std::abs(box.height()) < 0.01) {
            // Too small to hold a letter: nothing was written.
            text->deleteObject();
            selectNoTool();
            m_tmpDrawingObject.reset();
        } else if (m_isCreatingNewObject) {
            // The editor opens only at the release, when the drag has set the size.
            // m_isCreatingNewObject still holds here because finishGesture clears it later.
            editText(text);
        }
    }
    if (const auto freehand = std::dynamic_pointer_cast<DrawingObjectFreehand>(m_tmpDrawingObject);
        freehand && freehand->points.empty()) {
        // A drag too short to add a point draws nothing either; stored, it could not be read back.
        freehand->deleteObject();
        selectNoTool();
        m_tmpDrawingObject.reset();
    }
    if (m_tmpDrawingObject && m_tmpDrawingObject->defaultZPosition() < 100 && !m_tmpDrawingObject->rect().isNull())
        applyAutoOrder(*m_tmpDrawingObject, m_tmpDrawingObject->rect());
    // Released before finishGesture, so the next drag of this drawing treats it as an existing
    // one.
    m_tmpDrawingObject.reset();
    finishGesture();
}

void DrawingView::finishGesture()
{
    m_boundingBox.reset();
    m_startPosition = QPointF(0, 0);
    // Has to run before the flag is cleared below. For an open area createObject has already
    // cleared it, so the area stays selected; mouseDown finds it through the selection to add the
    // next corner.
    if (m_isCreatingNewObject && m_drawingToolMainToolbar && m_drawingToolMainToolbar->cleanOnPlayChecked()) {
        if (const auto selected = firstSelectedObject()) {
            selected->isSelected = false;
            if (const auto tool = selected->drawingTool())
                tool->updateSelection(false);
        }
    }
    m_isCreatingNewObject = false;
    presentationRefresh();
    // One gesture counts as one edit, however many drag events it had.
    if (m_gestureEdited)
        drawingsEdited();
    update();
}

void DrawingView::applyShapeText(
    const std::optional<QString>& text, const std::shared_ptr<DrawingObjectShapeFillStrokeOvalRect>& shape)
{
    // A cancelled prompt keeps the caption: clearing it would lose what the analyst wrote.
    if (text && *text != shape->text()) {
        shape->setText(*text);
        shape->resetLayers();
        shape->updateLayers(true);
        drawingsEdited();
    }
    presentationRefresh();
    update();
}

void DrawingView::finishOpenArea()
{
    const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(m_tmpDrawingObject);
    if (!area || area->isClosed())
        return;
    // Only the member is released; the local pointer keeps the area alive until it is closed. The
    // loose end of the rubber band goes before closing as well.
    m_tmpDrawingObject.reset();
    area->tmpPoint.reset();
    // Fewer than three corners: the area goes, from the tool and its animated drawing.
    area->setClosed(true);
    // Counted in both cases, whether the area was closed or dropped.
    drawingsEdited();
    update();
}
