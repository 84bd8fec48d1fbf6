/*
 * Ties each drawing tool to its button, option bar and creation function in one constant table. On
 * a mouse-down the creation function for a shape makes an object, adds it to the view's
 * DrawingTool and, for kinds with a stored type, then applies that type. The functions for
 * spotlights and players look up the player rect at the point, leave the work to the view and
 * return no object. The result also says what a drag that follows should do.
 */
#include "drawing/ui/DrawingToolKind.h"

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
#include "drawing/ui/DrawingToolSubToolbarPlayers.h"
#include "drawing/ui/DrawingToolSubToolbarShapes.h"
#include "drawing/ui/DrawingToolSubToolbarSpotlights.h"
#include "drawing/ui/DrawingView.h"

#include <array>

namespace {

// A constructor has no address, so this gives each bar class a plain function that the table can
// point to.
template <class Bar> DrawingToolSubToolbarView* makeOptionBar(QWidget* parent)
{
    return new Bar(parent);
}

// A framed kind made at the click: a 1 × 1 box there, its tool defaults, then added to the tool.
template <class Kind> std::shared_ptr<Kind> framedAt(const std::shared_ptr<DrawingTool>& tool, const QRectF& box)
{
    auto object = Kind::make();
    object->setDrawingTool(tool);
    object->setRectBounds(box);
    object->applyToolDefaults();
    object->finishInitialization();
    tool->add(object, false);
    return object;
}

// The click is the top left corner: (40, 25) gives a box from there to (41, 26).
QRectF clickBox(const QPointF& p)
{
    return QRectF(p.x(), p.y(), 1, 1);
}

// When the type already matches, the layers are left alone. Otherwise they are reset before the
// update, so they are built for the new type.
template <class Kind> void applyStoredDrawType(Kind& shape, DrawingObjectDrawType stored)
{
    if (shape.drawType == stored)
        return;
    shape.drawType = stored;
    shape.resetLayers();
    shape.updateLayers(true);
}

DrawingToolCreation createLine(DrawingView& view, const QPointF& p)
{
    const auto& tool = view.drawingTool();
    // Both ends start at the click, so the line has no length until the drag moves one.
    const auto line = DrawingObjectLine::make(tool, p, p);
    tool->add(line, false);
    const DrawingToolSubToolbarPreferencesLine stored;
    const auto lineType = stored.lineType();
    const auto arrowType = stored.arrowType();
    // The comparison must come before the two assignments, since afterwards the values would match
    // and the layers would not be rebuilt. One rebuild covers both settings.
    const bool changed = line->lineType() != lineType || line->arrowType != arrowType;
    line->setLineType(lineType);
    line->arrowType = arrowType;
    if (changed) {
        line->resetLayers();
        line->updateLayers(true);
    }
    return { line };
}

template <class Kind, class Stored> DrawingToolCreation createFilled(DrawingView& view, const QPointF& p)
{
    const auto shape = framedAt<Kind>(view.drawingTool(), clickBox(p));
    // The preferences object is created at each click, so a type chosen in the option bar applies
    // to the next shape.
    applyStoredDrawType(*shape, Stored().drawType());
    return { shape };
}

template <class Kind> DrawingToolCreation createFramed(DrawingView& view, const QPointF& p)
{
    return { framedAt<Kind>(view.drawingTool(), clickBox(p)) };
}

// The area starts with the click as its one given point and stays open, so later clicks can add
// corners.
DrawingToolCreation createArea(DrawingView& view, const QPointF& p)
{
    const auto& tool = view.drawingTool();
    const auto area = DrawingObjectArea::make(tool, p);
    tool->add(area, false);
    applyStoredDrawType(*area, DrawingToolSubToolbarPreferencesArea().drawType());
    return { area, DrawingToolCreation::Drag::staysOpen };
}

DrawingToolCreation createFreehand(DrawingView& view, const QPointF& p)
{
    const auto& tool = view.drawingTool();
    const auto line = DrawingObjectFreehand::make(tool, p);
    tool->add(line, false);
    return { line };
}

DrawingToolCreation createPointer(DrawingView& view, const QPointF& p)
{
    const auto stored = DrawingToolSubToolbarPreferencesPointer().pointerType();
    // An arrow's tip sits at the click; the other kinds are centred on it.
    const double half = DrawingObjectPointer::creationSize / 2;
    // If the size were 40, a click at (100, 100) would give a box starting at (80, 100) for an
    // arrow and at (80, 80) for the other kinds.
    const QRectF box(p.x() - half, stored == DrawingObjectPointerType::arrow ? p.y() : p.y() - half,
        DrawingObjectPointer::creationSize, DrawingObjectPointer::creationSize);
    const auto pointer = framedAt<DrawingObjectPointer>(view.drawingTool(), box);
    // The type is set after the defaults, and the layers are rebuilt only if it differs from what
    // the defaults gave.
    if (pointer->pointerType() != stored) {
        pointer->setPointerType(stored);
        pointer->resetLayers();
        pointer->updateLayers(true);
    }
    return { pointer, DrawingToolCreation::Drag::movesWhole };
}

DrawingToolCreation createText(DrawingView& view, const QPointF& p)
{
    const auto text = framedAt<DrawingObjectText>(view.drawingTool(), clickBox(p));
    text->setText(DrawingObjectText::placeholder());
    // The frame is updated after the placeholder is set, so it is worked out with that text in
    // place.
    text->updateFrame();
    return { text };
}

// With the connector tool a spotlight made on empty ground is joined at once.
DrawingToolCreation createSpotlight(DrawingView& view, const QPointF& p)
{
    // Serves both the spotlight and the connector tool. The empty result tells the caller that
    // there is no object to select or follow.
    view.createSpotlight(view.detectPlayerRect(p));
    return {};
}

DrawingToolCreation createMovePlayer(DrawingView& view, const QPointF& p)
{
    view.createMovePlayer(view.detectPlayerRect(p));
    return {};
}

DrawingToolCreation createCalloutPlayer(DrawingView& view, const QPointF& p)
{
    view.createCalloutPlayer(view.detectPlayerRect(p));
    return {};
}

using ToolType = DrawingObjectType;
using ToolEntry = DrawingToolKind;
// A box at (200, 120) moves to (150, 70) and gains 100 in width and height, which leaves it
// roughly centred on the click.
const QRectF defaultGrowth(-50, -50, 100, 100);

// The order here is the order of the toolbar buttons. The cursor has to stay first, because of
// falls back on the first entry and the toolbar checks its first button at the start.
const std::array toolTable {
    ToolEntry { ToolType::none, "↖", "Select", nullptr, nullptr, defaultGrowth },
    ToolEntry { ToolType::line, "↗", "Line", &makeOptionBar<DrawingToolSubToolbarLine>, &createLine, defaultGrowth },
    ToolEntry { ToolType::oval, "◯", "Oval", &makeOptionBar<DrawingToolSubToolbarOval>,
        &createFilled<DrawingObjectOval, DrawingToolSubToolbarPreferencesOval>, defaultGrowth },
    ToolEntry { ToolType::rect, "▭", "Rectangle", &makeOptionBar<DrawingToolSubToolbarRect>,
        &createFilled<DrawingObjectRect, DrawingToolSubToolbarPreferencesRect>, defaultGrowth },
    ToolEntry { ToolType::area, "⬠", "Area", &makeOptionBar<DrawingToolSubToolbarArea>, &createArea, defaultGrowth },
    ToolEntry { ToolType::freehand, "✎", "Freehand", nullptr, &createFreehand, defaultGrowth },
    ToolEntry { ToolType::spotlight, "◎", "Spotlight", &makeOptionBar<DrawingToolSubToolbarSpotlight>, &createSpotlight,
        defaultGrowth },
    ToolEntry { ToolType::spotlightConnector, "◎‒◎", "Connect spotlights",
        &makeOptionBar<DrawingToolSubToolbarSpotlightConnector>, &createSpotlight, defaultGrowth },
    ToolEntry { ToolType::movePlayer, "⇢", "Move player", &makeOptionBar<DrawingToolSubToolbarMovePlayer>,
        &createMovePlayer, defaultGrowth },
    ToolEntry { ToolType::calloutPlayer, "☆", "Call out player", &makeOptionBar<DrawingToolSubToolbarCalloutPlayer>,
        &createCalloutPlayer, defaultGrowth },
    ToolEntry { ToolType::pointer, "✚", "Pointer", &makeOptionBar<DrawingToolSubToolbarPointer>, &createPointer,
        defaultGrowth },
    ToolEntry { ToolType::text, "T", "Text", &makeOptionBar<DrawingToolSubToolbarText>, &createText,
        QRectF(0, 0, DrawingObjectText::creationWidth, DrawingObjectText::creationHeight) },
    ToolEntry { ToolType::zoom, "⊕", "Zoom", &makeOptionBar<DrawingToolSubToolbarZoom>,
        &createFramed<DrawingObjectZoom>, QRectF(-100, -100, 200, 200) },
    ToolEntry { ToolType::quadrant, "◔", "Quadrant", &makeOptionBar<DrawingToolSubToolbarQuadrant>,
        &createFramed<DrawingObjectQuadrant>, defaultGrowth },
};

} // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it
// and references to its entries.
std::span<const DrawingToolKind> DrawingToolKind::all()
{
    return toolTable;
}

// The first entry with the type wins. The cursor, also returned for an unknown type, has neither
// an option bar nor a creation function, so callers must test both pointers before using them.
const DrawingToolKind& DrawingToolKind::of(DrawingObjectType type)
{
    for (const DrawingToolKind& tool : toolTable) {
        if (tool.type == type)
            return tool;
    }
    return toolTable.front();
}
