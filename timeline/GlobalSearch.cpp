/*
 * Answers the five search options straight from Preferences at each call, holding no copy of them.
 */
#include "timeline/GlobalSearch.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

using Options = PreferenceIdentifier::SearchReplace::Global;

GlobalSearch::GlobalSearch(std::weak_ptr<SearchReplaceDelegate> delegate)
    : TimelineSearchReplace(std::move(delegate))
{
}

bool GlobalSearch::searchRows() const
{
    // The second argument is the answer while the preference has no stored value.
    return Preferences::getBool(Options::GlobalSearchReplaceSearchRows, true);
}

bool GlobalSearch::searchComments() const
{
    // The one option here that falls back to false, so comments are left out until it is switched
    // on.
    return Preferences::getBool(Options::GlobalSearchReplaceSearchComments, false);
}

bool GlobalSearch::searchEvents() const
{
    return Preferences::getBool(Options::GlobalSearchReplaceSearcEvents, true);
}

bool GlobalSearch::searchTimedEvents() const
{
    return Preferences::getBool(Options::GlobalSearchReplaceSearchTimedEvents, true);
}

bool GlobalSearch::searchGlobalMarkers() const
{
    return Preferences::getBool(Options::GlobalSearchReplaceSearchGlobalMarkers, true);
}
