/*
 * Controls commit in one pattern: a signal of the widget calls a commit method, which reads the
 * stored value through the binding, returns if nothing was edited, and otherwise stores the new
 * value. The opacity field is the exception, as it hands its value to a slider instead of writing.
 * Showing a value must also reset the mark of an untouched control, either m_shownIndex or the
 * modified flag, or a value merely displayed would count as an edit. The name box has no such mark
 * and compares its text with the stored one.
 */
#include "reports/ui/ReportBlockControls.h"

#include "reports/ReportItem.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ui/ReportSlider.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLocale>

#include <cmath>

std::optional<QVariant> ReportBlockBinding::storedValue() const
{
    if (!m_block || !m_paramKey)
        return std::nullopt;
    // A key missing from the parameters gives an invalid QVariant inside the optional, so callers
    // can tell it from an unbound control, which gives nullopt.
    return m_block->params().value(*m_paramKey);
}

void ReportBlockBinding::write(const QVariant& value) const
{
    // Block and key must both be set here; the commit methods make sure of it by asking
    // storedValue() first.
    const QVariantMap previous = m_block->params();
    QVariantMap next = previous;
    if (value.isValid())
        next.insert(*m_paramKey, value);
    else
        next.remove(*m_paramKey);
    if (next == previous)
        return;
    m_block->setParams(next);
    // The step gets the parameters read back from the block after the change, next to the copy
    // taken before it.
    if (const auto owner = m_block->item())
        owner->setBlockParams(m_block, previous, m_block->params(), false);
}

namespace {

bool controlHoldsString(const QVariant& value)
{
    // A stored number 5 is not the text "5", so choosing that text goes on to a write.
    return value.typeId() == QMetaType::QString;
}

} // namespace

// --- ReportPopUpButton

ReportPopUpButton::ReportPopUpButton(const QString& key, QWidget* parent)
    : QComboBox(parent)
    , m_key(key)
{
    setObjectName(key + QStringLiteral("PopUp"));
    // The signal comes from a user's choice, not from setCurrentIndex(), so showing an entry
    // commits nothing.
    connect(this, &QComboBox::activated, this, [this] { commitValue(); });
    hide();
}

void ReportPopUpButton::addEntry(const QString& title, const std::optional<QString>& storedValue)
{
    // An entry without a stored value carries invalid data, which tells commitValue() to use the
    // title.
    addItem(title, storedValue ? QVariant(*storedValue) : QVariant());
}

void ReportPopUpButton::selectEntryTitled(const QString& title)
{
    setCurrentIndex(findText(title, Qt::MatchExactly));
    m_shownIndex = currentIndex();
}

void ReportPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    commitValue();
}

void ReportPopUpButton::commitValue()
{
    const auto stored = storedValue();
    const int index = currentIndex();
    // Nothing chosen since the value was shown: a missing value shown as its default stays missing.
    if (!stored || (index >= 0 && index == m_shownIndex))
        return;
    const QVariant custom = index >= 0 ? itemData(index) : QVariant();
    if (index >= 0 && controlHoldsString(*stored)) {
        const QString value = stored->toString();
        if ((custom.isValid() && custom.toString() == value) || itemText(index) == value)
            return;
    }
    if (index < 0)
        write(QVariant());
    else
        write(custom.isValid() ? custom.toString() : itemText(index));
    // A choice can be committed by the signal and by the closing list; the later commit finds this
    // index and stops.
    m_shownIndex = index;
}

// --- ReportNumberField

ReportNumberField::ReportNumberField(bool decimal, QWidget* parent)
    : QLineEdit(parent)
    , m_decimal(decimal)
{
    setObjectName(decimal ? QStringLiteral("numberField") : QStringLiteral("wholeNumberField"));
    connect(this, &QLineEdit::editingFinished, this, [this] { commitValue(); });
    hide();
}

void ReportNumberField::setNumber(double value)
{
    // The shortest exact form reads back as the same double, so 0.1 shows as 0.1 and not as a long
    // row of digits.
    setText(QLocale().toString(value, 'g', QLocale::FloatingPointShortest));
    setModified(false);
}

std::optional<double> ReportNumberField::number() const
{
    bool ok = false;
    // Where the comma is the decimal sign, "1,5" reads as 1.5 here; a text this notation refuses
    // gets a second try in the C one.
    double value = QLocale().toDouble(text().trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void ReportNumberField::commitValue()
{
    const auto stored = storedValue();
    // Only a typed number counts: a missing value shown as its default stays missing.
    if (isHidden() || !stored || !isModified())
        return;
    const auto value = number();
    // A text that is no number stores nothing; the field shows the stored number again at its next binding.
    if (!value)
        return;
    bool isNumber = false;
    const double old = stored->toDouble(&isNumber);
    // A number stored as text is replaced even when equal: "5" becomes 5.
    if (isNumber && stored->typeId() != QMetaType::QString && old == *value)
        return;
    write(*value);
}

// --- ReportCGFloatField

ReportCGFloatField::ReportCGFloatField(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setObjectName(QStringLiteral("alphaField"));
    setRange(0, 1);
    setDecimals(2);
    setSingleStep(0.01);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { commitValue(); });
    hide();
}

void ReportCGFloatField::showValue(double value)
{
    // A stored 0.456 shows as 0.46.
    setValue(std::round(value * 100) / 100);
    lineEdit()->setModified(false);
}

void ReportCGFloatField::commitValue()
{
    const auto stored = storedValue();
    // The field shows the stored value rounded; only a typed value counts, so that leaving it never rounds.
    if (isHidden() || !stored || !lineEdit()->isModified())
        return;
    // Cleared before the value is passed on, so a second end of editing without typing passes
    // nothing.
    lineEdit()->setModified(false);
    bool isNumber = false;
    const double old = stored->toDouble(&isNumber);
    // The trip through float turns 0.3 into about 0.3000000119, which equals a stored value only
    // if that one has single precision too.
    const double typed = static_cast<double>(static_cast<float>(value()));
    if (isNumber && old == typed)
        return;
    if (m_updateElement)
        m_updateElement->setDoubleValue(typed);
}

// --- ReportComboBox

ReportComboBox::ReportComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("highlightComboBox"));
    // This must come first: the line edit and the completer used below exist only in an editable
    // box.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(25);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { commitValue(); });
    connect(this, &QComboBox::activated, this, [this] { commitSelectedValue(); });
    hide();
}

void ReportComboBox::setType(ReportComboBoxType type)
{
    m_type = type;
    // Clearing and refilling the list changes the edit text, so the text is kept aside and put
    // back last, after the current row is reset.
    const QString text = currentText();
    const QSignalBlocker quiet(this);
    clear();
    if (m_dataSource && type != ReportComboBoxType::None) {
        const int count = m_dataSource->numberOfItems(type);
        for (int index = 0; index < count; ++index)
            addItem(m_dataSource->objectValue(type, index).value_or(QString()));
    }
    setCurrentIndex(-1);
    setEditText(text);
}

void ReportComboBox::commitValue()
{
    if (isHidden() || !storedValue())
        return;
    const QVariant stored = *storedValue();
    // A missing value is no string, so an empty box goes on to writeText(), where removing an
    // absent key changes nothing.
    if (controlHoldsString(stored) && stored.toString() == currentText())
        return;
    writeText();
}

void ReportComboBox::commitSelectedValue()
{
    const auto stored = storedValue();
    if (!stored)
        return;
    if (controlHoldsString(*stored) && m_dataSource) {
        // Rows match the data source's indexes because setType() adds the names in that order.
        const auto chosen = m_dataSource->objectValue(m_type, currentIndex());
        if (chosen && *chosen == stored->toString())
            return;
    }
    writeText();
}

void ReportComboBox::writeText()
{
    const QString text = currentText();
    write(text.isEmpty() ? QVariant() : QVariant(text));
}
