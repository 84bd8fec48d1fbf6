#pragma once

#include "timeline/ui/EventContent.h"

#include <QPointF>
#include <QRectF>

#include <initializer_list>
#include <vector>

// A hit entry: where something clickable was drawn, in the coordinates of the view that drew it.
struct EventLocation {
    QRectF position;
    EventContent eventContent;

    // Edges included: a 4-wide marker strip answers a click on either border.
    bool contains(const QPointF& point) const
    {
        return point.x() >= position.left() && point.x() <= position.right() && point.y() >= position.top()
            && point.y() <= position.bottom();
    }
    bool isOneOf(std::initializer_list<EventContentType> kinds) const
    {
        for (const auto kind : kinds) {
            if (eventContent.type == kind)
                return true;
        }
        return false;
    }
};

using EventLocationList = std::vector<EventLocation>;

// The first entry, from the front, that contains the point and is of one of the kinds asked for. Entries of other
// kinds are passed over, so the row under a bar does not hide the bar.
const EventLocation* findEventLocation(
    const EventLocationList& locations, const QPointF& point, std::initializer_list<EventContentType> kinds);
// Drops every entry that meets the rectangle; the others keep their order.
void pruneEventLocations(EventLocationList& locations, const QRectF& rect);
