// The push-state window: its candidates and entries, saving a state in its place as one undo step with the name
// variables it brings, and the question when nothing alternate was chosen.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightButtonPushStateWindowController.h"
#include "scheme/ui/VariableTextField.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Drives the push-state window through its own controls and checks the button's list of states,
// the scheme's variables and the undo manager. A window first gets configure() with the owning
// button and either the state to edit or null for a new one, then its fields are filled, and ok()
// or cancel() ends it. A result of 1 stands for an accepted window and 0 for a cancelled one.
// States that must exist beforehand are put into the model by state(), without a window.
struct PushStateWindow : ::testing::Test {
    void SetUp() override { document.undoManager()->setGroupsByEvent(false); }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    std::shared_ptr<HighlightButton> add(const char* name, HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        return button;
    }
    // Creates the owner's list on first use and appends to it, so the order of calls is the order
    // of the states. The owner must be held by a shared_ptr, as the one from add() is, because
    // shared_from_this() depends on it.
    std::shared_ptr<HighlightButtonPushState> state(
        HighlightButton& owner, const char* name, const std::shared_ptr<HighlightButton>& pushed)
    {
        if (!owner.pushStates())
            owner.setPushStates(std::make_shared<HighlightButtonPushStates>(owner.shared_from_this()));
        auto made = std::make_shared<HighlightButtonPushState>(QString::fromLatin1(name), std::nullopt, nullptr, pushed,
            HighlightButtonPushActionType::activate, owner.pushStates());
        owner.pushStates()->elements().push_back(made);
        return made;
    }
    static QStringList names(const std::vector<std::shared_ptr<HighlightButtonPushState>>& states)
    {
        QStringList found;
        // A state without a name appears as "-", so it still takes up its position in the compared
        // list.
        for (const auto& one : states)
            found << one->name().value_or(QStringLiteral("-"));
        return found;
    }

    HighlightschemeDocument document;
    HighlightButtonPushStateWindowController window;
};

TEST_F(PushStateWindow, ListsTheOtherButtonsByKindAndNameAndOffersTheButtonsName)
{
    auto owner = add("Owner");
    add("Beta", HighlightButtonType::Event);
    add("Alpha", HighlightButtonType::Event);
    add("Zulu");
    // The buttons were added in an order that differs from the expected one: Zulu comes last but
    // leads as a Highlight, and Alpha moves ahead of Beta within the Events. The owner itself is
    // not among the candidates.
    window.configure(owner, nullptr);
    QStringList titles;
    for (int index = 0; index < window.possibleButtonsPopUp()->count(); ++index)
        titles << window.possibleButtonsPopUp()->itemText(index);
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("Zulu (Highlight)"), QStringLiteral("Alpha (Event)"), QStringLiteral("Beta (Event)") }));
    EXPECT_EQ(window.altName()->globalVariables(), QStringList { QStringLiteral("CURRENT_BUTTON_NAME") });

    // An Event button has no deactivation to push on.
    const auto* entries = qobject_cast<QStandardItemModel*>(window.pushOnStatePopUp()->model());
    // The cast gives null for any other kind of model, and the next check would dereference it.
    // Going through the item model is what lets a single entry's enabled state be read.
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->item(1)->isEnabled());
    HighlightButtonPushStateWindowController eventWindow;
    eventWindow.configure(add("Event", HighlightButtonType::Event), nullptr);
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(eventWindow.pushOnStatePopUp()->model())->item(1)->isEnabled());
}

TEST_F(PushStateWindow, AnEditedStateKeepsItsPlaceAndIsUndoneInOneStep)
{
    auto owner = add("Owner");
    auto other = add("Other");
    state(*owner, "One", other);
    // The edited state sits between two others, so appending the result or moving it to the front
    // would show up in the list of names.
    auto second = state(*owner, "Two", other);
    state(*owner, "Three", other);
    // Read after the states are in place, so only what the window does can raise it.
    const auto counter = scheme().changeCounter();
    window.configure(owner, second);
    EXPECT_TRUE(window.altNameCheck()->isChecked());
    EXPECT_EQ(window.altName()->text(), QStringLiteral("Two"));
    window.altName()->setText(QStringLiteral("Score [Home] [Goals] [CURRENT_BUTTON_NAME]"));
    window.ok();
    EXPECT_EQ(window.result(), 1);
    EXPECT_EQ(names(owner->pushStates()->elements()),
        (QStringList { QStringLiteral("One"), QStringLiteral("Score [Home] [Goals] [CURRENT_BUTTON_NAME]"),
            QStringLiteral("Three") }));
    EXPECT_GT(scheme().changeCounter(), counter);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("edit push state"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(names(owner->pushStates()->elements()),
        (QStringList { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") }));
    // Compares pointers: undo has to bring back the same state object, not a copy with the same
    // name.
    EXPECT_EQ(owner->pushStates()->elements()[1], second);
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(owner->pushStates()->elements()[1]->name(), QStringLiteral("Score [Home] [Goals] [CURRENT_BUTTON_NAME]"));
}

TEST_F(PushStateWindow, ANewNameBringsItsVariablesAndAVariableWinsOverAColour)
{
    auto owner = add("Owner");
    auto other = add("Other");
    // Zebra exists before Home is brought in, so the expected Home, Zebra shows that the new name
    // is placed in order and not simply appended.
    scheme().addVariable(QStringLiteral("Zebra"));
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal"));
    auto home = scheme().addVariableColor(QStringLiteral("Home"), Qt::red);
    window.configure(owner, nullptr);
    window.altNameCheck()->click();
    window.altName()->setText(QStringLiteral("Score [Home] [Goals]"));
    window.altColorCheck()->click();
    // A colour is set first and the variable chosen afterwards, so the saved state has to drop the
    // green in favour of the variable.
    window.altColor()->setColor(Qt::green);
    const int variable = window.altColorVariable()->findText(QStringLiteral("Home"));
    // findText() returns -1 when there is no such entry, which must not be used as an index below.
    ASSERT_GE(variable, 0);
    window.altColorVariable()->setCurrentIndex(variable);
    // Qt emits activated() only when a user picks an entry, not for setCurrentIndex(), so the test
    // sends the signal itself.
    emit window.altColorVariable()->activated(variable);
    EXPECT_FALSE(window.altColor()->isEnabled());
    window.ok();

    QStringList variables;
    for (const auto& one : scheme().variables())
        variables << one->name();
    // Home joins the name variables in order; Goals is a calculation's and adds nothing.
    EXPECT_EQ(variables, (QStringList { QStringLiteral("Home"), QStringLiteral("Zebra") }));
    // Stops the test here if nothing was saved, since front() on an empty list is undefined.
    ASSERT_EQ(owner->pushStates()->elements().size(), 1u);
    const auto& saved = owner->pushStates()->elements().front();
    EXPECT_EQ(saved->colorVariable(), home);
    EXPECT_FALSE(saved->color());
    // Never picked in the test: Other is the only candidate besides the owner, so it is the pushed
    // button from the start.
    EXPECT_EQ(saved->pushedButton(), other);
    EXPECT_EQ(saved->action(), HighlightButtonPushActionType::activate);
}

TEST_F(PushStateWindow, NothingAlternateAsksAndCancelChangesNothing)
{
    auto owner = add("Owner");
    add("Other");
    // Captured by reference, so changing this variable later changes what the same answerer
    // replies: 1 first, then 0.
    int answer = 1; // No
    AlertAnswerer alerts([&answer](const QString&, const QStringList&) { return answer; });
    window.configure(owner, nullptr);
    // The window has to be shown here, because the check after the first answer is that it is
    // still visible.
    window.open();
    window.ok();
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_TRUE(window.isVisible());
    answer = 0; // Yes
    window.ok();
    EXPECT_EQ(window.result(), 1);
    // Accepts both a button that never got a list and one whose list is empty; either way no state
    // was saved.
    EXPECT_FALSE(owner->pushStates() && !owner->pushStates()->elements().empty());

    HighlightButtonPushStateWindowController again;
    again.configure(owner, nullptr);
    again.altNameCheck()->click();
    again.altName()->setText(QStringLiteral("Pressed"));
    // A name was typed before this, so the checks below show that cancelling discards real input.
    again.cancel();
    EXPECT_EQ(again.result(), 0);
    EXPECT_FALSE(owner->pushStates() && !owner->pushStates()->elements().empty());
    // Covers both windows: neither the accepted one without a state nor the cancelled one may
    // leave an undo step.
    EXPECT_FALSE(undo()->canUndo());
}

} // namespace
