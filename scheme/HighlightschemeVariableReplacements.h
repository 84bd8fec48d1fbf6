#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class HighlightButton;
class HighlightVariable;
class HighlightVariableCalculation;
class HighlightVariableColor;
class Highlightscheme;
class QWidget;
class VariableReplacementSheet;

// Giving a scheme's variables their replacements before the scheme is used for tagging, and recounting its
// calculation variables over the project's timeline.
//
// The replacements belong to the analyst: two user settings shared by every scheme ("HighlightVariables" and
// "HighlightVariablesColor", lists of keyed archives) remember them by variable name; this flow only reads them.
// When they are not enough, or not wanted, a sheet asks the analyst. Whatever happens, every button's cached
// caption is dropped before the completion runs, which is called exactly once: at once when no sheet is shown,
// else when the sheet ends. Main thread only.
class HighlightschemeVariableReplacements {
public:
    using Completion = std::function<void(bool confirmed)>;
    // Shows the sheet for `scheme` on `host`; `ended` receives true for OK, false for Cancel. Answers null when
    // the sheet cannot be shown (no host, or a host that is not on screen).
    using SheetPresenter = std::function<std::shared_ptr<VariableReplacementSheet>(
        QWidget* host, const std::shared_ptr<Highlightscheme>& scheme, Completion ended)>;

    // The user interface installs the sheet; without one no sheet is ever shown.
    static void setSheetPresenter(SheetPresenter presenter);
    static bool hasSheetPresenter();

    // `window` hosts the sheet; null for the window of the scheme's project. `usePreferences`: apply the stored
    // replacements first and ask only when a name variable is still without one. The completion receives true
    // when the scheme may be used as it is (nothing to ask, every name filled, or the sheet ended with OK).
    static void edit(
        const std::shared_ptr<Highlightscheme>& scheme, QWidget* window, bool usePreferences, Completion completion);

    // Fills the replacements from the user settings: every colour variable takes the stored colour of its name
    // (none when the name is not stored); a name variable without replacement takes the stored name.
    static void applyStoredReplacements(Highlightscheme& scheme);
    // The stored lists; an item that is not a readable archive, or is of another kind, empties its whole list.
    static std::vector<std::shared_ptr<HighlightVariable>> storedNameReplacements();
    static std::vector<std::shared_ptr<HighlightVariableColor>> storedColorReplacements();

    // Rebuilds the name variables from the references in the buttons' names and their states' names; a variable
    // found again keeps its replacement, reserved names and names of calculation variables are left out.
    static void rebuildVariables(Highlightscheme& scheme);

    // Replaces the subscriptions of the project's current timeline by one per calculation variable that a button
    // shows, and sets each count from the first row of the watched name. Nothing without a project timeline, and
    // nothing (old subscriptions kept) without calculation variables.
    static void updateCalculationVariables(Highlightscheme& scheme);
    // The buttons whose raw name or notification text shows "[name]" of the variable, in list order.
    static std::vector<std::shared_ptr<HighlightButton>> buttonsUsing(
        const std::vector<std::shared_ptr<HighlightButton>>& buttons, const HighlightVariableCalculation& variable);
    // The text with its references replaced: name variables with a replacement first, else calculation variables
    // by their current count.
    static QString evaluate(const Highlightscheme& scheme, const QString& text);

private:
    static void finish(const std::weak_ptr<Highlightscheme>& scheme, bool result, const Completion& completion);
};
