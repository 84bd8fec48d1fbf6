#pragma once

#include <QDialog>

#include <memory>

class ColorWell;
class HighlightVariableColor;
class Highlightscheme;
class QLineEdit;

// The sheet in which a colour variable of a board is created or edited: its name and its colour. Save ends the
// dialog with 1 after validating (an empty name, or a name another colour variable has, shows an alert and keeps
// the sheet open); Cancel ends it with 0 and changes nothing. Window-modal on its opener. Main thread only.
class HighlightschemeColorVariableWindowController : public QDialog {
    Q_OBJECT
public:
    HighlightschemeColorVariableWindowController(std::weak_ptr<Highlightscheme> scheme, QWidget* parent);

    // Edits the variable: its name and its colour in effect.
    void configure(std::shared_ptr<HighlightVariableColor> variable);
    // The variable edited, or created by Save.
    const std::shared_ptr<HighlightVariableColor>& variableColor() const { return m_variableColor; }

    QLineEdit* nameField() const { return m_name; }
    ColorWell* colorWell() const { return m_color; }
    // Validates and saves; false when an alert kept the sheet open.
    bool save();

private:
    std::weak_ptr<Highlightscheme> m_highlightscheme;
    QLineEdit* m_name = nullptr;
    ColorWell* m_color = nullptr;
    std::shared_ptr<HighlightVariableColor> m_variableColor;
};
