/*
 * Tests a measured value against a comparison and either lets a record on with a score or replaces
 * it with ignored data. Both blocks read their condition when made, measure through a temporary
 * end point and hand a copy to the shared scoring step; "Highlight duration" on the conditional
 * block instead filters the list highlight by highlight. VPData::bestScored later prefers scores
 * of 0 and the lowest, so a narrow margin outranks a wide one. Records are shared between blocks,
 * so scores are written to copies.
 */
#include "reports/VPConditional.h"

#include "reports/VPEndPoint.h"
#include "services/VariantExtensions.h"

#include <cmath>

namespace {

// storedName indexes this by the enum's value, so the order must stay that of VPConditionalType.
constexpr std::array<const char*, 6> conditionalTypeNames = { "=", ">", "<", ">=", "<=", "!=" };

// Keeps the calculated count and duration, since the branch goes on with the same highlights.
std::shared_ptr<VPData> copyOfRecord(const std::shared_ptr<VPData>& record)
{
    return VPData::copying(record.get(), record->highlights, record->timeline, false);
}

} // namespace

QString VPCondition::storedName(VPConditionalType type)
{
    return QString::fromLatin1(conditionalTypeNames.at(static_cast<std::size_t>(type)));
}

std::optional<VPConditionalType> VPCondition::conditionalType(const QString& storedName)
{
    return storedCase<VPConditionalType>(conditionalTypeNames, storedName);
}

VPCondition VPCondition::fromParams(const QVariantMap& params)
{
    VPCondition condition;
    const QVariant type = params.value(QStringLiteral("conditionalType"));
    // A missing or non-text parameter leaves the default; an unknown text falls back to the same
    // one.
    if (isStringValue(type))
        condition.type = conditionalType(type.toString()).value_or(VPConditionalType::equal);
    const QVariant value = params.value(QStringLiteral("conditionalValue"));
    if (isNumberValue(value))
        condition.value = value.toDouble();
    const QVariant filter = params.value(QStringLiteral("filter"));
    if (isStringValue(filter))
        condition.filter = VPEndPoint::filterType(filter.toString()).value_or(VPEndPointFilterType::Count);
    return condition;
}

bool VPCondition::holds(double measured) const
{
    switch (type) {
    case VPConditionalType::equal:
        return measured == value;
    case VPConditionalType::greater:
        return measured > value;
    case VPConditionalType::less:
        return measured < value;
    case VPConditionalType::greatherOrEqual:
        return measured >= value;
    case VPConditionalType::lessOrEqual:
        return measured <= value;
    case VPConditionalType::notEqual:
        break;
    }
    return !(measured == value);
}

std::shared_ptr<VPData> VPCondition::scored(std::shared_ptr<VPData> record, double measured) const
{
    if (!holds(measured))
        return VPData::ignoring(true);
    switch (type) {
    case VPConditionalType::equal:
    case VPConditionalType::notEqual:
        // Overwrites the earlier score instead of adding to it, as these two comparisons have no
        // margin to grade by.
        record->conditionalScore = -100;
        break;
    case VPConditionalType::greater:
    case VPConditionalType::greatherOrEqual:
        // With value 10 and measured 15, a record of score 0 ends at 5. Exactly at the limit, >=
        // adds 0.
        record->conditionalScore += measured - value;
        break;
    case VPConditionalType::less:
    case VPConditionalType::lessOrEqual:
        record->conditionalScore += value - measured;
        break;
    }
    return record;
}

std::optional<double> VPCondition::measure(const std::shared_ptr<VPData>& record) const
{
    const QVariantMap params { { QStringLiteral("filter"), VPEndPoint::storedName(filter) } };
    // As the sole input, the record is its own total for the percentage filters: a list of 4
    // highlights without a calculated count measures 100. The end point keeps a lone 100, so it
    // can be read here.
    const auto measured = VPEndPoint({ record }, params, VPEndPointType::Default).evaluate();
    if (measured.empty() || !measured.front()->result)
        return std::nullopt;
    return measured.front()->result->value;
}

std::unique_ptr<VPConditional> VPConditional::make(std::shared_ptr<VPData> record, const QVariantMap& params)
{
    if (!record)
        return nullptr;
    auto node = std::make_unique<VPConditional>();
    node->inputs.push_back(std::move(record));
    node->condition = VPCondition::fromParams(params);
    return node;
}

std::shared_ptr<VPData> VPConditional::evaluate()
{
    if (inputs.empty())
        return VPData::ignoring(true);
    const std::shared_ptr<VPData>& input = inputs.front();
    if (condition.filter == VPEndPointFilterType::HighlightDuration) {
        std::optional<ReportHighlightList> kept;
        if (input->highlights) {
            kept.emplace();
            for (const ReportHighlightRecord* highlight : *input->highlights) {
                if (condition.holds(highlight->duration()))
                    kept->push_back(highlight);
            }
        }
        // With nullopt, copying() takes over the input's list, so the filtered one is set
        // afterwards. That way an absent list stays absent rather than turning into a present one.
        auto output = VPData::copying(input.get(), std::nullopt, input->timeline, false);
        output->highlights = std::move(kept);
        return output;
    }
    auto output = copyOfRecord(input);
    // Has to come before scoring, which adds to this start: an input score of 7 with a margin of 5
    // ends at 4, not 12.
    if (input->conditionalScore > 0)
        output->conditionalScore = -1;
    const auto measured = condition.measure(input);
    if (!measured)
        return VPData::ignoring(true);
    return condition.scored(std::move(output), *measured);
}

std::unique_ptr<VPPercentage> VPPercentage::make(
    std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params)
{
    // Nulls go before the count, so three entries with one null still make a pair.
    std::erase(records, nullptr);
    if (records.size() != 2)
        return nullptr;
    auto node = std::make_unique<VPPercentage>();
    node->inputs = std::move(records);
    node->condition = VPCondition::fromParams(params);
    return node;
}

std::shared_ptr<VPData> VPPercentage::evaluate()
{
    if (inputs.size() != 2)
        return VPData::ignoring(true);
    const auto x = condition.measure(inputs.front());
    const auto y = condition.measure(inputs.back());
    if (!x || !y)
        return VPData::ignoring(true);
    // Measured 8 and 2, the second input goes on with 25; measured 2 and 8, the first does.
    if (*x > *y)
        return condition.scored(copyOfRecord(inputs.back()), *y / *x * 100);
    double percentage = *x / *y * 100;
    // 0 / 0 gives NaN, which would fail every comparison but notEqual; as 0 it can meet "< 50".
    if (std::isnan(percentage))
        percentage = 0;
    return condition.scored(copyOfRecord(inputs.front()), percentage);
}
