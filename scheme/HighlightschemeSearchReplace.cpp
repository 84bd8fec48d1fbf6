/*
 * Finds a query in the names of buttons and of their states and replaces it, treating text in
 * square brackets as references to variables and the remainder as plain name. The filters choose
 * by selection, kind and text; collect runs them once and sorts what would change into lists;
 * replace shows the sizes of these lists for confirmation and hands the same lists to perform.
 * Plain names are changed before references, because one name can need both. When the board has an
 * undo manager, the changes go into one undo group.
 */
#include "scheme/HighlightschemeSearchReplace.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightButtonSetValueForType.h"
#include "scheme/Highlightscheme.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"

#include <algorithm>
#include <utility>

namespace {

// Returns the names without their brackets; callers that search the text for a reference put the
// brackets back around it.
QStringList references(const QString& text)
{
    return tokens(text, QLatin1Char('['), QLatin1Char(']'));
}

// A button's references are those of its stored name, and only on a board.
QStringList references(const HighlightButton& button)
{
    return button.highlightscheme() ? references(button.rawName()) : QStringList();
}

// Works for both state types. A state without a name has no references, and unlike a button it
// needs no board to have some.
template <typename State> QStringList stateReferences(const State& state)
{
    return state.name() ? references(*state.name()) : QStringList();
}

// Declared without a general body: only the two specialisations below exist, so a further state
// type needs its own. Each gives an empty list when the button has no such states, which lets
// callers loop without a check.
template <typename State> std::vector<std::shared_ptr<State>> statesOf(const HighlightButton& button);

template <> std::vector<std::shared_ptr<HighlightButtonAlternateState>> statesOf(const HighlightButton& button)
{
    return button.alternateStates() ? button.alternateStates()->elements()
                                    : std::vector<std::shared_ptr<HighlightButtonAlternateState>>();
}

template <> std::vector<std::shared_ptr<HighlightButtonPushState>> statesOf(const HighlightButton& button)
{
    return button.pushStates() ? button.pushStates()->elements()
                               : std::vector<std::shared_ptr<HighlightButtonPushState>>();
}

// Compares pointers, so two different buttons with the same name count as different.
bool holds(const HighlightschemeSearchReplace::ButtonList& list, const std::shared_ptr<HighlightButton>& button)
{
    return std::find(list.begin(), list.end(), button) != list.end();
}

// Undoable in the board's editor, like the button names of the same step: undo gives the old name back.
template <typename State>
void renameState(const std::weak_ptr<Highlightscheme>& scheme, const std::shared_ptr<State>& state,
    const std::optional<QString>& name)
{
    // When the board is gone the name is still set, but no undo is registered and no change is
    // counted.
    const auto board = scheme.lock();
    if (UndoManager* undo = board ? board->undoManager() : nullptr) {
        // The old name is captured before setName below overwrites it. Undoing runs this same
        // function, which registers the opposite step in turn and so makes redo possible. The
        // closure keeps the state alive but holds the board only weakly, so the undo stack does
        // not prolong the board's life.
        undo->registerUndo(
            state.get(), [scheme, state, previous = state->name()] { renameState(scheme, state, previous); });
    }
    state->setName(name);
    if (board)
        board->incrementChangeCounter();
}

} // namespace

// The work list that collect fills, confirmationText counts and perform carries out. A button or
// state can be in a name list and a variable list at once, when both parts of its name change.
struct HighlightschemeSearchReplace::Changes {
    ButtonList names;
    ButtonList variableNames;
    AlternateStateList alternateNames;
    AlternateStateList alternateVariables;
    PushStateList pushNames;
    PushStateList pushVariables;

    bool empty() const
    {
        return names.empty() && variableNames.empty() && alternateNames.empty() && alternateVariables.empty()
            && pushNames.empty() && pushVariables.empty();
    }
};

HighlightschemeSearchReplace::HighlightschemeSearchReplace(std::weak_ptr<SearchReplaceDelegate> scheme)
    : SearchReplace(std::move(scheme))
{
    using Keys = PreferenceIdentifier::SearchReplace::Highlightscheme;
    // The second argument is the fallback for a choice not stored yet: highlights, timed events,
    // toggles and visuals are searched, while events, automation and variables are not.
    searchHighlight = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchHighlight, true);
    searchEvent = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchEvent, false);
    searchTimedEvent = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchTimedEvent, true);
    searchToggle = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchToggle, true);
    searchVisual = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchVisual, true);
    searchAutomation = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchAutomation, false);
    searchVariables = Preferences::getBool(Keys::HighlightschemeSearchReplaceSearchVariables, false);
}

// ---------------------------------------------------------------- matching

bool HighlightschemeSearchReplace::nameMatches(const QString& text, const QStringList& references) const
{
    // A whole-name match is possible only for a name without references, since a name with one is
    // never just plain text.
    if (fullWordMatch())
        return references.isEmpty() && matches(text);
    // The references are masked: the plain name search never finds a variable's name.
    QString masked = text;
    // For example "Pass [zone]" is searched as "Pass [******]": the query "Pass" finds it, "zone"
    // does not. The same word outside brackets stays searchable.
    for (const auto& reference : references)
        masked.replace(QLatin1Char('[') + reference + QLatin1Char(']'), QStringLiteral("[******]"));
    return matches(masked);
}

// False for an empty list, so names without references drop out of the variable search here.
bool HighlightschemeSearchReplace::referencesMatch(const QStringList& references) const
{
    return std::any_of(
        references.begin(), references.end(), [this](const QString& reference) { return matches(reference); });
}

// Finds buttons in up to three passes: own name by kind, then state names, then references. The
// two flags leave out the later passes, which collect uses to get the buttons whose own name
// matches. The result is grouped by pass and kind, not in the order of the input.
HighlightschemeSearchReplace::ButtonList HighlightschemeSearchReplace::applyFilter(
    const ButtonList& buttons, bool skipStateNames, bool skipVariables) const
{
    ButtonList candidates;
    for (const auto& button : buttons) {
        if (!onlyInSelection() || button->selected())
            candidates.push_back(button);
    }
    ButtonList result;
    if (!searchString())
        return result;
    const std::pair<bool, HighlightButtonType> kinds[] = { { searchHighlight, HighlightButtonType::Highlight },
        { searchEvent, HighlightButtonType::Event }, { searchTimedEvent, HighlightButtonType::TimedEvent },
        { searchToggle, HighlightButtonType::Toggle }, { searchVisual, HighlightButtonType::Visual } };
    // The kind switches limit this pass only. A button of a kind that is switched off can still be
    // found below through its states or its references.
    for (const auto& [on, type] : kinds) {
        if (!on)
            continue;
        for (const auto& button : candidates) {
            if (button->type() == type && nameMatches(button->name(), references(*button)))
                result.push_back(button);
        }
    }
    // Computed anew for each later pass, so a button found by one pass is not added again by the
    // next.
    const auto notYetFound = [&] {
        ButtonList rest;
        for (const auto& button : candidates) {
            if (!holds(result, button))
                rest.push_back(button);
        }
        return rest;
    };
    if (!skipStateNames && searchAutomation) {
        const Found byState = filterStateNames(notYetFound());
        result.insert(result.end(), byState.buttons.begin(), byState.buttons.end());
    }
    if (!skipVariables && searchVariables) {
        // The loop runs over a separate list, so adding to the result inside it does not disturb
        // the iteration.
        for (const auto& button : notYetFound()) {
            QStringList all = references(*button);
            for (const auto& state : statesOf<HighlightButtonPushState>(*button))
                all += stateReferences(*state);
            for (const auto& state : statesOf<HighlightButtonAlternateState>(*button))
                all += stateReferences(*state);
            if (referencesMatch(all))
                result.push_back(button);
        }
    }
    return result;
}

// Here the buttons are the owners of matching states, each entered once per occurrence in the
// input however many of its states match. The states themselves are listed one by one for collect.
HighlightschemeSearchReplace::Found HighlightschemeSearchReplace::filterStateNames(const ButtonList& buttons) const
{
    Found found;
    if (!searchString())
        return found;
    const auto named
        = [this](const auto& state) { return state->name() && nameMatches(*state->name(), stateReferences(*state)); };
    for (const auto& button : buttons) {
        bool any = false;
        for (const auto& state : statesOf<HighlightButtonAlternateState>(*button)) {
            if (named(state)) {
                found.alternateStates.push_back(state);
                any = true;
            }
        }
        for (const auto& state : statesOf<HighlightButtonPushState>(*button)) {
            if (named(state)) {
                found.pushStates.push_back(state);
                any = true;
            }
        }
        if (any)
            found.buttons.push_back(button);
    }
    return found;
}

// Unlike in filterStateNames, a button is listed only for a reference in its own name; a match in
// one of its states adds just that state.
HighlightschemeSearchReplace::Found HighlightschemeSearchReplace::filterVariables(const ButtonList& buttons) const
{
    Found found;
    if (!searchString())
        return found;
    for (const auto& button : buttons) {
        if (referencesMatch(references(*button)))
            found.buttons.push_back(button);
        for (const auto& state : statesOf<HighlightButtonPushState>(*button)) {
            if (referencesMatch(stateReferences(*state)))
                found.pushStates.push_back(state);
        }
        for (const auto& state : statesOf<HighlightButtonAlternateState>(*button)) {
            if (referencesMatch(stateReferences(*state)))
                found.alternateStates.push_back(state);
        }
    }
    return found;
}

// ---------------------------------------------------------------- replacing

QString HighlightschemeSearchReplace::replacingReferences(const QString& text, const QString& replacement) const
{
    // The brackets are part of what is searched for, so the same word outside them stays as it is:
    // with "zone" replaced by "area", "zone [zone]" becomes "zone [area]".
    QString result = text;
    for (const auto& reference : references(text)) {
        // replaceOccurrences gives the whole replacement for a whole-text match and leaves other references be.
        const QString renamed = replaceOccurrences(reference, replacement);
        if (renamed != reference)
            result.replace(
                QLatin1Char('[') + reference + QLatin1Char(']'), QLatin1Char('[') + renamed + QLatin1Char(']'));
    }
    return result;
}

HighlightschemeSearchReplace::Changes HighlightschemeSearchReplace::collect(
    Highlightscheme& scheme, const QString& replacement) const
{
    // Only what would really change is counted and changed.
    Changes changes;
    // The first filter gathers buttons found in any enabled way. The second narrows them to those
    // whose own name matches, as a button found only through a state must not have its name
    // changed.
    const ButtonList all = applyFilter(scheme.storedHighlightButtons(), false, false);
    for (const auto& button : applyFilter(all, true, true)) {
        if (replaceKeepingBrackets(button->name(), replacement, true) != button->name())
            changes.names.push_back(button);
    }
    // Replacing "Pass" with "Pass" leaves the name equal, so such a state is neither counted nor
    // touched. States without a name are passed over before the name is read.
    const auto renamesName = [&](const auto& state) {
        return state->name() && replaceKeepingBrackets(*state->name(), replacement, true) != *state->name();
    };
    const auto renamesReference = [&](const auto& state) {
        return state->name() && replacingReferences(*state->name(), replacement) != *state->name();
    };
    if (searchVariables) {
        const Found found = filterVariables(all);
        for (const auto& button : found.buttons) {
            if (replacingReferences(button->name(), replacement) != button->name())
                changes.variableNames.push_back(button);
        }
        std::copy_if(found.alternateStates.begin(), found.alternateStates.end(),
            std::back_inserter(changes.alternateVariables), renamesReference);
        std::copy_if(found.pushStates.begin(), found.pushStates.end(), std::back_inserter(changes.pushVariables),
            renamesReference);
    }
    if (searchAutomation) {
        const Found found = filterStateNames(all);
        std::copy_if(found.alternateStates.begin(), found.alternateStates.end(),
            std::back_inserter(changes.alternateNames), renamesName);
        std::copy_if(
            found.pushStates.begin(), found.pushStates.end(), std::back_inserter(changes.pushNames), renamesName);
    }
    return changes;
}

// The counts are per list, so a state changed in both its name and a reference appears in two
// lines. With searchAutomation off the two lines for state names show 0, because collect leaves
// those lists empty.
QString HighlightschemeSearchReplace::confirmationText(const QString& replacement, const Changes& changes) const
{
    const auto count = [](const auto& list) { return QString::number(list.size()); };
    QString text = QStringLiteral("Are you sure you want to replace ") + searchString().value_or(QString())
        + QStringLiteral(" with ") + replacement + QStringLiteral(" in:\n\n") + count(changes.names)
        + QStringLiteral(" button names\n") + count(changes.pushNames) + QStringLiteral(" names in push states\n")
        + count(changes.alternateNames) + QStringLiteral(" names in alternate states\n");
    if (searchVariables) {
        text += count(changes.variableNames) + QStringLiteral(" variables in button names\n")
            + count(changes.pushVariables) + QStringLiteral(" variables in push states\n")
            + count(changes.alternateVariables) + QStringLiteral(" variables in alternate state");
    }
    return text;
}

void HighlightschemeSearchReplace::replace(
    const QString& query, const QString& replacement, const std::shared_ptr<Highlightscheme>& scheme)
{
    if (!scheme)
        return;
    if (!confirmStart(
            query, replacement, localized("Do you want to replace '%@' with nothing?", "search replace", query)))
        return;
    // Collected before anything is changed and used for both the question and the work, so the
    // confirmed numbers belong to the same lists that perform receives. The filters read
    // searchString(), not the query passed in here.
    const Changes changes = collect(*scheme, replacement);
    if (changes.empty()) {
        tellNothingToReplace();
        return;
    }
    // Declining returns with the board unchanged and without calling stop(), which follows only a
    // replacement that was carried out.
    if (!Functions::confirm(confirmationText(replacement, changes)))
        return;
    perform(*scheme, replacement, changes);
    stop();
}

void HighlightschemeSearchReplace::perform(
    Highlightscheme& scheme, const QString& replacement, const Changes& changes) const
{
    UndoManager* undo = scheme.undoManager();
    // Begin and end must stay paired, so a return added between them would leave the group open.
    // Without an undo manager the names are changed all the same.
    if (undo)
        undo->beginUndoGrouping();
    const auto setName = [&scheme](const std::shared_ptr<HighlightButton>& button, const QString& name) {
        scheme.setButtonsString({ button }, HighlightButtonSetValueForType::name, name);
    };
    for (const auto& button : changes.names)
        setName(button, replaceKeepingBrackets(button->name(), replacement, true));
    // After the names: a button in both lists keeps its new name outside the brackets.
    for (const auto& button : changes.variableNames)
        setName(button, replacingReferences(button->name(), replacement));

    // Gives a usable pointer only if the scheme is owned by a shared_ptr; renameState needs it to
    // reach the undo manager and the change counter.
    const std::weak_ptr<Highlightscheme> board = scheme.weak_from_this();
    // The name is read again at the moment of renaming, so a state in both lists gets its second
    // change on top of the first.
    const auto rename = [&](const auto& states, bool references) {
        for (const auto& state : states) {
            if (state->name()) {
                renameState(board, state,
                    references ? replacingReferences(*state->name(), replacement)
                               : replaceKeepingBrackets(*state->name(), replacement, true));
            }
        }
    };
    // Names go before variables for both kinds of state, in the same order as for the buttons
    // above.
    rename(changes.pushNames, false);
    rename(changes.pushVariables, true);
    rename(changes.alternateNames, false);
    rename(changes.alternateVariables, true);
    if (undo) {
        undo->setActionName(localized("replace", "Replace"));
        undo->endUndoGrouping();
    }
}
