// The segments of stacked bars: the stack keys of each bar, the highlights behind each segment and its measure.
// A highlight is named by its row (its own name carries its number).

#include "reports/ReportItemChart.h"
#include "services/ColorExtensions.h"
#include "timeline/EventProtocol.h"
#include "timeline/HighlightProtocol.h"

#include <algorithm>
#include <set>

namespace {

using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;

// One event of that name is enough, so a highlight can match several event keys and be counted in
// several segments of the same bar.
bool hasEventNamed(const HighlightProtocol& highlight, const QString& name)
{
    const auto events = highlight.allEvents();
    return std::any_of(
        events.begin(), events.end(), [&name](const auto& event) { return event && event->eventName() == name; });
}

double totalDuration(const Highlights& highlights)
{
    double total = 0;
    for (const auto& highlight : highlights)
        total += highlight->duration();
    return total;
}

// A share of 0 out of 0 shows 0.
double percentage(double part, double whole)
{
    return whole == 0 ? 0 : part / whole * 100;
}

// Measures one segment, where matching is the part of the bar's highlights in all that belongs to
// its key. Percentages are relative to this bar, not to the chart: 1 of 4 highlights gives 25.
// Without a filter, or with one not listed here, the segment is 0.
double segmentValue(std::optional<VPEndPointFilterType> filter, const Highlights& matching, const Highlights& all)
{
    if (!filter)
        return 0;
    switch (*filter) {
    case VPEndPointFilterType::Count:
        return static_cast<double>(matching.size());
    case VPEndPointFilterType::CountPercentage:
        return percentage(static_cast<double>(matching.size()), static_cast<double>(all.size()));
    case VPEndPointFilterType::Duration:
        return totalDuration(matching);
    case VPEndPointFilterType::DurationPercentage:
        return percentage(totalDuration(matching), totalDuration(all));
    default:
        return 0;
    }
}

// Plain string order, capitals first.
QStringList sortedNames(const std::set<QString>& names)
{
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Repeated row names collapse into one, so the size of the set tells how many different rows a
// result draws on. A result without highlights gives an empty set.
std::set<QString> highlightNames(const VPResultData& result)
{
    std::set<QString> names;
    if (result.highlights) {
        for (const auto& highlight : *result.highlights)
            names.insert(highlight->rowName());
    }
    return names;
}

} // namespace

ReportItemChart::BarData ReportItemChart::stackedBarData(const Results& results) const
{
    // The choice holds for the whole chart: a single bar with two different row names makes every
    // bar stack by row name. If one bar has only row A and another only row B, no bar reaches two
    // and the segments are event names instead.
    const bool byHighlightNames = std::any_of(
        results.begin(), results.end(), [](const auto& result) { return highlightNames(*result).size() >= 2; });
    QStringList eventKeys;
    if (!byHighlightNames) {
        // The names are gathered over all results, so in this mode each bar has the same segments
        // in the same order, and a key that a bar lacks still takes its place there, with no
        // highlights behind it.
        std::set<QString> names;
        for (const auto& result : results) {
            if (!result->highlights)
                continue;
            for (const auto& highlight : *result->highlights) {
                for (const auto& event : highlight->allEvents()) {
                    if (event)
                        names.insert(event->eventName());
                }
            }
        }
        eventKeys = sortedNames(names);
    }

    BarData bars;
    int x = 0;
    for (const auto& result : results) {
        bars.titles.push_back(result->label);
        BarSet set;
        set.x = x++;
        // By row name, a bar lists just its own rows, so the same index can mean different rows in
        // two bars.
        set.stackLabels = byHighlightNames ? sortedNames(highlightNames(*result)) : eventKeys;
        const Highlights all = result->highlights.value_or(Highlights());
        for (const QString& key : set.stackLabels) {
            Highlights matching;
            for (const auto& highlight : all) {
                if (byHighlightNames ? highlight->rowName() == key : hasEventNamed(*highlight, key))
                    matching.push_back(highlight);
            }
            // The measure is taken first because the next line moves the matching highlights away.
            // Both lists grow once per key, which keeps them in step with stackLabels.
            set.values.push_back(segmentValue(result->filter, matching, all));
            set.highlights.push_back(std::move(matching));
        }
        // Later segments shade toward the darker base colour.
        const QColor base = chartColor(*result);
        const QColor darkest = darker(base, 0.5);
        const auto keys = static_cast<double>(set.stackLabels.size());
        // The first segment has the plain base colour. It is added even when the bar has no keys,
        // so colors is never empty.
        set.colors.push_back(base);
        // Dividing by the number of keys stops short of the darkest colour: four segments use 0,
        // 0.25, 0.5 and 0.75.
        for (qsizetype index = 1; index < set.stackLabels.size(); ++index)
            set.colors.push_back(blended(base, darkest, static_cast<double>(index) / keys));
        if (valueFormatter() != ReportValueFormatterType::Number)
            set.formatter.emplace(valueFormatter(), result->filter);
        bars.sets.push_back(std::move(set));
    }
    return bars;
}
