/*
 * Copies the search options once, when constructed, and answers from those copies, while the
 * matching of text and the check for a running search in markerShown still go to the search object
 * itself.
 */
#include "timeline/TimelineSearchRules.h"

#include "timeline/TimelineSearchReplace.h"

TimelineSearchRules::TimelineSearchRules(const TimelineSearchReplace& search)
    : m_search(search)
    , m_active(search.searching() && search.searchString())
    , m_onlyInSelection(search.onlyInSelection())
    , m_rows(search.searchRows())
    , m_comments(search.searchComments())
    , m_events(search.searchEvents())
    , m_timedEvents(search.searchTimedEvents())
    , m_markers(search.searchGlobalMarkers())
{
}

bool TimelineSearchRules::matches(const QString& text) const
{
    return m_search.matches(text);
}

bool TimelineSearchRules::rowMatches(const QString& rowName) const
{
    return m_active && m_rows && !m_onlyInSelection && matches(rowName);
}

// Row names count here only in the selection; otherwise a matching name has already shown the row
// whole.
bool TimelineSearchRules::looksIntoHighlights() const
{
    return m_active && ((m_rows && m_onlyInSelection) || m_comments || m_events || m_timedEvents);
}

std::optional<bool> TimelineSearchRules::markerShown(const QString& name, bool selected) const
{
    if (!m_search.searching())
        return std::nullopt;
    // Comes before the selection check, so unselected markers are hidden too.
    if (!m_markers)
        return false;
    if (m_onlyInSelection && !selected)
        return std::nullopt;
    // No query matches nothing.
    return matches(name);
}
