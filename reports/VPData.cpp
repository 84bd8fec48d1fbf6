/*
 * Builds the records that blocks pass along and picks among them by score. Records made without a
 * source to copy carry an empty but present list, so a later block does not take them for records
 * that have chosen nothing yet. Selection by score compares exact values, without a tolerance.
 */
#include "reports/VPData.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<VPData> VPData::copying(const VPData* source, std::optional<ReportHighlightList> highlights,
    const ReportSourceSnapshot* timeline, bool dropCalculated)
{
    auto copy = std::make_shared<VPData>();
    copy->timeline = timeline ? timeline : (source ? source->timeline : nullptr);
    // An empty list counts as given; nullopt alone falls back to the source's.
    if (highlights)
        copy->highlights = std::move(highlights);
    else if (source)
        copy->highlights = source->highlights;
    if (!source)
        return copy;
    copy->color = source->color;
    copy->opacity = source->opacity;
    copy->label = source->label;
    copy->ignore = source->ignore;
    copy->conditionalScore = source->conditionalScore;
    copy->eventLabelName = source->eventLabelName;
    copy->highlightName = source->highlightName;
    if (!dropCalculated) {
        copy->calculatedCount = source->calculatedCount;
        copy->calculatedDuration = source->calculatedDuration;
    }
    return copy;
}

std::shared_ptr<VPData> VPData::ignoring(bool ignore)
{
    auto data = std::make_shared<VPData>();
    data->highlights = ReportHighlightList();
    data->ignore = ignore;
    return data;
}

std::shared_ptr<VPData> VPData::number(double value)
{
    auto data = std::make_shared<VPData>();
    data->highlights = ReportHighlightList();
    // Both are set so that count and duration filters read the number instead of the empty list's
    // 0.
    data->calculatedCount = value;
    data->calculatedDuration = value;
    return data;
}

std::vector<std::shared_ptr<VPData>> VPData::bestScored(const std::vector<std::shared_ptr<VPData>>& records)
{
    if (records.empty())
        return records;
    const double first = records.front()->conditionalScore;
    if (std::all_of(
            records.begin(), records.end(), [first](const auto& record) { return record->conditionalScore == first; }))
        return records;
    double lowest = INFINITY;
    for (const auto& record : records)
        lowest = std::fmin(lowest, record->conditionalScore);
    std::vector<std::shared_ptr<VPData>> best;
    // Scores 0, -1 and 4 keep the first two. A NaN score equals neither bound and drops out, even
    // as the sole record.
    std::copy_if(records.begin(), records.end(), std::back_inserter(best),
        [lowest](const auto& record) { return record->conditionalScore == 0 || record->conditionalScore == lowest; });
    return best;
}
