// The alternate-state window: its condition buttons and sentence, the colour-variable choice, saving a state in
// its place as one undo step with the name variables it brings, the question for an incomplete state, and
// reordering conditions.

#include "platform/IndexSet.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightButtonAlternateStateWindowController.h"
#include "scheme/ui/VariableTextField.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using AltSheetButtonType = HighlightButtonType;
using AltSheet = HighlightButtonAlternateStateWindowController;

struct AlternateStateWindow : ::testing::Test {
    // With grouping by event off, a test can tell whether a save is one undo step: a single undo
    // has to bring back the earlier state.
    void SetUp() override { document.undoManager()->setGroupsByEvent(false); }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Empties the undo stack after each button, so add the buttons before the action whose undo is
    // tested. The default type is one that the window offers as a condition.
    std::shared_ptr<HighlightButton> add(const char* name, AltSheetButtonType type = AltSheetButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        // A kind is an undo step of its own.
        undo()->removeAllActions();
        return button;
    }
    // Builds a state directly in the owner's list, without the window. The list object is made on
    // first use, and each state is created with the list it belongs to.
    std::shared_ptr<HighlightButtonAlternateState> state(
        HighlightButton& owner, const char* name, std::vector<std::shared_ptr<HighlightButton>> conditions)
    {
        // shared_from_this() needs an owner that is already held by a shared_ptr, as the buttons
        // from add() are.
        if (!owner.alternateStates())
            owner.setAlternateStates(std::make_shared<HighlightButtonAlternateStates>(owner.shared_from_this()));
        auto made = HighlightButtonAlternateState::create(
            QString::fromLatin1(name), std::nullopt, nullptr, std::move(conditions), owner.alternateStates());
        owner.alternateStates()->elements().push_back(made);
        return made;
    }
    // A state without a name reads as "-", which sets it apart from a state whose name is empty.
    // The owner must already have its list, since the pointer is used unchecked.
    static QStringList names(const HighlightButton& owner)
    {
        QStringList found;
        for (const auto& one : owner.alternateStates()->elements())
            found << one->name().value_or(QStringLiteral("-"));
        return found;
    }
    // Reads a column through the table's model from top to bottom, so it compares the text a user
    // sees and not the stored conditions.
    QStringList conditionRows(int column)
    {
        QStringList found;
        for (int row = 0; row < window.tableView()->model()->rowCount(); ++row)
            found << window.tableView()->model()->index(row, column).data().toString();
        return found;
    }

    // Declared before the window, so the window is destroyed first, while the buttons and the
    // scheme it works on still exist.
    HighlightschemeDocument document;
    AltSheet window;
};

TEST_F(AlternateStateWindow, OffersOtherHighlightAndToggleButtonsAndReadsAsASentence)
{
    auto owner = add("Owner");
    add("Event", AltSheetButtonType::Event);
    add("Zulu");
    add("Switch", AltSheetButtonType::Toggle);
    add("Alpha");
    window.configure(owner, nullptr);
    QStringList titles;
    for (const auto& button : window.possibleStateButtons())
        titles << button->name();
    // Highlight buttons come before toggles and each group is sorted by name. The owner itself and
    // the event button are left out.
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Alpha"), QStringLiteral("Zulu"), QStringLiteral("Switch") }));
    // Every new condition starts with the first button on offer, Alpha, even when another row
    // already uses it.
    window.addCondition();
    window.addCondition();
    window.addCondition();
    EXPECT_EQ(conditionRows(AltSheet::stateIf),
        (QStringList { QStringLiteral("If"), QStringLiteral("And"), QStringLiteral("And") }));
    EXPECT_EQ(conditionRows(AltSheet::stateActive), QStringList(3, QStringLiteral("is currently active")));
    EXPECT_EQ(conditionRows(AltSheet::stateButton), QStringList(3, QStringLiteral("Alpha (Highlight)")));
    QAbstractItemModel* rows = window.tableView()->model();
    // The value is a position in the list of possible buttons: 0 is Alpha, 1 Zulu and 2 Switch. 3
    // lies past the end, so it is refused and the row keeps Switch.
    EXPECT_TRUE(rows->setData(rows->index(1, AltSheet::stateButton), 2));
    EXPECT_FALSE(rows->setData(rows->index(1, AltSheet::stateButton), 3));
    EXPECT_EQ(conditionRows(AltSheet::stateButton),
        (QStringList { QStringLiteral("Alpha (Highlight)"), QStringLiteral("Switch (Toggle)"),
            QStringLiteral("Alpha (Highlight)") }));
}

TEST_F(AlternateStateWindow, WithoutConditionButtonsAddingOneSaysSo)
{
    auto owner = add("Owner");
    add("Event", AltSheetButtonType::Event);
    // Has to exist before addCondition(), because it answers the alert in place of a user.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    window.configure(owner, nullptr);
    window.addCondition();
    // An ASSERT, since front() below needs at least one text.
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_EQ(alerts.texts.front(),
        QStringLiteral("There are no buttons to use for alternate states in the highlight scheme."));
    EXPECT_TRUE(window.stateButtons().empty());
}

TEST_F(AlternateStateWindow, AColourVariableTakesTheWellsPlaceAndANameBringsItsVariables)
{
    auto owner = add("Owner");
    auto other = add("Other");
    scheme().addVariable(QStringLiteral("Zebra"));
    // Goals already exists as a calculation, so using it in a name must not create a name
    // variable.
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal"));
    auto home = scheme().addVariableColor(QStringLiteral("Home"), Qt::red);
    window.configure(owner, nullptr);
    auto* fields = window.fields();
    EXPECT_FALSE(fields->altName()->isEnabled());
    EXPECT_FALSE(fields->altColor()->isEnabled());
    EXPECT_EQ(fields->altColor()->color(), QColor(Qt::blue));
    fields->altColorCheck()->click();
    EXPECT_TRUE(fields->altColor()->isEnabled());
    const int variable = fields->altColorVariable()->findText(QStringLiteral("Home"));
    // findText() returns -1 when there is no such entry, and the steps below need a real index.
    ASSERT_GE(variable, 0);
    fields->altColorVariable()->setCurrentIndex(variable);
    // setCurrentIndex() does not emit activated(), which QComboBox sends only for a choice made by
    // the user, so the test emits it itself.
    emit fields->altColorVariable()->activated(variable);
    EXPECT_FALSE(fields->altColor()->isEnabled());
    EXPECT_EQ(fields->altColor()->color(), QColor(Qt::red));
    // Entry 0 stands for no variable and hands the choice of colour back to the well.
    fields->altColorVariable()->setCurrentIndex(0);
    emit fields->altColorVariable()->activated(0);
    EXPECT_TRUE(fields->altColor()->isEnabled());
    fields->altColorVariable()->setCurrentIndex(variable);
    emit fields->altColorVariable()->activated(variable);

    fields->altNameCheck()->click();
    // The colour variable Home does not serve for [home]: saving adds a name variable of that
    // spelling. [Goals] is found among the calculations and adds nothing.
    fields->altName()->setText(QStringLiteral("[home] [Goals]"));
    window.addCondition();
    window.ok();
    EXPECT_EQ(window.result(), 1);
    QStringList variables;
    for (const auto& one : scheme().variables())
        variables << one->name();
    // The order ignores case. By character code, Zebra would come before home.
    EXPECT_EQ(variables, (QStringList { QStringLiteral("home"), QStringLiteral("Zebra") }));
    ASSERT_TRUE(owner->alternateStates());
    ASSERT_EQ(owner->alternateStates()->elements().size(), 1u);
    const auto& saved = owner->alternateStates()->elements().front();
    EXPECT_EQ(saved->colorVariable(), home);
    // A state that uses a colour variable stores no colour of its own, even though the well was
    // showing the variable's red.
    EXPECT_FALSE(saved->color());
    EXPECT_EQ(saved->conditionalButtons(), (std::vector<std::shared_ptr<HighlightButton>> { other }));
    EXPECT_EQ(saved->states(), owner->alternateStates());
}

TEST_F(AlternateStateWindow, AnEditedStateKeepsItsPlaceAndSavingIsOneStep)
{
    auto owner = add("Owner");
    auto other = add("Other");
    state(*owner, "One", { other });
    auto second = state(*owner, "Two", { other });
    state(*owner, "Three", { other });
    const auto counter = scheme().changeCounter();
    // Passing a state edits it, while nullptr, as in the other tests, starts a new one.
    window.configure(owner, second);
    EXPECT_TRUE(window.fields()->altNameCheck()->isChecked());
    EXPECT_EQ(window.fields()->altName()->text(), QStringLiteral("Two"));
    window.fields()->altName()->clear(); // an empty name is a name
    window.ok();
    // QString() equals an empty text, so this also proves that the name was kept: a state with no
    // name would read as "-".
    EXPECT_EQ(names(*owner), (QStringList { QStringLiteral("One"), QString(), QStringLiteral("Three") }));
    EXPECT_GT(scheme().changeCounter(), counter);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("edit alternate state"));
    ASSERT_TRUE(undo()->undo());
    // Shared pointers compare by address, so undo has to bring back the very same state object in
    // the middle place, not an equal copy.
    EXPECT_EQ(owner->alternateStates()->elements()[1], second);
}

TEST_F(AlternateStateWindow, AnIncompleteStateAsksAndCancelChangesNothing)
{
    auto owner = add("Owner");
    add("Other");
    int answer = 1; // No
    // The answer is captured by reference, so the assignment further down changes what the same
    // answerer replies to the next question.
    AlertAnswerer alerts([&answer](const QString&, const QStringList&) { return answer; });
    window.configure(owner, nullptr);
    // open() returns at once instead of waiting for the dialog to close, so the test can go on and
    // check that the window stays visible after a No.
    window.open();
    window.fields()->altNameCheck()->click();
    window.ok(); // a name but no condition
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_TRUE(window.isVisible());
    answer = 0; // Yes
    window.ok();
    EXPECT_EQ(window.result(), 1);
    // Yes closes the window as accepted but saves nothing. The owner may have no list at all or an
    // empty one; both count as no state.
    EXPECT_FALSE(owner->alternateStates() && !owner->alternateStates()->elements().empty());

    AltSheet again;
    again.configure(owner, nullptr);
    again.fields()->altNameCheck()->click();
    // With a name and a condition this state is complete, so only the cancel keeps it from being
    // saved.
    again.addCondition();
    again.cancel();
    EXPECT_EQ(again.result(), 0);
    EXPECT_FALSE(owner->alternateStates() && !owner->alternateStates()->elements().empty());
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(AlternateStateWindow, ConditionsMoveByDragAndDeleteKeys)
{
    auto owner = add("Owner");
    auto a = add("A");
    auto b = add("B");
    auto c = add("C");
    auto edited = state(*owner, "S", { a, b, c });
    window.configure(owner, edited);
    QAbstractItemModel* rows = window.tableView()->model();
    // Follows Qt's convention for drops: a drop between rows gives the row below the gap and no
    // parent index, while a drop onto a row gives -1 and that row as the parent. mimeData() hands
    // its object to the caller, hence the unique_ptr.
    const auto dragged = [rows](std::size_t row, int above, int onto) {
        std::unique_ptr<QMimeData> mime(rows->mimeData({ rows->index(static_cast<int>(row), 0) }));
        return rows->dropMimeData(
            mime.get(), Qt::MoveAction, above, 0, onto >= 0 ? rows->index(onto, 0) : QModelIndex());
    };
    const auto order = [this] {
        QStringList found;
        for (const auto& button : window.stateButtons())
            found << button->name();
        return found.join(QString());
    };
    ASSERT_TRUE(dragged(0, -1, 1)); // onto the row below: directly below it
    EXPECT_EQ(order(), QStringLiteral("BAC"));
    ASSERT_TRUE(dragged(2, 0, -1)); // above the first row
    EXPECT_EQ(order(), QStringLiteral("CBA"));
    // Row 5 does not exist among three conditions, so the drop has to be refused even though the
    // data has the right type.
    auto outside = TableRowDrag::mimeData(
        QStringLiteral("com.Quorlane.highlightButtonAlternateStateButton"), IndexSet::fromIndexes({ 5 }));
    EXPECT_FALSE(rows->dropMimeData(outside.get(), Qt::MoveAction, 0, 0, {}));
    // Row 1 of CBA is B, so deleting it leaves CA.
    window.tableView()->selectRow(1);
    window.deleteSelectedConditions();
    EXPECT_EQ(order(), QStringLiteral("CA"));
    // Nothing reaches the state before a save.
    EXPECT_EQ(edited->conditionalButtons().size(), 3u);
}

} // namespace
