// The mouse on the item canvas: select, band-select, move, resize and duplicate, committed at the release.
#include "reports/ui/ReportView.h"

#include "drawing/QorlColorPanel.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemReader.h"
#include "reports/ui/ReportSnapTargets.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// Ctrl stands where other desktops have Command; either it or Shift toggles.
bool toggles(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::ShiftModifier);
}

} // namespace

// A right press selects as a left press does, but mouseMoveEvent drags with the left button held,
// so the right one neither moves nor band-selects.
void ReportView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    pressed(event->position(), event->modifiers(), false);
}

// Qt delivers the second press of a double click as this event instead of a press, so it has to
// start a press itself; the flag keeps the release from deselecting.
void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed(event->position(), event->modifiers(), true);
}

void ReportView::mouseMoveEvent(QMouseEvent* event)
{
    // A move with the left button down but no press begun here, for example while no report was
    // set, is treated as hovering.
    if (m_pressed && event->buttons().testFlag(Qt::LeftButton))
        dragged(event->position(), event->modifiers());
    else
        hover(event->position());
}

void ReportView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    released(event->position(), event->button(), event->modifiers());
}

void ReportView::pressed(QPointF position, Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    if (!m_report)
        return;
    m_pressed = true;
    m_snapTargets.reset();
    const bool toggle = toggles(modifiers);
    // Without a parent widget a press can do no more than clear the selection; dragged() returns
    // early in that case too.
    if (!parentWidget()) {
        if (!toggle)
            m_report->deselectAll();
        postInspectorUpdate();
        refreshCanvas();
        return;
    }
    m_mouseDragStartPoint = position;
    // Handles are tried before items, so a handle lying over another item starts a resize and
    // leaves the selection alone.
    for (const BoundingBox& box : m_boundingBoxes) {
        if (!box.contains(position))
            continue;
        m_mouseDragResizeFrom = box.anchor;
        for (const auto& item : m_report->selectedItems())
            item->setOldRect(item->frame());
        return;
    }
    m_mouseDragResizeFrom.reset();
    // These items lose their selection at the release if no drag comes between. With A, B and C
    // selected, a plain press on B leaves A and C here: a click ends with B alone, while a drag
    // clears the list and moves all three.
    m_deselectItems.clear();
    if (!toggle)
        m_deselectItems = m_report->selectedItems();
    markedItems();
    if (const auto hit = m_report->itemAtPoint(position)) {
        const auto selected = m_report->selectedItems();
        if (hit->selected() && selected.size() > 1) {
            if (const auto found = std::find(m_deselectItems.begin(), m_deselectItems.end(), hit);
                found != m_deselectItems.end())
                m_deselectItems.erase(found);
            // With a toggle key the item leaves the selection at once; without one it stays
            // selected and the others wait for the release.
            hit->setSelected(!toggle);
        } else if (hit->selected()) {
            // A click on the sole selected item deselects it, but not before the release, so that
            // it can still be dragged.
            m_deselectItems.push_back(hit);
        } else {
            if (!selected.empty() && !toggle)
                m_report->deselectAll();
            hit->setSelected(true);
        }
        // Taken after the selection has settled, so that each item that may now move has its
        // starting frame.
        for (const auto& item : m_report->selectedItems())
            item->setOldRect(item->frame());
        refreshCanvas();
        // A double click never deselects.
        if (doubleClick)
            m_deselectItems.clear();
        return;
    }
    // A press on empty canvas starts a band; while this point is set, dragged() selects instead of
    // moving.
    m_selectionBoxStart = position;
    if (!toggle)
        m_report->deselectAll();
    postInspectorUpdate();
    refreshCanvas();
}

// The originals stay where they are and lose the selection; the copies take it over, so the rest
// of the drag moves the copies.
void ReportView::duplicateSelection()
{
    for (const auto& source : m_report->selectedItems()) {
        source->setSelected(false);
        auto copy = ReportItemReader::read(source->dictionary(), source->type());
        // The reader takes back what an item wrote; a refusal leaves that item without a copy.
        if (!copy)
            continue;
        copy->setReport(m_report);
        copy->setSelected(true);
        copy->setOldRect(copy->frame());
        m_report->appendItemWithUndo(QStringLiteral("copy item"), copy);
    }
}

void ReportView::dragged(QPointF position, Qt::KeyboardModifiers modifiers)
{
    if (!parentWidget() || !m_report)
        return;
    // One set of copies per press: the flag holds until the release, however long Alt stays down.
    if (modifiers.testFlag(Qt::AltModifier) && !m_madeCopy) {
        m_madeCopy = true;
        duplicateSelection();
        // With no start point the next move merely records its position, so the copies start from
        // their originals' place without a jump.
        m_mouseDragStartPoint.reset();
        refreshCanvas();
        return;
    }
    if (!m_selectionBoxStart) {
        // The area and snap lines from before the step are needed too, since what was drawn there
        // has to be erased.
        const QRectF before = selectionArea();
        const auto linesX = m_snapLinesX;
        const auto linesY = m_snapLinesY;
        if (m_mouseDragResizeFrom && m_mouseDragStartPoint)
            m_mouseDragStartPoint = resizeSelection(
                *m_mouseDragResizeFrom, modifiers.testFlag(Qt::ShiftModifier), *m_mouseDragStartPoint, position);
        else if (m_mouseDragStartPoint)
            m_mouseDragStartPoint = moveSelection(*m_mouseDragStartPoint, position);
        else
            m_mouseDragStartPoint = position;
        m_deselectItems.clear();
        // Only what the step changed is drawn again: a drag among many items stays quick.
        QorlColorPanel::shared().setCallback({});
        update(changedArea(before, linesX, linesY));
        return;
    }
    m_selectionBoxEnd = position;
    const QRectF band = QRectF(*m_selectionBoxStart, position).normalized();
    // Without a toggle key the selection becomes exactly what the band touches. With one, touched
    // items are added and the others keep their state.
    const bool toggle = toggles(modifiers);
    for (const auto& item : markedItems()) {
        const QRectF box = rotatedBoundingBox(*item);
        // A band of no width still touches what it crosses.
        const bool touched = box.left() <= band.right() && band.left() <= box.right() && box.top() <= band.bottom()
            && band.top() <= box.bottom();
        if (touched || !toggle)
            item->setSelected(touched);
    }
    postInspectorUpdate();
    // Without a start point the release commits no frames after a band selection.
    m_mouseDragStartPoint.reset();
    m_deselectItems.clear();
    refreshCanvas();
}

void ReportView::released(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!m_report)
        return;
    const bool menuClick = button == Qt::LeftButton && modifiers.testFlag(Qt::MetaModifier) && !m_madeCopy;
    // The menu acts on the selection the press found.
    if (menuClick)
        m_deselectItems.clear();
    if (parentWidget() && m_mouseDragStartPoint) {
        // One step for the whole selection's move or resize.
        UndoManager* undo = m_report->undoManager();
        if (undo)
            undo->beginUndoGrouping();
        // The drag has already set these frames; each item is committed separately because each
        // has a frame of its own. This must come before the deselection below, which would take
        // items out of the walk.
        for (const auto& item : m_report->selectedItems())
            m_report->setItemValueRect({ item }, item->frame());
        if (undo)
            undo->endUndoGrouping();
        if (m_mouseDragResizeFrom)
            postInspectorUpdate();
    }
    for (const auto& item : m_deselectItems)
        item->setSelected(false);
    postInspectorUpdate();
    m_selectionBoxStart.reset();
    m_selectionBoxEnd.reset();
    m_mouseDragResizeFrom.reset();
    m_mouseDragStartPoint.reset();
    m_deselectItems.clear();
    m_madeCopy = false;
    m_pressed = false;
    m_dragPicture = QPixmap();
    m_snapTargets.reset();
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    refreshCanvas();
    fitToItems();
    update();
    // A Meta-click stands for the Control-click of other desktops (Ctrl is the command key here); a drag copy was
    // no click. The press has selected what the menu acts on.
    if (menuClick)
        popUpMenu(position);
}
