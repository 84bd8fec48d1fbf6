#pragma once

#include "reports/VP.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <optional>

// The orders of the "Limit" block: the stored texts of "limitSortType", also the keys of their shown names.
enum class VPLimitSortType {
    countAsc,
    countDesc,
    durationAsc,
    durationDesc,
    startTimeAsc,
    startTimeDesc,
    endTimeAsc,
    endTimeDesc,
};

// The "Limit" block: orders what reaches it and keeps a window of `limit` entries (0: all) from the 1-based
// `start`. One record has its highlights ordered (the count orders go by name, in the current locale's order) and
// keeps its calculated count and duration only while no highlight is cut; several records are ordered themselves
// and the highlights of those kept are joined. Only records of score 0 or
// the lowest score take part when the scores differ. The orders are stable.
class VPLimit : public VP {
public:
    // "limitSortType" else start time ascending; "startValue" and "limitValue" numbers cut toward zero, else 1.
    // Below 1 (start) or 0 (limit) they are raised to it; values beyond 64 bits stop at its largest.
    VPLimit(std::vector<std::shared_ptr<VPData>> inputs, const QVariantMap& params);

    std::shared_ptr<VPData> evaluate() override;

    static constexpr std::array<VPLimitSortType, 8> allTypes { VPLimitSortType::countAsc, VPLimitSortType::countDesc,
        VPLimitSortType::durationAsc, VPLimitSortType::durationDesc, VPLimitSortType::startTimeAsc,
        VPLimitSortType::startTimeDesc, VPLimitSortType::endTimeAsc, VPLimitSortType::endTimeDesc };
    static QString storedName(VPLimitSortType type);
    static std::optional<VPLimitSortType> sortType(const QString& storedName);
    static QString localizedName(VPLimitSortType type);

    VPLimitSortType type = VPLimitSortType::startTimeAsc;
    std::int64_t start = 1;
    std::int64_t limit = 1;
};
