/*
 * Builds the record of a highlight by copying its values, events in their order.
 */
#include "timeline/RemoteHighlightRecord.h"

#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <algorithm>

RemoteHighlight remoteHighlightOf(const Highlight& highlight)
{
    RemoteHighlight record;
    // Fetched once, so name and colour come from the same row.
    const auto row = highlight.row();
    record.name = row ? row->name() : QString();
    record.color = row ? row->color() : QColor(Qt::black);
    // A highlight running backwards from 9 to 5 is recorded as 5 to 9.
    record.start = std::min(highlight.start(), highlight.end());
    record.end = std::max(highlight.start(), highlight.end());
    record.comment = highlight.comment();
    record.events.reserve(highlight.events().size());
    for (const auto& event : highlight.events())
        record.events.push_back(RemoteEvent { event->name(), event->time() });
    return record;
}
