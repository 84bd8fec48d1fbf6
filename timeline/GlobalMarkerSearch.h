#pragma once

#include <memory>
#include <vector>

class GlobalMarker;
class TimelineSearchReplace;

// Sets the markers' isVisible for the running search (no search running: flags untouched). With the marker option
// off every marker is hidden; otherwise the candidates (the selected markers with onlyInSelection, else all) are
// visible exactly when their name matches, and the other markers keep their flag. One pass over the markers.
void applyGlobalMarkerSearch(
    const std::vector<std::shared_ptr<GlobalMarker>>& markers, const TimelineSearchReplace& search);
