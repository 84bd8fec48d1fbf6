#pragma once

#include "scheme/Highlightscheme.h"

#include <QDialog>

#include <memory>
#include <optional>

class HighlightButton;
class QComboBox;

// The sheet in which a trigger is added to a button: the kind (on activate or on deactivate), the button to act
// on, the action and whether it runs before or after the button's own work. Save hands the choice to the board,
// which adds the trigger or changes the one of that kind between the same two buttons; a target that left the
// board meanwhile is said and saves nothing. One controller per showing; the candidates are computed once.
class HighlightButtonTriggerWindowController : public QDialog {
    Q_OBJECT
public:
    explicit HighlightButtonTriggerWindowController(QWidget* parent = nullptr);

    // Fills the sheet for the button that gets the trigger and the table it was opened from.
    void configure(const std::shared_ptr<HighlightButton>& button, bool onActivate);
    // The board's other buttons except Visual ones, grouped by kind and by name within a kind.
    const Highlightscheme::ButtonList& possibleButtons();

    const std::shared_ptr<HighlightButton>& currentButton() const { return m_currentButton; }
    // Items carry their values (HighlightTriggerType, HighlightTriggerActionType, HighlightTriggerOrder) as data.
    QComboBox* triggerType() const { return m_triggerType; }
    QComboBox* triggerButton() const { return m_triggerButton; }
    QComboBox* triggerAction() const { return m_triggerAction; }
    QComboBox* triggerOrder() const { return m_triggerOrder; }

    // Adapts the action items to the chosen button.
    void triggerButtonChosen();
    // Saves, then ends with 1; a target no longer on the board is said and ends with 0.
    void save();
    void cancel();

private:
    std::shared_ptr<HighlightButton> m_currentButton;
    std::optional<Highlightscheme::ButtonList> m_possibleButtons;
    QComboBox* m_triggerType = nullptr;
    QComboBox* m_triggerButton = nullptr;
    QComboBox* m_triggerAction = nullptr;
    QComboBox* m_triggerOrder = nullptr;
};
