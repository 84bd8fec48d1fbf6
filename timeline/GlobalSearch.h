#pragma once

#include "timeline/TimelineSearchReplace.h"

// The search of a timeline read from a project package by the search across a folder's projects. Its five options
// come from settings of its own, read on every access, so a change applies to the timelines searched after it; the
// setters and the replace-all do nothing, so nothing is ever changed in a searched project. Any thread that owns
// the timeline.
class GlobalSearch : public TimelineSearchReplace {
public:
    explicit GlobalSearch(std::weak_ptr<SearchReplaceDelegate> delegate);

    bool searchRows() const override;
    void setSearchRows(bool) override { }
    bool searchComments() const override;
    void setSearchComments(bool) override { }
    bool searchEvents() const override;
    void setSearchEvents(bool) override { }
    bool searchTimedEvents() const override;
    void setSearchTimedEvents(bool) override { }
    bool searchGlobalMarkers() const override;
    void setSearchGlobalMarkers(bool) override { }

    void replaceAll(const QString&, const QString&, const std::shared_ptr<Timeline>&) override { }
};
