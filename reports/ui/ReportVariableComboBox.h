#pragma once

#include <QComboBox>
#include <QPointer>

#include <memory>

class QStringListModel;
class ReportItemDelegate;
class ReportItemVariableSelector;

// The editable combo box of a variable selector on the read-only canvas. It offers the item's values (read
// afresh whenever the list opens, and completed as the analyst types) and writes a chosen or typed value that
// differs from the item's into the item, the report variable it names and a multi-project report's global
// variables, then tells its delegate. Box and item hold each other weakly.
class ReportVariableComboBox : public QComboBox {
    Q_OBJECT
public:
    // The item's box, made on the first call: over the item's frame, with the placeholder "[name]" ("[Not set]"
    // without a name) and completion on.
    static ReportVariableComboBox* of(const std::shared_ptr<ReportItemVariableSelector>& item, QWidget* parent);

    std::shared_ptr<ReportItemVariableSelector> item() const { return m_item.lock(); }
    ReportItemDelegate* reportDelegate() const;
    // The canvas sets itself each time it draws the item; a delegate that is a QObject is forgotten when it goes.
    void setReportDelegate(ReportItemDelegate* delegate);

    // The offered value at the index was chosen; nothing outside the offered values.
    void selectionChanged(int index);
    // The typed text is the value.
    void editingEnded();
    // Fills the list with what the item offers now.
    void reloadValues();

    void showPopup() override;

private:
    explicit ReportVariableComboBox(const std::shared_ptr<ReportItemVariableSelector>& item, QWidget* parent);
    void apply(const QString& value);
    void endEditing();

    std::weak_ptr<ReportItemVariableSelector> m_item;
    ReportItemDelegate* m_reportDelegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QStringListModel* m_values = nullptr;
};
