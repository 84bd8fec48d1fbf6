/*
 * Edits a scheme's variable lists and keeps the "[name]" tokens in button names, state names and
 * search texts in step with them. Removing and renaming follow one path: take a snapshot, change
 * the lists, rewrite the tokens, register the snapshot for undo, then raise the change counter and
 * notify. Restoring a snapshot first records the present state, so that the step can be reversed
 * in turn. Name and calculation variables share one set of token names, while colour variables are
 * checked only against each other.
 */
#include "scheme/Highlightscheme.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "services/StringExtensions.h"

#include <QColor>

#include <algorithm>

namespace {

// The brackets are part of every match: the token for "Team" is "[Team]", which is not found in
// "[Team A]" or in the bare word, so a name that begins another name leaves it alone.
QString variableEditToken(const QString& name)
{
    return QStringLiteral("[") + name + QStringLiteral("]");
}

template <typename T> void variableEditSort(std::vector<std::shared_ptr<T>>& list)
{
    // A stable sort, so names that compare as equal keep the order they already had.
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return localizedStandardCompare(a->name(), b->name()) < 0; });
}

// The list must already be in localized order, because the position comes from a binary search. An
// item that compares equal to others goes behind them.
template <typename T> void variableEditInsert(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item)
{
    auto position = std::upper_bound(list.begin(), list.end(), item->name(),
        [](const QString& name, const auto& other) { return localizedStandardCompare(name, other->name()) < 0; });
    list.insert(position, std::move(item));
}

template <typename T> bool variableEditRemove(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    // Compares pointers, not names: another record with the same name is neither found nor
    // removed. The result tells the caller whether anything really changed.
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

} // namespace

// Everything a variable edit can change, so that undo and redo put it back as a whole: the three lists, the
// editable fields of the calculation variables, and every text that can hold a token.
struct Highlightscheme::VariableSnapshot {
    // The copied lists share their records with the scheme. They bring back membership and order,
    // but not a field that was changed inside a record.
    std::vector<std::shared_ptr<HighlightVariable>> variables;
    std::vector<std::shared_ptr<HighlightVariableColor>> colors;
    std::vector<std::shared_ptr<HighlightVariableCalculation>> calculations;
    struct Calculation {
        std::shared_ptr<HighlightVariableCalculation> variable;
        QString name;
        QString searchParam;
    };
    // Renaming a calculation variable changes the record in place, so its earlier name and search
    // text are held here as values beside the pointer.
    std::vector<Calculation> calculationFields;
    std::vector<std::pair<std::shared_ptr<HighlightButton>, QString>> buttonNames;
    // A state may have no name at all, which differs from an empty one; the optional lets a
    // restore bring the absence back.
    std::vector<std::pair<std::shared_ptr<HighlightButtonAlternateState>, std::optional<QString>>> alternateNames;
    std::vector<std::pair<std::shared_ptr<HighlightButtonPushState>, std::optional<QString>>> pushNames;
};

// Colour variables are left out, so a colour may bear the same name as a name or calculation
// variable. The comparison is exact, including case.
bool Highlightscheme::hasTokenVariable(const QString& name) const
{
    const auto named = [&name](const auto& variable) { return variable->name() == name; };
    return std::any_of(m_variables.begin(), m_variables.end(), named)
        || std::any_of(m_variablesCalculation.begin(), m_variablesCalculation.end(), named);
}

std::shared_ptr<HighlightVariableColor> Highlightscheme::addVariableColor(const QString& name, const QColor& buildColor)
{
    const bool taken = std::any_of(m_variablesColor.begin(), m_variablesColor.end(),
        [&name](const auto& variable) { return variable->name() == name; });
    if (taken)
        return nullptr;
    auto variable = std::make_shared<HighlightVariableColor>(name, std::nullopt, buildColor);
    m_variablesColor.push_back(variable);
    // Appending breaks the list order; this call sorts it again before anyone is notified.
    colorVariablesChanged();
    return variable;
}

std::shared_ptr<HighlightVariableCalculation> Highlightscheme::addVariableCalculation(
    const QString& name, const QString& searchParam)
{
    // A name already used by a name variable is refused too, since "[name]" in a text could then
    // mean either of them. The caller gets null and nothing is changed.
    if (hasTokenVariable(name))
        return nullptr;
    auto variable = std::make_shared<HighlightVariableCalculation>(name, searchParam);
    m_variablesCalculation.push_back(variable);
    variablesCalculationDidChange();
    return variable;
}

void Highlightscheme::colorVariablesChanged()
{
    variableEditSort(m_variablesColor);
    incrementChangeCounter();
    didChange();
}

void Highlightscheme::variablesCalculationDidChange()
{
    variableEditSort(m_variablesCalculation);
    incrementChangeCounter();
    didChange();
}

// Finds direct and indirect users by working through a queue of names. If A searches for "[P]" and
// B for "[A]", asking for P finds A through "[P]", queues "A", and then finds B through "[A]". The
// starting variable itself is not part of the result.
std::vector<std::shared_ptr<HighlightVariableCalculation>> Highlightscheme::calculationsUsing(
    const QString& name) const
{
    std::vector<std::shared_ptr<HighlightVariableCalculation>> found;
    QStringList pending { name };
    while (!pending.isEmpty()) {
        const QString token = variableEditToken(pending.takeFirst());
        for (const auto& calculation : m_variablesCalculation) {
            // Skipping what is already found also ends the search when calculations refer to each
            // other in a circle, as no name is queued twice for the same record.
            if (calculation->name() == name || std::find(found.begin(), found.end(), calculation) != found.end())
                continue;
            if (!calculation->searchParam().contains(token))
                continue;
            found.push_back(calculation);
            pending << calculation->name();
        }
    }
    return found;
}

Highlightscheme::VariableSnapshot Highlightscheme::variableSnapshot() const
{
    VariableSnapshot snapshot;
    snapshot.variables = m_variables;
    snapshot.colors = m_variablesColor;
    snapshot.calculations = m_variablesCalculation;
    // Only calculation variables need their fields copied: a renamed name variable gets a new
    // record, and the old one stays unchanged in the list copy.
    for (const auto& calculation : m_variablesCalculation)
        snapshot.calculationFields.push_back({ calculation, calculation->name(), calculation->searchParam() });
    for (const auto& button : m_highlightButtons) {
        snapshot.buttonNames.emplace_back(button, button->rawName());
        if (const auto& states = button->alternateStates()) {
            for (const auto& state : states->elements())
                snapshot.alternateNames.emplace_back(state, state->name());
        }
        if (const auto& states = button->pushStates()) {
            for (const auto& state : states->elements())
                snapshot.pushNames.emplace_back(state, state->name());
        }
    }
    return snapshot;
}

// `before` must have been taken ahead of the edit. When registration is off or an import is
// running, the edit still stands but cannot be undone.
void Highlightscheme::registerVariableUndo(VariableSnapshot before, const QString& actionName)
{
    UndoManager* undo = undoManager();
    if (!undo || m_isImporting || !undo->isUndoRegistrationEnabled())
        return;
    // The weak pointer keeps a pending undo step from prolonging the scheme's life; once the
    // scheme is gone, the step does nothing.
    undo->registerUndo(this, [weak = weak_from_this(), before = std::move(before), actionName] {
        if (auto scheme = weak.lock())
            scheme->restoreVariableSnapshot(before, actionName);
    });
    undo->setActionName(localized(actionName.toUtf8().constData(), ""));
}

void Highlightscheme::restoreVariableSnapshot(const VariableSnapshot& snapshot, const QString& actionName)
{
    // Must come before the assignments below, because it captures the state that they overwrite.
    // The same action name is passed on for the opposite step.
    registerVariableUndo(variableSnapshot(), actionName);
    m_variables = snapshot.variables;
    m_variablesColor = snapshot.colors;
    m_variablesCalculation = snapshot.calculations;
    for (const auto& field : snapshot.calculationFields) {
        // The records are shared with the lists just put back, so writing to them here corrects
        // the lists as well.
        field.variable->setName(field.name);
        field.variable->setSearchParam(field.searchParam);
    }
    for (const auto& [button, name] : snapshot.buttonNames) {
        if (button->rawName() != name)
            button->setName(name);
    }
    for (const auto& [state, name] : snapshot.alternateNames)
        state->setName(name);
    for (const auto& [state, name] : snapshot.pushNames)
        state->setName(name);
    incrementChangeCounter();
    didChange();
}

// Covers button and state names only. Search texts of calculation variables are left to the
// caller, as are undo, the change counter and the notification.
void Highlightscheme::replaceVariableToken(const QString& token, const QString& replacement)
{
    const auto replaced = [&](const std::optional<QString>& text) -> std::optional<QString> {
        // An absent name stays absent and is not turned into an empty text.
        if (!text || !text->contains(token))
            return text;
        return QString(*text).replace(token, replacement);
    };
    for (const auto& button : m_highlightButtons) {
        if (button->rawName().contains(token))
            button->setName(*replaced(button->rawName()));
        if (const auto& states = button->alternateStates()) {
            for (const auto& state : states->elements())
                state->setName(replaced(state->name()));
        }
        if (const auto& states = button->pushStates()) {
            for (const auto& state : states->elements())
                state->setName(replaced(state->name()));
        }
    }
}

// Removing a variable also removes every calculation whose search text depends on it, directly or
// through other calculations. Surviving search texts therefore hold none of the removed tokens,
// and only button and state names need cleaning.
void Highlightscheme::removeVariables(const std::vector<std::shared_ptr<HighlightVariable>>& variables,
    const std::vector<std::shared_ptr<HighlightVariableColor>>& colors,
    const std::vector<std::shared_ptr<HighlightVariableCalculation>>& calculations)
{
    VariableSnapshot before = variableSnapshot();
    QStringList tokens;
    bool changed = false;
    for (const auto& variable : variables) {
        if (variableEditRemove(m_variables, variable)) {
            // Only variables that were really in the list give a token, so a foreign record passed
            // in does not strip texts.
            tokens << variable->name();
            changed = true;
        }
    }
    for (const auto& variable : colors)
        changed = variableEditRemove(m_variablesColor, variable) || changed;
    // All dependents are gathered before the first calculation is erased, since the search walks
    // the very list that shrinks below.
    std::vector<std::shared_ptr<HighlightVariableCalculation>> removing = calculations;
    for (const QString& name : QStringList(tokens)) {
        for (const auto& dependent : calculationsUsing(name))
            removing.push_back(dependent);
    }
    for (const auto& variable : calculations) {
        for (const auto& dependent : calculationsUsing(variable->name()))
            removing.push_back(dependent);
    }
    for (const auto& variable : removing) {
        // A calculation can be gathered twice, for instance when it uses two removed names. The
        // second attempt finds nothing and adds no second token.
        if (variableEditRemove(m_variablesCalculation, variable)) {
            tokens << variable->name();
            changed = true;
        }
    }
    if (!changed)
        return;
    // A name and a calculation variable never share a name, so a token removed here belonged to no survivor.
    for (const QString& name : tokens)
        replaceVariableToken(variableEditToken(name), QString());
    registerVariableUndo(std::move(before), QStringLiteral("remove variable"));
    incrementChangeCounter();
    didChange();
}

// Returns false, with nothing changed, for an empty, unchanged, taken or reserved new name, or
// when no name or calculation variable has the current one. Colour variables are not renamed here.
bool Highlightscheme::renameVariable(const QString& currentName, const QString& newName)
{
    // A copy: the caller's text may be the variable's own name, which changes below.
    const QString oldName = currentName;
    if (newName.isEmpty() || oldName == newName || hasTokenVariable(newName)
        || reservedVariableNames().contains(newName))
        return false;
    auto regular = std::find_if(m_variables.begin(), m_variables.end(),
        [&oldName](const auto& variable) { return variable->name() == oldName; });
    auto calculation = std::find_if(m_variablesCalculation.begin(), m_variablesCalculation.end(),
        [&oldName](const auto& variable) { return variable->name() == oldName; });
    if (regular == m_variables.end() && calculation == m_variablesCalculation.end())
        return false;
    VariableSnapshot before = variableSnapshot();
    if (regular != m_variables.end()) {
        // A new record in place of the old, so that the snapshot's record keeps the old name for undo.
        auto renamed = std::make_shared<HighlightVariable>(newName, (*regular)->replacementName());
        // Erasing invalidates `regular`, so the replacement had to be read from it beforehand.
        m_variables.erase(regular);
        variableEditInsert(m_variables, std::move(renamed));
    } else {
        (*calculation)->setName(newName);
        // The new name may belong elsewhere in the order. The sort moves the pointers, so
        // `calculation` must not be used after it.
        variableEditSort(m_variablesCalculation);
    }
    const QString token = variableEditToken(oldName);
    const QString replacement = variableEditToken(newName);
    replaceVariableToken(token, replacement);
    // Search texts follow the rename too: with "Team" renamed to "Club", a search for "[Team]
    // goal" becomes "[Club] goal". Otherwise the calculation would lose its link to the variable.
    for (const auto& other : m_variablesCalculation) {
        if (other->searchParam().contains(token))
            other->setSearchParam(QString(other->searchParam()).replace(token, replacement));
    }
    registerVariableUndo(std::move(before), QStringLiteral("rename variable"));
    incrementChangeCounter();
    didChange();
    return true;
}
