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
    const std::optional<QString>& searchString = search.searchString();
    const bool ignoreCase = search.ignoreCase();
    const QString needle = searchString ? (ignoreCase ? searchString->toLower() : *searchString) : QString();
    for (const auto& marker : markers) {
        if (search.onlyInSelection() && !marker->selected)
            continue;
        marker->isVisible = false;
        if (!searchString)
            continue;
        const QString name = ignoreCase ? marker->name.toLower() : marker->name;
        marker->isVisible = search.fullWordMatch() ? name == needle : name.contains(needle);
    }
}
