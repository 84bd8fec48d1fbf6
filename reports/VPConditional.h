#pragma once

#include "reports/VP.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// The comparisons of the "Conditional" and "Percentage" blocks: the stored texts of "conditionalType", shown as
// they are.
enum class VPConditionalType { equal, greater, less, greatherOrEqual, lessOrEqual, notEqual };

// What both blocks read: "conditionalType" (else equal), "conditionalValue" (a number, else 0) and "filter" (what
// is measured, as an end point measures it; else Count).
struct VPCondition {
    VPConditionalType type = VPConditionalType::equal;
    double value = 0;
    VPEndPointFilterType filter = VPEndPointFilterType::Count;

    static VPCondition fromParams(const QVariantMap& params);
    static constexpr std::array<VPConditionalType, 6> allTypes { VPConditionalType::equal, VPConditionalType::greater,
        VPConditionalType::less, VPConditionalType::greatherOrEqual, VPConditionalType::lessOrEqual,
        VPConditionalType::notEqual };
    static QString storedName(VPConditionalType type);
    static std::optional<VPConditionalType> conditionalType(const QString& storedName);

    // Whether `measured` stands to the value as the comparison says; a value that is not a number passes only
    // notEqual.
    bool holds(double measured) const;
    // Passes `record` scored (−100 for equal and notEqual, else its score plus the margin), or ignored data.
    std::shared_ptr<VPData> scored(std::shared_ptr<VPData> record, double measured) const;
    // The value an end point measuring `filter` finds on the record alone; nothing when it finds none.
    std::optional<double> measure(const std::shared_ptr<VPData>& record) const;
};

// The "Conditional" block: lets its input on, scored, when the measured value meets the condition (a positive
// input score restarts at −1), else stops the branch. Measuring "Highlight duration" keeps instead the highlights
// whose own duration meets it, and never stops the branch.
class VPConditional : public VP {
public:
    // Nothing without an input.
    static std::unique_ptr<VPConditional> make(std::shared_ptr<VPData> record, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    VPCondition condition;
};

// The "Percentage" block: of exactly two inputs, the smaller measured value as a percentage of the larger (0 when
// both are 0), tested against the condition; passes a copy of the input with the smaller value (the first on a tie).
class VPPercentage : public VP {
public:
    // Nothing unless exactly two inputs are present.
    static std::unique_ptr<VPPercentage> make(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    VPCondition condition;
};
