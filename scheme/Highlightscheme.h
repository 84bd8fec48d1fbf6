#pragma once

#include "platform/Document.h"
#include "scheme/HighlightButtonType.h"
#include "services/ReadWriteLock.h"
#include "timeline/SearchReplaceDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class HighlightButton;
class HighlightTrigger;
class HighlightVariable;
class HighlightVariableCalculation;
class HighlightVariableColor;
class HighlightschemeDocument;
class HotKey;
class HighlightschemeHost;
class QWidget;
class SearchReplace;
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
    SearchReplace* searchReplace() const { return m_searchReplace.get(); }
    void setSearchReplace(std::shared_ptr<SearchReplace> searchReplace);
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
    // Adds a new button of `type`, named after its kind when `name` is empty, at `position`, selects it alone;
    // undoable in the editor under `actionName` unless importing.
    std::shared_ptr<HighlightButton> addNewButton(
        const QString& actionName, HighlightButtonType type, const QString& name, const QPointF& position);
    ButtonList selectedHighlightButtons();
    void selectAllButtons();
    void deselectAllButtons();
    // The first button, in list order, whose hot key names the same key (hidden buttons included).
    std::shared_ptr<HighlightButton> buttonWithHotKey(const HotKey& hotKey);
    // The topmost button whose (rotated) outline contains the point.
    std::shared_ptr<HighlightButton> buttonAtPoint(const QPointF& point);
    // The position of the button in the list.
    std::optional<std::size_t> indexOfButton(const HighlightButton* button) const;

    // --- triggers
    TriggerList& triggers() { return m_triggers; }
    const TriggerList& triggers() const { return m_triggers; }
    // Removes the triggers, one undo step each in the editor.
    void removeTriggers(const TriggerList& triggers);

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
    // Adds a name variable for every reference in `text` that the board lacks, in name order.
    void registerVariables(const QString& text);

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
    void load(const QJsonObject& dictionary, HighlightschemeHost* projectDocument, std::function<void(bool)> completion);

private:
    explicit Highlightscheme(Document* document);
    void refreshVisibility();

    std::unique_ptr<ReadWriteLock> m_readWriteLock;
    std::shared_ptr<SearchReplace> m_searchReplace;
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
