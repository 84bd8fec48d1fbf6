// The search filter of Timeline: which rows, highlights and markers a search shows; the rest of the class is in
// Timeline.cpp.

#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalMarkerSearch.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSearchRules.h"

#include <QSet>

#include <algorithm>

// Brings the visibility flags up to date and returns the whole list. Rows the search hides are
// still in it, so callers have to look at `isVisible`.
const Timeline::RowList& Timeline::rows()
{
    applySearchFilter();
    return m_rows;
}

const Timeline::MarkerList& Timeline::globalMarkers()
{
    if (m_searchReplace && m_searchReplace->searching())
        applyGlobalMarkerSearch(m_globalMarkers, *m_searchReplace);
    return m_globalMarkers;
}

namespace {

void setVisibleWithEvents(Highlight& highlight, bool visible)
{
    highlight.isVisible = visible;
    for (const auto& event : highlight.events())
        event->isVisible = visible;
}

void setRowVisible(Row& row, bool visible)
{
    row.isVisible = visible;
    for (const auto& highlight : row.highlights())
        setVisibleWithEvents(*highlight, visible);
}

} // namespace

// Works in passes: hide everything, show the rows whose name matches, then look into the
// highlights of the rows still hidden. Without a running search it returns at once and leaves the
// flags as they are.
void Timeline::applySearchFilter()
{
    const TimelineSearchReplace* search = m_searchReplace.get();
    if (!search || !search->searching())
        return;

    // Hiding comes before the rules are asked, so a search whose rules are not active shows no row
    // at all.
    for (const auto& row : m_rows)
        setRowVisible(*row, false);
    const TimelineSearchRules rules(*search);
    if (!rules.active())
        return;

    for (const auto& row : m_rows) {
        if (rules.rowMatches(row->name()))
            setRowVisible(*row, true);
    }
    if (!rules.looksIntoHighlights())
        return;

    const auto eventFields
        = [](const std::shared_ptr<Event>& event) { return std::pair<const QString&, bool>(event->name(), event->time().has_value()); };
    for (const auto& row : m_rows) {
        // A row shown for its name already shows every highlight.
        if (row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            if (rules.highlightMatches(
                    row->name(), row->selected, highlight->selected, highlight->comment(), highlight->events(), eventFields)) {
                // Shows this highlight with all its events, and its row; the row's other
                // highlights stay hidden unless they match too. The row is tested for visibility
                // before this loop, so showing it here does not cut the loop short.
                setVisibleWithEvents(*highlight, true);
                row->isVisible = true;
            }
        }
    }
}

// A null argument is ignored and the present object stays.
void Timeline::setSearchReplace(std::unique_ptr<TimelineSearchReplace> searchReplace)
{
    if (searchReplace)
        m_searchReplace = std::move(searchReplace);
}

// Shows everything again. This is what brings hidden items back when a search ends, because
// `applySearchFilter` then returns without touching the flags. While a search goes on, the next
// call of `rows()` or `globalMarkers()` narrows the view again.
void Timeline::searchReplaceDidChange(SearchReplace&)
{
    for (const auto& row : m_rows)
        setRowVisible(*row, true);
    for (const auto& marker : m_globalMarkers)
        marker->isVisible = true;
    // Searching edits nothing: the event rows are due for a rebuild, but the project is not marked edited.
    m_changed = true;
    // The cached event rows were made under the previous search state.
    if (m_eventViewerCache)
        m_eventViewerCache->invalidate();
    if (auto* owner = document())
        owner->refreshTimeline(false);
}

// Goes through `rows()`, so the flags are current, but highlights hidden by the search are
// included as well.
Timeline::HighlightList Timeline::highlightsOfAllRows()
{
    HighlightList all;
    for (const auto& row : rows())
        all.insert(all.end(), row->highlights().begin(), row->highlights().end());
    return all;
}

