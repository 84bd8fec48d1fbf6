#pragma once

#include <QDialog>

#include <memory>

class HighlightVariableCalculation;
class Highlightscheme;
class QLineEdit;

// The sheet in which a calculation variable of a board is created or edited: its name and the name of the
// timeline row whose highlights it counts. Save ends the dialog with 1 after validating (an empty text, or a
// name another name or calculation variable has, shows an alert and keeps the sheet open); Cancel ends it with 0
// and changes nothing. A new name of an edited variable is also written into the texts that use it. Window-modal
// on its opener. Main thread only.
class HighlightschemeCalculationVariableWindowController : public QDialog {
    Q_OBJECT
public:
    HighlightschemeCalculationVariableWindowController(std::weak_ptr<Highlightscheme> scheme, QWidget* parent);

    void configure(std::shared_ptr<HighlightVariableCalculation> variable);
    // The variable edited, or created by Save.
    const std::shared_ptr<HighlightVariableCalculation>& variableCalculation() const { return m_variableCalculation; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* searchField() const { return m_searchParam; }
    // Validates and saves; false when an alert kept the sheet open.
    bool save();

private:
    std::weak_ptr<Highlightscheme> m_highlightscheme;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_searchParam = nullptr;
    std::shared_ptr<HighlightVariableCalculation> m_variableCalculation;
};
