/*
 * Builds the label inspector's form, fills it from the selection and turns user input into edits
 * of the report. Most edits run through applyEdit(), which hands a callback the report and the
 * items to change. Filling works in two ways: fillFromItem() copies one label's values, while
 * fillFromItems() gathers a value from each label and lets the show helpers present them together.
 * Rotation takes its own path: a press saves the angles, a drag turns the labels directly, and the
 * release writes the final angle through the report. Popups store enum numbers as item data, so
 * the entry order and the enums must stay in step.
 */
#include "reports/ui/ReportInspectorLabelGeneral.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportItemLabel.h"
#include "scheme/ui/VariableTextField.h"
#include "widgets/ColorWell.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSlider>

#include <cmath>
#include <numbers>

namespace {

using LabelKind = ReportItemLabelImageSetValueForType;

// Turns radians into slider steps of a tenth of a degree, rounded to the nearest step: a quarter
// turn, pi/2, gives 90 * 10 = 900, and 0.01 radians is about 0.573 degrees, or 5.73 steps, which
// becomes 6.
int labelInspectorSliderValue(double radians)
{
    return static_cast<int>(
        std::lround(radians * 180 / std::numbers::pi * ReportInspectorLabelGeneral::rotationStepsPerDegree));
}

double labelInspectorRadians(int sliderValue)
{
    // The cast to double keeps the tenths: 455 steps are 45.5 degrees, where integer division
    // would give 45.
    return sliderValue / double(ReportInspectorLabelGeneral::rotationStepsPerDegree) * std::numbers::pi / 180;
}

} // namespace

ReportInspectorLabelGeneral::ReportInspectorLabelGeneral(QWidget* parent)
    : ReportInspector(parent)
{
    setObjectName(QStringLiteral("ReportInspectorLabelGeneral"));
    // The order matters: connectActions() and refresh() both use the widgets that buildControls()
    // creates.
    buildControls();
    connectActions();
    refresh();
}

void ReportInspectorLabelGeneral::buildControls()
{
    m_form = new QFormLayout(this);
    // Returns the widget it names, so naming and adding a row fit in one call.
    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    m_text = new VariableTextField(this);
    m_form->addRow(localized("Text", "report label inspector"), named(m_text, "text"));
    m_fontSize = new QLineEdit(this);
    // With this validator QLineEdit does not emit editingFinished for an empty field or for 0, so
    // such input never reaches the handler in connectActions().
    m_fontSize->setValidator(new QIntValidator(1, 999, m_fontSize));
    m_form->addRow(localized("Font size", "report label inspector"), named(m_fontSize, "fontSize"));
    m_textDecoration = new SegmentedControl({ localized("B", "report label inspector: bold"),
                                                localized("I", "report label inspector: italic"),
                                                localized("U", "report label inspector: underline"),
                                                localized("S", "report label inspector: strikethrough") },
        SegmentedControl::Tracking::selectAny, this);
    m_form->addRow(QString(), named(m_textDecoration, "textDecoration"));
    m_alignment = new QComboBox(this);
    const char* alignments[] = { "Top left", "Top centre", "Top right", "Middle left", "Centre", "Middle right",
        "Bottom left", "Bottom centre", "Bottom right" };
    // The tag is the number later cast to TextContextAlignment, so the names must follow that
    // enum's order. They run row by row through a three by three grid: "Middle right" is row 1,
    // column 2, so 1 * 3 + 2 = 5.
    for (int tag = 0; tag < 9; ++tag)
        m_alignment->addItem(localized(alignments[tag], "report label inspector, text alignment"), tag);
    m_form->addRow(localized("Alignment", "report label inspector"), named(m_alignment, "alignment"));
    m_textColor = new ColorWell(Qt::black, this);
    m_form->addRow(localized("Text colour", "report label inspector"), named(m_textColor, "textColor"));
    m_overwriteTextColor = new QCheckBox(localized("Text colour from result", "report label inspector"), this);
    m_form->addRow(QString(), named(m_overwriteTextColor, "overwriteTextColor"));
    m_overwriteText = new QCheckBox(localized("Text from result", "report label inspector"), this);
    m_form->addRow(QString(), named(m_overwriteText, "overwriteText"));
    // Left empty here: resetControls() fills in the shapes.
    m_shape = new QComboBox(this);
    m_form->addRow(localized("Shape", "report label inspector"), named(m_shape, "shape"));
    m_drawStyle = new QComboBox(this);
    const char* styles[] = { "None", "Fill and stroke", "Fill", "Stroke" };
    // As with the alignments, the position is the enum number: tag 2, "Fill", is cast to
    // ReportItemDrawStyle when chosen.
    for (int tag = 0; tag < 4; ++tag)
        m_drawStyle->addItem(localized(styles[tag], "report label inspector, draw style"), tag);
    m_form->addRow(localized("Draw style", "report label inspector"), named(m_drawStyle, "drawStyle"));
    m_backgroundColor = new ColorWell(Qt::white, this);
    m_form->addRow(localized("Background", "report label inspector"), named(m_backgroundColor, "backgroundColor"));
    m_overwriteBackground = new QCheckBox(localized("Background from result", "report label inspector"), this);
    m_form->addRow(QString(), named(m_overwriteBackground, "overwriteBackground"));
    m_valueFormat = new QComboBox(this);
    fillValueFormatPopup(*m_valueFormat);
    m_form->addRow(localized("Value format", "report label inspector"), named(m_valueFormat, "valueFormat"));
    m_rotation = new QSlider(Qt::Horizontal, this);
    // Half a turn either way, from -1800 to 1800 steps; QSlider holds any value set on it within
    // these bounds.
    m_rotation->setRange(-180 * rotationStepsPerDegree, 180 * rotationStepsPerDegree);
    // A page step is 150, or 15 degrees, while the default single step of 1 turns by a tenth of a
    // degree.
    m_rotation->setPageStep(15 * rotationStepsPerDegree);
    m_form->addRow(localized("Rotation", "report label inspector"), named(m_rotation, "rotation"));
}

void ReportInspectorLabelGeneral::connectActions()
{
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. The modified flag lets
        // only typed changes through, and clearing it before the edit keeps Enter followed by a
        // loss of focus from writing the same text twice.
        if (!m_text->isModified())
            return;
        m_text->setModified(false);
        const QString text = m_text->text();
        // The text is captured by reference, so the callback has to run before applyEdit()
        // returns.
        applyEdit([&text](Report& report, const auto& items) {
            report.setItemValueString(items, LabelKind::stringValue, text);
        });
    });
    connect(m_fontSize, &QLineEdit::editingFinished, this, [this] {
        if (!m_fontSize->isModified())
            return;
        m_fontSize->setModified(false);
        bool ok = false;
        // The text is parsed again because setText() bypasses the validator, so the field can hold
        // something that is not a number.
        const qint32 size = m_fontSize->text().toInt(&ok);
        if (!ok)
            return;
        applyEdit([size](Report& report, const auto& items) {
            report.setItemValueInt32(items, LabelKind::fontSize, size);
        });
    });
    connect(m_textDecoration, &SegmentedControl::segmentClicked, this,
        &ReportInspectorLabelGeneral::textDecorationClicked);
    connect(m_textColor, &ColorWell::colorChanged, this, [this](const QColor& colour) {
        applyEdit([&colour](Report& report, const auto& items) {
            report.setItemValueColor(items, LabelKind::textColor, colour);
        });
    });
    connect(m_backgroundColor, &ColorWell::colorChanged, this, [this](const QColor& colour) {
        applyEdit([&colour](Report& report, const auto& items) {
            report.setItemValueColor(items, LabelKind::backgroundColor, colour);
        });
    });
    const std::pair<QCheckBox*, LabelKind> switches[] = {
        { m_overwriteText, LabelKind::stringValueResult },
        { m_overwriteTextColor, LabelKind::textColorResult },
        { m_overwriteBackground, LabelKind::backgroundColorResult },
    };
    for (const auto& [box, kind] : switches) {
        // clicked is emitted for user clicks but not for setChecked(), so filling the boxes does
        // not come back as an edit. The box and kind are copied into the lambda because the table
        // is local and gone when this function returns.
        connect(box, &QCheckBox::clicked, this, [this, box = box, kind = kind] {
            const bool on = isOn(*box);
            applyEdit([this, on, kind](Report& report, const auto& items) {
                // The hook has to run before the switch is written, so that a subclass can prepare
                // the items; the image inspector clears their tint here.
                if (kind == LabelKind::backgroundColorResult)
                    willSetBackgroundResult(items);
                report.setItemValueBool(items, kind, on);
            });
        });
    }
    // activated is emitted when the user picks an entry, not when code changes the index, so
    // refilling the popup does not set shapes.
    connect(m_shape, &QComboBox::activated, this, &ReportInspectorLabelGeneral::shapeChosen);
    // The counts 4 here and 9 below equal the entries added in buildControls(), with tags 0 to 3
    // and 0 to 8; a new entry needs a new count.
    applyTagEdits(*m_drawStyle, 4, [](Report& report, const auto& items, int tag) {
        report.setItemValueDrawStyle(items, LabelKind::drawStyle, static_cast<ReportItemDrawStyle>(tag));
    });
    applyTagEdits(*m_alignment, 9, [](Report& report, const auto& items, int tag) {
        report.setItemValueAlignment(items, LabelKind::alignment, static_cast<TextContextAlignment>(tag));
    });
    applyTagEdits(*m_valueFormat, 10, [](Report& report, const auto& items, int tag) {
        report.setItemValueFormatterType(
            items, ReportItemSetValueForType::valueFormatter, static_cast<ReportValueFormatterType>(tag));
    });
    // During a drag the labels are turned directly, and only the release commits. The valueChanged
    // signals that arrive meanwhile are ignored by the isSliderDown() test below, so one drag does
    // not commit at each step.
    connect(m_rotation, &QSlider::sliderPressed, this, &ReportInspectorLabelGeneral::rotationPressed);
    connect(m_rotation, &QSlider::sliderMoved, this, &ReportInspectorLabelGeneral::rotationDragged);
    connect(m_rotation, &QSlider::sliderReleased, this, [this] { rotationCommitted(m_rotation->value()); });
    // Keys and clicks beside the knob step the slider without a drag: each step is committed at once.
    connect(m_rotation, &QSlider::valueChanged, this, [this](int value) {
        if (!m_rotation->isSliderDown())
            rotationCommitted(value);
    });
}

std::shared_ptr<ReportItemLabel> ReportInspectorLabelGeneral::selectedLabel() const
{
    return std::dynamic_pointer_cast<ReportItemLabel>(singleItem());
}

bool ReportInspectorLabelGeneral::inspects(const ReportItem& item) const
{
    return dynamic_cast<const ReportItemLabel*>(&item) != nullptr;
}

void ReportInspectorLabelGeneral::resetControls()
{
    // The shape popup is rebuilt from the full list, which also drops an extra entry added for
    // mixed shapes. The other popups keep their entries and lose only the "Multiple" one.
    m_shape->clear();
    for (const ReportItemShapeType shape : allReportItemShapeTypes())
        m_shape->addItem(localizedName(shape), static_cast<int>(shape));
    for (QComboBox* popup : { m_drawStyle, m_valueFormat, m_alignment })
        removeMultipleEntry(*popup);
    resetField(*m_text);
    resetField(*m_fontSize);
    for (QCheckBox* box : { m_overwriteText, m_overwriteBackground, m_overwriteTextColor })
        resetFlag(*box);
}

// The item must be a ReportItemLabel, as inspects() tests, because the cast result is used
// directly.
void ReportInspectorLabelGeneral::fillFromItem(const std::shared_ptr<ReportItem>& item)
{
    const auto label = std::dynamic_pointer_cast<ReportItemLabel>(item);
    // findData() gives -1 for a number the popup does not hold, which leaves it with no current
    // entry.
    m_shape->setCurrentIndex(m_shape->findData(static_cast<int>(label->shape())));
    m_drawStyle->setCurrentIndex(m_drawStyle->findData(static_cast<int>(label->drawStyle())));
    m_valueFormat->setCurrentIndex(m_valueFormat->findData(static_cast<int>(label->valueFormatter())));
    // A changed value emits valueChanged and so reaches rotationCommitted(), where the
    // editedItems() test decides whether anything is written.
    m_rotation->setValue(labelInspectorSliderValue(label->rotation()));
    m_text->setText(label->stringValue());
    m_text->setModified(false);
    const auto report = label->report();
    // A label without a report gets an empty list, so variables of an earlier selection do not
    // linger.
    m_text->setVariables(report ? report->variables() : std::vector<std::shared_ptr<HighlightVariable>> {});
    m_fontSize->setText(QString::number(label->fontSize()));
    m_fontSize->setModified(false);
    // The same order as the segments B, I, U and S.
    const bool decorations[] = { label->bold(), label->italic(), label->underline(), label->strikethrough() };
    for (int segment = 0; segment < 4; ++segment)
        m_textDecoration->setSelected(segment, decorations[segment]);
    m_alignment->setCurrentIndex(m_alignment->findData(static_cast<int>(label->alignment())));
    m_textColor->setColor(label->textColor());
    m_backgroundColor->setColor(label->backgroundColor());
    m_overwriteText->setChecked(label->stringValueResult());
    m_overwriteTextColor->setChecked(label->textColorResult());
    m_overwriteBackground->setChecked(label->backgroundColorResult());
    // Runs last and is virtual, so the image inspector's own rule applies when it is the one being
    // filled.
    updateEnabledControls();
}

void ReportInspectorLabelGeneral::fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    const auto labels = reportInspectorItemsOf<ReportItemLabel>(items);
    const auto shapes = reportInspectorValues<int>(labels, [](const auto& l) { return int(l.shape()); });
    // front() is undefined on an empty list, so shape number 0 is used there.
    if (reportInspectorAgree(shapes))
        m_shape->setCurrentIndex(m_shape->findData(shapes.empty() ? 0 : shapes.front()));
    else
        showPopup(*m_shape, shapes);
    showPopup(*m_drawStyle, reportInspectorValues<int>(labels, [](const auto& l) { return int(l.drawStyle()); }));
    showPopup(
        *m_valueFormat, reportInspectorValues<int>(labels, [](const auto& l) { return int(l.valueFormatter()); }));
    // Compares slider steps, not radians, so angles that round to the same tenth of a degree count
    // as equal: 0.785 and pi/4 both give 450.
    showSliderValue(*m_rotation,
        reportInspectorValues<int>(labels, [](const auto& l) { return labelInspectorSliderValue(l.rotation()); }));
    showText(*m_text, reportInspectorValues<QString>(labels, [](const auto& l) { return l.stringValue(); }));
    // The first label's report supplies the variables for the whole selection.
    const auto report = labels.empty() ? nullptr : labels.front()->report();
    m_text->setVariables(report ? report->variables() : std::vector<std::shared_ptr<HighlightVariable>> {});
    showText(*m_fontSize,
        labels.empty() ? std::vector<QString> { QStringLiteral("0") }
                       : reportInspectorValues<QString>(
                           labels, [](const auto& l) { return QString::number(l.fontSize()); }));
    const std::function<bool(const ReportItemLabel&)> decorations[] = {
        [](const ReportItemLabel& l) { return l.bold(); },
        [](const ReportItemLabel& l) { return l.italic(); },
        [](const ReportItemLabel& l) { return l.underline(); },
        [](const ReportItemLabel& l) { return l.strikethrough(); },
    };
    // A segment lights up only if every label has the decoration: one bold and one plain label
    // leave B off. For an empty list all_of() is true.
    for (int segment = 0; segment < 4; ++segment) {
        const auto& has = decorations[segment];
        m_textDecoration->setSelected(
            segment, std::all_of(labels.begin(), labels.end(), [&has](const auto& l) { return has(*l); }));
    }
    showPopup(*m_alignment, reportInspectorValues<int>(labels, [](const auto& l) { return int(l.alignment()); }));
    // A colour well shows one colour, so the first label's is used even when the others differ;
    // with no labels the wells keep what they had.
    if (!labels.empty()) {
        m_textColor->setColor(labels.front()->textColor());
        m_backgroundColor->setColor(labels.front()->backgroundColor());
    }
    showFlag(*m_overwriteText, reportInspectorValues<bool>(labels, [](const auto& l) { return l.stringValueResult(); }));
    showFlag(*m_overwriteTextColor,
        reportInspectorValues<bool>(labels, [](const auto& l) { return l.textColorResult(); }));
    showFlag(*m_overwriteBackground,
        reportInspectorValues<bool>(labels, [](const auto& l) { return l.backgroundColorResult(); }));
    // With several labels the rule enables the background controls; running it keeps them from staying as the
    // last single label left them.
    updateEnabledControls();
}

void ReportInspectorLabelGeneral::updateEnabledControls()
{
    const auto label = selectedLabel();
    // Only a single selected label with shape None disables the background controls. Without a
    // single label the pointer is null and they are enabled.
    const bool enabled = !label || label->shape() != ReportItemShapeType::None;
    for (QWidget* control : std::initializer_list<QWidget*> { m_overwriteBackground, m_backgroundColor, m_drawStyle })
        control->setEnabled(enabled);
}

void ReportInspectorLabelGeneral::textDecorationClicked(int segment)
{
    if (segment < 0 || segment > 3)
        return;
    const bool on = m_textDecoration->isSelected(segment);
    // Counts on from the bold kind: U is segment 2 and gives bold's number plus 2. The four
    // decoration kinds must therefore be consecutive and in segment order.
    const auto kind = static_cast<LabelKind>(static_cast<int>(LabelKind::textDecorationBold) + segment);
    applyEdit([on, kind](Report& report, const auto& items) { report.setItemValueBool(items, kind, on); });
}

void ReportInspectorLabelGeneral::shapeChosen()
{
    // The "Multiple" entry stands for no shape: choosing it changes nothing.
    const auto tag = selectedTag(*m_shape, static_cast<int>(allReportItemShapeTypes().size()));
    if (!tag)
        return;
    const auto shape = static_cast<ReportItemShapeType>(*tag);
    applyEdit([shape](Report& report, const auto& items) {
        report.setItemValueShape(items, LabelKind::shape, shape);
    });
    // Has to follow the edit, because the rule reads the shape from the label itself: after a
    // change to None the background controls go grey.
    updateEnabledControls();
}

void ReportInspectorLabelGeneral::rotationPressed()
{
    const auto items = editedItems();
    if (!items)
        return;
    // Dragging overwrites rotation() directly, so the starting angle has to be saved before the
    // first move or it would be lost.
    for (const auto& label : reportInspectorItemsOf<ReportItemLabel>(*items))
        label->setLastRotation(label->rotation());
}

void ReportInspectorLabelGeneral::rotationDragged(int value)
{
    const auto items = editedItems();
    if (!items)
        return;
    // Each label gets the same absolute angle, not an added turn: with value 300, labels at 10 and
    // 40 degrees both go to 30.
    for (const auto& label : reportInspectorItemsOf<ReportItemLabel>(*items))
        label->setRotation(labelInspectorRadians(value));
    noteEdit();
}

void ReportInspectorLabelGeneral::rotationCommitted(int value)
{
    const auto items = editedItems();
    if (!items)
        return;
    // Writes the angle to all edited items in one call to the report, unlike the drag, which sets
    // it label by label.
    report()->setItemValueCGFloat(*items, LabelKind::rotation, labelInspectorRadians(value));
}
