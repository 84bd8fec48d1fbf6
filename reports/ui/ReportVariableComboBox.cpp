/*
 * Lets the user pick or type the value of a report variable. Picking arrives at
 * selectionChanged(), typing at editingEnded(); both check that item and report still exist and
 * then go through apply(). That stores the value in the item and the report's variables, tells the
 * delegate and gives up the focus. The item is held weakly, so the box can outlive it.
 */
#include "reports/ui/ReportVariableComboBox.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportItemDelegate.h"
#include "reports/ui/ReportWidgetFrame.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

ReportVariableComboBox* ReportVariableComboBox::of(
    const std::shared_ptr<ReportItemVariableSelector>& item, QWidget* parent)
{
    // An item keeps one box: a later call returns it and leaves `parent` unused.
    if (auto* existing = qobject_cast<ReportVariableComboBox*>(item->comboBox()))
        return existing;
    auto* box = new ReportVariableComboBox(item, parent);
    item->setComboBox(box);
    return box;
}

ReportVariableComboBox::ReportVariableComboBox(const std::shared_ptr<ReportItemVariableSelector>& item, QWidget* parent)
    : QComboBox(parent)
    , m_item(item)
    , m_values(new QStringListModel(this))
{
    setObjectName(QStringLiteral("reportVariableComboBox"));
    setEditable(true);
    // A typed value goes to the variable, not into the list of offered values.
    setInsertPolicy(QComboBox::NoInsert);
    setModel(m_values);
    auto* completer = new QCompleter(m_values, this);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer);
    setGeometry(reportWidgetFrame(item->frame()));
    const QString name = item->variableName().value_or(localized("Not set", "variable selector without a variable"));
    // With a variable named side, the empty field shows [side].
    lineEdit()->setPlaceholderText(QLatin1Char('[') + name + QLatin1Char(']'));
    reloadValues();
    // activated comes from a user's choice only, so refilling the list or setting the text does
    // not lead to apply().
    connect(this, &QComboBox::activated, this, [this](int index) { selectionChanged(index); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { editingEnded(); });
}

ReportItemDelegate* ReportVariableComboBox::reportDelegate() const
{
    // A delegate that is a QObject stops counting once its object pointer is null. One that is not
    // a QObject is returned as it was set, so it must be reset before it is destroyed.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_reportDelegate;
}

void ReportVariableComboBox::setReportDelegate(ReportItemDelegate* delegate)
{
    m_reportDelegate = delegate;
    // A cross-cast: null when the delegate's class does not also derive from QObject.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject;
}

void ReportVariableComboBox::reloadValues()
{
    const auto item = m_item.lock();
    const QString text = currentText();
    // With the item gone the list becomes empty, while the text in the field stays.
    m_values->setStringList(item ? item->offeredValues() : QStringList());
    // Refilling the model must not replace what the analyst sees or typed.
    setEditText(text);
}

void ReportVariableComboBox::showPopup()
{
    // The offered values may have changed since the last refill, so they are fetched again just
    // before the list opens.
    reloadValues();
    QComboBox::showPopup();
}

void ReportVariableComboBox::selectionChanged(int index)
{
    const auto item = m_item.lock();
    if (!item || !item->report()) {
        endEditing();
        return;
    }
    // The value comes from the item by its place in the list, not from the text in the field.
    const auto value = item->offeredValue(index);
    if (!value) {
        endEditing();
        return;
    }
    apply(*value);
}

void ReportVariableComboBox::editingEnded()
{
    const auto item = m_item.lock();
    if (!item || !item->report()) {
        endEditing();
        return;
    }
    apply(currentText());
}

// Both callers have checked the item, so it is used here without a check.
void ReportVariableComboBox::apply(const QString& value)
{
    const auto item = m_item.lock();
    // An unchanged value is not announced. This also ends the repeat call that can follow when
    // endEditing() takes the focus and the field reports editingFinished once more.
    if (value == item->variableValue()) {
        endEditing();
        return;
    }
    // The setter also sets the report variable when the item names one.
    item->setVariableValue(value);
    const auto report = item->report();
    const auto& name = item->variableName();
    if (report && name && report->globalVariables())
        report->globalVariables()->insert(*name, value);
    // Told last, when the item and the report's variables already hold the new value.
    if (auto* delegate = reportDelegate())
        delegate->variableChanged(report, item);
    endEditing();
}

void ReportVariableComboBox::endEditing()
{
    if (hasFocus() || lineEdit()->hasFocus())
        clearFocus();
}
