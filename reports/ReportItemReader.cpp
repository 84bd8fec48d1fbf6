/*
 * Turns a stored dictionary into an item by choosing a class from its "type" and leaving the
 * reading to that class's fromDictionary.
 */
#include "reports/ReportItemReader.h"

#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"

std::shared_ptr<ReportItem> ReportItemReader::read(const QJsonObject& dictionary)
{
    const auto raw = ReportItem::storedInteger(dictionary.value(QLatin1String("type")));
    const auto kind = raw ? reportItemType(*raw) : std::nullopt;
    return kind ? read(dictionary, *kind) : nullptr;
}

// The kind only selects the class; the label and image readers compare the stored type themselves
// and return null on a mismatch.
std::shared_ptr<ReportItem> ReportItemReader::read(const QJsonObject& dictionary, ReportItemType kind)
{
    switch (kind) {
    case ReportItemType::label:
        return ReportItemLabel::fromDictionary(dictionary);
    case ReportItemType::chart:
        return ReportItemChart::fromDictionary(dictionary);
    case ReportItemType::image:
        return ReportItemImage::fromDictionary(dictionary);
    case ReportItemType::variableSelector:
        // Returned after the switch, so the function ends in a return.
        break;
    }
    return ReportItemVariableSelector::fromDictionary(dictionary);
}
