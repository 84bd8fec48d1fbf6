/*
 * Narrows a record's highlights to those that fit an event name and passes them on in a new
 * record. evaluate() starts from the input's chosen list, or from the data source when there is
 * none, and selects according to the name and to whether timed events are wanted. Calculated
 * values of earlier blocks are dropped, so an end point counts the new list.
 */
#include "reports/VPContainsEvent.h"

#include "platform/Localized.h"
#include "services/VariantExtensions.h"

#include <algorithm>

namespace {

// Both the translation key and a text that isNoEvent accepts in any language; after a change,
// names stored with it would be taken for ordinary event names.
constexpr const char* noEventKey = "(NO EVENT)";

bool hasEventOfKind(const ReportHighlightRecord& highlight, bool timed)
{
    return std::any_of(highlight.events.begin(), highlight.events.end(),
        [timed](const auto& event) { return event.time.has_value() == timed; });
}

// A multi-project event answers to its placeholder form for a bracket name, else to its own name.
std::size_t timedEventsNamed(const ReportHighlightRecord& highlight, const QString& name)
{
    const bool bracket = ReportSourceSnapshot::isBracketName(name);
    return static_cast<std::size_t>(
        std::count_if(highlight.events.begin(), highlight.events.end(), [&name, bracket](const auto& event) {
            // Either name can match, but an event counts once even when both do.
            return event.time && (event.ownName == name || (bracket && event.name == name));
        }));
}

ReportHighlightList withoutEvents(const ReportHighlightList& highlights, bool timed)
{
    ReportHighlightList kept;
    std::copy_if(highlights.begin(), highlights.end(), std::back_inserter(kept),
        [timed](const ReportHighlightRecord* highlight) { return !hasEventOfKind(*highlight, timed); });
    return kept;
}

} // namespace

QString VPContainsEvent::noEventName()
{
    return localized(noEventKey,
        "title in popup for reports that want to base the event on the fact that there is "
        "no event!");
}

bool VPContainsEvent::isNoEvent(const QString& name)
{
    return name == QLatin1String(noEventKey) || name == noEventName();
}

std::unique_ptr<VPContainsEvent> VPContainsEvent::make(
    std::shared_ptr<VPData> record, const QVariantMap& params, bool timed)
{
    const QVariant name = params.value(QStringLiteral("name"));
    if (!record || !isStringValue(name))
        return nullptr;
    auto node = std::make_unique<VPContainsEvent>();
    node->inputs.push_back(std::move(record));
    node->eventName = name.toString();
    node->timed = timed;
    return node;
}

std::shared_ptr<VPData> VPContainsEvent::evaluate()
{
    const VPData* input = inputs.empty() ? nullptr : inputs.front().get();
    const ReportSourceSnapshot* source = input ? input->timeline : nullptr;
    const ReportHighlightList* list = input && input->highlights ? &*input->highlights : nullptr;
    const ReportHighlightList none;
    const ReportHighlightList& candidates = list ? *list : (source ? source->highlightsByTime() : none);

    ReportHighlightList selection;
    if (eventName.isEmpty()) {
        selection = candidates;
    } else if (isNoEvent(eventName)) {
        // The kinds are kept apart: a highlight with nothing but timed events passes the untimed
        // block's no-event test.
        selection = withoutEvents(candidates, timed);
    } else if (!timed) {
        // The source does the name matching here, so a record without a timeline selects nothing.
        if (source)
            selection
                = list ? source->filterHighlightsByEvent(*list, eventName) : source->highlightsWithEvent(eventName);
    } else {
        const ReportHighlightList found
            = list ? *list : (source ? source->highlightsWithTimedEvent(eventName) : ReportHighlightList());
        // A count of 0 leaves the highlight out; 3 matching events insert it three times in a row,
        // which an end point counts as 3.
        for (const ReportHighlightRecord* highlight : found)
            selection.insert(selection.end(), timedEventsNamed(*highlight, eventName), highlight);
    }
    // The selection is handed over even when empty, so a block below sees a choice of nothing and
    // does not go back to the whole source.
    auto output = VPData::copying(input, std::move(selection), source, true);
    output->eventLabelName = eventName;
    return output;
}
