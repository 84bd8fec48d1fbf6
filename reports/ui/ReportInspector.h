#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class Report;
class ReportItem;

// The base of the item inspectors of the report designer: the panel that shows the properties of the selected
// items of one kind and changes them on all of them at once through Report::setItemValue. Where the selected
// items disagree a control shows "Multiple" (an added pop-up entry, a placeholder, a mixed check box). Main thread
// only.
class ReportInspector : public QWidget {
    Q_OBJECT
public:
    ~ReportInspector() override;

    const std::shared_ptr<Report>& report() const { return m_report; }
    // Takes the report whose selection is shown; none leaves every action inert.
    void setReport(std::shared_ptr<Report> report);
    // Brings every control in line with the selection: the controls are reset, then filled from the one selected
    // item or from all selected items when every one is of the inspected kind.
    void refresh();
    const QString& multipleLocalizedString() const { return m_multipleLocalizedString; }

protected:
    explicit ReportInspector(QWidget* parent = nullptr);

    virtual bool inspects(const ReportItem& item) const = 0;
    // Takes back what a display of several items left behind.
    virtual void resetControls() = 0;
    virtual void fillFromItem(const std::shared_ptr<ReportItem>& item) = 0;
    virtual void fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items) = 0;

    // The selected items an action edits: none without a report, while the controls are being filled, or when a
    // selected item is not of the inspected kind.
    std::optional<std::vector<std::shared_ptr<ReportItem>>> editedItems() const;
    // What follows every action: one edit more of the report.
    void noteEdit() const;
    // An action: the edit over the edited items, then one edit more; nothing when there are no edited items.
    void applyEdit(const std::function<void(Report&, const std::vector<std::shared_ptr<ReportItem>>&)>& edit);
    // A pop-up's action: its chosen tag (one of `count`) goes to the edited items through `edit`; the "Multiple"
    // entry, which has no tag, changes nothing.
    void applyTagEdits(QComboBox& popup, int count,
        std::function<void(Report&, const std::vector<std::shared_ptr<ReportItem>>&, int tag)> edit);
    // The one selected item when it is of the inspected kind.
    std::shared_ptr<ReportItem> singleItem() const;

    // --- the several-item display rules
    // The entry whose data is the common raw value (0 without items), or an added "Multiple" entry without data.
    void showPopup(QComboBox& popup, const std::vector<int>& rawValues) const;
    void removeMultipleEntry(QComboBox& popup) const;
    // The common text with the "Multiple" placeholder, or empty text so that the placeholder shows.
    void showText(QLineEdit& field, const std::vector<QString>& values) const;
    // On or off as the common flag (off without items), or mixed.
    static void showFlag(QCheckBox& box, const std::vector<bool>& values);
    // The common value (0 without items), or 0.
    static void showSliderValue(QSlider& slider, const std::vector<int>& values);
    // The data of the selected entry, when it is a raw value within [0, count).
    static std::optional<int> selectedTag(const QComboBox& popup, int count);
    // True exactly when the box is on (off and mixed give false).
    static bool isOn(const QCheckBox& box);
    // The ten value formats, tagged with their raw values.
    static void fillValueFormatPopup(QComboBox& popup);
    // A text field, check box or slider that lost its "Multiple" display.
    static void resetField(QLineEdit& field);
    static void resetFlag(QCheckBox& box);

private:
    std::shared_ptr<Report> m_report;
    QString m_multipleLocalizedString;
    bool m_filling = false;
};

// Fewer than two distinct values: every value equals the first.
template <class T> bool reportInspectorAgree(const std::vector<T>& values)
{
    for (const T& value : values) {
        if (!(value == values.front()))
            return false;
    }
    return true;
}

// The items of the class among the items, in order.
template <class Item> std::vector<std::shared_ptr<Item>> reportInspectorItemsOf(
    const std::vector<std::shared_ptr<ReportItem>>& items)
{
    std::vector<std::shared_ptr<Item>> found;
    found.reserve(items.size());
    for (const auto& item : items) {
        if (auto typed = std::dynamic_pointer_cast<Item>(item))
            found.push_back(std::move(typed));
    }
    return found;
}

// One property read from each item.
template <class T, class Item, class Read>
std::vector<T> reportInspectorValues(const std::vector<std::shared_ptr<Item>>& items, Read read)
{
    std::vector<T> values;
    values.reserve(items.size());
    for (const auto& item : items)
        values.push_back(read(*item));
    return values;
}
