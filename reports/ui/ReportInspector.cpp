/*
 * Moves values both ways between a report's selection and the controls of a derived inspector.
 * refresh resets the controls and lets the derived class fill them, with m_filling set meanwhile.
 * User actions go through applyEdit, which asks editedItems for the selection and gets nothing
 * while that flag is set, so filling a control cannot write back to the items. The show helpers
 * display values that agree or differ, and the reset and remove helpers undo the "Multiple"
 * display before the next filling.
 */
#include "reports/ui/ReportInspector.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

// No refresh here: it calls pure virtual methods, so the derived constructor calls it once its
// controls exist.
ReportInspector::ReportInspector(QWidget* parent)
    : QWidget(parent)
    , m_multipleLocalizedString(localized("Multiple", "editing multiple items at once with more than one value"))
{
}

ReportInspector::~ReportInspector() = default;

void ReportInspector::setReport(std::shared_ptr<Report> report)
{
    m_report = std::move(report);
}

void ReportInspector::refresh()
{
    // Filling sets controls whose signals would otherwise come back as actions.
    m_filling = true;
    resetControls();
    if (m_report) {
        const auto selected = m_report->selectedItems();
        // True for an empty selection too, which then goes to fillFromItems with no items; a
        // selection holding one foreign item is not filled at all.
        const bool allInspected = std::all_of(
            selected.begin(), selected.end(), [this](const auto& item) { return inspects(*item); });
        if (selected.size() == 1 && allInspected)
            fillFromItem(selected.front());
        else if (allInspected)
            fillFromItems(selected);
    }
    m_filling = false;
}

std::optional<std::vector<std::shared_ptr<ReportItem>>> ReportInspector::editedItems() const
{
    if (!m_report || m_filling)
        return std::nullopt;
    auto selected = m_report->selectedItems();
    // One foreign item turns the whole action off; it is not skipped while the others are edited.
    for (const auto& item : selected) {
        if (!inspects(*item))
            return std::nullopt;
    }
    return selected;
}

void ReportInspector::noteEdit() const
{
    if (m_report)
        m_report->noteInspectorEdit();
}

void ReportInspector::applyEdit(
    const std::function<void(Report&, const std::vector<std::shared_ptr<ReportItem>>&)>& edit)
{
    const auto items = editedItems();
    // An empty selection is not stopped here: the edit runs with no items and the report still
    // notes it.
    if (!items)
        return;
    // The report stays alive while its edit runs, whatever an observer does with this inspector.
    const std::shared_ptr<Report> report = m_report;
    edit(*report, *items);
    report->noteInspectorEdit();
}

std::shared_ptr<ReportItem> ReportInspector::singleItem() const
{
    if (!m_report)
        return nullptr;
    const auto selected = m_report->selectedItems();
    if (selected.size() != 1 || !inspects(*selected.front()))
        return nullptr;
    return selected.front();
}

void ReportInspector::showPopup(QComboBox& popup, const std::vector<int>& rawValues) const
{
    if (reportInspectorAgree(rawValues)) {
        // Without items this looks for tag 0; a value that no entry carries gives -1, which leaves
        // the pop-up blank.
        const int index = popup.findData(rawValues.empty() ? 0 : rawValues.front());
        popup.setCurrentIndex(index);
        return;
    }
    popup.addItem(m_multipleLocalizedString);
    popup.setCurrentIndex(popup.count() - 1);
}

void ReportInspector::removeMultipleEntry(QComboBox& popup) const
{
    const int index = popup.findText(m_multipleLocalizedString);
    // Regular entries carry a tag, so one that happens to have the same title is kept.
    if (index >= 0 && !popup.itemData(index).isValid())
        popup.removeItem(index);
}

void ReportInspector::showText(QLineEdit& field, const std::vector<QString>& values) const
{
    field.setPlaceholderText(m_multipleLocalizedString);
    if (values.empty() || !reportInspectorAgree(values))
        field.setText(QString());
    else
        field.setText(values.front());
    field.setModified(false);
}

void ReportInspector::showFlag(QCheckBox& box, const std::vector<bool>& values)
{
    if (reportInspectorAgree(values)) {
        box.setChecked(!values.empty() && values.front());
        return;
    }
    // Undone by resetFlag; otherwise later clicks would keep passing through the mixed state.
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked);
}

void ReportInspector::showSliderValue(QSlider& slider, const std::vector<int>& values)
{
    slider.setValue(!values.empty() && reportInspectorAgree(values) ? values.front() : 0);
}

void ReportInspector::applyTagEdits(QComboBox& popup, int count,
    std::function<void(Report&, const std::vector<std::shared_ptr<ReportItem>>&, int tag)> edit)
{
    // The pop-up is held by reference, so it must live as long as this inspector. The signal comes
    // only from a user's choice, not from setCurrentIndex.
    connect(&popup, &QComboBox::activated, this, [this, &popup, count, edit = std::move(edit)] {
        const auto tag = selectedTag(popup, count);
        if (!tag)
            return;
        applyEdit([&edit, tag](Report& report, const auto& items) { edit(report, items, *tag); });
    });
}

std::optional<int> ReportInspector::selectedTag(const QComboBox& popup, int count)
{
    bool ok = false;
    // The "Multiple" entry has no data, so the conversion fails. With a count of 7, tag 6 passes
    // and 7 is refused.
    const int tag = popup.currentData().toInt(&ok);
    if (!ok || tag < 0 || tag >= count)
        return std::nullopt;
    return tag;
}

bool ReportInspector::isOn(const QCheckBox& box)
{
    return box.checkState() == Qt::Checked;
}

void ReportInspector::fillValueFormatPopup(QComboBox& popup)
{
    const char* formats[] = { "Number", "Hours:minutes:seconds", "Hours:minutes:seconds.milliseconds",
        "Minutes:seconds", "Minutes:seconds.milliseconds", "Hours", "Minutes", "Seconds", "Percentage",
        "Whole number" };
    // The position in the array becomes the tag, "Percentage" being 8, and callers cast it to the
    // formatter type: the order must follow that enum, and the bound the array's length.
    for (int tag = 0; tag < 10; ++tag)
        popup.addItem(localized(formats[tag], "report inspector, value format"), tag);
    // The longest title would widen the pane beyond its width.
    popup.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popup.setMinimumContentsLength(12);
}

void ReportInspector::resetField(QLineEdit& field)
{
    field.setPlaceholderText(QString());
}

void ReportInspector::resetFlag(QCheckBox& box)
{
    box.setTristate(false);
}
