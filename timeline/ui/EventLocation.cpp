/*
 * Finds the drawn entry under a point and drops the entries of an area, each in one pass over the
 * list.
 */
#include "timeline/ui/EventLocation.h"

#include <algorithm>

// The result points into the list and is valid only until the list changes.
const EventLocation* findEventLocation(
    const EventLocationList& locations, const QPointF& point, std::initializer_list<EventContentType> kinds)
{
    for (const auto& location : locations) {
        if (location.isOneOf(kinds) && location.contains(point))
            return &location;
    }
    return nullptr;
}

void pruneEventLocations(EventLocationList& locations, const QRectF& rect)
{
    // QRectF::intersects ignores empty rectangles, and a bar of a zero-length highlight must still go.
    const auto meets = [&rect](const QRectF& r) {
        // Touching counts: an entry ending at x = 10 goes when the rectangle starts there.
        return r.left() <= rect.right() && r.right() >= rect.left() && r.top() <= rect.bottom()
            && r.bottom() >= rect.top();
    };
    std::erase_if(locations, [&meets](const EventLocation& location) { return meets(location.position); });
}
