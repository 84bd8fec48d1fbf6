#pragma once

#include "scheme/Highlightscheme.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The editor's commands on the selection of a board as a whole: a common centre line, a row or column 10 points
// apart, one size, mutually exclusive activation and duplication. Each command is one undo step of the board's
// editor (none outside the editor) and does nothing without a selection. Main thread only.
namespace HighlightschemeArrange {

enum class Axis { vertical, horizontal };

// Gives every button its rectangle in one step named `actionName` (a localisation key); undo puts back the old
// rectangles, redo the new ones. `rects` holds one rectangle per button.
void setButtonRects(Highlightscheme& scheme, Highlightscheme::ButtonList buttons, std::vector<QRectF> rects,
    const QString& actionName);

// Vertical: the centres of the selected buttons meet on the mean of their x centres ("align vertical");
// horizontal: on the mean of their y centres ("align horizontal"). Sizes stay; positions below 0 become 0.
void alignSelectedButtons(Highlightscheme& scheme, Axis axis);
// Vertical: sorted by y, then x (equal positions keep board order), the first stays and each next one goes
// 10 points below the one before ("seperate vertical"); horizontal: the same from left to right.
void separateSelectedButtons(Highlightscheme& scheme, Axis axis);
// All selected buttons get the size, one "Change size" step.
void resizeSelectedButtons(Highlightscheme& scheme, const QSizeF& size);
// For every ordered pair (A, B) of selected buttons: activating A deactivates B. A pair that already has that
// trigger is left alone, another on-activate trigger from A to B becomes one; buttons that cannot be deactivated
// (Event kinds) get none. One step for the whole command.
void createExclusiveActiveTriggers(Highlightscheme& scheme);
// Copies of the selected buttons 10 points right and down, on top and selected instead of them, with the triggers
// between them; one "duplicate buttons" step that undo takes back whole.
void duplicateSelection(Highlightscheme& scheme);

} // namespace HighlightschemeArrange
