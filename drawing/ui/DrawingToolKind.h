#pragma once

#include "drawing/DrawingObjectType.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <span>

class DrawingObject;
class DrawingToolSubToolbarView;
class DrawingView;
class QWidget;

// What a mouse-down with a tool made: the drawing the overlay selects and follows, or none when the tool's own
// step did all of it (spotlights and player drawings select themselves).
struct DrawingToolCreation {
    enum class Drag {
        // The drag that follows shapes the new drawing; a click alone draws nothing.
        reshapes,
        // The drawing is complete; a drag moves it whole.
        movesWhole,
        // The drawing stays open over further clicks (an area's corners).
        staysOpen,
    };
    std::shared_ptr<DrawingObject> object;
    Drag drag = Drag::reshapes;
};

// A drawing kind's tool as the drawing toolbar and overlay see it: its button, its option bar and how a
// mouse-down makes a drawing. The kind's stored side is DrawingKind (drawing/); the cursor is the entry of
// `DrawingObjectType::none`. A new kind's tool is one entry of the table in DrawingToolKind.cpp.
struct DrawingToolKind {
    using OptionBar = DrawingToolSubToolbarView* (*)(QWidget* parent);
    using Create = DrawingToolCreation (*)(DrawingView& view, const QPointF& point);

    DrawingObjectType type;
    // The button's glyph (UTF-8) and its tool tip, translated in "drawing toolbar tool tip".
    const char* icon;
    const char* toolTip;
    // The kind's option bar; none for the tools without options of their own.
    OptionBar optionBar;
    // Makes the drawing at a mouse-down (tool points); none for the cursor.
    Create create;
    // How a drawing made with a default size grows when a click draws it without a drag: the move (dx, dy)
    // and the growth (width, height), in view units.
    QRectF clickGrowth;

    // The tools in the toolbar's order, the cursor first.
    static std::span<const DrawingToolKind> all();
    // The cursor for a kind without a tool.
    static const DrawingToolKind& of(DrawingObjectType type);
};
