#pragma once

#include "reports/ReportSourceSnapshot.h"
#include "reports/VPEndPointType.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class VPResultData;

// What end points measure: the stored texts of the parameter "filter".
enum class VPEndPointFilterType {
    Count,
    CountPercentage,
    Duration,
    DurationAverage,
    DurationPercentage,
    HighlightName,
    EventName,
    HighlightDuration,
};

// What flows along a connection of a block graph during one run: a set of highlights of the data source and what
// blocks attach to it on the way. A record once sent is shared by every block below; blocks make new ones with
// copying(). `timeline` and the highlights point into the run's source snapshot, which outlives the run.
class VPData {
public:
    const ReportSourceSnapshot* timeline = nullptr;
    // Absent: no block has chosen highlights yet.
    std::optional<ReportHighlightList> highlights;
    std::optional<QColor> color;
    double opacity = 1.0;
    std::optional<QString> label;
    std::optional<QString> eventLabelName;
    std::optional<QString> highlightName;
    // A placeholder that carries nothing: the run never hands it to a block.
    bool ignore = false;
    double conditionalScore = 0;
    std::optional<double> calculatedCount;
    std::optional<double> calculatedDuration;
    std::shared_ptr<VPResultData> result;
    VPEndPointType endPointType = VPEndPointType::Default;

    // The given highlights (else the source's), the given timeline (else the source's), and the source's colour,
    // opacity, labels, names, ignore flag and score; its calculated values unless `dropCalculated`. Never the
    // result.
    static std::shared_ptr<VPData> copying(const VPData* source, std::optional<ReportHighlightList> highlights,
        const ReportSourceSnapshot* timeline, bool dropCalculated);
    // An empty, present highlight list.
    static std::shared_ptr<VPData> ignoring(bool ignore);
    // An empty list, no timeline, and the number as calculated count and duration.
    static std::shared_ptr<VPData> number(double value);
    // The records of score 0 or of the lowest score, in order; all of them when every score is the same. A score
    // that is not a number never counts as the lowest.
    static std::vector<std::shared_ptr<VPData>> bestScored(const std::vector<std::shared_ptr<VPData>>& records);
};

// One measured value of an end point, as report items show it.
class VPResultData {
public:
    QString label;
    std::optional<QString> emptyLabelCharts;
    double value = 0;
    std::optional<QColor> color;
    std::optional<QColor> highlightColor;
    double opacity = 1.0;
    std::optional<VPEndPointFilterType> filter;
    VPEndPointType endPointType = VPEndPointType::Default;
    double conditionalScore = 0;
    std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> highlights;
};

// The results of one kind of end point.
class VPEndPointResult {
public:
    VPEndPointResult(VPEndPointType type, std::shared_ptr<VPResultData> first)
        : type(type)
        , data { std::move(first) }
    {
    }

    const VPEndPointType type;
    std::vector<std::shared_ptr<VPResultData>> data;
};

using VPEndPointResults = std::vector<std::shared_ptr<VPEndPointResult>>;
