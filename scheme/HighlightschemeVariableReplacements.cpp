/*
 * Derives a scheme's name variables from the tokens in its button texts, gets replacements for
 * them, and turns texts with tokens into final ones. An edit request first rebuilds the variables,
 * then ends early if nothing is open, and otherwise uses the stored settings, a sheet, or both.
 * Each way out of it that has a scheme leads through one finishing step, which clears the caption
 * caches before the caller is told. The counting part builds timeline subscriptions, using the
 * same text evaluation to find the row each calculation watches.
 */
#include "scheme/HighlightschemeVariableReplacements.h"

#include "platform/KeyedCoding.h"
#include "scheme/HighlightschemeHost.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/VariableReplacementSheet.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSubscription.h"

#include <algorithm>

namespace {

// A function-local static is built on first use, so a presenter can be installed at any point of
// start-up. It is returned by reference because the setter assigns through it.
HighlightschemeVariableReplacements::SheetPresenter& sheetPresenter()
{
    static HighlightschemeVariableReplacements::SheetPresenter presenter;
    return presenter;
}

// The stored list as objects of T (the settings unarchive each item, and read as empty when one fails); none
// when an item is of another kind.
template <typename T> std::optional<std::vector<std::shared_ptr<T>>> storedList(const char* key)
{
    // Both classes are registered whichever list is asked for, and before the first item is
    // converted.
    HighlightVariable::registerKeyedClass();
    HighlightVariableColor::registerKeyedClass();
    std::vector<std::shared_ptr<T>> list;
    // A missing setting gives an empty list, not nullopt. Callers depend on the difference: an
    // empty list counts as read, nullopt as unusable.
    const QVariant stored = Preferences::get(QString::fromLatin1(key), QVariantList());
    for (const QVariant& item : stored.toList()) {
        auto object = KeyedCoding::fromVariantAs<T>(item);
        if (!object)
            return std::nullopt;
        list.push_back(std::move(object));
    }
    return list;
}

// True for a scheme without name variables. A replacement that is an empty text also counts, as
// only its presence is tested.
bool everyNameReplaced(const Highlightscheme& scheme)
{
    return std::all_of(scheme.variables().begin(), scheme.variables().end(),
        [](const auto& variable) { return variable->replacementName().has_value(); });
}

bool everyColorReplaced(Highlightscheme& scheme)
{
    return std::all_of(scheme.variablesColor().begin(), scheme.variablesColor().end(),
        [](const auto& variable) { return variable->replacementColor().has_value(); });
}

// May still return null, when no window was given and the scheme has no project.
QWidget* hostWindowOf(const Highlightscheme& scheme, QWidget* window)
{
    if (window)
        return window;
    HighlightschemeHost* project = scheme.projectDocument();
    return project ? project->windowForSheet() : nullptr;
}

} // namespace

void HighlightschemeVariableReplacements::setSheetPresenter(SheetPresenter presenter)
{
    sheetPresenter() = std::move(presenter);
}

bool HighlightschemeVariableReplacements::hasSheetPresenter()
{
    return static_cast<bool>(sheetPresenter());
}

// Takes a weak pointer because a sheet can end long after the request. If the scheme is gone by
// then, the clean-up is skipped but the completion still runs.
void HighlightschemeVariableReplacements::finish(
    const std::weak_ptr<Highlightscheme>& weakScheme, bool result, const Completion& completion)
{
    if (auto scheme = weakScheme.lock()) {
        scheme->setVariableSheet(nullptr);
        // Reading the list refreshes the search marks.
        for (const auto& button : scheme->highlightButtons())
            button->clearCaptionCaches();
    }
    if (completion)
        completion(result);
}

// Calls itself at most once: only a request with `usePreferences` does so, and it passes false.
// The variables are rebuilt on each pass, keeping replacements that were already filled in.
void HighlightschemeVariableReplacements::edit(
    const std::shared_ptr<Highlightscheme>& scheme, QWidget* window, bool usePreferences, Completion completion)
{
    if (!scheme) {
        if (completion)
            completion(false);
        return;
    }
    const std::weak_ptr<Highlightscheme> weak(scheme);
    QWidget* host = hostWindowOf(*scheme, window);
    // Must precede the checks below, which would otherwise judge a list that no longer matches the
    // button texts.
    rebuildVariables(*scheme);

    if (scheme->variables().empty() && scheme->variablesColor().empty()) {
        if (auto open = scheme->variableSheet()) {
            // The scheme lets go of the sheet before cancelling it, while `open` keeps it alive
            // until the call returns.
            scheme->setVariableSheet(nullptr);
            open->cancel();
        }
        finish(weak, true, completion);
        return;
    }
    // Here colours count as well as names, unlike the check after the stored replacements are
    // applied.
    if (everyNameReplaced(*scheme) && everyColorReplaced(*scheme)) {
        finish(weak, true, completion);
        return;
    }
    if (!scheme->document()) {
        finish(weak, true, completion);
        return;
    }
    if (!usePreferences) {
        // No second sheet is opened for a scheme that already has one. The open sheet reloads the
        // rebuilt variables, and this request ends at once with true.
        if (auto open = scheme->variableSheet()) {
            open->reload();
            finish(weak, true, completion);
            return;
        }
        if (sheetPresenter()) {
            auto sheet = sheetPresenter()(
                host, scheme, [weak, completion](bool confirmed) { finish(weak, confirmed, completion); });
            if (sheet) {
                scheme->setVariableSheet(std::move(sheet));
                return;
            }
        }
    }

    // Reached when preferences were asked for, or when no sheet could be shown. In the second case
    // the stored values are the last resort before the request ends with false.
    applyStoredReplacements(*scheme);
    // Colours are not tested here: a colour variable without a replacement neither brings up the
    // sheet nor turns the result to false.
    if (everyNameReplaced(*scheme)) {
        finish(weak, true, completion);
        return;
    }
    if (usePreferences) {
        // Names are still open, so the second pass goes to the sheet. It starts with the stored
        // replacements already filled in.
        edit(scheme, host, false, std::move(completion));
        return;
    }
    finish(weak, false, completion);
}

// An unreadable list and an empty one look the same to the caller here; applying the replacements
// needs the difference and reads the list directly.
std::vector<std::shared_ptr<HighlightVariable>> HighlightschemeVariableReplacements::storedNameReplacements()
{
    return storedList<HighlightVariable>(PreferenceIdentifier::Highlight::HighlightVariables)
        .value_or(std::vector<std::shared_ptr<HighlightVariable>>());
}

std::vector<std::shared_ptr<HighlightVariableColor>> HighlightschemeVariableReplacements::storedColorReplacements()
{
    return storedList<HighlightVariableColor>(PreferenceIdentifier::Highlight::HighlightVariablesColor)
        .value_or(std::vector<std::shared_ptr<HighlightVariableColor>>());
}

void HighlightschemeVariableReplacements::applyStoredReplacements(Highlightscheme& scheme)
{
    // An unreadable list leaves the colours as they are, whereas a readable but empty one clears
    // them all.
    if (const auto colors
        = storedList<HighlightVariableColor>(PreferenceIdentifier::Highlight::HighlightVariablesColor)) {
        for (const auto& variable : scheme.variablesColor()) {
            auto stored = std::find_if(colors->begin(), colors->end(),
                [&variable](const auto& entry) { return entry->name() == variable->name(); });
            variable->setReplacementColor(stored != colors->end() ? (*stored)->replacementColor() : std::nullopt);
        }
    }
    if (const auto names = storedList<HighlightVariable>(PreferenceIdentifier::Highlight::HighlightVariables)) {
        for (const auto& variable : scheme.variables()) {
            // A name filled in earlier wins over the stored one, while colours above are
            // overwritten each time.
            if (variable->replacementName())
                continue;
            auto stored = std::find_if(names->begin(), names->end(),
                [&variable](const auto& entry) { return entry->name() == variable->name(); });
            if (stored != names->end())
                variable->setReplacementName((*stored)->replacementName());
        }
    }
}

void HighlightschemeVariableReplacements::rebuildVariables(Highlightscheme& scheme)
{
    // A copy of the list, from which replacements are carried over by name. With "Team" replaced
    // by "Reds" and a button called "[Team] [Zone]", the new list holds Team with "Reds" and Zone
    // without a replacement.
    const auto old = scheme.variables();
    std::vector<std::shared_ptr<HighlightVariable>> rebuilt;
    const auto isCalculation = [&scheme](const QString& name) {
        const auto& calculations = scheme.variablesCalculation();
        return std::any_of(calculations.begin(), calculations.end(),
            [&name](const auto& variable) { return variable->name() == name; });
    };
    const auto add = [&](const QString& text) {
        for (const QString& reference : tokens(text, u'[', u']')) {
            // A calculation's token must not become a name variable as well, or one token would
            // stand for two variables.
            if (Highlightscheme::reservedVariableNames().contains(reference) || isCalculation(reference))
                continue;
            // The same token often occurs in several texts; this keeps one record for each name.
            const bool known = std::any_of(rebuilt.begin(), rebuilt.end(),
                [&reference](const auto& variable) { return variable->name() == reference; });
            if (known)
                continue;
            auto previous = std::find_if(
                old.begin(), old.end(), [&reference](const auto& variable) { return variable->name() == reference; });
            auto variable = std::make_shared<HighlightVariable>(
                reference, previous != old.end() ? (*previous)->replacementName() : std::nullopt);
            // Inserting in localized order keeps the list sorted throughout, with no sort at the
            // end.
            auto position = std::upper_bound(rebuilt.begin(), rebuilt.end(), reference,
                [](const QString& name, const auto& v) { return localizedStandardCompare(name, v->name()) < 0; });
            rebuilt.insert(position, std::move(variable));
        }
    };
    for (const auto& button : scheme.highlightButtons()) {
        if (button->highlightscheme().get() == &scheme)
            add(button->rawName());
        if (const auto& states = button->alternateStates()) {
            for (const auto& state : states->elements()) {
                if (state->name())
                    add(*state->name());
            }
        }
        if (const auto& states = button->pushStates()) {
            for (const auto& state : states->elements()) {
                if (state->name())
                    add(*state->name());
            }
        }
    }
    scheme.setVariables(std::move(rebuilt));
}

// With Team replaced by "Reds" and a calculation Goals at 3, "[Team]: [Goals]" becomes "Reds: 3".
// A token with neither a replacement nor a calculation stays in the text with its brackets.
QString HighlightschemeVariableReplacements::evaluate(const Highlightscheme& scheme, const QString& text)
{
    if (!text.contains(u'['))
        return text;
    QString result = text;
    // The cast only serves to reach the list; nothing is changed through it.
    auto& calculations = const_cast<Highlightscheme&>(scheme).variablesCalculation();
    for (const QString& reference : tokens(text, u'[', u']')) {
        const QString placeholder = QLatin1Char('[') + reference + QLatin1Char(']');
        const auto& names = scheme.variables();
        auto name = std::find_if(
            names.begin(), names.end(), [&reference](const auto& variable) { return variable->name() == reference; });
        if (name != names.end() && (*name)->replacementName()) {
            // Replaces every occurrence at once, so a token that the loop meets again finds
            // nothing left to do.
            result.replace(placeholder, *(*name)->replacementName());
            continue;
        }
        auto calculation = std::find_if(calculations.begin(), calculations.end(),
            [&reference](const auto& variable) { return variable->name() == reference; });
        if (calculation != calculations.end())
            result.replace(placeholder, QString::number((*calculation)->currentCount()));
    }
    return result;
}

// Looks at the raw name, where the token is still in place, and at the notification text. Names of
// alternate and push states are not searched.
std::vector<std::shared_ptr<HighlightButton>> HighlightschemeVariableReplacements::buttonsUsing(
    const std::vector<std::shared_ptr<HighlightButton>>& buttons, const HighlightVariableCalculation& variable)
{
    const QString placeholder = QLatin1Char('[') + variable.name() + QLatin1Char(']');
    std::vector<std::shared_ptr<HighlightButton>> using_;
    for (const auto& button : buttons) {
        const auto& notification = button->notificationCustomText();
        if (button->rawName().contains(placeholder) || (notification && notification->contains(placeholder)))
            using_.push_back(button);
    }
    return using_;
}

void HighlightschemeVariableReplacements::updateCalculationVariables(Highlightscheme& scheme)
{
    HighlightschemeHost* project = scheme.projectDocument();
    const std::shared_ptr<Timeline> timeline = project ? project->timeline() : nullptr;
    if (!timeline || scheme.variablesCalculation().empty())
        return;
    timeline->subscriptions().clear();
    // The loop runs over a copy, so it stays valid even if a notification changes the scheme's own
    // list.
    const auto variables = scheme.variablesCalculation();
    for (const auto& variable : variables) {
        auto buttons = buttonsUsing(scheme.highlightButtons(), *variable);
        if (buttons.empty())
            continue;
        // The search text may itself hold tokens. They are filled with the replacements and counts
        // as they stand at this moment, and the resulting row name is fixed for the subscription.
        const QString rowName = evaluate(scheme, variable->searchParam());
        auto subscription = std::make_shared<TimelineSubscription>(variable, rowName, buttons);
        timeline->subscriptions().push_back(subscription);
        for (const auto& row : timeline->rows()) {
            if (row->name() == rowName) {
                // Gives the subscription its starting state from the first matching row. With no
                // such row it is still registered, but not notified here.
                subscription->notify(*row);
                break;
            }
        }
    }
}

// --- the scheme's own entries

void Highlightscheme::rebuildVariables()
{
    HighlightschemeVariableReplacements::rebuildVariables(*this);
}

void Highlightscheme::editVariableReplacements(
    QWidget* window, bool usePreferences, std::function<void(bool confirmed)> completion)
{
    // `shared_from_this` requires that the scheme is already owned by a shared pointer, so this
    // must not be called from its constructor.
    HighlightschemeVariableReplacements::edit(shared_from_this(), window, usePreferences, std::move(completion));
}

void Highlightscheme::updateCalculationVariables()
{
    HighlightschemeVariableReplacements::updateCalculationVariables(*this);
}
