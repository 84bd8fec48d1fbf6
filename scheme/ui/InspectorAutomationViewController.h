#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class HighlightButton;
class HighlightButtonTriggerWindowController;
class QLabel;
class QPushButton;
class QTableView;

// Inspector 2 of the scheme editor: what the one selected button does to other buttons when it is activated and
// when it is deactivated. Each table lists the button's triggers of that kind in firing order, its own action as
// the row "Name (self)" between those before and those after it. An action is changed in place, rows are
// reordered by drag (crossing the own row moves a trigger from before to after and back), the delete keys remove
// the selected triggers of both tables, and the triggered buttons of selected rows are marked on the canvas.
// Every change is one undo step of the board. Visual buttons have no triggers, Event and Timed Event buttons no
// deactivation ones.
class InspectorAutomationViewController : public QorlViewController {
    Q_OBJECT
public:
    // The tables' identifiers (object names) and drag types.
    static constexpr const char* tableViewActivateTriggers = "ActivateTriggers";
    static constexpr const char* tableViewDeactivateTriggers = "DeactivateTriggers";
    // Item-data role of the icon column: the name of the image shown.
    static constexpr int imageNameRole = Qt::UserRole + 1;
    enum Column { highlightIcon = 0, highlightName = 1, highlightTriggerAction = 2 };

    explicit InspectorAutomationViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);
    ~InspectorAutomationViewController() override;

    HighlightschemeDocument* schemeDocument() const { return m_document.data(); }
    std::shared_ptr<HighlightButton> selectedButton() const;
    // The refresh of the editor: deselects both tables, then enables what the selected button allows.
    void update();
    void disableControls();
    // What the button's kind allows enabled and listed, the rest disabled and empty (none: all).
    void enableControls(const std::shared_ptr<HighlightButton>& button);

    // Opens the trigger sheet on the editor window; its Save reloads the tables.
    void showTriggerSheet(bool onActivate);
    void addOnActivateTrigger() { showTriggerSheet(true); }
    void addOnDeactivateTrigger() { showTriggerSheet(false); }
    // The sheet while it is open.
    HighlightButtonTriggerWindowController* triggerWindowController() const;
    // Removes the triggers of the selected rows of both tables, one "remove trigger" step each.
    void deleteSelectedTriggers();

    QLabel* labelActivateTriggers() const { return m_labelActivateTriggers; }
    QPushButton* outletAddOnActivateTrigger() const { return m_outletAddOnActivateTrigger; }
    QTableView* outletActivateTriggers() const { return m_outletActivateTriggers; }
    QLabel* labelDeactivateTriggers() const { return m_labelDeactivateTriggers; }
    QPushButton* outletAddOnDeactivateTrigger() const { return m_outletAddOnDeactivateTrigger; }
    QTableView* outletDeactivateTriggers() const { return m_outletDeactivateTriggers; }

protected:
    void viewDidLoad() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<Highlightscheme> scheme() const;
    QTableView* makeTable(const char* identifier);
    // Sets the triggered buttons' callout from the table's selection and has the canvas redrawn.
    void markTriggeredButtons(QTableView* table);

    QPointer<HighlightschemeDocument> m_document;
    QLabel* m_labelActivateTriggers = nullptr;
    QPushButton* m_outletAddOnActivateTrigger = nullptr;
    QTableView* m_outletActivateTriggers = nullptr;
    QLabel* m_labelDeactivateTriggers = nullptr;
    QPushButton* m_outletAddOnDeactivateTrigger = nullptr;
    QTableView* m_outletDeactivateTriggers = nullptr;
    QPointer<HighlightButtonTriggerWindowController> m_triggerWindowController;
};
