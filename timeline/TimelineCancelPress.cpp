// Taking back what one press of a tagging button made.

#include "timeline/Timeline.h"

#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

void Timeline::cancelLastHighlights(const QUuid& highlightingUUID)
{
    const RowList rowsNow = m_rows;
    for (const auto& row : rowsNow) {
        const Row::HighlightList highlights = row->highlights();
        for (const auto& highlight : highlights) {
            if (highlight->highlightingUUID == highlightingUUID) {
                // The very highlight: a neighbour with nearly the same times may come from another press.
                row->removeHighlight(highlight);
                continue;
            }
            const Highlight::EventList events = highlight->events();
            for (const auto& event : events) {
                if (event->highlightingUUID != highlightingUUID)
                    continue;
                if (event->time())
                    highlight->removeTimedEvent(event->name(), *event->time());
                else
                    highlight->removeEvent(event->name());
            }
        }
    }
}
