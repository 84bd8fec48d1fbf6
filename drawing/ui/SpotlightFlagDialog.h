#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;

// The sheet that asks for a spotlight flag's three lines (name, number, note). Ok with at least one line that holds
// more than spaces hands the three lines, in field order, to the completion; Cancel, or Ok with every line empty,
// hands none (the flag goes off).
class SpotlightFlagDialog : public QDialog {
    Q_OBJECT
public:
    SpotlightFlagDialog(const std::optional<QStringList>& lines, QWidget* parent);

    QLineEdit* field(int index) const { return m_fields[index]; }
    // The answer for the fields as they are: none when no line has text.
    std::optional<QStringList> enteredLines() const;
    // Opens window-modal; the completion runs once, with the answer.
    static SpotlightFlagDialog* open(const std::optional<QStringList>& lines, QWidget* parent,
        std::function<void(std::optional<QStringList>)> completion);

private:
    QLineEdit* m_fields[3];
};
