#pragma once

#include "reports/VP.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// How a highlight relates to a window of video time, all bounds inclusive: the stored texts of "rangeType".
enum class VPRangeType { contain, intersect, intersectWithStart, intersectWithEnd };

// The candidates of the "Range" and "Overlap" blocks are their inputs' highlights concatenated, or every highlight
// of the data source, time window ignored, when an input has chosen none. Their output, and the "Exclusive"
// block's, is the first input's record with the kept highlights and no calculated values.
class VPRange : public VP {
public:
    static constexpr std::array<VPRangeType, 4> allTypes { VPRangeType::contain, VPRangeType::intersect,
        VPRangeType::intersectWithStart, VPRangeType::intersectWithEnd };
    static QString storedName(VPRangeType type);
    static std::optional<VPRangeType> rangeType(const QString& storedName);
    static QString localizedName(VPRangeType type);
    // Whether [start, end] relates to [from, to] as `type` says.
    static bool relates(VPRangeType type, double start, double end, double from, double to);

    // The "Range" block: keeps the candidates relating to ["start", "end"]. Nothing unless both are numbers;
    // "rangeType" else contain.
    static std::unique_ptr<VPRange> make(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    VPRangeType type = VPRangeType::contain;
    double start = 0;
    double end = 0;
};

// The "Overlap" block: keeps the candidates that relate to some highlight of the row "name" of the data source
// (on a multi-project source one of the candidate's own project), each once when they are all timeline highlights
// or all playlist items. The empty name keeps every candidate.
class VPOverlap : public VP {
public:
    // Nothing without a text "name".
    static std::unique_ptr<VPOverlap> make(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    VPRangeType type = VPRangeType::contain;
    QString highlightName;
};

// The "Exclusive" block: of all its inputs' highlights, those that occur exactly once (as the same highlight).
class VPExclusive : public VP {
public:
    explicit VPExclusive(std::vector<std::shared_ptr<VPData>> records);
    std::shared_ptr<VPData> evaluate() override;
};
