#pragma once

#include "reports/ui/ReportSlider.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class ReportItemVPBlock;

// The editing controls the block canvas lays over a selected block, one per kind of parameter row. Each is bound to
// one block and one key of its parameters, and writes a changed value back as one undoable step ("VP block change
// params"); an unchanged value writes nothing. Unbound (no block or no key) a control edits nothing.

// Binding shared by every control: the block strongly (the canvas unbinds it before the block can go) and the key.
class ReportBlockBinding {
public:
    const std::shared_ptr<ReportItemVPBlock>& block() const { return m_block; }
    void setBlock(std::shared_ptr<ReportItemVPBlock> block) { m_block = std::move(block); }
    const std::optional<QString>& paramKey() const { return m_paramKey; }
    void setParamKey(std::optional<QString> key) { m_paramKey = std::move(key); }

protected:
    // The stored value, if bound.
    std::optional<QVariant> storedValue() const;
    // Stores `value` under the key (an invalid value removes the key) as one step of the block's item; a block
    // whose item is gone keeps the value without a step, and parameters left as they were make no step.
    void write(const QVariant& value) const;

private:
    std::shared_ptr<ReportItemVPBlock> m_block;
    std::optional<QString> m_paramKey;
};

// A choice: each entry shows a title and stores its value (the title itself where none is given).
class ReportPopUpButton : public QComboBox, public ReportBlockBinding {
    Q_OBJECT
public:
    explicit ReportPopUpButton(const QString& key, QWidget* parent = nullptr);

    void addEntry(const QString& title, const std::optional<QString>& storedValue = std::nullopt);
    // Shows the first entry with that title (none when there is no such entry) as the bound value.
    void selectEntryTitled(const QString& title);
    // Writes the selected entry's value unless it is still the entry shown at binding or the block holds it (by
    // value or, failing that, by title).
    void commitValue();
    // The key the canvas binds it to.
    const QString& key() const { return m_key; }

    // Closing the list, chosen or not, commits.
    void hidePopup() override;

private:
    QString m_key;
    int m_shownIndex = -1;
};

// A number. It shows the stored number in full, so that leaving an untouched field never rounds it.
class ReportNumberField : public QLineEdit, public ReportBlockBinding {
    Q_OBJECT
public:
    ReportNumberField(bool decimal, QWidget* parent = nullptr);

    bool isDecimal() const { return m_decimal; }
    void setNumber(double value);
    // The number the text reads as, in the user's or the C notation; nothing for a text that is no number.
    std::optional<double> number() const;
    // Writes a typed number while the field is shown and the number differs from the stored one.
    void commitValue();

private:
    bool m_decimal;
};

// The opacity as text beside its slider: a typed value moves the slider, which does the writing.
class ReportCGFloatField : public QDoubleSpinBox, public ReportBlockBinding {
    Q_OBJECT
public:
    explicit ReportCGFloatField(QWidget* parent = nullptr);

    ReportSlider* updateElement() const { return m_updateElement.data(); }
    void setUpdateElement(ReportSlider* slider) { m_updateElement = slider; }
    // Shows the value rounded to two places as the untouched state of the field.
    void showValue(double value);
    // Passes a typed value that differs from the stored one to the slider.
    void commitValue();

private:
    QPointer<ReportSlider> m_updateElement;
};

enum class ReportComboBoxType { None, Highlight, Event, TimedEvent };

// Answers the name lists of a combo box by its kind.
class ReportComboBoxDataSource {
public:
    virtual ~ReportComboBoxDataSource() = default;
    virtual int numberOfItems(ReportComboBoxType type) const = 0;
    virtual std::optional<QString> objectValue(ReportComboBoxType type, int index) const = 0;
    virtual int indexOfItem(ReportComboBoxType type, const QString& value) const = 0;
};

// A name: typed, completed from, or chosen among the names of its kind.
class ReportComboBox : public QComboBox, public ReportBlockBinding {
    Q_OBJECT
public:
    explicit ReportComboBox(QWidget* parent = nullptr);

    ReportComboBoxType type() const { return m_type; }
    // Takes the kind and fills the list from the data source.
    void setType(ReportComboBoxType type);
    void setDataSource(const ReportComboBoxDataSource* source) { m_dataSource = source; }
    // Writes the text while the box is shown (an empty text removes the key) unless the block holds it.
    void commitValue();
    // A name chosen in the list: writes unless it is the stored one.
    void commitSelectedValue();

private:
    void writeText();

    ReportComboBoxType m_type = ReportComboBoxType::None;
    const ReportComboBoxDataSource* m_dataSource = nullptr;
};
