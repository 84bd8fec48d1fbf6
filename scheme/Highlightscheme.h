#pragma once

#include "platform/Document.h"
#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightButtonSetValueForType.h"
#include "scheme/HighlightButtonType.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightTrigger.h"
#include "services/Direction.h"
#include "services/ReadWriteLock.h"
#include "timeline/SearchReplaceDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class HighlightButton;
class HighlightButtonAlternateState;
class HighlightButtonPushState;
class HighlightVariable;
class HighlightVariableCalculation;
class HighlightVariableColor;
class HighlightschemeDocument;
class HotKey;
class HighlightschemeHost;
class QColor;
class QWidget;
class HighlightschemeSearchReplace;
class UndoManager;
class VariableReplacementSheet;

// A tagging board: its buttons in stacking order (first at the bottom, last on top and hit first), the triggers
// between them, its variables, its records of recent presses, a change counter and a weak link to its document.
//
// Contract (main thread only, except the loader, see HighlightschemeFile):
// - A board whose document is a HighlightschemeDocument is the editor's: its edits register undo there and every
//   change of the counter marks that document edited (later, on the main queue). Any other board only counts.
// - Every edit increments the change counter, then calls didChange, which posts "updateInspectors" with the
//   board as object on a later turn of the main loop, except while importing.
// - highlightButtons() lists every button, hidden ones included; while a search runs it first recomputes each
//   button's isVisible.
// - dispose() cuts the links between buttons, states, variables and triggers before the board is dropped or
//   refilled; the buttons stay in the list.
class Highlightscheme : public SearchReplaceDelegate, public std::enable_shared_from_this<Highlightscheme> {
public:
    using ButtonList = std::vector<std::shared_ptr<HighlightButton>>;
    using TriggerList = std::vector<std::shared_ptr<HighlightTrigger>>;

    // A new empty board of `document` (may be null), with its search object.
    static std::shared_ptr<Highlightscheme> create(Document* document = nullptr);
    // Names that a push state's name uses for its own purpose and that never become name variables.
    static const QStringList& reservedVariableNames();
    ~Highlightscheme() override;
    Highlightscheme(const Highlightscheme&) = delete;
    Highlightscheme& operator=(const Highlightscheme&) = delete;

    // --- document
    Document* document() const { return m_document.data(); }
    void setDocument(Document* document);
    // The document when it is the editor's scheme document, else null.
    HighlightschemeDocument* schemeDocument() const;
    // The editor's undo manager, else null.
    UndoManager* undoManager() const;
    HighlightschemeHost* projectDocument() const;

    ReadWriteLock& readWriteLock() const { return *m_readWriteLock; }
    HighlightschemeSearchReplace* searchReplace() const { return m_searchReplace.get(); }
    void setSearchReplace(std::shared_ptr<HighlightschemeSearchReplace> searchReplace);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isImporting() const { return m_isImporting; }
    void setIsImporting(bool importing) { m_isImporting = importing; }

    // --- buttons
    // Every button in stacking order, after the visibility refresh.
    const ButtonList& highlightButtons();
    // The same list, for an in-place change (no notification of its own).
    ButtonList& highlightButtonsForModification();
    // The list as stored, flags untouched: undo restores and the loader's appends.
    const ButtonList& storedHighlightButtons() const { return m_highlightButtons; }
    void setStoredHighlightButtons(ButtonList buttons) { m_highlightButtons = std::move(buttons); }
    // Adds the button on top and makes the board its own (no undo, no notification).
    void appendButton(const std::shared_ptr<HighlightButton>& button);
    // --- list edits (HighlightschemeEditing.cpp). Each runs performUndoable: in the editor undo puts the whole
    // button list back and redo runs the same change again; what the change does elsewhere (triggers, states)
    // registers its own undo in the same event. Action names are localisation keys.
    void performUndoable(const QString& actionName, std::function<void(Highlightscheme&)> change);
    // Adds a new button of `type`, named after its kind when `name` is empty, at `position` or, with
    // `findFreePosition`, at the first free 150 x 25 place of a grid from (10, 10); selects it alone.
    std::shared_ptr<HighlightButton> addNewButton(const QString& actionName, HighlightButtonType type,
        const QString& name, const QPointF& position, bool findFreePosition = false);
    // Appends the button unchanged and selected (the canvas's Option-drag copy).
    void addButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName);
    // Appends the button, moved by (10, 10) while another button has its exact position.
    void pasteButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName);
    // Removes the button with its triggers, the push states that push it and its place in alternate states.
    void removeButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName);
    // Removes every selected button, one "remove button" step each.
    void cut();
    // Copies of the buttons 10 points right and down, selected instead of them, with their states and outgoing
    // triggers mapped onto the copies; only the copied triggers register undo.
    void duplicateButtons(const ButtonList& buttons);
    void moveSelectedButtonToTop(const QString& actionName = QStringLiteral("change stack order"));
    void moveSelectedButtonToBottom(const QString& actionName = QStringLiteral("change stack order"));
    void moveSelectedButtonUp(const QString& actionName = QStringLiteral("change stack order"));
    void moveSelectedButtonDown(const QString& actionName = QStringLiteral("change stack order"));
    using Direction = ::Direction;
    // Every selected button by one point, one "move buttons" step; nothing without a selection.
    void moveButtons(Direction direction);
    // Records each selected button's move since its oldRect as one "Change rect" step per button, also when it did
    // not move.
    void commitSelectedButtonRects();
    // The multi-button setter: one undo step named after the property, on the buttons whose (committed) value
    // differs; nothing at all when none does. Undo restores each button's committed value; redo sets the value
    // again on the same buttons. `reverting` is for the setter's own redo record: callers pass false.
    void setButtonsValue(const ButtonList& buttons, HighlightButtonSetValueForType key,
        const HighlightButtonValue& value, bool reverting = false);
    // Typed forms; keys of another value type change nothing.
    void setButtonsRect(const ButtonList& buttons, HighlightButtonSetValueForType key, const QRectF& rect);
    void setButtonsCGFloat(const ButtonList& buttons, HighlightButtonSetValueForType key, double value);
    void setButtonsString(const ButtonList& buttons, HighlightButtonSetValueForType key, const QString& value)
    {
        setButtonsValue(buttons, key, value);
    }
    void setButtonsBool(const ButtonList& buttons, HighlightButtonSetValueForType key, bool value)
    {
        setButtonsValue(buttons, key, value);
    }
    void setButtonsDouble(const ButtonList& buttons, HighlightButtonSetValueForType key, double value)
    {
        setButtonsValue(buttons, key, value);
    }
    void setButtonsType(const ButtonList& buttons, HighlightButtonType value)
    {
        setButtonsValue(buttons, HighlightButtonSetValueForType::type, value);
    }
    void setButtonsLiveComment(const ButtonList& buttons, HighlightButtonLiveComment value)
    {
        setButtonsValue(buttons, HighlightButtonSetValueForType::liveComment, value);
    }
    void setButtonsEventTriggerAction(const ButtonList& buttons, HighlightEventTriggerActionType value)
    {
        setButtonsValue(buttons, HighlightButtonSetValueForType::triggerEvent, value);
    }
    void setButtonsTriggerOrder(const ButtonList& buttons, HighlightTriggerOrder value)
    {
        setButtonsValue(buttons, HighlightButtonSetValueForType::triggerEventOrder, value);
    }
    void setButtonsEventBehaviour(const ButtonList& buttons, HighlightEventBehaviour value)
    {
        setButtonsValue(buttons, HighlightButtonSetValueForType::eventLinkBehaviour, value);
    }
    // Nothing removes the image.
    void setButtonsOptionalImage(const ButtonList& buttons, const std::optional<QImage>& image)
    {
        if (image)
            setButtonsValue(buttons, HighlightButtonSetValueForType::backgroundImage, *image);
        else
            setButtonsValue(buttons, HighlightButtonSetValueForType::backgroundImage, std::monostate());
    }
    // Every push state of the board: buttons in list order, each button's states in order.
    std::vector<std::shared_ptr<HighlightButtonPushState>> allPushStates() const;
    // For each button in list order: all of its push states when it is `button`, then those of its push states
    // that push `button` (a state of `button` that pushes `button` itself comes twice).
    std::vector<std::shared_ptr<HighlightButtonPushState>> pushStatesInvolving(const HighlightButton& button) const;
    // Before a button leaves the board (HighlightschemeStateRemovals.cpp): takes it out of the conditions of every
    // alternate state; a state whose conditions were all the button goes. Undo ("remove alternate state") puts
    // each list back as it was, states in their places with their conditions. The change counter is left alone.
    void removeButtonFromAlternateStates(const HighlightButton& button);
    // Removes every push state that pushes the button; undo ("remove push state") gives each list its states
    // back. The change counter is left alone.
    void removePushStates(const HighlightButton& pushing);
    // Takes the state out of its owner's list; undoable and counted.
    void removePushState(const std::shared_ptr<HighlightButtonPushState>& state);
    // Replaces the button's push states (a list is made when it has none) as one step named `actionName` (a
    // localisation key); undoable and counted.
    void setPushStates(const std::shared_ptr<HighlightButton>& button,
        std::vector<std::shared_ptr<HighlightButtonPushState>> states, const QString& actionName);
    // The same for the button's alternate states; each state keeps the owner link it was made with.
    void setAlternateStates(const std::shared_ptr<HighlightButton>& button,
        std::vector<std::shared_ptr<HighlightButtonAlternateState>> states, const QString& actionName);
    ButtonList selectedHighlightButtons();
    void selectAllButtons();
    void deselectAllButtons();
    // The first button, in list order, whose hot key names the same key (hidden buttons included).
    std::shared_ptr<HighlightButton> buttonWithHotKey(const HotKey& hotKey);
    // The topmost button whose (rotated) outline contains the point.
    std::shared_ptr<HighlightButton> buttonAtPoint(const QPointF& point);
    // The position of the button in the list.
    std::optional<std::size_t> indexOfButton(const HighlightButton* button) const;

    // --- triggers (HighlightschemeTriggerEdits.cpp); each edit counts a change and registers undo in the editor
    TriggerList& triggers() { return m_triggers; }
    const TriggerList& triggers() const { return m_triggers; }
    // Adds a trigger, or edits the one of the same type between the same buttons (one "edit trigger" step);
    // nothing when the combination is not allowed. Without `order` the kinds of the buttons choose it. While
    // importing every call adds a new trigger without undo.
    std::shared_ptr<HighlightTrigger> editTrigger(HighlightTriggerType type, HighlightTriggerActionType action,
        std::optional<HighlightTriggerOrder> order, const std::shared_ptr<HighlightButton>& triggerButton,
        const std::shared_ptr<HighlightButton>& triggeredButton);
    void addTrigger(const std::shared_ptr<HighlightTrigger>& trigger);
    // The trigger editTrigger would add between the buttons, not added (order chosen the same way); nothing when
    // the combination is not allowed.
    static std::shared_ptr<HighlightTrigger> newTrigger(HighlightTriggerType type, HighlightTriggerActionType action,
        std::optional<HighlightTriggerOrder> order, const std::shared_ptr<HighlightButton>& triggerButton,
        const std::shared_ptr<HighlightButton>& triggeredButton);
    // The order such a trigger gets between buttons of these kinds (`order` when given); none when the combination
    // is not allowed. Inline, as a command asks it for every pair of its buttons: called, its optional came back
    // through memory at a stall each.
    static std::optional<HighlightTriggerOrder> newTriggerOrder(HighlightTriggerType type,
        HighlightTriggerActionType action, std::optional<HighlightTriggerOrder> order, HighlightButtonType triggerKind,
        HighlightButtonType triggeredKind)
    {
        if (type == HighlightTriggerType::onDeactivate && highlightTriggerIsEventKind(triggerKind))
            return std::nullopt;
        if (!highlightTriggerActionAllowed(action, triggeredKind))
            return std::nullopt;
        if (order)
            return order;
        if (type == HighlightTriggerType::onDeactivate)
            return HighlightTriggerOrder::before;
        if (action == HighlightTriggerActionType::deactivate || !highlightTriggerIsEventKind(triggerKind))
            return HighlightTriggerOrder::after;
        return HighlightTriggerOrder::before;
    }
    // Appends the triggers as one step named `actionName` (a localisation key), counted once; undo takes them all
    // out again.
    void addTriggers(TriggerList triggers, const QString& actionName);
    // The same for triggers all made in `block`: they move into the board, and the step keeps the block instead of
    // a second reference to each (the list is left to the generic form otherwise).
    void addTriggers(const HighlightTriggerBlock& block, TriggerList triggers, const QString& actionName);
    // Nothing at all when the trigger is not listed. Undo appends it again.
    void removeTrigger(const std::shared_ptr<HighlightTrigger>& trigger);
    // Removes the triggers, one undo step each in the editor.
    void removeTriggers(const TriggerList& triggers);
    void removeTriggersInvolving(const HighlightButton& button);
    std::shared_ptr<HighlightTrigger> findTrigger(
        HighlightTriggerType type, const HighlightButton* triggerButton, const HighlightButton* triggeredButton) const;
    // The trigger unchanged when the action is not allowed for its buttons.
    const std::shared_ptr<HighlightTrigger>& updateTrigger(
        const std::shared_ptr<HighlightTrigger>& trigger, HighlightTriggerActionType action);
    const std::shared_ptr<HighlightTrigger>& setTriggerOrder(
        const std::shared_ptr<HighlightTrigger>& trigger, HighlightTriggerOrder order);
    // The triggers whose trigger or triggered button is `button`, in list order.
    TriggerList triggersInvolving(const HighlightButton& button) const;
    // The triggers `button` fires on that change, in firing order (sortTriggersByOrder).
    TriggerList sortedTriggers(const HighlightButton& button, HighlightTriggerType type) const;
    // Where a trigger stands among its button's triggers of one kind.
    struct TriggerPlace {
        std::shared_ptr<HighlightTrigger> trigger;
        HighlightTriggerOrder order;
        std::int64_t orderIndex;
    };
    // Gives each trigger its order and index as one step named `actionName` (a localisation key), counted once;
    // nothing when no trigger changes. Undo puts the former places back.
    void setTriggerPlaces(const std::vector<TriggerPlace>& places, const QString& actionName);
    // The older per-button trigger members of a scheme file record (key "N": the record of button N).
    void readLegacyTriggers(const QString& key, const QJsonValue& record);

    // --- variables
    const std::vector<std::shared_ptr<HighlightVariable>>& variables() const { return m_variables; }
    // Counts a change, notifies and reloads an open variables window.
    void setVariables(std::vector<std::shared_ptr<HighlightVariable>> variables);
    std::vector<std::shared_ptr<HighlightVariableColor>>& variablesColor() { return m_variablesColor; }
    std::vector<std::shared_ptr<HighlightVariableCalculation>>& variablesCalculation()
    {
        return m_variablesCalculation;
    }
    // The text with every "[name]" of a name variable with a replacement replaced by it, else of a calculation
    // variable by its current count.
    QString evaluateVariables(const QString& text) const;
    // Adds a name variable for every reference in `text` that no name or calculation variable has, in name order.
    void registerVariables(const QString& text);
    // A new name variable in its place by name; nothing (and no change) when a name or calculation variable
    // already has the name.
    std::shared_ptr<HighlightVariable> addVariable(const QString& name);
    // Adds the variable, then encloses the first occurrence of `text` in brackets in the names of the buttons
    // that use it as a word of its own (one undoable "change name" per button, in one group).
    void useTextAsVariableEverywhere(const QString& text);

    // --- variable edits (HighlightschemeVariableEdits.cpp). Names compare exactly. Name and calculation variables
    // share one name space (both are written "[name]" in texts); colour variables have their own.
    bool hasTokenVariable(const QString& name) const;
    // A new colour variable in its place by name; nothing when a colour variable has the name.
    std::shared_ptr<HighlightVariableColor> addVariableColor(const QString& name, const QColor& buildColor);
    // A new calculation variable (count 0) in its place by name; nothing when a name or calculation variable has
    // the name.
    std::shared_ptr<HighlightVariableCalculation> addVariableCalculation(
        const QString& name, const QString& searchParam);
    // After a colour or calculation variable was edited in place: sorts the list by name, counts and notifies.
    void colorVariablesChanged();
    void variablesCalculationDidChange();
    // The calculation variables whose search text refers to "[name]", directly or through other calculations.
    std::vector<std::shared_ptr<HighlightVariableCalculation>> calculationsUsing(const QString& name) const;
    // Removes the variables, with every calculation variable that refers to one of them (calculationsUsing), and
    // their "[name]" from every button's name and its states' names: one undoable "remove variable" step.
    void removeVariables(const std::vector<std::shared_ptr<HighlightVariable>>& variables,
        const std::vector<std::shared_ptr<HighlightVariableColor>>& colors,
        const std::vector<std::shared_ptr<HighlightVariableCalculation>>& calculations);
    // Renames a name or calculation variable, and its "[name]" in button and state names and in calculation search
    // texts: one undoable "rename variable" step. False, changing nothing, when the new name is empty or taken.
    bool renameVariable(const QString& oldName, const QString& newName);

    // --- variable replacements (HighlightschemeVariableReplacements)
    void rebuildVariables();
    // `window` hosts a sheet (null: the project's window); see HighlightschemeVariableReplacements::edit.
    void editVariableReplacements(QWidget* window, bool usePreferences, std::function<void(bool confirmed)> completion);
    void updateCalculationVariables();
    // The open replacement sheet, while one is shown.
    const std::shared_ptr<VariableReplacementSheet>& variableSheet() const { return m_variableSheet; }
    void setVariableSheet(std::shared_ptr<VariableReplacementSheet> sheet) { m_variableSheet = std::move(sheet); }

    // --- press records, newest first, at most five each
    ButtonList& activatedHighlightButtons() { return m_activatedHighlightButtons; }
    std::vector<QUuid>& trackingActivation() { return m_trackingActivation; }

    // --- changes
    std::int64_t changeCounter() const { return m_changeCounter; }
    void setChangeCounter(std::int64_t value);
    void incrementChangeCounter() { setChangeCounter(m_changeCounter + 1); }
    // Told after every store of the counter, with the new value.
    int addChangeCounterObserver(std::function<void(std::int64_t)> observer);
    void removeChangeCounterObserver(int token);
    // A button of the board now looks different (pressed, running, ended by its own timer, renamed): told at
    // once, on the main thread, to the views that draw it.
    int addButtonStateObserver(std::function<void(HighlightButton& button)> observer);
    void removeButtonStateObserver(int token);
    void buttonStateDidChange(HighlightButton& button);
    void didChange();
    void postUpdateInspectors();
    void searchReplaceDidChange(SearchReplace& searchReplace) override;

    void dispose();

    // --- scheme file (HighlightschemeFile)
    // The compact JSON text of the board; throws DocumentFailure when it cannot be made.
    QByteArray jsonData();
    QJsonObject fileDictionary();
    // Fills this empty board from a parsed scheme file; `completion` runs later on the main thread with true
    // when the board was built, false when the analyst declined a newer file or the file was refused.
    // `askIfNewer` false: the caller asked the newer-version question already.
    void load(const QJsonObject& dictionary, HighlightschemeHost* projectDocument, std::function<void(bool)> completion,
        bool askIfNewer = true);

private:
    explicit Highlightscheme(Document* document);
    void refreshVisibility();
    struct VariableSnapshot;
    VariableSnapshot variableSnapshot() const;
    // Puts the snapshot back as one undoable step whose undo puts back what it replaced.
    void restoreVariableSnapshot(const VariableSnapshot& snapshot, const QString& actionName);
    void registerVariableUndo(VariableSnapshot before, const QString& actionName);
    void replaceVariableToken(const QString& token, const QString& replacement);

    std::unique_ptr<ReadWriteLock> m_readWriteLock;
    std::shared_ptr<HighlightschemeSearchReplace> m_searchReplace;
    bool m_readOnly = false;
    ButtonList m_highlightButtons;
    TriggerList m_triggers;
    std::int64_t m_changeCounter = 0;
    QPointer<Document> m_document;
    std::vector<std::shared_ptr<HighlightVariable>> m_variables;
    std::vector<std::shared_ptr<HighlightVariableColor>> m_variablesColor;
    std::vector<std::shared_ptr<HighlightVariableCalculation>> m_variablesCalculation;
    ButtonList m_activatedHighlightButtons;
    std::vector<QUuid> m_trackingActivation;
    std::shared_ptr<VariableReplacementSheet> m_variableSheet;
    bool m_isImporting = false;
    std::map<int, std::function<void(std::int64_t)>> m_changeCounterObservers;
    std::map<int, std::function<void(HighlightButton&)>> m_buttonStateObservers;
    int m_nextObserverToken = 1;
};
