// The alternate and push states inspector: what each kind of button enables, the columns, the allow-state
// setting, deleting, reordering and copying rows as undo steps, refused drops, the marks on the canvas, and the
// two sheets it opens.

#include "platform/IndexSet.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightButtonAlternateStateWindowController.h"
#include "scheme/ui/HighlightButtonPushStateWindowController.h"
#include "scheme/ui/InspectorAlternateStatesViewController.h"
#include "scheme/ui/VariableTextField.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using StatesButtonType = HighlightButtonType;
using StatesAllow = HighlightButtonAllowChangeStateType;
using StatesInspector = InspectorAlternateStatesViewController;

// Fixture that runs a real inspector over a document of its own. Tests first build the scene
// straight in the model with add(), alternate() and push(), then call select() so that the
// inspector reads it, then act through the widgets or the table models. Results are read back from
// the table cells, the model objects and the undo stack. The building helpers leave no undo steps
// behind, so what canUndo() and undoActionName() report comes from the action under test.
struct InspectorAlternateStates : ::testing::Test {
    void SetUp() override
    {
        // A test body performs several actions in a row and expects each undo() to take back
        // exactly one of them, so steps must not be gathered per event.
        document.undoManager()->setGroupsByEvent(false);
        inspector.loadViewIfNeeded();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Emptying the undo stack drops every step recorded so far, not just the one for the kind.
    // Call this before the action whose undo is to be checked.
    std::shared_ptr<HighlightButton> add(const char* name, StatesButtonType type = StatesButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        // A kind is an undo step of its own.
        undo()->removeAllActions();
        return button;
    }
    // Appends a state directly to the owner's list and returns it, so a test can compare or change
    // the very object the list holds. The owner must be held by a shared_ptr, because the list is
    // created with shared_from_this().
    std::shared_ptr<HighlightButtonAlternateState> alternate(HighlightButton& owner, const char* name,
        std::vector<std::shared_ptr<HighlightButton>> conditions, std::optional<QColor> color = std::nullopt,
        std::shared_ptr<HighlightVariableColor> variable = nullptr)
    {
        // The list is made on first use only. A new one on every call would throw away the states
        // added before.
        if (!owner.alternateStates())
            owner.setAlternateStates(std::make_shared<HighlightButtonAlternateStates>(owner.shared_from_this()));
        auto made = HighlightButtonAlternateState::create(
            QString::fromLatin1(name), color, std::move(variable), std::move(conditions), owner.alternateStates());
        // The element goes in behind the inspector's back, so tests call select() or update()
        // before they read the tables.
        owner.alternateStates()->elements().push_back(made);
        return made;
    }
    // Counterpart of alternate() for push states, with one pushed button instead of a list of
    // conditions. The action starts as activate; a test that needs another sets it on the returned
    // object, which is the one in the list.
    std::shared_ptr<HighlightButtonPushState> push(
        HighlightButton& owner, const char* name, const std::shared_ptr<HighlightButton>& pushed)
    {
        if (!owner.pushStates())
            owner.setPushStates(std::make_shared<HighlightButtonPushStates>(owner.shared_from_this()));
        auto made = std::make_shared<HighlightButtonPushState>(QString::fromLatin1(name), std::nullopt, nullptr, pushed,
            HighlightButtonPushActionType::activate, owner.pushStates());
        owner.pushStates()->elements().push_back(made);
        return made;
    }
    // Replaces the canvas selection and refreshes the inspector. Earlier buttons are deselected
    // first, as leftovers would turn a single selection into a multiple one. An empty list is
    // valid and leaves nothing selected.
    void select(const Highlightscheme::ButtonList& buttons)
    {
        scheme().deselectAllButtons();
        for (const auto& button : buttons)
            button->setSelected(true);
        inspector.update();
    }
    // An invalid variant turns into an empty string here, so an expected empty cell does not tell
    // empty text from no data at all.
    static QString cell(QTableView* table, int row, int column, int role = Qt::DisplayRole)
    {
        return table->model()->index(row, column).data(role).toString();
    }
    // Collects the whole column from top to bottom, so that one comparison checks the texts, their
    // order and the number of rows.
    static QStringList column(QTableView* table, int column)
    {
        QStringList found;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            found << cell(table, row, column);
        return found;
    }
    // Clears the table once and then adds row by row with the Select flag, which allows gaps such
    // as rows 0 and 2. The selection of the other table is not touched, and some tests rely on
    // both having one.
    static void selectRows(QTableView* table, std::initializer_list<int> rows)
    {
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Rows of the table dragged above `row` (or onto `onto`), moved or (Ctrl) copied.
    static bool drag(QTableView* table, std::vector<std::size_t> rows, int row, int onto = -1,
        Qt::DropAction action = Qt::MoveAction)
    {
        QModelIndexList indexes;
        for (std::size_t one : rows)
            indexes << table->model()->index(static_cast<int>(one), 0);
        // The model packs its own rows and gets them back in the drop, so both halves of the drag
        // are exercised without a mouse. The caller owns the data that mimeData() returns.
        std::unique_ptr<QMimeData> mime(table->model()->mimeData(indexes));
        // Qt reports a drop onto an item as row -1 with that item as parent, and a drop between
        // items as a row with an invalid parent. So drag(table, { 0 }, -1, 2) drops onto row 2,
        // while drag(table, { 3 }, 1) drops above row 1.
        const QModelIndex parent = onto >= 0 ? table->model()->index(onto, 0) : QModelIndex();
        return table->model()->dropMimeData(mime.get(), action, onto >= 0 ? -1 : row, 0, parent);
    }

    // Must stay above the inspector: the inspector gets its address on construction, and members
    // are destroyed in reverse order, so the document outlives it.
    HighlightschemeDocument document;
    StatesInspector inspector { &document };
};

TEST_F(InspectorAlternateStates, EachKindEnablesItsControlsAndThePopUpShowsOnlyWhatApplies)
{
    auto button = add("Owner");
    // `stored` is set on the button and `shown` is what the pop-up has to display. The flags are
    // the expected enabled state of the pop-up, of the alternate state controls and of the push
    // state controls.
    struct Case {
        StatesButtonType type;
        StatesAllow stored, shown;
        bool allow, alternates, pushes;
    };
    // The stored value differs from the shown one where the setting does not apply: a TimedEvent
    // button keeps ifInactive, but its disabled pop-up reads always. Visual is the one kind here
    // that loses the push state controls as well.
    for (const Case& c :
        { Case { StatesButtonType::Highlight, StatesAllow::ifActive, StatesAllow::ifActive, true, true, true },
            Case { StatesButtonType::Toggle, StatesAllow::ifInactive, StatesAllow::ifInactive, true, true, true },
            Case { StatesButtonType::TimedEvent, StatesAllow::ifInactive, StatesAllow::always, false, true, true },
            Case { StatesButtonType::Event, StatesAllow::ifActive, StatesAllow::always, false, true, true },
            Case { StatesButtonType::Visual, StatesAllow::ifActive, StatesAllow::always, false, true, false } }) {
        SCOPED_TRACE(static_cast<int>(c.type));
        button->setType(c.type);
        button->setAllowChangeState(c.stored);
        select({ button });
        EXPECT_EQ(inspector.allowButtonState()->isEnabled(), c.allow);
        EXPECT_EQ(inspector.allowButtonState()->currentData().toInt(), static_cast<int>(c.shown));
        // Showing always for such a kind is display only. The refresh must not write it back, so
        // the Event case still holds ifActive on the button.
        EXPECT_EQ(button->allowChangeState(), c.stored);
        EXPECT_EQ(inspector.tableViewAlternateStates()->isEnabled(), c.alternates);
        EXPECT_EQ(inspector.btnAddAlternateState()->isEnabled(), c.alternates);
        EXPECT_EQ(inspector.tableViewPushStates()->isEnabled(), c.pushes);
        EXPECT_EQ(inspector.btnAddPushState()->isEnabled(), c.pushes);
    }
    select({});
    // The element type is spelled out because the widgets are of different classes, from which no
    // common type could be deduced. The object name in the message tells which one failed.
    for (QWidget* widget :
        std::initializer_list<QWidget*> { inspector.allowButtonState(), inspector.tableViewAlternateStates(),
            inspector.btnAddAlternateState(), inspector.tableViewPushStates(), inspector.btnAddPushState() })
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
}

TEST_F(InspectorAlternateStates, ColumnsShowConditionsNamesColoursAndTheActionAsTheyStand)
{
    auto owner = add("Owner");
    auto a = add("A");
    auto b = add("B");
    auto gone = add("Gone");
    auto home = scheme().addVariableColor(QStringLiteral("Home"), Qt::red);
    auto bare = scheme().addVariableColor(QStringLiteral("Bare"), Qt::red);
    // Without a build colour the variable has no red of its own to offer, and row 2 below must
    // then come out yellow, RGB (1, 1, 0).
    bare->setBuildColor(std::nullopt);
    alternate(*owner, "Both", { a, b }, QColor(Qt::green));
    // Neither conditions nor a colour of its own: the buttons cell is expected to be empty, and
    // the red has to come from the variable colour.
    alternate(*owner, "Home", {}, std::nullopt, home);
    alternate(*owner, "Bare", { a }, std::nullopt, bare);
    alternate(*owner, "Plain", { b });
    push(*owner, "Pressed", a);
    // Undo keeps a removed button alive.
    scheme().removeButton(gone, QStringLiteral("remove button"));
    // The state points to a button that has left the scheme. Its row must stay, with an empty
    // button cell, and the different action keeps the two action cells from matching by accident.
    push(*owner, "Lost", gone)->setAction(HighlightButtonPushActionType::deactivate);
    select({ owner });

    QTableView* alternates = inspector.tableViewAlternateStates();
    EXPECT_EQ(column(alternates, StatesInspector::altButtons),
        (QStringList { QStringLiteral("A,B"), QString(), QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(column(alternates, StatesInspector::altName),
        (QStringList {
            QStringLiteral("Both"), QStringLiteral("Home"), QStringLiteral("Bare"), QStringLiteral("Plain") }));
    // The colour is delivered as a decoration, not as text, so cell() with its string conversion
    // is of no use here. The lambda returns the raw variant.
    const auto colour = [alternates](int row) {
        return alternates->model()->index(row, StatesInspector::altColor).data(Qt::DecorationRole);
    };
    EXPECT_EQ(colour(0).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(colour(1).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(colour(2).value<QColor>(), QColor::fromRgbF(1, 1, 0));
    // A state with no colour of either sort has no decoration at all. Asking the variant itself
    // tells this apart from some default colour.
    EXPECT_FALSE(colour(3).isValid());

    QTableView* pushes = inspector.tableViewPushStates();
    EXPECT_EQ(column(pushes, StatesInspector::pushButton), (QStringList { QStringLiteral("A"), QString() }));
    EXPECT_EQ(column(pushes, StatesInspector::pushAction),
        (QStringList { QStringLiteral("Activate"), QStringLiteral("Deactivate") }));
    EXPECT_EQ(
        column(pushes, StatesInspector::pushName), (QStringList { QStringLiteral("Pressed"), QStringLiteral("Lost") }));
}

TEST_F(InspectorAlternateStates, TheAllowSettingChangesEverySelectedButtonInOneStep)
{
    auto one = add("One");
    auto two = add("Two");
    // An Event button selected alone has this pop-up disabled, yet as part of a mixed selection it
    // must receive the new value like the others.
    auto three = add("Three", StatesButtonType::Event);
    // Setting the value directly leaves no undo step, which the last check of this test depends
    // on.
    for (const auto& button : { one, two, three })
        button->setAllowChangeState(StatesAllow::always);
    select({ one, two, three });
    // Changing the index in code does not emit activated(), which Qt keeps for a choice by the
    // user, so the handler is called by hand on the next line.
    inspector.allowButtonState()->setCurrentIndex(
        inspector.allowButtonState()->findData(static_cast<int>(StatesAllow::ifActive)));
    inspector.allowButtonStateChosen();
    for (const auto& button : { one, two, three })
        EXPECT_EQ(button->allowChangeState(), StatesAllow::ifActive);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("allow state change"));
    // One undo has to restore all three buttons. The empty stack afterwards shows that there was a
    // single step and not one for each button.
    ASSERT_TRUE(undo()->undo());
    for (const auto& button : { one, two, three })
        EXPECT_EQ(button->allowChangeState(), StatesAllow::always);
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(InspectorAlternateStates, DeleteRemovesTheSelectedStatesOfBothTablesOneStepEach)
{
    auto owner = add("Owner");
    auto other = add("Other");
    for (const char* name : { "S0", "S1", "S2", "S3" })
        alternate(*owner, name, { other });
    push(*owner, "P0", other);
    push(*owner, "P1", other);
    select({ owner });
    // The key event goes straight to the inspector and not to a table, so neither table needs the
    // focus.
    QTest::keyClick(&inspector, Qt::Key_Delete);
    EXPECT_FALSE(undo()->canUndo()) << "nothing selected, nothing removed";

    // Baseline for counting changes: the two alternate states removed together add 1, and the
    // later removal from both tables adds 2 more, which makes counter + 3.
    const auto counter = scheme().changeCounter();
    // Rows with a gap show that positions are not shifted during the removal. Taking out row 0 and
    // then whatever stands at row 2 would remove S3 instead of S2.
    selectRows(inspector.tableViewAlternateStates(), { 0, 2 });
    QTest::keyClick(&inspector, Qt::Key_Delete);
    EXPECT_EQ(column(inspector.tableViewAlternateStates(), StatesInspector::altName),
        (QStringList { QStringLiteral("S1"), QStringLiteral("S3") }));
    EXPECT_EQ(scheme().changeCounter(), counter + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove alternate state"));

    // Row 1 is S3 by now, since S0 and S2 are gone.
    selectRows(inspector.tableViewAlternateStates(), { 1 });
    selectRows(inspector.tableViewPushStates(), { 0 });
    QTest::keyClick(&inspector, Qt::Key_Backspace);
    EXPECT_EQ(scheme().changeCounter(), counter + 3);
    EXPECT_EQ(column(inspector.tableViewPushStates(), StatesInspector::pushName), QStringList { QStringLiteral("P1") });
    // The push states are removed after the alternate states, so their step is on top of the
    // stack.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove push state"));
    // Three steps are taken back in turn: P0, then S3, then S0 and S2 together. S0 and S2 must
    // return to their old places, not to the end.
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(undo()->undo());
    inspector.update();
    EXPECT_EQ(column(inspector.tableViewAlternateStates(), StatesInspector::altName),
        (QStringList { QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3") }));
    EXPECT_EQ(inspector.tableViewPushStates()->model()->rowCount(), 2);

    // Several buttons on the canvas: nothing to delete from.
    select({ owner, other });
    QTest::keyClick(&inspector, Qt::Key_Delete);
    // The count is taken from the model, because with two buttons selected the table no longer
    // stands for the owner alone.
    EXPECT_EQ(owner->alternateStates()->elements().size(), 4u);
}

TEST_F(InspectorAlternateStates, RowsAreReorderedOrCopiedInsideTheirTableAsOneStep)
{
    auto owner = add("Owner");
    auto other = add("Other");
    auto gone = add("Gone");
    for (const char* name : { "S0", "S1", "S2", "S3" })
        alternate(*owner, name, { other });
    push(*owner, "P0", other);
    select({ owner });
    QTableView* table = inspector.tableViewAlternateStates();
    const auto names = [table] { return column(table, StatesInspector::altName).join(QLatin1Char(' ')); };

    // Dropping onto a row means directly below it. S0 leaves row 0 and lands after S2, which gives
    // S1 S2 S0 S3.
    ASSERT_TRUE(drag(table, { 0 }, -1, 2)); // onto row 2
    EXPECT_EQ(names(), QStringLiteral("S1 S2 S0 S3"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("reorder alternate states"));
    // S3 moves up from row 3 to stand between S1 and S2.
    ASSERT_TRUE(drag(table, { 3 }, 1)); // above row 1
    EXPECT_EQ(names(), QStringLiteral("S1 S3 S2 S0"));
    // The drop is accepted although nothing moves. That it left no step shows in the next undo,
    // which takes back the move of S3.
    ASSERT_TRUE(drag(table, { 0 }, 0)); // above the first row: stays, and no step
    EXPECT_EQ(names(), QStringLiteral("S1 S3 S2 S0"));
    ASSERT_TRUE(undo()->undo());
    inspector.update();
    EXPECT_EQ(names(), QStringLiteral("S1 S2 S0 S3"));
    // The copy below starts from S1 S3 S2 S0 again, so the move is redone and the table refreshed.
    ASSERT_TRUE(undo()->redo());
    inspector.update();

    // Row 1 is S3, and its copy goes above row 3, between S2 and S0. The copy therefore has index
    // 3 and the source keeps index 1.
    ASSERT_TRUE(drag(table, { 1 }, 3, -1, Qt::CopyAction));
    EXPECT_EQ(names(), QStringLiteral("S1 S3 S2 S3 S0"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("copy alternate states"));
    // This is a reference into the element list, so it is used only until the undo below takes the
    // copy out again.
    const auto& copied = owner->alternateStates()->elements()[3];
    // The copy has to be an object of its own, while its conditions refer to the same buttons as
    // those of the source.
    EXPECT_NE(copied, owner->alternateStates()->elements()[1]);
    EXPECT_EQ(copied->conditionalButtons(), owner->alternateStates()->elements()[1]->conditionalButtons());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(names(), QStringLiteral("S1 S3 S2 S0"));

    // A push state whose button is gone is not copied.
    scheme().removeButton(gone, QStringLiteral("remove button"));
    push(*owner, "P1", gone);
    inspector.update();
    QTableView* pushes = inspector.tableViewPushStates();
    ASSERT_EQ(pushes->model()->rowCount(), 2);
    // Both rows are dropped at the end of the table. P1 is left out, yet the drop still succeeds
    // because P0 can be copied.
    ASSERT_TRUE(drag(pushes, { 0, 1 }, 2, -1, Qt::CopyAction));
    EXPECT_EQ(column(pushes, StatesInspector::pushName),
        (QStringList { QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P0") }));
}

TEST_F(InspectorAlternateStates, RowsOfTheOtherTableAndMalformedDragsAreRefused)
{
    auto owner = add("Owner");
    auto other = add("Other");
    alternate(*owner, "S0", { other });
    push(*owner, "P0", other);
    select({ owner });
    QAbstractItemModel* alternates = inspector.tableViewAlternateStates()->model();
    QAbstractItemModel* pushes = inspector.tableViewPushStates()->model();
    std::unique_ptr<QMimeData> pushRows(pushes->mimeData({ pushes->index(0, 0) }));
    std::unique_ptr<QMimeData> alternateRows(alternates->mimeData({ alternates->index(0, 0) }));
    // Asked twice on purpose: the check made while hovering and the drop itself must both turn
    // away rows of the other table.
    EXPECT_FALSE(alternates->canDropMimeData(pushRows.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(alternates->dropMimeData(pushRows.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(pushes->dropMimeData(alternateRows.get(), Qt::MoveAction, 0, 0, {}));

    // The table has one row, so { 0, 1 } names a row it lacks and the empty set names none. A set
    // that is right in part is refused as a whole, and row 0 is not copied.
    for (const auto& rows : { IndexSet::fromIndexes({ 0, 1 }), IndexSet() }) {
        auto mime = HighlightschemeStateDrag::mimeData(HighlightschemeStateDrag::Kind::alternateStates, 0, rows);
        EXPECT_FALSE(alternates->dropMimeData(mime.get(), Qt::CopyAction, 0, 0, {}));
    }
    auto garbage = HighlightschemeStateDrag::mimeData(HighlightschemeStateDrag::Kind::alternateStates, 0, {});
    // Replaces just the text payload with the header of a binary property list and nothing after
    // it. The drag still announces the right kind of rows, but its content cannot be read.
    garbage->setData(QStringLiteral("text/plain"), QByteArrayLiteral("bplist00"));
    EXPECT_FALSE(alternates->dropMimeData(garbage.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(owner->alternateStates()->elements().size(), 1u);
}

TEST_F(InspectorAlternateStates, SelectedRowsMarkTheButtonsTheirStatesInvolve)
{
    auto owner = add("Owner");
    auto a = add("A");
    auto b = add("B");
    auto c = add("C");
    alternate(*owner, "AB", { a, b });
    alternate(*owner, "C", { c });
    push(*owner, "P", b);
    select({ owner });
    selectRows(inspector.tableViewAlternateStates(), { 0 });
    EXPECT_TRUE(a->callout());
    EXPECT_TRUE(b->callout());
    EXPECT_FALSE(c->callout());
    // Marks are replaced and not added up: those of the first row must go when the second is
    // selected instead.
    selectRows(inspector.tableViewAlternateStates(), { 1 });
    EXPECT_FALSE(a->callout());
    EXPECT_TRUE(c->callout());
    // The alternate row stays selected, as selectRows() leaves the other table alone. The marks
    // follow the table whose selection changed last, so c loses its mark and b has one.
    selectRows(inspector.tableViewPushStates(), { 0 });
    EXPECT_FALSE(c->callout());
    EXPECT_TRUE(b->callout());
    EXPECT_FALSE(a->callout());
}

TEST_F(InspectorAlternateStates, NewAndEditedStatesOpenInTheirSheetsAndTheTablesShowThemAfterOk)
{
    auto owner = add("Owner");
    auto other = add("Other");
    // Kept to check at the end whether editing replaces the object.
    auto edited = push(*owner, "Old", other);
    select({ owner });
    inspector.openExistingPushState();
    EXPECT_FALSE(inspector.pushStateWindowController()) << "no row selected";

    inspector.btnAddPushState()->click();
    auto* sheet = inspector.pushStateWindowController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->currentButton(), owner);
    // The name is switched on before it is typed. The edit further down skips this, since the
    // state opened there already has a name.
    sheet->altNameCheck()->click();
    sheet->altName()->setText(QStringLiteral("New"));
    sheet->ok();
    EXPECT_EQ(column(inspector.tableViewPushStates(), StatesInspector::pushName),
        (QStringList { QStringLiteral("Old"), QStringLiteral("New") }));
    // The sheet goes away some time after ok(). Without the wait, the next lookup could still find
    // the old one.
    waitUntil([this] { return !inspector.pushStateWindowController(); });

    selectRows(inspector.tableViewPushStates(), { 0 });
    inspector.openExistingPushState();
    sheet = inspector.pushStateWindowController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->altName()->text(), QStringLiteral("Old"));
    sheet->altName()->setText(QStringLiteral("Renamed"));
    sheet->ok();
    EXPECT_EQ(column(inspector.tableViewPushStates(), StatesInspector::pushName),
        (QStringList { QStringLiteral("Renamed"), QStringLiteral("New") }));
    // Editing puts a new object in the place of the old one, at the same position. A pointer to a
    // state taken before the edit no longer refers to the one in the list.
    EXPECT_NE(owner->pushStates()->elements().front(), edited);

    inspector.btnAddAlternateState()->click();
    auto* alternateSheet = inspector.alternateStateWindowController();
    ASSERT_TRUE(alternateSheet);
    alternateSheet->fields()->altNameCheck()->click();
    alternateSheet->fields()->altName()->setText(QStringLiteral("While other"));
    // Other is the one button besides the owner, and it becomes the condition without being
    // chosen, as the last check shows.
    alternateSheet->addCondition();
    alternateSheet->ok();
    EXPECT_EQ(column(inspector.tableViewAlternateStates(), StatesInspector::altName),
        QStringList { QStringLiteral("While other") });
    EXPECT_EQ(column(inspector.tableViewAlternateStates(), StatesInspector::altButtons),
        QStringList { QStringLiteral("Other") });
}

} // namespace
