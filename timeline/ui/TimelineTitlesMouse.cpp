// The mouse on the row titles: selecting rows, their events and the global markers by their titles, opening and
// closing rows, playing what a double press selects, reordering rows by drag and the row menu. Everything under
// the pointer is found through the hit entries of the last draw. Command ↔ Ctrl, Control ↔ Meta.

#include "timeline/ui/TimelineTitles.h"

#include "drawing/QorlColorPanel.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/ui/TimelineView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// The shared second argument gives every item of the row menu the same context for its
// translation.
QString rowMenuTitle(const char* text)
{
    return localized(text, "timeline titles menu item for row");
}

// Changes the list it is given, here the timeline's own list of open names, so the next draw shows
// the result. Removing takes out every equal entry, so one press closes a name even if it was
// listed twice.
void toggleName(QStringList& names, const QString& name)
{
    if (names.contains(name))
        names.removeAll(name);
    else
        names.append(name);
}

// Selects the highlights of the first event row with this name and does nothing if there is none.
// It only adds to the selection; clearing the old one is up to the caller.
void selectHighlightsOfEventRow(Timeline& timeline, const QString& name)
{
    const auto& eventRows = timeline.eventRows();
    const auto found = std::find_if(
        eventRows.begin(), eventRows.end(), [&name](const auto& row) { return row->name() == name; });
    if (found == eventRows.end())
        return;
    for (const auto& highlight : (*found)->highlights())
        highlight->selected = true;
}

// Marks the events themselves rather than their highlights, and leaves out events of the same name
// that have a time. Like the function above it only adds to the selection.
void selectUntimedEvents(const Row& row, const QString& name)
{
    for (const auto& highlight : row.highlights()) {
        for (const auto& event : highlight->events()) {
            if (event->name() == name && !event->time())
                event->selected = true;
        }
    }
}

} // namespace

// Looks for the title under the point in the entries of the last draw, then builds the menu for
// its row. The commands hold the row weakly, so a menu that is still open does not keep a removed
// row alive, and choosing a command then does nothing.
QMenu* TimelineTitles::menuForPoint(const QPointF& point)
{
    std::shared_ptr<Row> row;
    for (const auto& location : m_eventLocations) {
        const auto& content = location.eventContent;
        // The triangle's entry is passed over for the title's under it.
        if (!location.contains(point) || content.type != EventContentType::row || content.event)
            continue;
        if ((row = content.objectAs<Row>()))
            break;
    }
    if (!row)
        return nullptr;

    auto* menu = new QMenu(this);
    const std::weak_ptr<Row> clicked = row;
    const auto onRow = [&menu, clicked](const char* title, auto command) {
        QAction* action = menu->addAction(rowMenuTitle(title));
        // The action is also the context of the connection, so the connection ends when the menu
        // deletes its actions.
        QObject::connect(action, &QAction::triggered, action, [clicked, command] {
            if (const auto target = clicked.lock())
                command(*target);
        });
    };
    onRow("Change name", [](Row& target) { target.changeName(); });
    onRow("Change colour", [](Row& target) { target.chooseColor(true); });
    onRow("Duplicate row", [](Row& target) { target.duplicate(); });
    onRow("Remove row", [](Row& target) { target.removeFromTimeline(); });
    menu->addSeparator();

    // The commands on all selected rows go to the second selected one, and are offered only when there is one.
    std::shared_ptr<Row> second;
    if (const auto current = timeline()) {
        int selected = 0;
        for (const auto& each : current->rows()) {
            // The count rises only for selected rows, because the left side is tested first. With
            // rows 1, 4 and 6 selected, the loop stops at row 4.
            if (each->selected && ++selected == 2) {
                second = each;
                break;
            }
        }
    }
    const std::weak_ptr<Row> target = second;
    QAction* colorMulti = menu->addAction(rowMenuTitle("Change colour for selected rows"));
    QAction* removeMulti = menu->addAction(rowMenuTitle("Remove selected rows"));
    // Both items stay in the menu but greyed out while fewer than two rows are selected.
    colorMulti->setEnabled(second != nullptr);
    removeMulti->setEnabled(second != nullptr);
    connect(colorMulti, &QAction::triggered, colorMulti, [target] {
        if (const auto row = target.lock())
            row->changeColorMulti();
    });
    connect(removeMulti, &QAction::triggered, removeMulti, [target] {
        if (const auto row = target.lock())
            row->removeSelectedRows();
    });
    return menu;
}

void TimelineTitles::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPoint(event->pos());
    if (!menu)
        return;
    // `popup` returns at once, while the menu is still showing, so it cannot be deleted here; it
    // deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Recomputes the flag from the highlights that are selected now. It has to run after a selection
// has changed, as at the end of a mouse release.
void TimelineTitles::updateSelectionState()
{
    if (const auto current = timeline())
        current->setHasSelectedHighlights(!current->selectedHighlights().empty());
}

void TimelineTitles::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event, 1);
}

// Qt sends an ordinary press before the double click, so a title has already had its single press
// when this arrives.
void TimelineTitles::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event, 2);
}

// Handles single and double presses alike: finds the first hit entry under the pointer, toggles a
// triangle at once, and otherwise clears the old selection unless Shift or Ctrl is held, then
// passes the title on. At most one entry is acted on. A press beside all titles changes nothing
// but the remembered start point.
void TimelineTitles::press(QMouseEvent* event, int clickCount)
{
    const QPointF point = event->position();
    // Stored before anything can return, since the move handler measures the drag distance from
    // this point.
    m_initialMouseLocation = point;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::MetaModifier) {
        // A Control-click is the secondary click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point.toPoint(), event->globalPosition().toPoint());
        contextMenuEvent(&menuEvent);
        return;
    }
    const auto current = timeline();
    const bool additive = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    // A copy: a refresh may redraw while the list is walked.
    const EventLocationList locations = m_eventLocations;
    for (const auto& location : locations) {
        if (!location.contains(point))
            continue;
        const auto& content = location.eventContent;
        if (content.event) {
            // A triangle opens or closes; the selection stays.
            if (content.type == EventContentType::timedEventRow && content.extra && current)
                toggleName(current->openTimedEventRows(), *content.extra);
            else if (content.type == EventContentType::eventRow && content.extra && current)
                toggleName(current->openEventRows(), *content.extra);
            else if (const auto row = content.objectAs<Row>())
                row->open = !row->open;
            refresh();
            return;
        }
        // A title whose object is of an unexpected kind is passed over.
        const bool wantsRow = content.type == EventContentType::row || content.type == EventContentType::timedRow
            || (content.type == EventContentType::eventRow && !content.extraBool);
        const bool wantsText
            = content.type == EventContentType::eventRowOpen || content.type == EventContentType::timedEventRowOpen;
        // The handlers below dereference the row or the text without a test of their own. This
        // check is what allows that, so a new type handled there may need to be added here.
        if ((wantsRow && !content.objectAs<Row>()) || (wantsText && !content.text()))
            continue;
        if (!current) {
            refresh();
            return;
        }
        // Comes before the handlers because they only add to the selection or toggle it. With
        // Shift or Ctrl the earlier selection stays and is extended.
        if (!additive)
            current->deselectAll();
        if (clickCount == 2) {
            if (doublePressTitle(location, *current))
                refresh();
            return;
        }
        pressTitle(location, *current, modifiers);
        refresh();
        return;
    }
}

// Carries out a single press on a title that `press` has already checked, and remembers what a
// following drag would move or carry. Types not listed are ignored.
void TimelineTitles::pressTitle(const EventLocation& location, Timeline& timeline, Qt::KeyboardModifiers modifiers)
{
    const auto& content = location.eventContent;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (content.type) {
    case EventContentType::globalMarker:
        for (const auto& marker : timeline.globalMarkers())
            marker->selected = true;
        break;
    case EventContentType::row: {
        const auto row = content.objectAs<Row>();
        // With the colour panel open, a press on a row also turns the panel to that row.
        if (QorlColorPanel::shared().isVisible())
            row->chooseColor(false);
        if (shift) {
            timeline.selectRow(row);
        } else {
            // A toggle, so a Ctrl press on a selected row takes it out of the selection again.
            row->selected = !row->selected;
            timeline.setLastSelectedRow(row);
        }
        // Every press on a row title prepares a drag. It stays without effect until the pointer
        // has moved far enough, and the release clears it.
        draggingRow = row;
        break;
    }
    case EventContentType::eventRow:
        m_draggingEventRow = content;
        // No value means the event sub-row of a highlight row, where only that row's events are
        // selected. With a value it is a row of the event view, and highlights from the whole
        // timeline are selected.
        if (!content.extraBool) {
            if (content.extra)
                selectUntimedEvents(*content.objectAs<Row>(), *content.extra);
            timeline.setLastSelectedEventRow(content.extra);
        } else if (content.extra) {
            if (shift) {
                timeline.selectEventRow(*content.extra);
            } else {
                selectHighlightsOfEventRow(timeline, *content.extra);
                timeline.setLastSelectedEventRow(content.extra);
            }
        }
        break;
    case EventContentType::eventRowOpen:
        // The object is the event name and `extra` the name of the row it occurs in. A row that
        // has been renamed or removed since the draw is not found, and nothing is selected.
        if (const auto row = content.extra ? timeline.rowNamed(*content.extra) : nullptr)
            row->selectEvents(*content.text());
        break;
    case EventContentType::timedRow:
        if (content.extra)
            content.objectAs<Row>()->selectTimedEvents(*content.extra);
        break;
    case EventContentType::timedEventRowOpen:
        if (const auto row = content.extra ? timeline.rowNamed(*content.extra) : nullptr)
            row->selectTimedEvents(*content.text());
        break;
    case EventContentType::timedEventRow:
        if (content.extraBool && content.extra)
            timeline.selectTimedEvents(*content.extra);
        m_draggingEventRow = content;
        break;
    default:
        break;
    }
}

// Selects what the title stands for and plays it. Returns false for titles that have nothing to
// play, and `press` then skips the refresh.
bool TimelineTitles::doublePressTitle(const EventLocation& location, Timeline& timeline)
{
    const auto& content = location.eventContent;
    ProjectDocument* project = document();
    switch (content.type) {
    case EventContentType::eventRowOpen:
        if (const auto row = content.extra ? timeline.rowNamed(*content.extra) : nullptr)
            row->selectEvents(*content.text());
        break;
    case EventContentType::eventRow:
        if (!content.extra)
            break;
        if (!content.extraBool)
            selectUntimedEvents(*content.objectAs<Row>(), *content.extra);
        else
            selectHighlightsOfEventRow(timeline, *content.extra);
        break;
    case EventContentType::row:
        // Set rather than toggled: the single press before this one has already toggled the row,
        // and with Ctrl held a second toggle would undo it.
        content.objectAs<Row>()->selected = true;
        break;
    default:
        return false;
    }
    if (project)
        project->playSelectedHighlights(false);
    update();
    return true;
}

// Turns a press into a drag once the pointer has moved at least 5 points. An event sub-row can
// only be carried out of the column; a row is reordered inside it and carried out as highlights
// beyond it.
void TimelineTitles::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    const QPointF moved = point - m_initialMouseLocation;
    // The distance is a straight line: a move of 3 across and 4 down gives 5 and already counts,
    // while 3 and 3 gives about 4.2 and does not.
    if (std::hypot(moved.x(), moved.y()) < minimumDragDistance)
        return;
    // Beyond the column's visible area grown by 30 points sideways and 80 up and down, a drag leaves the column.
    const bool inside = visibleArea().adjusted(-30, -80, 30, 80).contains(point);
    if (m_draggingEventRow && m_draggingEventRow->type == EventContentType::eventRow && m_draggingEventRow->extra) {
        if (const auto row = m_draggingEventRow->objectAs<Row>()) {
            // Event sub-rows cannot be reordered, so inside the column nothing is marked as a drop
            // target.
            if (inside) {
                draggingOverRow.reset();
                return;
            }
            // Once per matching untimed event: a highlight holding the event twice goes twice.
            std::vector<std::shared_ptr<Highlight>> carried;
            for (const auto& highlight : row->highlights()) {
                if (!highlight->isVisible)
                    continue;
                for (const auto& each : highlight->events()) {
                    if (each->isVisible && each->name() == *m_draggingEventRow->extra && !each->time())
                        carried.push_back(highlight);
                }
            }
            beginDragOut(carried);
            return;
        }
    }
    const auto row = draggingRow.lock();
    if (!row) {
        draggingOverRow.reset();
        return;
    }
    // Whatever the press made of it, a row that is dragged ends up unselected.
    row->selected = false;
    if (!inside) {
        // During a search only what it shows goes.
        const auto current = timeline();
        const bool searching = current && current->searchReplace() && current->searchReplace()->searching();
        std::vector<std::shared_ptr<Highlight>> carried;
        for (const auto& highlight : row->highlights()) {
            if (!searching || highlight->isVisible)
                carried.push_back(highlight);
        }
        beginDragOut(carried);
        return;
    }
    // Near the edges the column scrolls along.
    if (!visibleArea().contains(point)) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
            scroll->ensureVisible(int(point.x()), int(point.y()), 1, 1);
    }
    for (const auto& location : m_eventLocations) {
        // A triangle's entry matches as well and comes first. Its box runs from y + 10 to y + 20,
        // so its middle is the same y + 15 as the title's, and the choice of above or below comes
        // out the same.
        if (location.eventContent.type != EventContentType::row || !location.contains(point))
            continue;
        draggingOverRow = location.eventContent.objectAs<Row>();
        // Exactly in the middle counts as above.
        draggingPosition = point.y() - location.position.top() > location.position.bottom() - point.y();
        update();
        return;
    }
    update();
    draggingOverRow.reset();
}

// Finishes a reorder if a row was dragged over a different one, then clears the drag state in
// every case, so that the next press starts afresh.
void TimelineTitles::mouseReleaseEvent(QMouseEvent*)
{
    const auto dragged = draggingRow.lock();
    const auto over = draggingOverRow.lock();
    const auto current = timeline();
    if (dragged && over && current && dragged != over) {
        const auto& rows = current->rows();
        const auto from = std::find(rows.begin(), rows.end(), dragged) - rows.begin();
        auto to = std::find(rows.begin(), rows.end(), over) - rows.begin();
        // A target no longer among the rows gives the end index, and the move is dropped.
        if (to < static_cast<std::ptrdiff_t>(rows.size())) {
            // The place among the rows once the dragged one has left them.
            if (from < to)
                --to;
            if (draggingPosition)
                ++to;
            // The project is refreshed only when the timeline reports that the row was moved.
            if (current->moveRow(dragged, static_cast<std::size_t>(to)))
                if (ProjectDocument* project = document())
                    project->refreshTimeline(false);
        }
    }
    m_draggingEventRow.reset();
    draggingRow.reset();
    draggingOverRow.reset();
    update();
    updateSelectionState();
}

// The part of the column that shows in the scroll area, in the column's own coordinates, or the
// whole column when it is not in one. The scroll area is the grandparent because Qt places the
// scrolled widget inside the viewport.
QRectF TimelineTitles::visibleArea() const
{
    const auto* scroll = qobject_cast<const QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!scroll)
        return QRectF(rect());
    // Scrolled down by 120, the viewport's corner maps to y 120, so the result can be compared
    // directly with pointer positions.
    return QRectF(mapFrom(scroll->viewport(), QPoint(0, 0)), QSizeF(scroll->viewport()->size()));
}

void TimelineTitles::beginDragOut(const std::vector<std::shared_ptr<Highlight>>& highlights)
{
    // The first highlight's row lends the picture its colour; an empty list or a highlight without
    // a row gives black.
    const auto row = highlights.empty() ? nullptr : highlights.front()->row();
    auto* drag = new QDrag(this);
    drag->setMimeData(TimelineView::highlightDragData(highlights));
    drag->setPixmap(TimelineView::dragPixmap(row ? row->color() : QColor(Qt::black)));
    drag->setHotSpot(QPoint(32, 32));
    // Copies inside the application.
    drag->exec(Qt::CopyAction);
    // The press ends with the drag: nothing is reordered afterwards.
    m_draggingEventRow.reset();
    draggingRow.reset();
    draggingOverRow.reset();
    update();
}
