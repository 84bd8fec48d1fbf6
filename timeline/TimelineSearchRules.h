#pragma once

#include <QString>

#include <optional>

class TimelineSearchReplace;

// What a running timeline search shows: the rows shown whole for their name, the highlights of the other rows
// that match, and the markers. The timeline's own filter and the search across project files decide by these same
// rules, one on the model, the other on the file's fields. The options are read once, when the rules are made, so a
// pass over many highlights asks the settings nothing; the query is matched by SearchReplace::matches. Any thread
// that owns `search`, which must outlive the rules.
class TimelineSearchRules {
public:
    explicit TimelineSearchRules(const TimelineSearchReplace& search);

    // Searching with a query; nothing is shown otherwise.
    bool active() const { return m_active; }

    // A row shown whole, every highlight with it, because its name matches (never when only in the selection).
    bool rowMatches(const QString& rowName) const;
    // Whether any highlight of a row not shown whole can match at all.
    bool looksIntoHighlights() const;

    // Whether a highlight of a row that is not shown whole matches: by its row's name (only in the selection), its
    // comment or one of its events. `events` is any range whose elements `fields` turns into a pair of the event's
    // name and whether it is timed. With onlyInSelection, only a selected highlight or one of a selected row counts.
    template <typename Events, typename Fields>
    bool highlightMatches(const QString& rowName, bool rowSelected, bool selected,
        const std::optional<QString>& comment, const Events& events, Fields fields) const
    {
        return highlightMatchesAny(rowName, rowSelected, selected, comment, [&](const auto& test) {
            for (const auto& event : events) {
                const auto [name, timed] = fields(event);
                if (test(name, timed))
                    return true;
            }
            return false;
        });
    }
    // The same for a reader that takes the events one at a time: `anyEvent(test)` says whether `test(name, timed)`
    // holds for one of the highlight's events, and is asked only when the events count.
    template <typename AnyEvent>
    bool highlightMatchesAny(const QString& rowName, bool rowSelected, bool selected,
        const std::optional<QString>& comment, AnyEvent anyEvent) const
    {
        if (!m_active || (m_onlyInSelection && !selected && !rowSelected))
            return false;
        if (m_rows && m_onlyInSelection && matches(rowName))
            return true;
        if (m_comments && comment && matches(*comment))
            return true;
        if (m_events || m_timedEvents) {
            return anyEvent(
                [this](const QString& name, bool timed) { return (timed ? m_timedEvents : m_events) && matches(name); });
        }
        return false;
    }
    // Whether a highlight's comment can decide a match (a reader need not look it up otherwise).
    bool looksIntoComments() const { return m_active && m_comments; }

    // Whether a marker is shown; nothing when it keeps the flag it had (a marker not selected while searching only
    // in the selection).
    std::optional<bool> markerShown(const QString& name, bool selected) const;

private:
    bool matches(const QString& text) const;

    const TimelineSearchReplace& m_search;
    bool m_active = false;
    bool m_onlyInSelection = false;
    bool m_rows = false;
    bool m_comments = false;
    bool m_events = false;
    bool m_timedEvents = false;
    bool m_markers = false;
};
