#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "widgets/HotKeyField.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class HighlightButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class VariableTextField;

// Inspector 0 of the scheme editor: the behaviour of the selected buttons (kind, name, hot key, times, overlap,
// restart, live comment, event trigger and its order, link behaviour, only linked events and the linked events).
// One button shows its values; several show what they share and "Multiple values" where they differ; none
// disables everything. Every change goes through the board's multi-button setters as one undo step; the name is
// applied live while typed and lands as one "change name" when the editing ends. It keeps no board state: each
// call reads its document's board.
class InspectorSettingsViewController : public QorlViewController, public HotKeyFieldDelegate {
    Q_OBJECT
public:
    explicit InspectorSettingsViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);
    ~InspectorSettingsViewController() override;

    HighlightschemeDocument* schemeDocument() const { return m_document.data(); }
    std::shared_ptr<HighlightButton> selectedButton() const;
    // Event and Timed Event buttons, and the unselected Highlight buttons that hand their name as an event, of
    // the visible buttons, sorted by name as a file browser does (digits as numbers), equal names by kind.
    Highlightscheme::ButtonList linkedEventCandidates() const;

    void update();

    QComboBox* popupType() const { return m_popupType; }
    VariableTextField* outletName() const { return m_outletName; }
    HotKeyField* outletHotkey() const { return m_outletHotkey; }
    QLineEdit* outletBeforeTime() const { return m_outletBeforeTime; }
    QCheckBox* outletOverlapHighlight() const { return m_outletOverlapHighlight; }
    QCheckBox* outletEnableAfterTime() const { return m_outletEnableAfterTime; }
    QLineEdit* outletAfterTime() const { return m_outletAfterTime; }
    QCheckBox* outletRestartAfterTime() const { return m_outletRestartAfterTime; }
    QComboBox* liveComment() const { return m_liveComment; }
    QComboBox* outletTriggerEvent() const { return m_outletTriggerEvent; }
    QComboBox* outletTriggerEventOrder() const { return m_outletTriggerEventOrder; }
    QComboBox* outletLinkedEventBehaviour() const { return m_outletLinkedEventBehaviour; }
    QCheckBox* outletOnlyLinkedEvents() const { return m_outletOnlyLinkedEvents; }
    QTableWidget* outletLinkedEvents() const { return m_outletLinkedEvents; }
    const QString& multipleLocalizedString() const { return m_multipleLocalizedString; }

    // The actions of the controls, as choosing an entry or clicking a box runs them.
    void popupTypeChosen(int index);
    void overlapHighlightClicked();
    void enableTimeAfterClicked();
    void restartAfterTimeClicked();
    void liveCommentChosen(int index);
    void onlyLinkedEventsClicked();
    void linkedEventBehaviourChosen(int index);
    void triggerEventChosen(int index);
    void triggerEventOrderChosen(int index);
    // A click on the checkbox of a linked-events row.
    void linkedEventClicked(int row);

    void hotKeyDidChange(HotKeyField& field, const std::optional<HotKey>& hotKey) override;

    // The variable menu of the name field, built anew: show all variables (with the variables window), use the
    // selected text as a variable (here or everywhere), then the board's name and calculation variables
    // ("CURRENT_BUTTON_NAME" left out). What needs the field's editing or selection is disabled without it.
    QMenu* makeVariableMenu();
    // The selected text, blanks trimmed, becomes a variable and is enclosed in brackets in the field and in the
    // names of the selected buttons; `everywhere` also in every button that uses it as a word.
    void useSelectedTextAsVariable(bool everywhere);
    // Inserts "[name]" at the field's selection while it is being edited.
    void useVariable(const QString& name);

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<Highlightscheme> scheme() const;
    Highlightscheme::ButtonList selectedButtons() const;
    // The selected buttons of kind Highlight, which alone hand their name as an event.
    Highlightscheme::ButtonList selectedHighlightButtons() const;
    void resetControls();
    void showNoSelection();
    void showSingleSelection(const HighlightButton& button);
    void showMultipleSelection(const Highlightscheme::ButtonList& buttons);
    void reloadLinkedEvents();
    Qt::CheckState linkedEventState(const HighlightButton& candidate) const;
    void nameEdited(const QString& text);
    void nameEditingFinished();
    void timeEditingFinished(QLineEdit* field, HighlightButtonSetValueForType key);
    void fieldChanged();
    void enable(QWidget* widget, bool on);
    void addMultipleEntry(QComboBox* popup, const QString& title);
    void removeMultipleEntries();
    static void selectData(QComboBox* popup, int tag);

    QPointer<HighlightschemeDocument> m_document;
    QLabel* m_labelType = nullptr;
    QComboBox* m_popupType = nullptr;
    QLabel* m_labelName = nullptr;
    VariableTextField* m_outletName = nullptr;
    QLabel* m_labelHotkey = nullptr;
    HotKeyField* m_outletHotkey = nullptr;
    QLabel* m_labelBeforeTime = nullptr;
    QLineEdit* m_outletBeforeTime = nullptr;
    QCheckBox* m_outletOverlapHighlight = nullptr;
    QCheckBox* m_outletEnableAfterTime = nullptr;
    QLabel* m_labelAfterTime = nullptr;
    QLineEdit* m_outletAfterTime = nullptr;
    QCheckBox* m_outletRestartAfterTime = nullptr;
    QLabel* m_outletLiveComment = nullptr;
    QComboBox* m_liveComment = nullptr;
    QLabel* m_labelTriggerEvent = nullptr;
    QComboBox* m_outletTriggerEvent = nullptr;
    QComboBox* m_outletTriggerEventOrder = nullptr;
    QLabel* m_outletLinkEventBehaviour = nullptr;
    QComboBox* m_outletLinkedEventBehaviour = nullptr;
    QCheckBox* m_outletOnlyLinkedEvents = nullptr;
    QTableWidget* m_outletLinkedEvents = nullptr;
    QWidget* m_linkedEventsScrollView = nullptr;
    QString m_multipleLocalizedString;
    Highlightscheme::ButtonList m_linkedEvents;
    Highlightscheme::ButtonList m_selectedLinkedEvents;
    std::vector<Highlightscheme::ButtonList> m_selectedLinkedEventsMulti;
    bool m_editingName = false;
    // The buttons a name being typed goes to: the selection when the typing began.
    Highlightscheme::ButtonList m_nameEditButtons;
    bool m_reloadingTable = false;
    bool m_updating = false;
    std::map<QWidget*, bool> m_pendingEnabled;
};
