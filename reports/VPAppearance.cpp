/*
 * Builds and evaluates the blocks that replace a single field of a record. Each make checks its
 * parameter first, then the record, and gives nullptr when either is missing; evaluate later
 * changes a copy of the first input, so the record that came in stays as it was for other blocks.
 */
#include "reports/VPAppearance.h"

#include "services/VariantExtensions.h"

namespace {

// The input with everything it carries, calculated values included.
std::shared_ptr<VPData> copyOfInput(const std::vector<std::shared_ptr<VPData>>& inputs)
{
    // Nodes from make have an input, but `inputs` is public and may be empty, so a null source is
    // passed on instead of being dereferenced.
    const VPData* input = inputs.empty() ? nullptr : inputs.front().get();
    return VPData::copying(input, input ? input->highlights : std::nullopt, input ? input->timeline : nullptr, false);
}

template <typename Node> std::unique_ptr<Node> withInput(std::shared_ptr<VPData> record)
{
    // No record means no node, which is why each make tests the result before filling in its
    // field.
    if (!record)
        return nullptr;
    auto node = std::make_unique<Node>();
    node->inputs.push_back(std::move(record));
    return node;
}

} // namespace

std::unique_ptr<VPColor> VPColor::make(std::shared_ptr<VPData> record, const QVariantMap& params)
{
    const QVariant color = params.value(QStringLiteral("color"));
    // The variant must already hold a QColor; a colour written as text is refused, not converted.
    if (color.typeId() != QMetaType::QColor)
        return nullptr;
    auto node = withInput<VPColor>(std::move(record));
    if (node)
        node->color = color.value<QColor>();
    return node;
}

std::shared_ptr<VPData> VPColor::evaluate()
{
    auto output = copyOfInput(inputs);
    output->color = color;
    return output;
}

std::unique_ptr<VPOpacity> VPOpacity::make(std::shared_ptr<VPData> record, const QVariantMap& params)
{
    const QVariant opacity = params.value(QStringLiteral("opacity"));
    if (!isNumberValue(opacity))
        return nullptr;
    auto node = withInput<VPOpacity>(std::move(record));
    if (node)
        node->opacity = opacity.toDouble();
    return node;
}

std::shared_ptr<VPData> VPOpacity::evaluate()
{
    auto output = copyOfInput(inputs);
    output->opacity = opacity;
    return output;
}

std::unique_ptr<VPLabel> VPLabel::make(std::shared_ptr<VPData> record, const QVariantMap& params)
{
    const QVariant label = params.value(QStringLiteral("label"));
    if (!isStringValue(label))
        return nullptr;
    auto node = withInput<VPLabel>(std::move(record));
    if (node)
        node->label = label.toString();
    return node;
}

std::shared_ptr<VPData> VPLabel::evaluate()
{
    auto output = copyOfInput(inputs);
    output->label = label;
    return output;
}
