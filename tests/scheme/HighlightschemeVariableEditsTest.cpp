// Adding, renaming and removing a board's variables, with their tokens in button and state names, and undo.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test edits the variables of a document's board, because undo needs the document's undo
// manager. Grouping by event is turned off so that every edit can be undone at once, without an
// event loop turn in between.
class VariableEditsTest : public ::testing::Test {
protected:
    void SetUp() override { undo()->setGroupsByEvent(false); }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }

    // Puts the three kinds into one list so that a single comparison covers them: names, a bar,
    // colours, a bar, then calculations as name=search text. An empty kind shows as nothing
    // between or beside the bars, so a board with only "Half" gives Half, |, |.
    QStringList names()
    {
        QStringList list;
        for (const auto& variable : scheme().variables())
            list << variable->name();
        list << QStringLiteral("|");
        for (const auto& variable : scheme().variablesColor())
            list << variable->name();
        list << QStringLiteral("|");
        for (const auto& variable : scheme().variablesCalculation())
            list << variable->name() + QStringLiteral("=") + variable->searchParam();
        return list;
    }

    HighlightschemeDocument document;
};

TEST_F(VariableEditsTest, NameSpacesAndOrder)
{
    ASSERT_TRUE(scheme().addVariable(QStringLiteral("Team")));
    ASSERT_TRUE(scheme().addVariableColor(QStringLiteral("Home"), Qt::red));
    // Colour names compare exactly, and have their own name space.
    EXPECT_FALSE(scheme().addVariableColor(QStringLiteral("Home"), Qt::blue));
    // "home" and "Home" are two different colours, and "Team" may be a colour while it is also a
    // name variable.
    EXPECT_TRUE(scheme().addVariableColor(QStringLiteral("home"), Qt::blue));
    EXPECT_TRUE(scheme().addVariableColor(QStringLiteral("Team"), Qt::green));
    // Name and calculation variables share theirs.
    EXPECT_FALSE(scheme().addVariableCalculation(QStringLiteral("Team"), QStringLiteral("Goal")));
    auto goals = scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal [Team]"));
    ASSERT_TRUE(goals);
    // A new calculation starts its count at zero on a board where nothing has been counted yet.
    EXPECT_EQ(goals->currentCount(), 0);
    EXPECT_TRUE(scheme().addVariableCalculation(QStringLiteral("Assists"), QStringLiteral("Assist")));
    // The shared name space works in both directions: a calculation blocks a name variable just as
    // a name variable blocked a calculation above.
    EXPECT_FALSE(scheme().addVariable(QStringLiteral("Goals")));
    // Assists was added after Goals but is listed first, so calculations are kept in name order
    // and not in order of creation.
    EXPECT_EQ(names(),
        (QStringList { "Team", "|", "Home", "home", "Team", "|", "Assists=Assist", "Goals=Goal [Team]" }));
}

TEST_F(VariableEditsTest, RemovingCleansTokensAsOneUndoStep)
{
    auto team = scheme().addVariable(QStringLiteral("Team"));
    scheme().addVariable(QStringLiteral("Half"));
    auto home = scheme().addVariableColor(QStringLiteral("Home"), Qt::red);
    auto a = addButton(scheme(), QStringLiteral("[Team] Goal"));
    // Covers the awkward cases in one name: a different token, the same word in another letter
    // case, and two matching tokens side by side, both of which have to go.
    auto b = addButton(scheme(), QStringLiteral("[Half] [team] [Team][Team]"));
    b->setBackgroundColorVariable(home);
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(b);
    b->setAlternateStates(alternates);
    alternates->elements().push_back(
        HighlightButtonAlternateState::create(QStringLiteral("[Team]"), std::nullopt, nullptr, { a }, alternates));
    auto pushes = std::make_shared<HighlightButtonPushStates>(a);
    a->setPushStates(pushes);
    pushes->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("Pushed [Team]"), std::nullopt, nullptr, b, HighlightButtonPushActionType::activate, pushes));
    // Drops the steps made by the set-up, so that canUndo() can later show that the removal was
    // one single step.
    undo()->removeAllActions();

    // The three lists are name variables, colours and calculations, in that order.
    scheme().removeVariables({ team }, { home }, {});
    // Only the token is cut out. The space beside it stays, so "[Team] Goal" becomes " Goal" and
    // not "Goal".
    EXPECT_EQ(a->rawName(), QStringLiteral(" Goal"));
    EXPECT_EQ(b->rawName(), QStringLiteral("[Half] [team] ")) << "other tokens and other letter case stay";
    EXPECT_EQ(alternates->elements().front()->name(), QString());
    EXPECT_EQ(pushes->elements().front()->name(), QStringLiteral("Pushed "));
    EXPECT_EQ(b->backgroundColorVariable(), home) << "buttons keep their colour variable";
    EXPECT_EQ(names(), (QStringList { "Half", "|", "|" }));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove variable"));

    // One undo brings back the variables and also the names of buttons, push states and alternate
    // states. Team returns to its sorted place after Half.
    undo()->undo();
    EXPECT_EQ(names(), (QStringList { "Half", "Team", "|", "Home", "|" }));
    EXPECT_EQ(a->rawName(), QStringLiteral("[Team] Goal"));
    EXPECT_EQ(b->rawName(), QStringLiteral("[Half] [team] [Team][Team]"));
    EXPECT_EQ(alternates->elements().front()->name(), QStringLiteral("[Team]"));
    EXPECT_EQ(pushes->elements().front()->name(), QStringLiteral("Pushed [Team]"));
    EXPECT_FALSE(undo()->canUndo());
    // Redo has to repeat the cleaning of names as well as the removal, or tokens would be left
    // pointing at a variable that no longer exists.
    undo()->redo();
    EXPECT_EQ(a->rawName(), QStringLiteral(" Goal"));
    EXPECT_EQ(names(), (QStringList { "Half", "|", "|" }));
}

TEST_F(VariableEditsTest, RemovingAVariableTakesTheCalculationsThatUseIt)
{
    auto team = scheme().addVariable(QStringLiteral("Team"));
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal [Team]"));
    // Through another calculation as well.
    scheme().addVariableCalculation(QStringLiteral("Ratio"), QStringLiteral("[Goals] of all"));
    scheme().addVariableCalculation(QStringLiteral("Shots"), QStringLiteral("Shot"));
    auto a = addButton(scheme(), QStringLiteral("[Team]: [Goals] [Ratio] [Shots]"));
    // The search follows chains: Goals uses Team directly, and Ratio only by way of Goals. Shots
    // uses neither and is left out.
    const auto using_ = scheme().calculationsUsing(QStringLiteral("Team"));
    ASSERT_EQ(using_.size(), 2u);
    EXPECT_EQ(using_[0]->name(), QStringLiteral("Goals"));
    EXPECT_EQ(using_[1]->name(), QStringLiteral("Ratio"));

    // Only Team is passed, yet Goals and Ratio go with it, since their search texts would
    // otherwise refer to something removed.
    scheme().removeVariables({ team }, {}, {});
    EXPECT_EQ(names(), (QStringList { "|", "|", "Shots=Shot" }));
    // Three tokens vanish while the text between them stays: the colon and three single spaces are
    // left before "[Shots]".
    EXPECT_EQ(a->rawName(), QStringLiteral(":   [Shots]"));
    undo()->undo();
    EXPECT_EQ(names(), (QStringList { "Team", "|", "|", "Goals=Goal [Team]", "Ratio=[Goals] of all", "Shots=Shot" }));
}

TEST_F(VariableEditsTest, RenamingRewritesTokensAndSearchTexts)
{
    auto team = scheme().addVariable(QStringLiteral("Team"));
    team->setReplacementName(QStringLiteral("Ajax"));
    scheme().addVariable(QStringLiteral("Half"));
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal [Team]"));
    auto a = addButton(scheme(), QStringLiteral("[Team] [Goals]"));
    undo()->removeAllActions();

    // Four refusals: a name held by another name variable, one held by a calculation, the reserved
    // token name, and an empty name. None of them may leave an undo step.
    EXPECT_FALSE(scheme().renameVariable(QStringLiteral("Team"), QStringLiteral("Half")));
    EXPECT_FALSE(scheme().renameVariable(QStringLiteral("Team"), QStringLiteral("Goals")));
    EXPECT_FALSE(scheme().renameVariable(QStringLiteral("Team"), QStringLiteral("CURRENT_BUTTON_NAME")));
    EXPECT_FALSE(scheme().renameVariable(QStringLiteral("Team"), QString()));
    EXPECT_FALSE(undo()->canUndo());

    ASSERT_TRUE(scheme().renameVariable(QStringLiteral("Team"), QStringLiteral("Club")));
    // The same call renames a calculation, so the caller need not know which of the two kinds a
    // name belongs to.
    ASSERT_TRUE(scheme().renameVariable(QStringLiteral("Goals"), QStringLiteral("Scored")));
    // Renaming Team also reached the search text of the calculation, which now reads "Goal
    // [Club]". The list is sorted by the new names.
    EXPECT_EQ(names(), (QStringList { "Club", "Half", "|", "|", "Scored=Goal [Club]" }));
    // Only the name changes; the replacement text set before the renaming is carried over.
    EXPECT_EQ(scheme().variables().front()->replacementName(), QStringLiteral("Ajax"));
    EXPECT_EQ(a->rawName(), QStringLiteral("[Club] [Scored]"));
    // Each renaming is its own undo step, so two calls are needed to get back to the start.
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(names(), (QStringList { "Half", "Team", "|", "|", "Goals=Goal [Team]" }));
    EXPECT_EQ(a->rawName(), QStringLiteral("[Team] [Goals]"));
}

} // namespace
