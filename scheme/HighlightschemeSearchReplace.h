#pragma once

#include "timeline/SearchReplace.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HighlightButton;
class HighlightButtonAlternateState;
class HighlightButtonPushState;
class Highlightscheme;

// Find and replace in one board: the names of the buttons of the chosen kinds, the names of their alternate and
// push states, and the variable references ("[name]") inside those names. A plain name search never looks inside
// a reference; references are found and changed only through `searchVariables`. The options are read from the
// settings when it is made; the editor's panel stores them. Main thread only.
class HighlightschemeSearchReplace : public SearchReplace {
public:
    using ButtonList = std::vector<std::shared_ptr<HighlightButton>>;
    using AlternateStateList = std::vector<std::shared_ptr<HighlightButtonAlternateState>>;
    using PushStateList = std::vector<std::shared_ptr<HighlightButtonPushState>>;

    // Buttons with what of them matched.
    struct Found {
        ButtonList buttons;
        AlternateStateList alternateStates;
        PushStateList pushStates;
    };

    explicit HighlightschemeSearchReplace(std::weak_ptr<SearchReplaceDelegate> scheme);

    bool searchHighlight = true;
    bool searchEvent = false;
    bool searchTimedEvent = true;
    bool searchToggle = true;
    bool searchVisual = true;
    // Names of alternate and push states.
    bool searchAutomation = false;
    // References in button and state names.
    bool searchVariables = false;

    // The buttons of `buttons` that the search shows (each once): name matches by kind (Highlight, Event, Timed
    // Event, Toggle, Visual), then those found through a state name, then through a reference. With both switches
    // only the own names count. Only the selected ones with onlyInSelection.
    ButtonList applyFilter(const ButtonList& buttons, bool skipStateNames, bool skipVariables) const;
    // The buttons with a matching state name, and those states.
    Found filterStateNames(const ButtonList& buttons) const;
    // The buttons whose own name holds a matching reference, and the states whose names hold one.
    Found filterVariables(const ButtonList& buttons) const;

    // Replaces `query` by `replacement` in what the options select, after asking: an empty query is refused, an
    // empty replacement and then the counts are confirmed, "Nothing to replace..." is told when nothing would
    // change. Button and state names change as one undo step ("replace"); a completed replacement ends the search.
    void replace(const QString& query, const QString& replacement, const std::shared_ptr<Highlightscheme>& scheme);

private:
    struct Changes;

    bool nameMatches(const QString& text, const QStringList& references) const;
    bool referencesMatch(const QStringList& references) const;
    // `text` with each reference that matches rewritten inside its brackets.
    QString replacingReferences(const QString& text, const QString& replacement) const;
    Changes collect(Highlightscheme& scheme, const QString& replacement) const;
    QString confirmationText(const QString& replacement, const Changes& changes) const;
    void perform(Highlightscheme& scheme, const QString& replacement, const Changes& changes) const;
};
