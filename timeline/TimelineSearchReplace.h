#pragma once

#include "timeline/SearchReplace.h"

#include <QString>

#include <memory>
#include <vector>

class Event;
class GlobalMarker;
class Highlight;
class Row;
class Timeline;

// What a replace-all would change in a timeline under the current options and query, in timeline order.
struct TimelineReplacement {
    std::vector<std::shared_ptr<Row>> rows;
    // Only in selection: the selected highlights whose row name matches (they move to the row of the new name).
    std::vector<std::shared_ptr<Highlight>> highlightNames;
    std::vector<std::shared_ptr<Highlight>> comments;
    std::vector<std::shared_ptr<Event>> events;
    std::vector<std::shared_ptr<Event>> timedEvents;
    std::vector<std::shared_ptr<GlobalMarker>> globalMarkers;

    bool empty() const
    {
        return rows.empty() && highlightNames.empty() && comments.empty() && events.empty() && timedEvents.empty()
            && globalMarkers.empty();
    }
};

// The search of a timeline: which parts of the rows are searched, and the replace-all over them. The options
// come from the settings, and each setter stores its option there at once.
class TimelineSearchReplace : public SearchReplace {
public:
    explicit TimelineSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate);

    // The search across project files (GlobalSearch) reads its own settings in place of these.
    virtual bool searchRows() const { return m_searchRows; }
    virtual void setSearchRows(bool on);
    virtual bool searchComments() const { return m_searchComments; }
    virtual void setSearchComments(bool on);
    virtual bool searchEvents() const { return m_searchEvents; }
    virtual void setSearchEvents(bool on);
    virtual bool searchTimedEvents() const { return m_searchTimedEvents; }
    virtual void setSearchTimedEvents(bool on);
    virtual bool searchGlobalMarkers() const { return m_searchGlobalMarkers; }
    virtual void setSearchGlobalMarkers(bool on);

    // Replaces `query` by `replacement` wherever the options say, after asking: an empty query is refused, an
    // empty replacement and then the counts are confirmed, "Nothing to replace..." is told when nothing matches.
    // Every change, texts included, is one undo step ("replace"); a completed replacement ends the search. A
    // refusal or a No leaves the model as it was. Main thread; the questions are modal.
    virtual void replaceAll(
        const QString& query, const QString& replacement, const std::shared_ptr<Timeline>& timeline);

    // What replacing the current query by `replacement` would change; nothing without a query.
    TimelineReplacement collect(Timeline& timeline, const QString& replacement) const;
    // The question that states the counts of `found`.
    QString confirmationText(const QString& replacement, const TimelineReplacement& found) const;
    // Applies `found` as one undo step named "replace". Asks nothing.
    void apply(Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const;

private:
    void applyToRows(Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const;
    void moveHighlightsToRenamedRows(
        Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const;

    bool m_searchRows = true;
    bool m_searchComments = false;
    bool m_searchEvents = true;
    bool m_searchTimedEvents = true;
    bool m_searchGlobalMarkers = true;
};
