/*
 * Folds the counts and durations of several records into one by the stored operation. The
 * constructor drops null records and evaluate relies on that. Without input the result is an
 * ignoring record, and a single input passes through as the same shared object, not a copy.
 */
#include "reports/VPCombine.h"

#include "platform/Localized.h"

namespace {

// Indexed by the value of VPCombineType, so the order must match it. The spelling is also what
// saved reports are matched against, exactly; changing a text would make the stored one unknown,
// and the block would add instead.
constexpr std::array<const char*, 4> combineTypeNames = { "Add", "Substract", "Multiply", "Divide" };

} // namespace

QString VPCombine::storedName(VPCombineType type)
{
    return QString::fromLatin1(combineTypeNames.at(static_cast<std::size_t>(type)));
}

std::optional<VPCombineType> VPCombine::combineType(const QString& storedName)
{
    return storedCase<VPCombineType>(combineTypeNames, storedName);
}

QString VPCombine::localizedName(VPCombineType type)
{
    return localized(combineTypeNames.at(static_cast<std::size_t>(type)), "type of combine in VP Block combine");
}

VPCombine::VPCombine(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params)
{
    std::erase(records, nullptr);
    inputs = std::move(records);
    const QVariant stored = params.value(QStringLiteral("combineType"));
    if (stored.typeId() == QMetaType::QString)
        type = combineType(stored.toString()).value_or(VPCombineType::add);
}

std::shared_ptr<VPData> VPCombine::evaluate()
{
    if (inputs.empty())
        return VPData::ignoring(true);
    if (inputs.size() == 1)
        return inputs.front();
    const auto taking = VPData::bestScored(inputs);
    if (taking.empty())
        return VPData::ignoring(true);

    ReportHighlightList highlights;
    for (const auto& input : taking) {
        if (input->highlights)
            highlights.insert(highlights.end(), input->highlights->begin(), input->highlights->end());
    }
    // Taken from the first of all inputs, even when that one is not among the best scored.
    const ReportSourceSnapshot* timeline = inputs.front()->timeline;
    auto output = VPData::copying(taking.front().get(), std::move(highlights), timeline, true);
    output->conditionalScore = 0;

    double count = 0;
    double duration = 0;
    for (std::size_t index = 0; index < taking.size(); ++index) {
        const VPData& input = *taking[index];
        // A count calculated by an earlier block wins over the number of highlights; with neither
        // it is 0.
        const double n
            = input.calculatedCount.value_or(input.highlights ? static_cast<double>(input.highlights->size()) : 0.0);
        const double d = input.calculatedDuration.value_or(input.highlights ? totalDuration(*input.highlights) : 0.0);
        if (index == 0) {
            count = n;
            duration = d;
            continue;
        }
        // A divisor with either number 0 makes both results 0 and ends the fold. Otherwise 12, 3
        // and 2 give 12 / 3 / 2 = 2; the first record is never a divisor, so it may be 0.
        if (type == VPCombineType::divide && (n == 0 || d == 0)) {
            count = 0;
            duration = 0;
            break;
        }
        switch (type) {
        case VPCombineType::add:
            count += n;
            duration += d;
            break;
        case VPCombineType::substract:
            count -= n;
            duration -= d;
            break;
        case VPCombineType::multiply:
            count *= n;
            duration *= d;
            break;
        case VPCombineType::divide:
            count /= n;
            duration /= d;
            break;
        }
    }
    output->calculatedCount = count;
    output->calculatedDuration = duration;
    return output;
}
