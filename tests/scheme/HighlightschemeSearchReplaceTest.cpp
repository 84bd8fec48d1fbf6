// Find and replace in a board: which buttons the search shows, and replacing names, state names and references.

#include "scheme/HighlightschemeSearchReplace.h"

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a document whose board is empty and whose search options SetUp has fixed,
// so a test changes just the options it is about. The board is reached through the document
// because replacing goes through the document's undo manager, which the tests then question.
class SchemeSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests call undo() right after an edit, with no turn of the event loop between them,
        // so undo groups must not depend on that loop.
        document.undoManager()->setGroupsByEvent(false);
        search = scheme().searchReplace();
        search->setIgnoreCase(true);
        search->setFullWordMatch(false);
        search->setOnlyInSelection(false);
        search->searchHighlight = true;
        // Event buttons, state automation and references start switched off. A test that expects a
        // match through one of these has to turn its option on first, otherwise the button is
        // silently left out.
        search->searchEvent = false;
        search->searchTimedEvent = true;
        search->searchToggle = true;
        search->searchVisual = true;
        search->searchAutomation = false;
        search->searchVariables = false;
    }

    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager& undo() { return *document.undoManager(); }

    // Adds a button and then empties the undo stack, so that a later canUndo() speaks of the
    // replacement under test and not of the set-up.
    std::shared_ptr<HighlightButton> add(const QString& name, HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), name);
        button->setType(type);
        undo().removeAllActions();
        return button;
    }

    // Applies the query last given to search(), so that call has to come first. The names come
    // back in the order the filter gives them, which can differ from the order in which the
    // buttons were added.
    QStringList shown(bool skipStateNames = false, bool skipVariables = false)
    {
        QStringList names;
        for (const auto& button : search->applyFilter(scheme().storedHighlightButtons(), skipStateNames, skipVariables))
            names << button->rawName();
        return names;
    }

    // Reads the stored list in board order whatever the search shows, which makes it the check for
    // what a replacement really changed.
    QStringList names()
    {
        QStringList all;
        for (const auto& button : scheme().storedHighlightButtons())
            all << button->rawName();
        return all;
    }

    // Runs the replacement, answering every question with `answer`; the texts of the alerts shown.
    QStringList replace(const QString& query, const QString& replacement, int answer = 0)
    {
        // The answerer has to live for the whole replace() call, since the questions are asked
        // inside it. Answer 0 goes ahead and answer 1 declines. Its texts also hold plain notices,
        // so a refused replacement can be told from a confirmed one by what is returned.
        AlertAnswerer alerts([answer](const QString&, const QStringList&) { return answer; });
        search->replace(query, replacement, document.highlightscheme());
        return alerts.texts;
    }

    HighlightschemeDocument document;
    HighlightschemeSearchReplace* search = nullptr;
};

TEST_F(SchemeSearchTest, TheFilterByOptionsMasksReferencesAndGroupsByKind)
{
    add("Goal kick", HighlightButtonType::Toggle);
    add("own goal");
    add("Goal [Player]");
    add("[Goalkeeper] save");
    add("goal", HighlightButtonType::Event);
    add("Corner");
    struct Case {
        const char* query;
        bool fullWordMatch;
        bool ignoreCase;
        bool searchEvent;
        bool searchVariables;
        QStringList shown;
    };
    // In the first row "own goal" matches because case is ignored, while "[Goalkeeper] save"
    // matches only inside its brackets and so waits for the second row, where it comes last
    // although it is a Highlight button. The third row respects case and loses "own goal". The
    // whole-name rows search Event buttons too, which is how "goal" gets in, and it drops out
    // again once case counts.
    const Case cases[] = {
        // Name matches by kind, Highlight before Toggle; the reference is masked; Event buttons are not searched.
        { "Goal", false, true, false, false, { "own goal", "Goal [Player]", "Goal kick" } },
        { "Goal", false, true, false, true, { "own goal", "Goal [Player]", "Goal kick", "[Goalkeeper] save" } },
        { "Goal", false, false, false, false, { "Goal [Player]", "Goal kick" } },
        // Whole names: never one with a reference.
        { "Goal", true, true, true, false, { "goal" } },
        { "Goal", true, false, true, false, {} },
        { "Goalkeeper", true, true, false, true, { "[Goalkeeper] save" } },
    };
    // Each round assigns the four options anew, so no row inherits from the one before. The last
    // row's state is left in place on purpose for the check after the loop: "Goalkeeper" matches
    // only through a reference, so skipping variables leaves nothing.
    for (const auto& each : cases) {
        search->setFullWordMatch(each.fullWordMatch);
        search->setIgnoreCase(each.ignoreCase);
        search->searchEvent = each.searchEvent;
        search->searchVariables = each.searchVariables;
        search->search(each.query);
        EXPECT_EQ(shown(), each.shown) << each.query << " whole " << each.fullWordMatch << " case " << each.ignoreCase
                                       << " variables " << each.searchVariables;
    }
    // With both switches only the buttons' own names count.
    EXPECT_EQ(shown(true, true), QStringList());
}

TEST_F(SchemeSearchTest, ReferencesAreReplacedOnlyThroughTheVariablesOption)
{
    add("Goal [Team]");
    // "Team" occurs only inside brackets, so with the variables option off there is no match. The
    // user gets a notice instead of a question, and no undo step is left behind.
    EXPECT_EQ(replace("Team", "Side"), QStringList({ "Nothing to replace..." }));
    EXPECT_EQ(names(), QStringList({ "Goal [Team]" }));
    EXPECT_FALSE(undo().canUndo());

    search->searchVariables = true;
    replace("Team", "Side");
    EXPECT_EQ(names(), QStringList({ "Goal [Side]" }));
    // A completed replacement also ends the search, so the board does not stay filtered by a query
    // that may no longer match.
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(undo().undoActionName(), "replace");
}

TEST_F(SchemeSearchTest, ANameAndItsReferencesAreCountedApartAndChangeTogether)
{
    add("Goal [Goal]");
    replace("Goal", "Shot");
    // With references off, only the text outside the brackets changes, although both parts read
    // the same.
    EXPECT_EQ(names(), QStringList({ "Shot [Goal]" }));
    undo().undo();
    EXPECT_EQ(names(), QStringList({ "Goal [Goal]" }));

    search->searchVariables = true;
    const QStringList asked = replace("Goal", "Shot");
    // One question covers both kinds. "Goal [Goal]" counts once as a button name and once as a
    // variable in a button name, and a single answer changes both.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
        "Are you sure you want to replace Goal with Shot in:\n\n1 button names\n0 names in push states\n"
        "0 names in alternate states\n1 variables in button names\n0 variables in push states\n"
        "0 variables in alternate state");
    EXPECT_EQ(names(), QStringList({ "Shot [Shot]" }));
}

TEST_F(SchemeSearchTest, StateNamesAreReplacedAndOneUndoRestoresThemWithTheButtonNames)
{
    auto holder = add("Goal");
    auto other = add("Corner");
    // A state is given its container when it is made, so the container comes first, is attached to
    // its button, and is then filled.
    auto pushes = std::make_shared<HighlightButtonPushStates>(holder);
    holder->setPushStates(pushes);
    auto pushed = std::make_shared<HighlightButtonPushState>(
        QStringLiteral("Goal scored"), std::nullopt, nullptr, other, HighlightButtonPushActionType::activate, pushes);
    pushes->elements().push_back(pushed);
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(other);
    other->setAlternateStates(alternates);
    // This name holds the query both as a reference and as plain text, so it adds one to two
    // separate counts in the question below.
    auto alternate
        = HighlightButtonAlternateState::create(QStringLiteral("[Goal] Goal"), std::nullopt, nullptr, {}, alternates);
    // A state may have no name at all. Replacing has to step over it and leave the name unset, not
    // turn it into an empty text.
    auto nameless = HighlightButtonAlternateState::create(std::nullopt, std::nullopt, nullptr, {}, alternates);
    alternates->elements().push_back(alternate);
    alternates->elements().push_back(nameless);
    search->searchAutomation = true;
    search->searchVariables = true;

    // The corner is shown through its alternate state's name.
    search->search("goal");
    EXPECT_EQ(shown(), QStringList({ "Goal", "Corner" }));

    // The lower-case query still finds every "Goal" since case is ignored. The counts are one
    // button name (Goal), one push state (Goal scored), and for "[Goal] Goal" one alternate state
    // name plus one variable.
    const QStringList asked = replace("goal", "Shot");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
        "Are you sure you want to replace goal with Shot in:\n\n1 button names\n1 names in push states\n"
        "1 names in alternate states\n0 variables in button names\n0 variables in push states\n"
        "1 variables in alternate state");
    EXPECT_EQ(names(), QStringList({ "Shot", "Corner" }));
    EXPECT_EQ(pushed->name(), "Shot scored");
    EXPECT_EQ(alternate->name(), "[Shot] Shot");
    EXPECT_FALSE(nameless->name().has_value());

    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names(), QStringList({ "Goal", "Corner" }));
    EXPECT_EQ(pushed->name(), "Goal scored");
    EXPECT_EQ(alternate->name(), "[Goal] Goal");
    // Nothing is left after a single undo, so button names, push states and alternate states were
    // all changed within one step, and attaching the states added none.
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(pushed->name(), "Shot scored");
    EXPECT_EQ(alternate->name(), "[Shot] Shot");
}

TEST_F(SchemeSearchTest, RefusalsAndDeclinesLeaveTheBoardAlone)
{
    // Two buttons share a name and only the first is selected, so the last check can tell them
    // apart by position.
    auto picked = add("Goal");
    add("Goal");
    picked->setSelected(true);

    EXPECT_EQ(replace("", "x"), QStringList({ "Please fill in the query to find." }));
    // An empty replacement is questioned first. Declining there ends the call, so the usual
    // confirmation with the counts is not asked and just one text comes back.
    EXPECT_EQ(replace("Goal", "", 1), QStringList({ "Do you want to replace 'Goal' with nothing?" }));
    // Declined: the query is kept, the search state is not changed.
    EXPECT_EQ(replace("Goal", "Shot", 1).size(), 1);
    EXPECT_EQ(search->searchString(), "Goal");
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(names(), QStringList({ "Goal", "Goal" }));

    // Both buttons are of the Highlight kind, so turning that kind off leaves no candidates even
    // though their names match.
    search->searchHighlight = false;
    EXPECT_EQ(replace("Goal", "Shot"), QStringList({ "Nothing to replace..." }));
    EXPECT_FALSE(undo().canUndo());

    // Only the selected button, and an empty replacement empties its name.
    search->searchHighlight = true;
    search->setOnlyInSelection(true);
    replace("Goal", "");
    EXPECT_EQ(names(), QStringList({ "", "Goal" }));
}

} // namespace
