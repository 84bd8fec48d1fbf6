#pragma once

#include "scheme/Highlightscheme.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ColorWell;
class HighlightButton;
class HighlightVariableColor;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QWidget;
class VariableTextField;

// What the editor's button sheets share: the other buttons they offer, and the appearance a state gives its button.
namespace StateSheet {

// The board's other buttons that `keep` accepts: kinds stand together (Highlight, Event, Timed Event, Toggle,
// Visual), by name within a kind (locale-aware; equal names keep the board's order).
Highlightscheme::ButtonList candidateButtons(
    const std::shared_ptr<HighlightButton>& button, const std::function<bool(const HighlightButton&)>& keep);
// "Name (Kind)", as the sheets' button pop-ups list a candidate.
QString candidateTitle(const HighlightButton& button);
// Adds a name variable for each "[name]" of a saved state's name that the board lacks, as a change of the board's
// variables (counted, told to the inspectors and to an open variables window).
void registerNameVariables(Highlightscheme& scheme, const QString& name);

// The list with `state` in the place of `edited`, at its end when `edited` is none of it.
template <typename State>
std::vector<std::shared_ptr<State>> withStateInPlace(
    std::vector<std::shared_ptr<State>> elements, const std::shared_ptr<State>& edited, std::shared_ptr<State> state)
{
    auto found = edited ? std::find(elements.begin(), elements.end(), edited) : elements.end();
    if (found == elements.end())
        elements.push_back(std::move(state));
    else
        *found = std::move(state);
    return elements;
}

} // namespace StateSheet

// The alternate name (it may use variables) and the alternate colour, fixed or from one of the board's colour
// variables, as the alternate-state and push-state sheets edit them. Choosing a variable disables the well and
// shows the variable's colour in it; the fixed-colour entry enables it again.
class StateAppearanceFields : public QObject {
    Q_OBJECT
public:
    // Adds its rows to `form`; the widgets belong to `owner`.
    StateAppearanceFields(QWidget* owner, QFormLayout* form);

    // Shows a state's name, colour and variable (a new state: all absent, the well blue and off) for a button of
    // `scheme`, whose variables the name field and the variable pop-up offer.
    void show(const std::shared_ptr<Highlightscheme>& scheme, const std::optional<QString>& name,
        const std::optional<QColor>& color, const std::shared_ptr<HighlightVariableColor>& variable);

    bool hasAlternate() const;
    // The name when its box is on (an empty text counts).
    std::optional<QString> chosenName() const;
    // The variable of the chosen pop-up entry while the colour box is on.
    std::shared_ptr<HighlightVariableColor> chosenColourVariable() const;
    // The well's colour when the colour box is on and no variable is chosen.
    std::optional<QColor> chosenColor() const;

    QCheckBox* altNameCheck() const { return m_altNameCheck; }
    VariableTextField* altName() const { return m_altName; }
    QCheckBox* altColorCheck() const { return m_altColorCheck; }
    ColorWell* altColor() const { return m_altColor; }
    QComboBox* altColorVariable() const { return m_altColorVariable; }

private:
    void reloadColourVariablePopUp(const std::shared_ptr<HighlightVariableColor>& variable);
    void colourVariableChosen(int index);
    void altNameChecked();
    void altColorChecked();

    std::weak_ptr<Highlightscheme> m_scheme;
    QCheckBox* m_altNameCheck = nullptr;
    VariableTextField* m_altName = nullptr;
    QCheckBox* m_altColorCheck = nullptr;
    ColorWell* m_altColor = nullptr;
    QComboBox* m_altColorVariable = nullptr;
};
