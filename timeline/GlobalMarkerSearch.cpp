/*
 * Runs the search rules over the markers and stores each verdict.
 */
#include "timeline/GlobalMarkerSearch.h"

#include "timeline/GlobalMarker.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSearchRules.h"

void applyGlobalMarkerSearch(
    const std::vector<std::shared_ptr<GlobalMarker>>& markers, const TimelineSearchReplace& search)
{
    if (!search.searching())
        return;
    const TimelineSearchRules rules(search);
    for (const auto& marker : markers) {
        // An empty result leaves the flag alone, which differs from a result of false.
        if (const auto shown = rules.markerShown(marker->name, marker->selected))
            marker->isVisible = *shown;
    }
}
