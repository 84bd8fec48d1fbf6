// The canvas's context menu: the commands on the selected highlights, and the split at the play head.
// Command ↔ Ctrl, Control ↔ Meta.

#include "timeline/ui/TimelineView.h"

#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/HighlightPlayOrder.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "timeline/ui/TimelineGestures.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

namespace {

QString timelineMenuTitle(const char* text)
{
    return localized(text, "timeline view context menu");
}

// Such an event makes its highlight a candidate in splitAtPlayhead; a selected event that has a
// time does not.
bool holdsSelectedUntimedEvent(const Highlight& highlight)
{
    return std::any_of(highlight.events().begin(), highlight.events().end(),
        [](const auto& event) { return event->selected && !event->time(); });
}

} // namespace

// Builds the menu for the highlight under the point, or returns null when there is none or the
// press belongs to resizing. It changes the selection on the way, because splitting and removing
// work on the selection, not on the pressed highlight: a plain press clears it first, one with
// Ctrl or Shift adds to it.
QMenu* TimelineView::menuForEvent(const QPointF& point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    const bool control = modifiers & TimelineGestures::resizeKey;
    // Decided before anything is deselected, so this press leaves the selection alone.
    if (control && clickCount == 2)
        return nullptr;
    const bool additive = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    const auto current = timeline();
    if (!additive && current)
        current->deselectAll();

    // Kept in a variable because hit points into this list until the menu is built.
    const EventLocationList hits = hitsAt(point);
    const EventLocation* hit = nullptr;
    std::shared_ptr<Highlight> highlight;
    for (const auto& location : hits) {
        if (!location.isOneOf({ EventContentType::highlight, EventContentType::highlightEventRow })
            || !location.contains(point))
            continue;
        // The first match wins here, while hoverText lets the last one win.
        if ((highlight = location.eventContent.objectAs<Highlight>())) {
            hit = &location;
            break;
        }
    }
    if (!highlight) {
        // The selection may just have been cleared, so the canvas is repainted even without a
        // menu.
        update();
        return nullptr;
    }
    if (control) {
        // Near an edge a Control-press resizes.
        if (nearBarEdge(hit->position, point, modifiers))
            return nullptr;
    }
    unsetCursor();
    highlight->selected = true;
    update();

    ProjectDocument* project = document();
    const bool eventMode = project && project->mode() == TimelineMode::event;
    const bool onEventRow = hit->eventContent.type == EventContentType::highlightEventRow;
    auto* menu = new QMenu(this);
    // A disabled command still appears in the menu, but is not connected.
    const auto add = [&](const char* title, void (TimelineView::*command)(), bool enabled) {
        QAction* action = menu->addAction(timelineMenuTitle(title));
        action->setEnabled(enabled);
        if (enabled)
            connect(action, &QAction::triggered, this, command);
    };
    add("Resize", &TimelineView::contextMenuResize, !eventMode);
    const double t = m_currentVideoTime;
    // The play head must lie strictly inside: a highlight from 10 to 20 gets the entry at 15, but
    // not at 10 or 20. After an additive press several highlights may be selected, so no split is
    // offered.
    if (!additive && t > highlight->start() && t < highlight->end() && !highlight->hasAngleAnnotations())
        add("Split at playhead", &TimelineView::splitAtPlayhead, !eventMode);
    add("Add/remove events", &TimelineView::contextMenuEditEvents, !(eventMode && onEventRow));
    add("Edit comment", &TimelineView::contextMenuEditComments, !(eventMode && onEventRow));
    add("Add to playlist", &TimelineView::contextMenuAddToPlaylist, true);
    add("Remove", &TimelineView::contextMenuRemove, !eventMode);
    return menu;
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForEvent(event->pos(), event->modifiers()))
        popUpMenu(menu, event->globalPos());
}

void TimelineView::popUpMenu(QMenu* menu, const QPoint& globalPosition)
{
    closePopover();
    // popup returns at once, so the caller cannot delete the menu after it. Without this attribute
    // a closed menu would live on as a child of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// Cuts one highlight in two at the play head: the first of those chosen in the visible rows,
// whether through themselves, their row or a selected untimed event.
void TimelineView::splitAtPlayhead()
{
    const auto current = timeline();
    if (!current)
        return;
    std::vector<std::shared_ptr<Highlight>> chosen;
    for (const auto& row : current->rows()) {
        if (!row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            if (highlight->isVisible && (highlight->selected || row->selected || holdsSelectedUntimedEvent(*highlight)))
                chosen.push_back(highlight);
        }
    }
    if (HighlightPlayOrder::fromPreference()) {
        // By start time the earliest is cut, whichever row it is in; equal starts keep the row
        // order.
        std::stable_sort(chosen.begin(), chosen.end(),
            [](const auto& left, const auto& right) { return left->start() < right->start(); });
    }
    if (chosen.empty())
        return;
    const auto first = chosen.front();
    const double t = m_currentVideoTime;
    // Tested again, because the play head may have moved while the menu was open.
    if (!(t > first->start() && t < first->end()) || first->hasAngleAnnotations())
        return;

    // Read before storeEnd overwrites it, as the second part needs it. A highlight from 10 to 20
    // cut at 15 is stored as 10 to 15, and the second part is made from 15.01 to 20.
    const double end = first->end();
    first->beginDirectTimeChange();
    first->storeEnd(t);
    first->setStartEnd();
    const auto ownRow = first->row();
    const auto& rows = current->rows();
    const auto target = std::find_if(rows.begin(), rows.end(),
        [&ownRow](const auto& row) { return ownRow && row->name() == ownRow->name(); });
    if (target == rows.end()) {
        redrawOnMain();
        return;
    }
    const double secondStart = t + 0.01;
    const auto added = (*target)->addHighlight(std::make_shared<Highlight>(*target, secondStart, end),
        { .quiet = false, .plain = false, .allowOverlap = true });
    if (added) {
        // The events are taken from a copy of the list: the second part may be folded into the first's row.
        const auto events = first->events();
        for (const auto& event : events) {
            // Untimed events have no side of the cut and go to the second part too. Timed ones
            // must be later than its start: with 15.01, an event at 17 is added and one at 12 is
            // not.
            if (!event->time())
                added->addEvent(event->name());
            else if (*event->time() > secondStart)
                added->addTimedEvent(event->name(), std::nullopt, *event->time());
        }
        if (first->comment())
            added->editComment(first->comment());
        added->setStartEnd();
    }
    redrawOnMain();
}

void TimelineView::contextMenuResize()
{
    if (ProjectDocument* project = document())
        project->resizeSelectedHighlight();
}

void TimelineView::contextMenuEditEvents()
{
    if (ProjectDocument* project = document())
        project->addRemoveEvents();
}

void TimelineView::contextMenuEditComments()
{
    if (ProjectDocument* project = document())
        project->editComment();
}

void TimelineView::contextMenuAddToPlaylist()
{
    // As the project's own command: into the playlist chosen in the tool pane, or a new one when there is none.
    if (ProjectDocument* project = document())
        project->addSelectedToPlaylist();
}

void TimelineView::contextMenuRemove()
{
    const auto current = timeline();
    if (!current)
        return;
    // The timeline is changed directly here, not through a command of the project, so the project
    // is told to refresh afterwards.
    current->removeSelected(false);
    if (ProjectDocument* project = document())
        project->refreshTimeline(false);
}
