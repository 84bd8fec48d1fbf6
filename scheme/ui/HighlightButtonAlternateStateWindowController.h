#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/ui/StateSheetFields.h"

#include <QDialog>

#include <memory>
#include <optional>

class HighlightButton;
class HighlightButtonAlternateState;
class QTableView;

// The sheet in which an alternate state of a button is made or edited: an alternate name and/or colour (fixed or
// a colour variable), shown while every conditional button of the table is active ("If … is currently active",
// "And … is currently active"). Conditions are added, changed in place, reordered by drag and deleted with the
// delete keys; they reach the button only through Save, which keeps an edited state in its place, adds the name
// variables the name brings and is one undo step. Cancel changes nothing. One controller per showing.
class HighlightButtonAlternateStateWindowController : public QDialog {
    Q_OBJECT
public:
    enum Column { stateIf = 0, stateButton = 1, stateActive = 2 };

    explicit HighlightButtonAlternateStateWindowController(QWidget* parent = nullptr);

    // The button whose state is edited, and the state (none for a new one).
    void configure(
        const std::shared_ptr<HighlightButton>& button, const std::shared_ptr<HighlightButtonAlternateState>& state);
    // The board's other Highlight and Toggle buttons, grouped by kind and by name within a kind.
    const Highlightscheme::ButtonList& possibleStateButtons();
    // The conditions as edited.
    const Highlightscheme::ButtonList& stateButtons() const { return m_stateButtons; }

    const std::shared_ptr<HighlightButton>& currentButton() const { return m_currentButton; }
    StateAppearanceFields* fields() const { return m_fields; }
    QTableView* tableView() const { return m_tableView; }

    // Appends the first possible button; without any it says there is none.
    void addCondition();
    void deleteSelectedConditions();
    // Asks when the state would lack conditions or anything alternate, else saves; ends with 1 unless the
    // analyst chose to keep editing.
    void ok();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveState();
    void reloadTable();

    std::shared_ptr<HighlightButton> m_currentButton;
    std::shared_ptr<HighlightButtonAlternateState> m_currentButtonState;
    Highlightscheme::ButtonList m_stateButtons;
    std::optional<Highlightscheme::ButtonList> m_possibleStateButtons;
    StateAppearanceFields* m_fields = nullptr;
    QTableView* m_tableView = nullptr;
};
