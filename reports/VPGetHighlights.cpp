/*
 * Selects highlights by name, from the record's own selection if it has one and otherwise from the
 * data source. make() refuses unusable parameters, and evaluate() puts the selection into a new
 * record, leaving its input as it was.
 */
#include "reports/VPGetHighlights.h"

std::unique_ptr<VPGetHighlights> VPGetHighlights::make(std::shared_ptr<VPData> record, const QVariantMap& params)
{
    const QVariant name = params.value(QStringLiteral("name"));
    if (name.typeId() != QMetaType::QString)
        return nullptr;
    auto node = std::make_unique<VPGetHighlights>();
    node->highlightName = name.toString();
    if (record)
        node->inputs.push_back(std::move(record));
    return node;
}

std::shared_ptr<VPData> VPGetHighlights::evaluate()
{
    const VPData* record = inputs.empty() ? nullptr : inputs.front().get();
    const ReportSourceSnapshot* source = record ? record->timeline : nullptr;
    ReportHighlightList selection;
    // A selection counts even when it is empty: the source is consulted only while highlights is
    // unset, so an earlier block's empty result stays empty.
    if (record && record->highlights) {
        if (highlightName.isEmpty()) {
            selection = *record->highlights;
        } else {
            for (const ReportHighlightRecord* highlight : *record->highlights) {
                if (highlight->name == highlightName)
                    selection.push_back(highlight);
            }
        }
    } else if (source) {
        // A name without a row in the source leaves the selection empty.
        if (highlightName.isEmpty()) {
            selection = source->highlightsByTime();
        } else if (auto row = source->rowHighlights(highlightName)) {
            selection = source->restrictToTimeRange(std::move(*row));
        }
    }
    auto output = VPData::copying(record, std::move(selection), source, true);
    if (!highlightName.isEmpty())
        output->highlightName = highlightName;
    return output;
}
