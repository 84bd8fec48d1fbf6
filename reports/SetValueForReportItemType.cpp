// The catalogue of editable item properties: how each case reads and writes its field, and its undo name.
#include "reports/SetValueForReportItemType.h"

#include "platform/Localized.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"

namespace {

using EditValue = std::optional<ReportItemEditValue>;

// The value when it is of the case's own type T, else none (a value of another type writes as none).
template <class T> std::optional<T> setValueEditOwn(const EditValue& value)
{
    // The match is on the exact alternative, with no numeric conversion: a qint32 12 handed to a
    // property of type double counts as none, not as 12.0.
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

// Calls `store` only for a value of type T, so none or a value of another type leaves the field as
// it was. Callers must name T explicitly, because it cannot be deduced from a lambda passed as a
// std::function.
template <class T> void setValueEditKeep(const EditValue& value, const std::function<void(const T&)>& store)
{
    if (const auto own = setValueEditOwn<T>(value))
        store(*own);
}

EditValue setValueEditRead(const ReportItem& item, ReportItemSetValueForType kind)
{
    // Geometry is read from the old rect while one is set, and from the live frame otherwise. With
    // an old rect at x 0 and a frame already moved to x 20, positionX gives 0, so an edit sees the
    // value from before the move.
    const QRectF committed = item.oldRect().value_or(item.frame());
    switch (kind) {
    case ReportItemSetValueForType::rect:
        return committed;
    case ReportItemSetValueForType::size:
        return committed.size();
    case ReportItemSetValueForType::height:
        return committed.height();
    case ReportItemSetValueForType::width:
        return committed.width();
    // ReportItemEditValue has no point type, so a position as a whole has no value to give; the
    // coordinates are read one by one through positionX and positionY.
    case ReportItemSetValueForType::position:
        return std::nullopt;
    case ReportItemSetValueForType::positionX:
        return committed.x();
    case ReportItemSetValueForType::positionY:
        return committed.y();
    case ReportItemSetValueForType::valueFormatter:
        return item.valueFormatter();
    }
    // Reached only by a number cast to the enumeration that names no case; the switch has no
    // default, so the compiler can warn when a new case is left out.
    return std::nullopt;
}

// Sets the live geometry and then makes it the committed one. A height, width or single coordinate
// replaces just its own half of the size or position.
void setValueEditWrite(ReportItem& item, ReportItemSetValueForType kind, const EditValue& value)
{
    switch (kind) {
    case ReportItemSetValueForType::rect:
        if (const auto rect = setValueEditOwn<QRectF>(value)) {
            item.setPosition(rect->topLeft());
            item.setSize(rect->size());
        }
        break;
    case ReportItemSetValueForType::size:
        setValueEditKeep<QSizeF>(value, [&item](const QSizeF& size) { item.setSize(size); });
        break;
    case ReportItemSetValueForType::height:
        // The other dimension comes from the item's current size, not from the old rect: writing
        // height 80 to an item now 100 by 50 gives 100 by 80.
        setValueEditKeep<double>(value, [&item](double v) { item.setSize(QSizeF(item.size().width(), v)); });
        break;
    case ReportItemSetValueForType::width:
        setValueEditKeep<double>(value, [&item](double v) { item.setSize(QSizeF(v, item.size().height())); });
        break;
    case ReportItemSetValueForType::position:
        break;
    case ReportItemSetValueForType::positionX:
        // The coordinate that is not being written is taken from the live position, so writing x
        // 30 to an item at (10, 40) moves it to (30, 40).
        setValueEditKeep<double>(value, [&item](double v) { item.setPosition(QPointF(v, item.position().y())); });
        break;
    case ReportItemSetValueForType::positionY:
        setValueEditKeep<double>(value, [&item](double v) { item.setPosition(QPointF(item.position().x(), v)); });
        break;
    case ReportItemSetValueForType::valueFormatter:
        setValueEditKeep<ReportValueFormatterType>(
            value, [&item](ReportValueFormatterType v) { item.setValueFormatter(v); });
        // The formatter does not touch the frame, so this leaves before the old rect is replaced;
        // a move still in progress keeps its starting rect.
        return;
    }
    // Commits the frame, so that the next read gives the new geometry instead of the rect from
    // before the edit. This also runs when the value was none: the item then keeps its current
    // frame and that frame becomes the committed one.
    item.setOldRect(item.frame());
}

EditValue setValueEditRead(const ReportItem& item, ReportItemLabelImageSetValueForType kind)
{
    using K = ReportItemLabelImageSetValueForType;
    // The image belongs to ReportItemImage and the other cases to ReportItemLabel, so this case
    // has to be settled before the label cast below can turn the item away.
    if (kind == K::backgroundImage) {
        const auto* image = dynamic_cast<const ReportItemImage*>(&item);
        // An image item without a picture reads as none, the same as an item that is no image
        // item.
        if (!image || !image->image())
            return std::nullopt;
        return *image->image();
    }
    const auto* label = dynamic_cast<const ReportItemLabel*>(&item);
    // An item of another class has none of these properties. With several items selected, this
    // lets one kind be asked of each without checking its class first.
    if (!label)
        return std::nullopt;
    switch (kind) {
    case K::rotation:
        // The last committed rotation, not the live one: it plays the part for rotation that the
        // old rect plays for geometry.
        return label->lastRotation();
    case K::shape:
        return label->shape();
    case K::drawStyle:
        return label->drawStyle();
    case K::stringValue:
        return label->stringValue();
    case K::stringValueResult:
        return label->stringValueResult();
    case K::textColor:
        return label->textColor();
    case K::textColorResult:
        return label->textColorResult();
    case K::backgroundColor:
        return label->backgroundColor();
    case K::backgroundColorResult:
        return label->backgroundColorResult();
    case K::alignment:
        return label->alignment();
    case K::fontSize:
        return label->fontSize();
    case K::textDecorationBold:
        return label->bold();
    case K::textDecorationItalic:
        return label->italic();
    case K::textDecorationUnderline:
        return label->underline();
    case K::textDecorationStrikethrough:
        return label->strikethrough();
    // Already answered above; listed so that the switch names every case and needs no default.
    case K::backgroundImage:
        break;
    }
    return std::nullopt;
}

void setValueEditWrite(ReportItem& item, ReportItemLabelImageSetValueForType kind, const EditValue& value)
{
    using K = ReportItemLabelImageSetValueForType;
    if (kind == K::backgroundImage) {
        // Unlike the label properties, none is passed on here instead of being skipped. Reading an
        // item without a picture gives none, and writing that none back must reach setImage for an
        // undo to take a newly set picture away again. A value that is not a QImage has the same
        // effect.
        if (auto* image = dynamic_cast<ReportItemImage*>(&item))
            image->setImage(setValueEditOwn<QImage>(value));
        return;
    }
    auto* label = dynamic_cast<ReportItemLabel*>(&item);
    // An item that is no label is left untouched, matching the read, which gives none for it.
    if (!label)
        return;
    switch (kind) {
    case K::rotation:
        setValueEditKeep<double>(value, [label](double v) { label->setRotation(v); });
        // Commits whatever rotation the label has now, also when no value came and the rotation
        // was not set. Taking it back from the label, not from `value`, records what setRotation
        // actually left there. Without this line the next read would still give the rotation from
        // before the edit.
        label->setLastRotation(label->rotation());
        break;
    case K::shape:
        setValueEditKeep<ReportItemShapeType>(value, [label](ReportItemShapeType v) { label->setShape(v); });
        break;
    case K::drawStyle:
        setValueEditKeep<ReportItemDrawStyle>(value, [label](ReportItemDrawStyle v) { label->setDrawStyle(v); });
        break;
    case K::stringValue:
        setValueEditKeep<QString>(value, [label](const QString& v) { label->setStringValue(v); });
        break;
    case K::stringValueResult:
        setValueEditKeep<bool>(value, [label](bool v) { label->setStringValueResult(v); });
        break;
    case K::textColor:
        setValueEditKeep<QColor>(value, [label](const QColor& v) { label->setTextColor(v); });
        break;
    case K::textColorResult:
        setValueEditKeep<bool>(value, [label](bool v) { label->setTextColorResult(v); });
        break;
    case K::backgroundColor:
        setValueEditKeep<QColor>(value, [label](const QColor& v) { label->setBackgroundColor(v); });
        break;
    case K::backgroundColorResult:
        setValueEditKeep<bool>(value, [label](bool v) { label->setBackgroundColorResult(v); });
        break;
    case K::alignment:
        setValueEditKeep<TextContextAlignment>(value, [label](TextContextAlignment v) { label->setAlignment(v); });
        break;
    case K::fontSize:
        // The label's font size is a qint32, while the chart's font sizes are doubles; a double
        // sent here is dropped.
        setValueEditKeep<qint32>(value, [label](qint32 v) { label->setFontSize(v); });
        break;
    case K::textDecorationBold:
        setValueEditKeep<bool>(value, [label](bool v) { label->setBold(v); });
        break;
    case K::textDecorationItalic:
        setValueEditKeep<bool>(value, [label](bool v) { label->setItalic(v); });
        break;
    case K::textDecorationUnderline:
        setValueEditKeep<bool>(value, [label](bool v) { label->setUnderline(v); });
        break;
    case K::textDecorationStrikethrough:
        setValueEditKeep<bool>(value, [label](bool v) { label->setStrikethrough(v); });
        break;
    case K::backgroundImage:
        break;
    }
}

// The chart's flag and number options by case; null for the two cases that are no option.
bool* setValueEditChartFlag(ReportItemChart::Options& options, ReportItemChartSetValueForType kind)
{
    using K = ReportItemChartSetValueForType;
    // The pointer leads into the caller's `options`, so it lives no longer than that object, and a
    // write through it reaches the chart only when the options are set back.
    switch (kind) {
    case K::showLegend:
        return &options.showLegend;
    case K::showValueLabels:
        return &options.showValueLabels;
    case K::barAlwaysStartAt0:
        return &options.barAlwaysStartAt0;
    case K::barShowGrid:
        return &options.barShowGrid;
    case K::barShowAxis:
        return &options.barShowAxis;
    case K::barStacked:
        return &options.barStacked;
    case K::barShowTitles:
        return &options.barShowTitles;
    case K::barInverted:
        return &options.barInverted;
    // The number options end here too, so callers can try this lookup first and go on to
    // setValueEditChartNumber when it gives null.
    default:
        return nullptr;
    }
}

// The counterpart of setValueEditChartFlag for options of type double, with the same rule on the
// pointer's lifetime. No case is in both lookups, so the order in which they are tried does not
// change the result.
double* setValueEditChartNumber(ReportItemChart::Options& options, ReportItemChartSetValueForType kind)
{
    using K = ReportItemChartSetValueForType;
    switch (kind) {
    case K::legendFontSize:
        return &options.legendFontSize;
    case K::valueFontSize:
        return &options.valueFontSize;
    case K::titlesFontSize:
        return &options.titlesFontSize;
    case K::pieHoleRadius:
        return &options.pieHoleRadius;
    case K::pieStartAngle:
        return &options.pieStartAngle;
    case K::pieMaxAngle:
        return &options.pieMaxAngle;
    default:
        // Null for the flags and for chartType and resultOrder. A new option has to be added to
        // one of the two lookups, or it reads as none and writing it changes nothing.
        return nullptr;
    }
}

EditValue setValueEditRead(const ReportItem& item, ReportItemChartSetValueForType kind)
{
    const auto* chart = dynamic_cast<const ReportItemChart*>(&item);
    if (!chart)
        return std::nullopt;
    // The chart type and the result order are held by the chart itself and not in its options, so
    // they are answered before the lookups.
    if (kind == ReportItemChartSetValueForType::chartType)
        return chart->chartType();
    if (kind == ReportItemChartSetValueForType::resultOrder)
        return chart->resultOrder();
    // A copy, since the lookups take a changeable reference and the item is const here; the value
    // is read out of the copy before it goes away.
    auto options = chart->options();
    if (const bool* flag = setValueEditChartFlag(options, kind))
        return *flag;
    if (const double* number = setValueEditChartNumber(options, kind))
        return *number;
    return std::nullopt;
}

void setValueEditWrite(ReportItem& item, ReportItemChartSetValueForType kind, const EditValue& value)
{
    auto* chart = dynamic_cast<ReportItemChart*>(&item);
    if (!chart)
        return;
    // The type and the order have setters of their own and return early, so that the options are
    // not set again for them.
    if (kind == ReportItemChartSetValueForType::chartType) {
        setValueEditKeep<ReportItemChartType>(value, [chart](ReportItemChartType v) { chart->setChartType(v); });
        // The canvas shows the view of the current type again at its next drawing.
        chart->hideViews();
        return;
    }
    if (kind == ReportItemChartSetValueForType::resultOrder) {
        setValueEditKeep<ReportItemResultOrder>(
            value, [chart](ReportItemResultOrder v) { chart->setResultOrder(v); });
        return;
    }
    // Changes one field in a copy and sets the whole back: writing legendFontSize 14 replaces that
    // number and carries every other option over as it was.
    auto options = chart->options();
    if (bool* flag = setValueEditChartFlag(options, kind))
        setValueEditKeep<bool>(value, [flag](bool v) { *flag = v; });
    else if (double* number = setValueEditChartNumber(options, kind))
        setValueEditKeep<double>(value, [number](double v) { *number = v; });
    // Without this the change would stay in the local copy. It also runs when the value was none
    // or of the wrong type, and then sets the options just as they were read.
    chart->setOptions(options);
}

EditValue setValueEditRead(const ReportItem& item, ReportItemVariableSelectorSetValueForType kind)
{
    using K = ReportItemVariableSelectorSetValueForType;
    const auto* selector = dynamic_cast<const ReportItemVariableSelector*>(&item);
    if (!selector)
        return std::nullopt;
    switch (kind) {
    case K::variableName:
        // A selector with no variable chosen reads as none, which the write below can put back.
        if (!selector->variableName())
            return std::nullopt;
        return *selector->variableName();
    case K::variableValue:
        return selector->variableValue();
    case K::showHighlightValues:
        return selector->showHighlightValues();
    case K::showEventValues:
        return selector->showEventValues();
    case K::showCustomValues:
        return selector->showCustomValues();
    }
    return std::nullopt;
}

void setValueEditWrite(ReportItem& item, ReportItemVariableSelectorSetValueForType kind, const EditValue& value)
{
    using K = ReportItemVariableSelectorSetValueForType;
    auto* selector = dynamic_cast<ReportItemVariableSelector*>(&item);
    if (!selector)
        return;
    switch (kind) {
    case K::variableName:
        // None goes through to the selector instead of being skipped, so writing it takes the
        // chosen variable away, and undoing the first choice of a variable can return to no
        // choice. A value that is not a text does the same.
        selector->setVariableName(setValueEditOwn<QString>(value));
        break;
    case K::variableValue:
        // The selector writes the report variable on every set, the kept value included.
        selector->setVariableValue(setValueEditOwn<QString>(value).value_or(selector->variableValue()));
        break;
    case K::showHighlightValues:
        // The three flags follow the common rule: anything but a bool leaves them as they are.
        setValueEditKeep<bool>(value, [selector](bool v) { selector->setShowHighlightValues(v); });
        break;
    case K::showEventValues:
        setValueEditKeep<bool>(value, [selector](bool v) { selector->setShowEventValues(v); });
        break;
    case K::showCustomValues:
        setValueEditKeep<bool>(value, [selector](bool v) { selector->setShowCustomValues(v); });
        break;
    }
}

// The localization key of an undo name and the comment passed along with it. Both point to string
// literals, which live as long as the program, so the struct can be returned by value.
struct SetValueEditName {
    const char* key;
    const char* comment;
};

SetValueEditName setValueEditName(ReportItemSetValueForType kind)
{
    using K = ReportItemSetValueForType;
    switch (kind) {
    case K::rect:
        return { "change rect", "Change rect" };
    case K::size:
    // Height and width share the name of the whole size, as the single coordinates below share
    // that of the position, so the undo text does not tell which part was edited.
    case K::height:
    case K::width:
        return { "change size", "Change size" };
    case K::position:
    case K::positionX:
    case K::positionY:
        return { "change position", "Change position" };
    case K::valueFormatter:
        return { "change value formatter", "Change value formatter" };
    }
    return { "", "" };
}

// The overloads share one name and differ in the enumeration they take; actionName relies on that
// to find the right one.
SetValueEditName setValueEditName(ReportItemLabelImageSetValueForType kind)
{
    using K = ReportItemLabelImageSetValueForType;
    switch (kind) {
    case K::rotation:
        return { "change rotation", "Change rotation of items" };
    case K::shape:
        return { "change shape", "Change shape" };
    case K::drawStyle:
        return { "change draw style", "Change draw style" };
    case K::stringValue:
        return { "change string value", "Change string value" };
    case K::stringValueResult:
        return { "change overwrite string value with result", "Change overwrite string value with result" };
    case K::textColor:
        return { "change text colour", "change text colour" };
    case K::textColorResult:
        return { "change overwrite text colour with result", "change overwrite text colour with result" };
    case K::backgroundColor:
        return { "change background colour", "change background colour" };
    case K::backgroundColorResult:
        return { "change overwrite background colour with result", "change overwrite background colour with result" };
    case K::alignment:
        return { "change text alignment", "Change text alignment" };
    case K::fontSize:
        return { "change font size", "Change font size" };
    // All four decorations are undone under one name.
    case K::textDecorationBold:
    case K::textDecorationItalic:
    case K::textDecorationUnderline:
    case K::textDecorationStrikethrough:
        return { "change text decoration", "Change text decoration" };
    case K::backgroundImage:
        return { "change background image", "Change background image" };
    }
    return { "", "" };
}

// Each chart property has a name of its own, without grouping.
SetValueEditName setValueEditName(ReportItemChartSetValueForType kind)
{
    using K = ReportItemChartSetValueForType;
    switch (kind) {
    case K::chartType:
        return { "change chart type", "Change chart type" };
    case K::resultOrder:
        return { "change result order", "Change result order" };
    case K::showLegend:
        return { "change show legend", "Change show legend" };
    case K::showValueLabels:
        return { "change show value labels", "Change show value labels" };
    case K::legendFontSize:
        return { "change legend font size", "Change legend font size" };
    case K::valueFontSize:
        return { "change value font size", "Change value font size" };
    case K::titlesFontSize:
        return { "change titles font size", "Change titles font size" };
    case K::barAlwaysStartAt0:
        return { "change bar start at 0", "Change bar start at 0" };
    case K::barShowGrid:
        return { "change bar show grid", "Change bar show grid" };
    case K::barShowAxis:
        return { "change bar show axis", "Change bar show axis" };
    case K::barStacked:
        return { "change bar stacked", "Change bar stacked" };
    case K::barShowTitles:
        return { "change bar show titles", "Change bar show titles" };
    case K::barInverted:
        return { "change bar inverted", "Change bar inverted" };
    case K::pieHoleRadius:
        return { "change pie hole radius", "Change pie hole radius" };
    case K::pieStartAngle:
        return { "change pie hole start angle", "Change pie hole start angle" };
    case K::pieMaxAngle:
        return { "change pie max angle", "Change pie max angle" };
    }
    return { "", "" };
}

// The names for variable selectors; a new case needs one here besides its read and its write.
SetValueEditName setValueEditName(ReportItemVariableSelectorSetValueForType kind)
{
    using K = ReportItemVariableSelectorSetValueForType;
    switch (kind) {
    case K::variableName:
        return { "change variable name", "Change variable name" };
    case K::variableValue:
        return { "change variable test value", "Change variable test value" };
    case K::showHighlightValues:
        return { "change show highlight values", "Change show highlight values" };
    case K::showEventValues:
        return { "change show event values", "Change show event values" };
    case K::showCustomValues:
        return { "change show custom values", "Change show custom values" };
    }
    return { "", "" };
}

} // namespace

QString SetValueForReportItemType::actionName() const
{
    // The generic lambda is compiled once for each family in Case, and overload resolution picks
    // the function for the enumeration held. A new family therefore does not compile until it has
    // its own setValueEditName, setValueEditRead and setValueEditWrite.
    const SetValueEditName name = std::visit([](auto kind) { return setValueEditName(kind); }, m_case);
    return localized(name.key, name.comment);
}

std::optional<ReportItemEditValue> SetValueForReportItemType::getValue(
    const ReportItem& item, std::size_t valueType) const
{
    auto value = std::visit([&item](auto kind) { return setValueEditRead(item, kind); }, m_case);
    // Refuses a value whose alternative is not the one asked for. A font size is a qint32, index 8
    // of ReportItemEditValue; asked for as a double, index 1, it gives none. The getter made by
    // handler() depends on this check, since its std::get<T> would throw on another alternative.
    if (value && value->index() != valueType)
        return std::nullopt;
    return value;
}

void SetValueForReportItemType::setValue(ReportItem& item, const std::optional<ReportItemEditValue>& value) const
{
    // The captures by reference are sound because visit runs the lambda before it returns. The
    // type of `value` is not checked here: each write does that itself and decides what none means
    // for its property.
    std::visit([&item, &value](auto kind) { setValueEditWrite(item, kind, value); }, m_case);
}
