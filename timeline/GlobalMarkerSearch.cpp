#include "timeline/GlobalMarkerSearch.h"

#include "timeline/GlobalMarker.h"
#include "timeline/TimelineSearchReplace.h"

void applyGlobalMarkerSearch(
    const std::vector<std::shared_ptr<GlobalMarker>>& markers, const TimelineSearchReplace& search)
{
    if (!search.searching())
        return;
    if (!search.searchGlobalMarkers()) {
        for (const auto& marker : markers)
            marker->isVisible = false;
        return;
    }
    for (const auto& marker : markers) {
        if (search.onlyInSelection() && !marker->selected)
            continue;
        // No query matches nothing.
        marker->isVisible = search.matches(marker->name);
    }
}
