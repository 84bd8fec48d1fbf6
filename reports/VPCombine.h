#pragma once

#include "reports/VP.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// The operators of the "Combine" block: the stored texts of "combineType".
enum class VPCombineType { add, substract, multiply, divide };

// The "Combine" block: joins the branches of its inputs (in slot order) into one record. Only the inputs of score 0
// or the lowest score take part, unless all scores are alike; their highlights are concatenated and their counts
// and durations combined left to right. A division by zero gives 0 for both; a single input passes as it is.
class VPCombine : public VP {
public:
    // "combineType": a stored operator text, else add.
    VPCombine(std::vector<std::shared_ptr<VPData>> inputs, const QVariantMap& params);

    std::shared_ptr<VPData> evaluate() override;

    static constexpr std::array<VPCombineType, 4> allTypes { VPCombineType::add, VPCombineType::substract,
        VPCombineType::multiply, VPCombineType::divide };
    static QString storedName(VPCombineType type);
    // Exactly one of the stored texts (case matters), else nothing.
    static std::optional<VPCombineType> combineType(const QString& storedName);
    static QString localizedName(VPCombineType type);

    VPCombineType type = VPCombineType::add;
};
