#pragma once

#include "timeline/SearchReplace.h"

// The search of a timeline: which parts of the rows are searched. The options come from the settings.
class TimelineSearchReplace : public SearchReplace {
public:
    explicit TimelineSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate);

    bool searchRows() const { return m_searchRows; }
    void setSearchRows(bool on) { m_searchRows = on; }
    bool searchComments() const { return m_searchComments; }
    void setSearchComments(bool on) { m_searchComments = on; }
    bool searchEvents() const { return m_searchEvents; }
    void setSearchEvents(bool on) { m_searchEvents = on; }
    bool searchTimedEvents() const { return m_searchTimedEvents; }
    void setSearchTimedEvents(bool on) { m_searchTimedEvents = on; }
    // The search across project files keeps its own setting for this one.
    virtual bool searchGlobalMarkers() const { return m_searchGlobalMarkers; }
    void setSearchGlobalMarkers(bool on) { m_searchGlobalMarkers = on; }

private:
    bool m_searchRows = true;
    bool m_searchComments = false;
    bool m_searchEvents = true;
    bool m_searchTimedEvents = true;
    bool m_searchGlobalMarkers = true;
};
