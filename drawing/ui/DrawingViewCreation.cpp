// The overlay's creation of a drawing at a mouse-down, by the toolbar's tool.
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "platform/Localized.h"

namespace {

// A framed kind made at the click: a 1 × 1 box there, its tool defaults, then added to the tool.
template <class Kind> std::shared_ptr<Kind> framedAtClick(const std::shared_ptr<DrawingTool>& tool, const QRectF& box)
{
    auto object = Kind::make();
    object->setDrawingTool(tool);
    object->setRectBounds(box);
    object->applyToolDefaults();
    object->finishInitialization();
    tool->add(object, false);
    return object;
}

template <class Kind> void applyStoredDrawType(Kind& shape, DrawingObjectDrawType stored)
{
    if (shape.drawType == stored)
        return;
    shape.drawType = stored;
    shape.resetLayers();
    shape.updateLayers(true);
}

} // namespace

void DrawingView::createObject(const QPointF& p)
{
    const DrawingObjectType kind
        = m_drawingToolMainToolbar ? m_drawingToolMainToolbar->selectedType() : DrawingObjectType::none;
    const QRectF atClick(p.x(), p.y(), 1, 1);
    std::shared_ptr<DrawingObject> created;
    switch (kind) {
    case DrawingObjectType::line: {
        const auto line = DrawingObjectLine::make(m_drawingTool, p, p);
        m_drawingTool->add(line, false);
        const DrawingToolSubToolbarPreferencesLine stored;
        const auto lineType = stored.lineType();
        const auto arrowType = stored.arrowType();
        const bool changed = line->lineType() != lineType || line->arrowType != arrowType;
        line->setLineType(lineType);
        line->arrowType = arrowType;
        if (changed) {
            line->resetLayers();
            line->updateLayers(true);
        }
        created = line;
        break;
    }
    case DrawingObjectType::oval: {
        const auto oval = framedAtClick<DrawingObjectOval>(m_drawingTool, atClick);
        applyStoredDrawType(*oval, DrawingToolSubToolbarPreferencesOval().drawType());
        created = oval;
        break;
    }
    case DrawingObjectType::rect: {
        const auto rect = framedAtClick<DrawingObjectRect>(m_drawingTool, atClick);
        applyStoredDrawType(*rect, DrawingToolSubToolbarPreferencesRect().drawType());
        created = rect;
        break;
    }
    case DrawingObjectType::quadrant:
        created = framedAtClick<DrawingObjectQuadrant>(m_drawingTool, atClick);
        break;
    case DrawingObjectType::zoom:
        created = framedAtClick<DrawingObjectZoom>(m_drawingTool, atClick);
        break;
    case DrawingObjectType::area: {
        const auto area = DrawingObjectArea::make(m_drawingTool, p);
        m_drawingTool->add(area, false);
        applyStoredDrawType(*area, DrawingToolSubToolbarPreferencesArea().drawType());
        created = area;
        // The area stays open over several clicks.
        m_isCreatingNewObject = false;
        break;
    }
    case DrawingObjectType::freehand: {
        const auto line = DrawingObjectFreehand::make(m_drawingTool, p);
        m_drawingTool->add(line, false);
        created = line;
        break;
    }
    case DrawingObjectType::pointer: {
        const auto stored = DrawingToolSubToolbarPreferencesPointer().pointerType();
        // An arrow's tip sits at the click; the other kinds are centred on it.
        const double half = DrawingObjectPointer::creationSize / 2;
        const QRectF box(p.x() - half, stored == DrawingObjectPointerType::arrow ? p.y() : p.y() - half,
            DrawingObjectPointer::creationSize, DrawingObjectPointer::creationSize);
        const auto pointer = framedAtClick<DrawingObjectPointer>(m_drawingTool, box);
        if (pointer->pointerType() != stored) {
            pointer->setPointerType(stored);
            pointer->resetLayers();
            pointer->updateLayers(true);
        }
        pointer->isSelected = true;
        m_drawingTool->updateSelection(false);
        if (m_drawingToolMainToolbar)
            m_drawingToolMainToolbar->selectTool(*pointer);
        // Not kept for the release: a drag moves it whole.
        m_gestureEdited = true;
        return;
    }
    case DrawingObjectType::spotlight:
    case DrawingObjectType::spotlightConnector:
        // With the connector tool a spotlight made on empty ground is joined at once.
        createSpotlight(detectPlayerRect(p));
        return;
    case DrawingObjectType::movePlayer:
        createMovePlayer(detectPlayerRect(p));
        return;
    case DrawingObjectType::calloutPlayer:
        createCalloutPlayer(detectPlayerRect(p));
        return;
    case DrawingObjectType::text: {
        const auto text = framedAtClick<DrawingObjectText>(m_drawingTool, atClick);
        text->setText(DrawingObjectText::placeholder());
        text->updateFrame();
        created = text;
        break;
    }
    default:
        // The other kinds are drawn once they exist; their tools stay disabled until then.
        return;
    }
    created->isSelected = true;
    m_drawingTool->updateSelection(false);
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->selectTool(*created);
    m_tmpDrawingObject = created;
    m_gestureEdited = true;
}
