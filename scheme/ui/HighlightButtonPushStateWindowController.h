#pragma once

#include "scheme/Highlightscheme.h"

#include "scheme/ui/StateSheetFields.h"

#include <QDialog>

#include <memory>

class HighlightButton;
class HighlightButtonPushState;
class QComboBox;

// The sheet in which one push state of a button is made or edited: the conditional button (another button of the
// board), whether the state belongs to its activation or deactivation, and an alternate name (which may use
// variables, "[CURRENT_BUTTON_NAME]" among them) and/or an alternate colour or colour variable. OK saves the state
// in its place in the button's list (a new one at the end) as one undo step, adding the name variables the name
// introduces; Cancel changes nothing. One controller per showing; the candidates are computed once.
class HighlightButtonPushStateWindowController : public QDialog {
    Q_OBJECT
public:
    explicit HighlightButtonPushStateWindowController(QWidget* parent = nullptr);

    // The button whose state is edited, and the state (none for a new one).
    void configure(
        const std::shared_ptr<HighlightButton>& button, const std::shared_ptr<HighlightButtonPushState>& state);
    // The other buttons of the board, grouped by kind and by name within a kind.
    const Highlightscheme::ButtonList& possibleStateButtons();

    const std::shared_ptr<HighlightButton>& currentButton() const { return m_currentButton; }
    QComboBox* possibleButtonsPopUp() const { return m_possibleButtonsPopUp; }
    QComboBox* pushOnStatePopUp() const { return m_pushOnStatePopUp; }
    QCheckBox* altNameCheck() const { return m_fields->altNameCheck(); }
    QCheckBox* altColorCheck() const { return m_fields->altColorCheck(); }
    VariableTextField* altName() const { return m_fields->altName(); }
    ColorWell* altColor() const { return m_fields->altColor(); }
    QComboBox* altColorVariable() const { return m_fields->altColorVariable(); }

    // OK: asks when neither an alternate name nor a colour is chosen, else saves; ends with 1 unless the analyst
    // chose to keep editing.
    void ok();
    void cancel();

private:
    void save();

    std::shared_ptr<HighlightButton> m_currentButton;
    std::shared_ptr<HighlightButtonPushState> m_currentButtonState;
    std::optional<Highlightscheme::ButtonList> m_possibleStateButtons;
    QComboBox* m_possibleButtonsPopUp = nullptr;
    QComboBox* m_pushOnStatePopUp = nullptr;
    StateAppearanceFields* m_fields = nullptr;
};
