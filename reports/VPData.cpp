#include "reports/VPData.h"

std::shared_ptr<VPData> VPData::copying(const VPData* source, std::optional<ReportHighlightList> highlights,
    const ReportSourceSnapshot* timeline, bool dropCalculated)
{
    auto copy = std::make_shared<VPData>();
    copy->timeline = timeline ? timeline : (source ? source->timeline : nullptr);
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
    data->calculatedCount = value;
    data->calculatedDuration = value;
    return data;
}
