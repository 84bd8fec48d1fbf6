#pragma once

#include "reports/VPData.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

// Where an end point takes its results' labels from: the stored texts of the parameter "label".
enum class VPEndPointLabelType { Automatic, Highlight, Event, Label };

// An end point: turns every record that reached it, in input order, into a record with a measured result. The
// percentages measure against the largest input when the others lie within it, else against all inputs together;
// a percentage of exactly 100 is left out unless it is the only result.
class VPEndPoint {
public:
    // "filter": a stored filter text, else Count; missing (or not a text) Count on a Default end point and nothing
    // on a Background one. "label": a stored label text, else none.
    VPEndPoint(std::vector<std::shared_ptr<VPData>> inputs, const QVariantMap& params, VPEndPointType endPointType);

    // Copies of the inputs carrying their results; the inputs stay as they are.
    std::vector<std::shared_ptr<VPData>> evaluate() const;

    static constexpr std::array<VPEndPointFilterType, 8> allFilters { VPEndPointFilterType::Count,
        VPEndPointFilterType::CountPercentage, VPEndPointFilterType::Duration, VPEndPointFilterType::DurationAverage,
        VPEndPointFilterType::DurationPercentage, VPEndPointFilterType::HighlightName, VPEndPointFilterType::EventName,
        VPEndPointFilterType::HighlightDuration };
    static constexpr std::array<VPEndPointLabelType, 4> allLabels { VPEndPointLabelType::Automatic,
        VPEndPointLabelType::Highlight, VPEndPointLabelType::Event, VPEndPointLabelType::Label };
    static QString storedName(VPEndPointFilterType filter);
    static std::optional<VPEndPointFilterType> filterType(const QString& storedName);
    static QString localizedName(VPEndPointFilterType filter);
    static QString storedName(VPEndPointLabelType label);
    static std::optional<VPEndPointLabelType> labelType(const QString& storedName);
    static QString localizedName(VPEndPointLabelType label);

    const std::optional<VPEndPointFilterType>& filter() const { return m_filter; }
    const std::optional<VPEndPointLabelType>& endPointLabel() const { return m_endPointLabel; }

private:
    std::vector<std::shared_ptr<VPData>> m_inputs;
    std::optional<VPEndPointFilterType> m_filter;
    VPEndPointType m_endPointType;
    std::optional<VPEndPointLabelType> m_endPointLabel;
};
