#pragma once

#include "reports/ReportItemChartType.h"
#include "reports/ReportItemShapeType.h"
#include "reports/ReportValueFormatterType.h"
#include "services/TextContextAlignment.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

class ReportItem;

// The editable properties of report items, by family. The order of the cases is relied on (the label inspector
// adds a segment index to textDecorationBold).
enum class ReportItemSetValueForType { rect, size, height, width, position, positionX, positionY, valueFormatter };
enum class ReportItemLabelImageSetValueForType {
    rotation,
    shape,
    drawStyle,
    stringValue,
    stringValueResult,
    textColor,
    textColorResult,
    backgroundColor,
    backgroundColorResult,
    alignment,
    fontSize,
    textDecorationBold,
    textDecorationItalic,
    textDecorationUnderline,
    textDecorationStrikethrough,
    backgroundImage,
};
enum class ReportItemChartSetValueForType {
    chartType,
    resultOrder,
    showLegend,
    showValueLabels,
    legendFontSize,
    valueFontSize,
    titlesFontSize,
    barAlwaysStartAt0,
    barShowGrid,
    barShowAxis,
    barStacked,
    barShowTitles,
    barInverted,
    pieHoleRadius,
    pieStartAngle,
    pieMaxAngle,
};
enum class ReportItemVariableSelectorSetValueForType {
    variableName,
    variableValue,
    showHighlightValues,
    showEventValues,
    showCustomValues,
};

// The fourteen value types an edit can carry, in the order of the typed setters.
using ReportItemEditValue = std::variant<ReportItemResultOrder, double, bool, ReportValueFormatterType,
    ReportItemChartType, QImage, QColor, QString, qint32, TextContextAlignment, QRectF, QSizeF, ReportItemShapeType,
    ReportItemDrawStyle>;

template <class T, std::size_t I = 0> constexpr std::size_t reportItemEditValueIndex()
{
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, ReportItemEditValue>>)
        return I;
    else
        return reportItemEditValueIndex<T, I + 1>();
}

// What a property kind gives for a value type T: none when the item lacks the property or T is not the
// property's own type; writing none (or a value of another type) does what the property's rule for none says.
template <class T> struct ReportItemSetValueHandlerWrapper {
    std::function<std::optional<T>(const ReportItem&)> getValue;
    std::function<void(ReportItem&, const std::optional<T>&)> setValue;
};

// A property kind: one case of one family.
class SetValueForReportItemType {
public:
    using Case = std::variant<ReportItemSetValueForType, ReportItemLabelImageSetValueForType,
        ReportItemChartSetValueForType, ReportItemVariableSelectorSetValueForType>;

    SetValueForReportItemType(ReportItemSetValueForType value)
        : m_case(value)
    {
    }
    SetValueForReportItemType(ReportItemLabelImageSetValueForType value)
        : m_case(value)
    {
    }
    SetValueForReportItemType(ReportItemChartSetValueForType value)
        : m_case(value)
    {
    }
    SetValueForReportItemType(ReportItemVariableSelectorSetValueForType value)
        : m_case(value)
    {
    }

    const Case& kind() const { return m_case; }
    bool operator==(const SetValueForReportItemType&) const = default;

    // The localized undo action name.
    QString actionName() const;

    // The item's value as the edit sees it, read as `valueType` (an index of ReportItemEditValue).
    std::optional<ReportItemEditValue> getValue(const ReportItem& item, std::size_t valueType) const;
    // Writes the property; a value of another type than the property's own is written as none.
    void setValue(ReportItem& item, const std::optional<ReportItemEditValue>& value) const;

    template <class T> ReportItemSetValueHandlerWrapper<T> handler() const
    {
        const SetValueForReportItemType kind = *this;
        return {
            [kind](const ReportItem& item) -> std::optional<T> {
                const auto value = kind.getValue(item, reportItemEditValueIndex<T>());
                return value ? std::optional<T>(std::get<T>(*value)) : std::nullopt;
            },
            [kind](ReportItem& item, const std::optional<T>& value) {
                kind.setValue(item,
                    value ? std::optional<ReportItemEditValue>(std::in_place, std::in_place_type<T>, *value)
                          : std::nullopt);
            },
        };
    }

private:
    Case m_case;
};
