#include "timeline/TimelineSearchReplace.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

TimelineSearchReplace::TimelineSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : SearchReplace(std::move(delegate))
{
    using Options = PreferenceIdentifier::SearchReplace::Timeline;
    m_searchRows = Preferences::getBool(Options::TimelineSearchReplaceSearchRows, true);
    m_searchComments = Preferences::getBool(Options::TimelineSearchReplaceSearchComments, false);
    m_searchEvents = Preferences::getBool(Options::TimelineSearchReplaceSearcEvents, true);
    m_searchTimedEvents = Preferences::getBool(Options::TimelineSearchReplaceSearchTimedEvents, true);
    m_searchGlobalMarkers = Preferences::getBool(Options::TimelineSearchReplaceSearchGlobalMarkers, true);
}
