/*
 * Lets the user view and change the general options of the selected charts. Building the form
 * records each check box, font size field and slider in m_flags or m_numbers, together with the
 * kind the report's setters take and a pointer to the matching member of the options. Connecting
 * and filling then loop over these records, so an option added through the add methods needs no
 * further code there. A user's change passes through applyEdit to a setter of the report, while
 * refresh brings the charts' values back into the controls. The three pop-ups are handled one by
 * one, and updateEnabledControls greys out what does not apply to the selected chart type.
 */
#include "reports/ui/ReportInspectorChartGeneral.h"

#include "platform/Localized.h"
#include "reports/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

#include <cmath>

namespace {

using ChartKind = ReportItemChartSetValueForType;

// Written in the user's locale with up to six significant digits, so 12.5 appears as "12,5" where
// the comma is the decimal sign. The field's handler parses with the same locale; changing only
// one side would break reading the text back.
QString chartInspectorNumber(double value)
{
    return QLocale().toString(value, 'g', 6);
}

QString chartInspectorTypeTitle(ReportItemChartType type)
{
    // The stored name doubles as the translation key. The byte array is a named local so that the
    // pointer passed on stays valid during the call.
    const QByteArray name = storedName(type).toUtf8();
    return localized(name.constData(), "Name of the report item chart type.");
}

} // namespace

ReportInspectorChartGeneral::ReportInspectorChartGeneral(QWidget* parent)
    : ReportInspector(parent)
{
    setObjectName(QStringLiteral("ReportInspectorChartGeneral"));
    // The order matters: connectActions loops over the records that buildControls fills, and
    // refresh needs the controls. With no report set yet, refresh only resets, which gives the
    // chart type pop-up its entries.
    buildControls();
    connectActions();
    refresh();
}

// The kind and the member pointer must name the same option: the first is used for writing, the
// second for reading. A mismatched pair would show one option and change another.
QCheckBox* ReportInspectorChartGeneral::addFlag(
    const QString& title, const char* name, ChartKind kind, bool ReportItemChart::Options::*field)
{
    auto* box = new QCheckBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    m_form->addRow(QString(), box);
    m_flags.push_back({ box, kind, field });
    return box;
}

QLineEdit* ReportInspectorChartGeneral::addFontSize(
    const QString& title, const char* name, ChartKind kind, double ReportItemChart::Options::*field)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // With a validator set, the field sends editingFinished only for acceptable text. The empty
    // text shown for differing sizes is not acceptable, so leaving such a field untouched changes
    // nothing.
    edit->setValidator(new QDoubleValidator(1, 200, 2, edit));
    m_form->addRow(title, edit);
    m_numbers.push_back({ edit, kind, field });
    return edit;
}

// The slider works in whole steps from 0 to the maximum although the option is a double;
// fillFromItem rounds to the nearest step.
QSlider* ReportInspectorChartGeneral::addSlider(
    const QString& title, const char* name, int maximum, ChartKind kind, double ReportItemChart::Options::*field)
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, maximum);
    m_form->addRow(title, slider);
    m_numbers.push_back({ slider, kind, field });
    return slider;
}

void ReportInspectorChartGeneral::buildControls()
{
    using O = ReportItemChart::Options;
    m_form = new QFormLayout(this);
    m_chartType = new QComboBox(this);
    m_chartType->setObjectName(QStringLiteral("chartType"));
    m_form->addRow(localized("Chart type", "report chart inspector"), m_chartType);
    m_valueFormat = new QComboBox(this);
    m_valueFormat->setObjectName(QStringLiteral("valueFormat"));
    fillValueFormatPopup(*m_valueFormat);
    m_form->addRow(localized("Value format", "report chart inspector"), m_valueFormat);
    m_resultOrder = new QComboBox(this);
    m_resultOrder->setObjectName(QStringLiteral("resultOrder"));
    const char* orders[] = { "As computed", "Name ascending", "Name descending", "Colour ascending",
        "Colour descending", "Value ascending", "Value descending" };
    // The index is the tag that connectActions casts to ReportItemResultOrder, so "Value
    // descending" is 6. A new order needs a title at its enum position, and a higher bound both
    // here and in applyTagEdits.
    for (int tag = 0; tag < 7; ++tag)
        m_resultOrder->addItem(localized(orders[tag], "report chart inspector, result order"), tag);
    m_resultOrder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_resultOrder->setMinimumContentsLength(12);
    m_form->addRow(localized("Order", "report chart inspector"), m_resultOrder);

    // Each add call appends a row to the form, so the order of the calls is the order on screen.
    // The members keep the controls that are later enabled or reset by name.
    m_showLegend = addFlag(localized("Show legend", "report chart inspector"), "showLegend", ChartKind::showLegend,
        &O::showLegend);
    m_legendFontSize = addFontSize(localized("Legend font size", "report chart inspector"), "legendFontSize",
        ChartKind::legendFontSize, &O::legendFontSize);
    m_showValueLabels = addFlag(localized("Show value labels", "report chart inspector"), "showValueLabels",
        ChartKind::showValueLabels, &O::showValueLabels);
    m_labelFontSize = addFontSize(localized("Value font size", "report chart inspector"), "labelFontSize",
        ChartKind::valueFontSize, &O::valueFontSize);
    m_barAlwaysStartAt0 = addFlag(localized("Bars start at 0", "report chart inspector"), "barAlwaysStartAt0",
        ChartKind::barAlwaysStartAt0, &O::barAlwaysStartAt0);
    m_showTitles = addFlag(
        localized("Show titles", "report chart inspector"), "showTitles", ChartKind::barShowTitles, &O::barShowTitles);
    m_barTitlesFontSize = addFontSize(localized("Titles font size", "report chart inspector"), "barTitlesFontSize",
        ChartKind::titlesFontSize, &O::titlesFontSize);
    m_barShowAxis = addFlag(
        localized("Show axis", "report chart inspector"), "barShowAxis", ChartKind::barShowAxis, &O::barShowAxis);
    m_barShowGrid = addFlag(
        localized("Show grid", "report chart inspector"), "barShowGrid", ChartKind::barShowGrid, &O::barShowGrid);
    m_barInverted = addFlag(
        localized("Inverted", "report chart inspector"), "barInverted", ChartKind::barInverted, &O::barInverted);
    m_barStacked = addFlag(
        localized("Stacked", "report chart inspector"), "barStacked", ChartKind::barStacked, &O::barStacked);
    m_pieStartAngle = addSlider(localized("Start angle", "report chart inspector"), "pieStartAngle", 360,
        ChartKind::pieStartAngle, &O::pieStartAngle);
    m_pieMaxAngle = addSlider(localized("Angle", "report chart inspector"), "pieMaxAngle", 360,
        ChartKind::pieMaxAngle, &O::pieMaxAngle);
    m_pieHoleRadius = addSlider(localized("Hole", "report chart inspector"), "pieHoleRadius", 100,
        ChartKind::pieHoleRadius, &O::pieHoleRadius);
}

void ReportInspectorChartGeneral::connectActions()
{
    // Connected by hand rather than through applyTagEdits because the enabled controls must be
    // worked out again after the edit.
    connect(m_chartType, &QComboBox::activated, this, [this] {
        // The "Multiple" entry names no type: choosing it changes nothing.
        const auto tag = selectedTag(*m_chartType, 3);
        if (!tag)
            return;
        const auto type = static_cast<ReportItemChartType>(*tag);
        applyEdit([type](Report& report, const auto& items) {
            report.setItemValueChartType(items, ChartKind::chartType, type);
        });
        // Reads the chart types from the selection again, so it has to follow the edit.
        updateEnabledControls();
    });
    applyTagEdits(*m_resultOrder, 7, [](Report& report, const auto& items, int tag) {
        report.setItemValueResultOrder(items, ChartKind::resultOrder, static_cast<ReportItemResultOrder>(tag));
    });
    // The value format's kind comes from ReportItemSetValueForType, not from the chart's own enum
    // that the other actions use.
    applyTagEdits(*m_valueFormat, 10, [](Report& report, const auto& items, int tag) {
        report.setItemValueFormatterType(
            items, ReportItemSetValueForType::valueFormatter, static_cast<ReportValueFormatterType>(tag));
    });
    for (const FlagControl& flag : m_flags) {
        // The clicked signal comes from the user, not from setChecked. A click on a mixed box
        // turns it on, which sends true to all selected charts. Box and kind are copied, so the
        // handler does not depend on the record in m_flags.
        connect(flag.box, &QCheckBox::clicked, this, [this, box = flag.box, kind = flag.kind] {
            const bool on = isOn(*box);
            applyEdit([on, kind](Report& report, const auto& items) { report.setItemValueBool(items, kind, on); });
        });
    }
    for (const NumberControl& number : m_numbers) {
        const ChartKind kind = number.kind;
        // The records hold the control as a general widget; the cast tells a font size field from
        // a slider, which need different signals.
        if (auto* edit = qobject_cast<QLineEdit*>(number.control)) {
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, kind] {
                // Losing the focus also ends editing, so without this test tabbing through the
                // field would count as an edit.
                if (!edit->isModified())
                    return;
                // Cleared before the edit, so that Enter followed by a loss of focus commits the
                // typed value once.
                edit->setModified(false);
                bool ok = false;
                const double value = QLocale().toDouble(edit->text(), &ok);
                if (!ok)
                    return;
                applyEdit([value, kind](Report& report, const auto& items) {
                    report.setItemValueCGFloat(items, kind, value);
                });
            });
        } else if (auto* slider = qobject_cast<QSlider*>(number.control)) {
            // One step when the knob is let go (or a key moves it), not one per pixel of the drag.
            const auto commit = [this, slider, kind] {
                const double value = slider->value();
                applyEdit([value, kind](Report& report, const auto& items) {
                    report.setItemValueCGFloat(items, kind, value);
                });
            };
            connect(slider, &QSlider::sliderReleased, this, commit);
            // While the knob is held, changes are passed over and the release commits: a drag from
            // 0 to 90 gives one edit with 90. Filling the slider from code lands here as well with
            // the knob up; applyEdit drops that because refresh is still filling.
            connect(slider, &QSlider::valueChanged, this, [slider, commit] {
                if (!slider->isSliderDown())
                    commit();
            });
        }
    }
}

std::shared_ptr<ReportItemChart> ReportInspectorChartGeneral::selectedChart() const
{
    // Null when nothing or several items are selected, or when the one item is not a chart, since
    // casting a null pointer gives null.
    return std::dynamic_pointer_cast<ReportItemChart>(singleItem());
}

bool ReportInspectorChartGeneral::inspects(const ReportItem& item) const
{
    // The base asks this before filling and before editing, and the casts in fillFromItem rely on
    // it. Classes derived from the chart item pass too.
    return dynamic_cast<const ReportItemChart*>(&item) != nullptr;
}

void ReportInspectorChartGeneral::resetControls()
{
    // Built anew each time, which also drops an added "Multiple" entry. The other two pop-ups get
    // their entries once in buildControls, so only the extra entry is removed from them.
    m_chartType->clear();
    for (const auto type : { ReportItemChartType::Pie, ReportItemChartType::Bar, ReportItemChartType::HorizontalBar })
        m_chartType->addItem(chartInspectorTypeTitle(type), static_cast<int>(type));
    removeMultipleEntry(*m_resultOrder);
    removeMultipleEntry(*m_valueFormat);
    for (QLineEdit* field : { m_legendFontSize, m_labelFontSize, m_barTitlesFontSize })
        resetField(*field);
    for (const FlagControl& flag : m_flags)
        resetFlag(*flag.box);
    // Needed here as well, because no fill method follows when there is no report or the selection
    // holds another kind of item.
    updateEnabledControls();
}

void ReportInspectorChartGeneral::fillFromItem(const std::shared_ptr<ReportItem>& item)
{
    // Not null when called from refresh, which has already checked the item with inspects.
    const auto chart = std::dynamic_pointer_cast<ReportItemChart>(item);
    m_chartType->setCurrentIndex(m_chartType->findData(static_cast<int>(chart->chartType())));
    m_valueFormat->setCurrentIndex(m_valueFormat->findData(static_cast<int>(chart->valueFormatter())));
    m_resultOrder->setCurrentIndex(m_resultOrder->findData(static_cast<int>(chart->resultOrder())));
    const ReportItemChart::Options& options = chart->options();
    for (const FlagControl& flag : m_flags)
        flag.box->setChecked(options.*flag.field);
    for (const NumberControl& number : m_numbers) {
        if (auto* edit = qobject_cast<QLineEdit*>(number.control)) {
            edit->setText(chartInspectorNumber(options.*number.field));
            edit->setModified(false);
        } else if (auto* slider = qobject_cast<QSlider*>(number.control)) {
            // An option of 44.6 shows as 45. The rounded value is not written back to the chart,
            // since editing is off during a refresh.
            slider->setValue(static_cast<int>(std::lround(options.*number.field)));
        }
    }
    updateEnabledControls();
}

// Also runs for an empty selection: the pop-ups then look for tag 0, the fields show 0 and the
// boxes are off.
void ReportInspectorChartGeneral::fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    const auto charts = reportInspectorItemsOf<ReportItemChart>(items);
    // A pie and a bar chart selected together give two different values here, so the pop-up gains
    // and shows "Multiple".
    showPopup(*m_chartType, reportInspectorValues<int>(charts, [](const auto& c) { return int(c.chartType()); }));
    showPopup(*m_resultOrder, reportInspectorValues<int>(charts, [](const auto& c) { return int(c.resultOrder()); }));
    showPopup(
        *m_valueFormat, reportInspectorValues<int>(charts, [](const auto& c) { return int(c.valueFormatter()); }));
    for (const NumberControl& number : m_numbers) {
        auto* edit = qobject_cast<QLineEdit*>(number.control);
        if (!edit)
            continue; // the pie sliders keep what they showed
        const auto field = number.field;
        // The formatted texts are compared, not the doubles, so sizes that differ only beyond six
        // significant digits, such as 12 and 12.0000001, count as equal.
        showText(*edit,
            charts.empty() ? std::vector<QString> { chartInspectorNumber(0) }
                           : reportInspectorValues<QString>(charts,
                               [field](const auto& c) { return chartInspectorNumber(c.options().*field); }));
    }
    for (const FlagControl& flag : m_flags) {
        const auto field = flag.field;
        showFlag(*flag.box, reportInspectorValues<bool>(charts, [field](const auto& c) { return c.options().*field; }));
    }
    updateEnabledControls();
}

// Works from the report's selection rather than from the pop-up, so it can run after a reset, a
// fill or an edit. Controls named in neither list, such as the legend and value label ones, are
// never disabled here.
void ReportInspectorChartGeneral::updateEnabledControls()
{
    std::optional<ReportItemChartType> type;
    bool several = false;
    if (const auto items = report() ? std::optional(report()->selectedItems()) : std::nullopt) {
        for (const auto& item : *items) {
            const auto* chart = dynamic_cast<const ReportItemChart*>(item.get());
            if (!chart) {
                several = true;
                break;
            }
            // Each chart is compared with the one before it, and several stays set once two
            // differ. Standing and lying bars are different types, so selecting both disables the
            // bar controls as well as the pie ones.
            if (type && *type != chart->chartType())
                several = true;
            type = chart->chartType();
        }
    }
    const bool pie = !several && type == ReportItemChartType::Pie;
    // The test for a type is needed because an empty optional also compares unequal to Pie.
    // Without it an empty selection would enable the bar controls.
    const bool bar = !several && type && type != ReportItemChartType::Pie;
    for (QWidget* control : std::initializer_list<QWidget*> { m_pieMaxAngle, m_pieHoleRadius, m_pieStartAngle })
        control->setEnabled(pie);
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_showTitles, m_barTitlesFontSize, m_barShowGrid, m_barShowAxis, m_barStacked, m_barInverted,
             m_barAlwaysStartAt0 })
        control->setEnabled(bar);
}
