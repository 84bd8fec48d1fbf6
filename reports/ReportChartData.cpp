// What a chart item shows: its results in the chosen order, the pie's slices and the bars. The stacked segments
// are in ReportChartStacked.cpp.

#include "reports/ReportItemChart.h"
#include "services/ColorExtensions.h"
#include "timeline/HighlightProtocol.h"

#include <algorithm>
#include <cmath>

namespace {

// A NaN value sorts as 0, so that the order stays a strict weak order.
double sortValue(const VPResultData& result)
{
    // A NaN value therefore ties with a real 0, and comesBefore settles the two by label.
    return std::isnan(result.value) ? 0 : result.value;
}

QColor sortColor(const VPResultData& result)
{
    if (result.color)
        return *result.color;
    // Only the first highlight counts: when it is null the result sorts as black, even if later
    // highlights have a colour.
    if (result.highlights && !result.highlights->empty() && result.highlights->front())
        return result.highlights->front()->color();
    return QColor(Qt::black);
}

// Negative, zero or positive as A's label sorts before, with or after B's in the user's language.
int labelOrder(const VPResultData& a, const VPResultData& b)
{
    return QString::localeAwareCompare(a.label, b.label);
}

// Whether A comes before B. Greater first for the ascending colour and value orders, as the stored orders mean.
bool comesBefore(ReportItemResultOrder order, const VPResultData& a, const VPResultData& b)
{
    switch (order) {
    case ReportItemResultOrder::Default:
        return false;
    case ReportItemResultOrder::NameAsc:
        return labelOrder(a, b) < 0;
    case ReportItemResultOrder::NameDesc:
        return labelOrder(a, b) > 0;
    case ReportItemResultOrder::ValueAsc:
    case ReportItemResultOrder::ValueDesc: {
        const bool ascending = order == ReportItemResultOrder::ValueAsc;
        const double valueA = sortValue(a);
        const double valueB = sortValue(b);
        if (valueA != valueB)
            return ascending ? valueA > valueB : valueA < valueB;
        // Equal values fall back to the label in the same direction, so the two orders mirror each
        // other: 5 "b", 5 "a" and 9 "c" give c, a, b for ValueAsc and b, a, c for ValueDesc.
        return ascending ? labelOrder(a, b) < 0 : labelOrder(a, b) > 0;
    }
    case ReportItemResultOrder::ColourAsc:
    case ReportItemResultOrder::ColourDesc: {
        const bool ascending = order == ReportItemResultOrder::ColourAsc;
        const QColor colorA = sortColor(a);
        const QColor colorB = sortColor(b);
        // Colours without an sRGB form come after every other, among themselves by label.
        if (colorA.isValid() != colorB.isValid())
            return colorA.isValid();
        const std::partial_ordering colors = compareColors(colorA, colorB);
        if (colors < 0)
            return !ascending;
        if (colors > 0)
            return ascending;
        // Reached when neither colour compares as less or greater, which includes two colours that
        // have no order between them.
        return ascending ? labelOrder(a, b) < 0 : labelOrder(a, b) > 0;
    }
    }
    return false;
}

QColor valueTextColor(const QColor& slice)
{
    if (!slice.isValid())
        return QColor(Qt::black);
    // Dark slices get white text and light ones black; a brightness of exactly 0.5 counts as
    // light.
    return brightness(slice) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

// The result's own colour wins over its highlight colour, and red stands in when both are missing.
// sortColor has its own fallbacks, so a change here does not change the colour orders.
QColor chartColor(const VPResultData& result)
{
    if (result.color)
        return *result.color;
    if (result.highlightColor)
        return *result.highlightColor;
    return QColor(Qt::red);
}

// Reads only the first entry of the end point data. The result is nullopt when that entry is
// missing, but an empty list when the entry is there and holds no usable result, so callers can
// tell "no data" from "nothing in it".
std::optional<ReportItemChart::Results> ReportItemChart::orderedResults()
{
    const auto& data = vpEndPointData();
    if (!data || data->empty() || !data->front())
        return std::nullopt;
    Results results;
    for (const auto& result : data->front()->data) {
        if (result)
            results.push_back(result);
    }
    for (const auto& result : results) {
        // This writes to the result object that the data also points to, not to a copy, so the
        // label stays filled in for later readers. It has to happen before the sort, which
        // compares labels.
        if (result->label.isEmpty() && result->emptyLabelCharts)
            result->label = *result->emptyLabelCharts;
    }
    if (m_resultOrder != ReportItemResultOrder::Default) {
        const ReportItemResultOrder order = m_resultOrder;
        // A stable sort keeps results that tie in everything compared in the order of the data, so
        // repeated calls give the same chart.
        std::stable_sort(results.begin(), results.end(),
            [order](const auto& a, const auto& b) { return comesBefore(order, *a, *b); });
    }
    // Reverses whatever order came out above, the default one included: A, B, C becomes C, B, A.
    if (m_chartType == ReportItemChartType::HorizontalBar)
        std::reverse(results.begin(), results.end());
    return results;
}

std::optional<ReportItemChart::PieData> ReportItemChart::pieData()
{
    const auto results = orderedResults();
    if (!results)
        return std::nullopt;
    PieData pie;
    for (const auto& result : *results) {
        const QColor color = chartColor(*result);
        pie.slices.push_back({ result->value, result->label, color, valueTextColor(color), result->highlights });
    }
    // One formatter serves the whole pie and takes its filter from the first slice in the chosen
    // order. With the Number formatter it stays unset.
    if (valueFormatter() != ReportValueFormatterType::Number)
        pie.formatter.emplace(valueFormatter(), results->empty() ? std::nullopt : results->front()->filter);
    return pie;
}

double ReportItemChart::pieHoleFraction() const
{
    return m_options.pieHoleRadius / 100;
}

// The circle reaches 5 points beyond the hole: a radius of 40 gives 0.45 and 90 gives 0.95. Above
// 90, or without a hole, there is no circle.
double ReportItemChart::pieTransparentCircleFraction() const
{
    const double hole = m_options.pieHoleRadius;
    if (hole > 90 || hole == 0)
        return 0;
    return hole / 100 + 0.05;
}

std::optional<ReportItemChart::BarData> ReportItemChart::barChartData()
{
    const auto results = orderedResults();
    if (!results)
        return std::nullopt;
    if (m_options.barStacked)
        return stackedBarData(*results);
    BarData bars;
    int x = 0;
    for (const auto& result : *results) {
        BarSet set;
        // Positions count from 0 in the order of orderedResults, so a set's x is also the index of
        // its title.
        set.x = x++;
        set.label = result->label;
        // A plain bar is a set of one segment: values, colors and highlights each hold one entry,
        // in step with each other.
        set.values = { result->value };
        set.colors = { chartColor(*result) };
        set.highlights = { result->highlights };
        if (valueFormatter() != ReportValueFormatterType::Number)
            set.formatter.emplace(valueFormatter(), result->filter);
        bars.sets.push_back(std::move(set));
        bars.titles.push_back(result->label);
    }
    return bars;
}
