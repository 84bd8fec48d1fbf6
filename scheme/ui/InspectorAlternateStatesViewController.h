#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class HighlightButton;
class HighlightButtonAlternateState;
class HighlightButtonAlternateStateWindowController;
class HighlightButtonPushState;
class HighlightButtonPushStateWindowController;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// Inspector 3 of the scheme editor: the one selected button's alternate states (another name and colour while
// chosen buttons are active) and push states (a name and colour it gives another button as it is activated or
// deactivated), and when other buttons may change its look. A double-click opens a state in its sheet, the delete
// keys remove the selected states of both tables, a drag reorders rows (with Ctrl, copies them) inside their table
// or copies them onto another button of the canvas, and the buttons the selected states involve are marked on
// the canvas. Every change is one undo step of the board. Visual buttons have no push states.
class InspectorAlternateStatesViewController : public QorlViewController {
    Q_OBJECT
public:
    // The tables' identifiers (object names).
    static constexpr const char* alternateStatesTable = "alternateStates";
    static constexpr const char* pushStatesTable = "pushStates";
    enum AlternateColumn { altButtons = 0, altName = 1, altColor = 2 };
    enum PushColumn { pushButton = 0, pushAction = 1, pushName = 2, pushColor = 3 };

    explicit InspectorAlternateStatesViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);
    ~InspectorAlternateStatesViewController() override;

    HighlightschemeDocument* schemeDocument() const { return m_document.data(); }
    std::shared_ptr<HighlightButton> selectedButton() const;
    // The refresh of the editor: deselects both tables, then enables what the selected button allows.
    void update();
    void disableControls();
    void enableControls(const std::shared_ptr<HighlightButton>& button);

    // Open the state (none: a new one) in its sheet on the editor window; a save reloads the table.
    void showAlternateStateSheet(const std::shared_ptr<HighlightButtonAlternateState>& state);
    void showPushStateSheet(const std::shared_ptr<HighlightButtonPushState>& state);
    // The sheets while they are open.
    HighlightButtonAlternateStateWindowController* alternateStateWindowController() const;
    HighlightButtonPushStateWindowController* pushStateWindowController() const;
    // The double-click of each table: the state of the first selected row.
    void openExistingAlternateState();
    void openExistingPushState();
    // Stores the pop-up's choice on every selected button, one "allow state change" step.
    void allowButtonStateChosen();
    // Removes the states of the selected rows, one step per table.
    void deleteSelectedStates();

    QComboBox* allowButtonState() const { return m_allowButtonState; }
    QLabel* labelAlternateStates() const { return m_labelAlternateStates; }
    QPushButton* btnAddAlternateState() const { return m_btnAddAlternateState; }
    QTableView* tableViewAlternateStates() const { return m_tableViewAlternateStates; }
    QLabel* labelPushStates() const { return m_labelPushStates; }
    QPushButton* btnAddPushState() const { return m_btnAddPushState; }
    QTableView* tableViewPushStates() const { return m_tableViewPushStates; }

protected:
    void viewDidLoad() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<Highlightscheme> scheme() const;
    QTableView* makeTable(const char* identifier);
    // Marks the buttons the table's selected states involve, after clearing every mark of the board.
    void markInvolvedButtons(QTableView* table);

    QPointer<HighlightschemeDocument> m_document;
    QComboBox* m_allowButtonState = nullptr;
    QLabel* m_labelAlternateStates = nullptr;
    QPushButton* m_btnAddAlternateState = nullptr;
    QTableView* m_tableViewAlternateStates = nullptr;
    QLabel* m_labelPushStates = nullptr;
    QPushButton* m_btnAddPushState = nullptr;
    QTableView* m_tableViewPushStates = nullptr;
    QPointer<HighlightButtonAlternateStateWindowController> m_alternateStateWindowController;
    QPointer<HighlightButtonPushStateWindowController> m_pushStateWindowController;
};
