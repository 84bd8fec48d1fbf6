// The parameter rows of each block kind: text on a block that is not selected, bound controls on the selected one.
// A choice shows what the engine reads from the stored value, so that the canvas never shows another setting than
// the one the figures use.
#include "reports/ui/ReportProgrammingView.h"

#include "drawing/QorlColorPanel.h"
#include "platform/Localized.h"
#include "reports/ReportItem.h"
#include "reports/VPCombine.h"
#include "reports/VPConditional.h"
#include "reports/VPEndPoint.h"
#include "reports/VPLimit.h"
#include "reports/VPRange.h"
#include "reports/ui/ReportColorWell.h"
#include "reports/ui/ReportSlider.h"
#include "services/VariantExtensions.h"

#include <QPainter>

#include <cmath>

namespace {

// A missing key and a value that isStringValue turns down both come back as an empty string, so
// callers handle them the same way: with a placeholder, or with the default of an enum.
QString rowString(const QVariantMap& params, const char* key)
{
    const QVariant value = params.value(QString::fromLatin1(key));
    return isStringValue(value) ? value.toString() : QString();
}

// No default is chosen here because the callers differ: opacity and the limit fields fall back to
// 1, the ends of a range to 0, and the text of a Number block to a placeholder.
std::optional<double> rowNumber(const QVariantMap& params, const char* key)
{
    const QVariant value = params.value(QString::fromLatin1(key));
    if (!isNumberValue(value))
        return std::nullopt;
    return value.toDouble();
}

// Shortest text that reads back as the same number, always with a fraction part: 0 gives "0.0".
QString rowRangeNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 5 becomes "5.0", 0.25 stays as it is, and a text with an exponent such as 1e+30 is left
    // alone. The isfinite test is needed because "inf" and "nan" contain neither a point nor an
    // "e" and would otherwise gain a fraction.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString rowWholeNumber(double value)
{
    return std::isfinite(value) ? QString::number(std::trunc(value), 'f', 0) : QStringLiteral("??");
}

// A missing or unknown name counts as Count. The text rows and the pop-ups both read the filter
// through here, so a block shows the same setting whether or not it is selected.
VPEndPointFilterType rowFilter(const QVariantMap& params)
{
    return VPEndPoint::filterType(rowString(params, "filter")).value_or(VPEndPointFilterType::Count);
}

// Falls back to Automatic when the stored name is missing or unknown; used for end points on
// charts only.
VPEndPointLabelType rowLabel(const QVariantMap& params)
{
    return VPEndPoint::labelType(rowString(params, "label")).value_or(VPEndPointLabelType::Automatic);
}

// Shared by Range and Overlap blocks, with contain for a missing or unknown name.
VPRangeType rowRange(const QVariantMap& params)
{
    return VPRange::rangeType(rowString(params, "rangeType")).value_or(VPRangeType::contain);
}

// Falls back to add when the stored name is missing or unknown.
VPCombineType rowCombine(const QVariantMap& params)
{
    return VPCombine::combineType(rowString(params, "combineType")).value_or(VPCombineType::add);
}

// The placeholder is looked up only for an empty text; a text of blanks is not empty and is shown
// as it stands.
QString rowPlaceholder(const QString& text, const char* empty, const char* comment)
{
    return text.isEmpty() ? localized(empty, comment) : text;
}

QString rowTypeNamePlaceholder()
{
    return localized("Type name...", "Type in a name placeholder in VP Block");
}

} // namespace

// The type is compared exactly, because QVariant would also convert a string to a colour. A colour
// stored as text therefore shows as white, as does a missing one.
QColor ReportProgrammingView::storedColor(const ReportItemVPBlock& block)
{
    const QVariant stored = block.params().value(QStringLiteral("color"));
    return stored.typeId() == QMetaType::QColor ? stored.value<QColor>() : QColor(Qt::white);
}

// A block without an item counts as not being a chart and gets the single filter row.
bool ReportProgrammingView::isChartEndPoint(const ReportItemVPBlock& block) const
{
    const auto item = block.item();
    return item && item->type() == ReportItemType::chart;
}

// Blocks that show no parameters have their title at 42, the others at 20 to leave room below. A
// selected Limit block moves it up to 10, since its pop-up starts at 30 while the controls of the
// other kinds start at 40 or lower.
double ReportProgrammingView::titleOffset(const ReportItemVPBlock& block) const
{
    switch (block.type()) {
    case VPType::Timeline:
    case VPType::Exclusive:
        return 42;
    case VPType::EndPoint:
        return block.endPointType() == VPEndPointType::Background ? 42 : 20;
    case VPType::Limit:
        return block.selected() ? 10 : 20;
    default:
        return 20;
    }
}

// A lone row is placed at 60, a pair at 45 or 50 and 70. An empty result means that the block has
// no text to draw. The values come from the same readers as in placeControls, so a new parameter
// has to be added in both.
std::vector<ReportProgrammingView::TextRow> ReportProgrammingView::textRows(const ReportItemVPBlock& block) const
{
    const QVariantMap& params = block.params();
    switch (block.type()) {
    case VPType::Highlights:
    case VPType::ContainsEvent:
    case VPType::ContainsTimedEvent:
        return { { rowString(params, "name").isEmpty() ? rowTypeNamePlaceholder() : rowString(params, "name"), 60 } };
    case VPType::Opacity:
        // Always two decimals: 0.5 gives "0.50" and a missing opacity "1.00".
        return { { QString::asprintf("%.2f", rowNumber(params, "opacity").value_or(1)), 60 } };
    case VPType::EndPoint:
        if (block.endPointType() == VPEndPointType::Background)
            return {};
        if (isChartEndPoint(block))
            return { { VPEndPoint::localizedName(rowFilter(params)), 50 },
                { VPEndPoint::localizedName(rowLabel(params)), 70 } };
        return { { VPEndPoint::localizedName(rowFilter(params)), 60 } };
    case VPType::Label:
        return { { rowPlaceholder(rowString(params, "label"), "Type label...", "Type in a label placeholder in VP Block"),
            60 } };
    case VPType::Combine:
        return { { VPCombine::localizedName(rowCombine(params)), 60 } };
    case VPType::Conditional:
    case VPType::Percentage: {
        // Filter, type and value are read together by VPCondition, here and in placeControls, so
        // its defaults hold for the text and for the controls.
        const VPCondition condition = VPCondition::fromParams(params);
        return { { VPEndPoint::localizedName(condition.filter), 45 },
            { VPCondition::storedName(condition.type) + QLatin1Char(' ') + rowWholeNumber(condition.value), 70 } };
    }
    case VPType::Limit: {
        const VPLimit limit({}, params);
        return { { VPLimit::localizedName(limit.type), 45 },
            { QStringLiteral("Start: %1, Limit: %2").arg(limit.start).arg(limit.limit), 70 } };
    }
    case VPType::Range:
        // With a start of 1.5 and no end stored, the second row reads "1.5s - 0.0s".
        return { { VPRange::localizedName(rowRange(params)), 45 },
            { rowRangeNumber(rowNumber(params, "start").value_or(0)) + QStringLiteral("s - ")
                    + rowRangeNumber(rowNumber(params, "end").value_or(0)) + QStringLiteral("s"),
                70 } };
    case VPType::Overlap:
        return { { VPRange::localizedName(rowRange(params)), 45 },
            { rowString(params, "name").isEmpty() ? rowTypeNamePlaceholder() : rowString(params, "name"), 70 } };
    case VPType::Number: {
        // No default here: a stored 0 shows "0.0", while a missing number shows the placeholder.
        const auto number = rowNumber(params, "number");
        return { { number ? rowRangeNumber(*number)
                          : localized("Type a number...", "Type in a number placeholder in VP Block"),
            60 } };
    }
    case VPType::Color:
    case VPType::Timeline:
    case VPType::Exclusive:
        break;
    }
    return {};
}

// --- controls of the selected block

void ReportProgrammingView::placeControls(const Block& block)
{
    // The controls are members shared by all blocks. The place functions move and bind them on
    // each call but, apart from the links and keys noted there, fill them only while hidden.
    // Placing again thus follows a moved block without overwriting an edit; a control has to be
    // hidden before these functions load another block's value into it.
    const QVariantMap& params = block->params();
    switch (block->type()) {
    case VPType::Highlights:
        placeNameBox(block, ReportComboBoxType::Highlight, QStringLiteral("name"), { 5, 55 });
        break;
    case VPType::ContainsEvent:
        placeNameBox(block, ReportComboBoxType::Event, QStringLiteral("name"), { 5, 55 });
        break;
    case VPType::ContainsTimedEvent:
        placeNameBox(block, ReportComboBoxType::TimedEvent, QStringLiteral("name"), { 5, 55 });
        break;
    case VPType::Label:
        // The same box and list type as for Highlights, but bound to the "label" parameter.
        placeNameBox(block, ReportComboBoxType::Highlight, QStringLiteral("label"), { 5, 55 });
        break;
    case VPType::Color:
        placeColor(block);
        break;
    case VPType::Opacity:
        placeOpacity(block);
        break;
    case VPType::EndPoint:
        if (block->endPointType() == VPEndPointType::Background)
            break;
        // A chart has a filter and a label to choose, each with its own pop-up; other items have
        // the filter alone, in a third pop-up.
        if (isChartEndPoint(*block)) {
            placePopUp(m_reportFilterPopUpButton, block, VPEndPoint::localizedName(rowFilter(params)), { 5, 45 });
            placePopUp(m_reportLabelPopUpButton, block, VPEndPoint::localizedName(rowLabel(params)), { 5, 70 });
        } else {
            placePopUp(m_reportFilterLabelPopUpButton, block, VPEndPoint::localizedName(rowFilter(params)), { 5, 55 });
        }
        break;
    case VPType::Combine:
        placePopUp(m_combineTypePopUpButton, block, VPCombine::localizedName(rowCombine(params)), { 5, 60 });
        break;
    case VPType::Conditional:
    case VPType::Percentage: {
        const VPCondition condition = VPCondition::fromParams(params);
        placePopUp(block->type() == VPType::Conditional ? m_conditionalFilterPopUpButton : m_percentageFilterPopUpButton,
            block, VPEndPoint::localizedName(condition.filter), { 5, 40 });
        placePopUp(m_reportConditionalTypePopUpButton, block, VPCondition::storedName(condition.type), { 5, 70 });
        // m_numberField1 also serves Limit and Range blocks, each time under another parameter
        // key.
        placeNumber(m_numberField1, block, QStringLiteral("conditionalValue"), condition.value, { 75, 70 });
        break;
    }
    case VPType::Limit: {
        const VPLimit limit({}, params);
        placePopUp(m_limitTypePopUpButton, block, VPLimit::localizedName(limit.type), { 5, 30 });
        placeNumber(m_numberField1, block, QStringLiteral("startValue"), rowNumber(params, "startValue").value_or(1),
            { 5, 70 });
        placeNumber(m_numberField2, block, QStringLiteral("limitValue"), rowNumber(params, "limitValue").value_or(1),
            { 75, 70 });
        break;
    }
    case VPType::Range:
        placePopUp(m_rangeTypePopUpButton, block, VPRange::localizedName(rowRange(params)), { 5, 40 });
        placeNumber(m_numberField1, block, QStringLiteral("start"), rowNumber(params, "start").value_or(0), { 5, 70 });
        placeNumber(m_numberField2, block, QStringLiteral("end"), rowNumber(params, "end").value_or(0), { 75, 70 });
        break;
    case VPType::Overlap:
        placePopUp(m_rangeTypePopUpButton, block, VPRange::localizedName(rowRange(params)), { 5, 40 });
        placeNameBox(block, ReportComboBoxType::Highlight, QStringLiteral("name"), { 5, 65 });
        break;
    case VPType::Number:
        placeNumber(m_numberField, block, QStringLiteral("number"), rowNumber(params, "number").value_or(0), { 5, 55 });
        break;
    case VPType::Timeline:
    case VPType::Exclusive:
        break;
    }
}

void ReportProgrammingView::drawLimitCaptions(QPainter& painter, const ReportItemVPBlock& block) const
{
    // The boxes end at 68, just above the two number fields that placeControls puts at 70, and
    // start at the same 5 and 75.
    const QPointF origin = block.position();
    painter.save();
    painter.setPen(Qt::black);
    for (const auto& [caption, x] : { std::pair { "Start", 5.0 }, std::pair { "Limit", 75.0 } }) {
        const QRectF box(origin.x() + x, origin.y() + 53, 50, 15);
        // Cuts a caption wider than its 50 points. Each call replaces the clip before it;
        // intersecting them would leave nothing for the second caption, as the boxes do not
        // overlap. The restore below brings back the caller's clip and pen.
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromLatin1(caption));
    }
    painter.restore();
}

void ReportProgrammingView::placeNameBox(const Block& block, ReportComboBoxType type, const QString& key, QPointF origin)
{
    ReportComboBox* box = m_highlightComboBox;
    box->move((block->position() + origin).toPoint());
    box->setBlock(block);
    if (box->isHidden()) {
        box->setParamKey(key);
        box->setType(type);
        // The temporary byte array lives until the end of this statement, long enough for
        // rowString to read the key.
        box->setEditText(rowString(block->params(), key.toLatin1().constData()));
        box->show();
    }
}

// The title has to come from the same naming function as the text rows use, since the entry is
// selected by its title and not by a stored value.
void ReportProgrammingView::placePopUp(ReportPopUpButton* popUp, const Block& block, const QString& title, QPointF origin)
{
    popUp->move((block->position() + origin).toPoint());
    popUp->setBlock(block);
    if (popUp->isHidden()) {
        // A pop-up brings its own key, unlike the number fields and the name box, which get theirs
        // from the caller.
        popUp->setParamKey(popUp->key());
        popUp->selectEntryTitled(title);
        popUp->show();
    }
}

void ReportProgrammingView::placeNumber(
    ReportNumberField* field, const Block& block, const QString& key, double value, QPointF origin)
{
    field->move((block->position() + origin).toPoint());
    field->setBlock(block);
    // For a visible field the value passed in is ignored, so a number being typed survives another
    // placing.
    if (field->isHidden()) {
        field->setParamKey(key);
        field->setNumber(value);
        field->show();
    }
}

void ReportProgrammingView::placeOpacity(const Block& block)
{
    // Read once for both controls, so that the field and the slider start from the same number.
    const double opacity = rowNumber(block->params(), "opacity").value_or(1);
    const QString key = QStringLiteral("opacity");
    m_alphaField->move((block->position() + QPointF(5, 65)).toPoint());
    m_alphaField->setBlock(block);
    if (m_alphaField->isHidden()) {
        m_alphaField->setUpdateElement(m_alphaSlider);
        m_alphaField->setParamKey(key);
        m_alphaField->showValue(opacity);
        m_alphaField->show();
    }
    m_alphaSlider->move((block->position() + QPointF(5, 40)).toPoint());
    // Tested apart from the field: each of the two is filled when it is itself hidden.
    if (m_alphaSlider->isHidden()) {
        // Bound after the value is shown, so that showing it writes nothing.
        m_alphaSlider->setBlock(nullptr);
        m_alphaSlider->setParamKey(key);
        m_alphaSlider->setDoubleValue(opacity);
        m_alphaSlider->show();
    }
    // Kept while bound: binding again would forget a drag under way.
    if (m_alphaSlider->block() != block)
        m_alphaSlider->setBlock(block);
    // The field was linked to the slider above; this is the link in the other direction.
    if (m_alphaSlider->updateElement() != m_alphaField)
        m_alphaSlider->setUpdateElement(m_alphaField);
}

void ReportProgrammingView::placeColor(const Block& block)
{
    m_colorField->move((block->position() + QPointF(5, 55)).toPoint());
    m_colorField->setBlock(block);
    m_colorField->setParamKey(QStringLiteral("color"));
    if (m_colorField->isHidden()) {
        // Shown before it is bound to the panel: showing the stored colour is no edit.
        const QSignalBlocker quiet(m_colorField);
        // Naming the base class runs ColorWell's own setColor, whatever a derived well defines
        // under that name.
        m_colorField->ColorWell::setColor(storedColor(*block));
        m_colorField->show();
    }
    QorlColorPanel& panel = QorlColorPanel::shared();
    // The panel is shared, so it is taken over only when it serves another target. The former
    // target and callback are cleared first, so that neither is still set when takeColorPanel
    // runs.
    if (panel.target() != m_colorField) {
        panel.setTarget(nullptr);
        panel.setCallback(nullptr);
        m_colorField->takeColorPanel();
    }
}
