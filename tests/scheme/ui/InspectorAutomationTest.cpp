// The automation inspector and the trigger sheet: the rows of both tables and what each kind of button enables,
// changing, reordering and removing triggers as undo steps, the marks on the canvas, the sheet's choices, and
// refused drops.

#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightButtonTriggerWindowController.h"
#include "scheme/ui/InspectorAutomationViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using AutomationButtonType = HighlightButtonType;
using AutomationAction = HighlightTriggerActionType;
using AutomationOrder = HighlightTriggerOrder;
using AutomationKind = HighlightTriggerType;

// Fixture that runs the automation inspector over a document of its own. Triggers live in one list
// of the scheme, not on the buttons, so trigger() appends there and select() makes the inspector
// pick out those of the selected button. One table shows the onActivate triggers and the other the
// onDeactivate ones, each with a row for the button itself between the before and the after
// triggers. Tests act on the table models and compare the rows, the scheme's triggers and the undo
// stack.
struct InspectorAutomation : ::testing::Test {
    void SetUp() override
    {
        // Tests count single steps, for instance one for each removed trigger, so steps of one
        // test body must not be merged.
        document.undoManager()->setGroupsByEvent(false);
        inspector.loadViewIfNeeded();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Also wipes whatever undo steps exist at that moment, so buttons are added before the action
    // under test.
    std::shared_ptr<HighlightButton> add(const char* name, AutomationButtonType type = AutomationButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        // A kind is an undo step of its own.
        undo()->removeAllActions();
        return button;
    }
    // Makes a trigger with the activate action that goes from one button to the other. The index
    // is stored as given, without a check for gaps or duplicates, so a test can set up 0 and 2, or
    // start at 3.
    std::shared_ptr<HighlightTrigger> trigger(const std::shared_ptr<HighlightButton>& from,
        const std::shared_ptr<HighlightButton>& to, AutomationOrder order, std::int64_t index,
        AutomationKind kind = AutomationKind::onActivate)
    {
        auto made = std::make_shared<HighlightTrigger>(kind, AutomationAction::activate, order, index, from, to);
        // Appended directly and thus in call order, with no undo step. Sorting by order and index
        // is left to the code under test.
        scheme().triggers().push_back(made);
        return made;
    }
    void select(const Highlightscheme::ButtonList& buttons)
    {
        scheme().deselectAllButtons();
        for (const auto& button : buttons)
            button->setSelected(true);
        inspector.update();
    }
    // Reads the names in the order shown, including the row of the button itself, which appears as
    // "Owner (self)".
    static QStringList names(QTableView* table)
    {
        QStringList found;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            found << table->model()->index(row, InspectorAutomationViewController::highlightName).data().toString();
        return found;
    }
    // Writes each trigger as target, order and index, such as "C:after:3", so that one list
    // comparison covers all three. Every trigger passed in must still have its target button.
    static QStringList places(const Highlightscheme::TriggerList& triggers)
    {
        QStringList found;
        for (const auto& one : triggers)
            found << QStringLiteral("%1:%2:%3")
                         .arg(one->triggeredButton()->name())
                         .arg(one->order() == AutomationOrder::before ? QStringLiteral("before")
                                                                      : QStringLiteral("after"))
                         .arg(one->orderIndex());
        return found;
    }
    // A drag of `rows` of the table, dropped above `row` (or onto `onto`).
    bool drag(QTableView* table, std::vector<std::size_t> rows, int row, int onto = -1)
    {
        // Any row may be named, including the button's own, since moving that row is another way
        // to change the order of the triggers.
        QModelIndexList indexes;
        for (std::size_t one : rows)
            indexes << table->model()->index(static_cast<int>(one), 0);
        std::unique_ptr<QMimeData> mime(table->model()->mimeData(indexes));
        // A drop onto an item has that item as parent and row -1, and a drop between items has an
        // invalid parent and a real row.
        const QModelIndex parent = onto >= 0 ? table->model()->index(onto, 0) : QModelIndex();
        return table->model()->dropMimeData(mime.get(), Qt::MoveAction, onto >= 0 ? -1 : row, 0, parent);
    }

    // Declared before the inspector, which takes its address and is destroyed first.
    HighlightschemeDocument document;
    InspectorAutomationViewController inspector { &document };
};

TEST_F(InspectorAutomation, RowsListBeforeTriggersThenTheButtonThenAfterTriggersAndFollowTheKind)
{
    auto owner = add("Owner");
    auto early = add("Early", AutomationButtonType::Event);
    auto first = add("First", AutomationButtonType::Toggle);
    auto late = add("Late", AutomationButtonType::TimedEvent);
    // Added out of order on purpose: index 2 comes before index 0 in the scheme's list, but the
    // table has to show First above Early.
    trigger(owner, early, AutomationOrder::before, 2);
    trigger(owner, first, AutomationOrder::before, 0);
    trigger(owner, late, AutomationOrder::after, 1);
    // A trigger that points at the owner instead of starting from it. It must not show up in the
    // owner's tables.
    trigger(late, owner, AutomationOrder::after, 0);
    select({ owner });
    QTableView* activate = inspector.outletActivateTriggers();
    EXPECT_EQ(names(activate),
        (QStringList { QStringLiteral("First"), QStringLiteral("Early"), QStringLiteral("Owner (self)"),
            QStringLiteral("Late") }));
    QStringList images;
    for (int row = 0; row < activate->model()->rowCount(); ++row)
        images << activate->model()
                      ->index(row, InspectorAutomationViewController::highlightIcon)
                      .data(InspectorAutomationViewController::imageNameRole)
                      .toString();
    // The icons follow the kind of the target: Toggle, Event, the separate picture of the own row,
    // then TimedEvent.
    EXPECT_EQ(images,
        (QStringList { QStringLiteral("arrow.2.squarepath"), QStringLiteral("tag"),
            QStringLiteral("arrow.right.to.line.alt"), QStringLiteral("clock") }));
    // Row 2 is the button itself. It stands for no trigger and so has no action to show.
    EXPECT_FALSE(
        activate->model()->index(2, InspectorAutomationViewController::highlightTriggerAction).data().isValid());
    // All triggers so far are of the onActivate kind, so the other table holds the own row alone.
    EXPECT_EQ(names(inspector.outletDeactivateTriggers()), QStringList { QStringLiteral("Owner (self)") });

    // The flags give the expected enabled state of the controls for each of the two tables.
    struct Case {
        AutomationButtonType type;
        bool activate, deactivate;
    };
    for (const Case& c : { Case { AutomationButtonType::Visual, false, false },
             Case { AutomationButtonType::Event, true, false }, Case { AutomationButtonType::TimedEvent, true, false },
             Case { AutomationButtonType::Toggle, true, true } }) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto button = add("AutomationKind", c.type);
        // Every case gets one trigger, even the Visual button, so an empty table there comes from
        // the kind and not from a lack of triggers.
        trigger(button, first, AutomationOrder::after, 0);
        select({ button });
        EXPECT_EQ(inspector.outletActivateTriggers()->isEnabled(), c.activate);
        EXPECT_EQ(inspector.outletAddOnActivateTrigger()->isEnabled(), c.activate);
        EXPECT_EQ(inspector.labelActivateTriggers()->isEnabled(), c.activate);
        EXPECT_EQ(inspector.outletDeactivateTriggers()->isEnabled(), c.deactivate);
        EXPECT_EQ(inspector.outletAddOnDeactivateTrigger()->isEnabled(), c.deactivate);
        // An active table has 2 rows, the button itself and its one trigger. A disabled one is
        // empty and lacks even the own row.
        EXPECT_EQ(inspector.outletActivateTriggers()->model()->rowCount(), c.activate ? 2 : 0);
    }
    // With several buttons selected there is no single owner, so both tables are emptied.
    select({ owner, early });
    EXPECT_FALSE(inspector.outletActivateTriggers()->isEnabled());
    EXPECT_EQ(inspector.outletActivateTriggers()->model()->rowCount(), 0);
    EXPECT_EQ(inspector.outletDeactivateTriggers()->model()->rowCount(), 0);
}

TEST_F(InspectorAutomation, TheActionColumnChangesATriggerInOneStepAndRefusesWhatItsButtonCannotDo)
{
    auto owner = add("Owner");
    auto other = add("Other");
    auto event = add("Event", AutomationButtonType::Event);
    auto toOther = trigger(owner, other, AutomationOrder::after, 0);
    auto toEvent = trigger(owner, event, AutomationOrder::after, 1);
    // With no before-triggers the own row is row 0, followed by Other in row 1 and Event in row 2.
    select({ owner });
    QAbstractItemModel* rows = inspector.outletActivateTriggers()->model();
    const auto action
        = [rows](int row) { return rows->index(row, InspectorAutomationViewController::highlightTriggerAction); };
    EXPECT_TRUE(rows->flags(action(1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(rows->flags(action(0)) & Qt::ItemIsEditable); // the own row
    const auto counter = scheme().changeCounter();
    // The value is the position of the entry in the action pop-up, where 2 is toggle.
    EXPECT_TRUE(rows->setData(action(1), 2));
    EXPECT_EQ(toOther->action(), AutomationAction::toggle);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("update trigger"));
    EXPECT_GT(scheme().changeCounter(), counter);
    // One undo restores the old action and leaves the stack empty, so the change was a single
    // step.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(toOther->action(), AutomationAction::activate);
    EXPECT_FALSE(undo()->canUndo());

    // An Event button can only be pressed; item values outside the pop-up and the own row are ignored.
    rows->setData(action(2), 1);
    // The trigger itself is checked and not the return value of the call, as what matters is that
    // the action stays the same.
    EXPECT_EQ(toEvent->action(), AutomationAction::activate);
    // 3 lies past the last entry of the pop-up, which is toggle at 2. The next line uses a valid
    // value, so there the refusal is due to the own row.
    EXPECT_FALSE(rows->setData(action(1), 3));
    EXPECT_FALSE(rows->setData(action(0), 0));
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_FALSE(
        rows->index(2, InspectorAutomationViewController::highlightTriggerAction).data(Qt::UserRole + 2).toBool());
}

TEST_F(InspectorAutomation, DraggingAcrossTheOwnRowChangesTheOrderAsOneStep)
{
    auto owner = add("Owner");
    auto a = add("A");
    auto b = add("B");
    auto c = add("C");
    // The indexes match the rows of the table: A is row 0, B is row 1, the own row takes 2, and so
    // C starts at 3.
    trigger(owner, a, AutomationOrder::before, 0);
    trigger(owner, b, AutomationOrder::before, 1);
    trigger(owner, c, AutomationOrder::after, 3);
    select({ owner });
    QTableView* table = inspector.outletActivateTriggers();
    // Asks the scheme and not the table, so that the stored order and indexes are checked as well
    // as the display.
    const auto sorted = [this, &owner] { return places(scheme().sortedTriggers(*owner, AutomationKind::onActivate)); };

    // C above the own row becomes the last before-trigger.
    ASSERT_TRUE(drag(table, { 3 }, 2));
    // C moved from row 3 to row 2 and the own row slipped down to 3. C therefore changes side and
    // index in one go, while A and B keep theirs.
    EXPECT_EQ(sorted(),
        (QStringList { QStringLiteral("A:before:0"), QStringLiteral("B:before:1"), QStringLiteral("C:before:2") }));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("reorder triggers"));
    // The own row dropped onto B's row stands below it: B becomes the first after-trigger.
    ASSERT_TRUE(drag(table, { 3 }, -1, 1));
    // The own row had been at row 3. Dropped onto B in row 1, it lands at row 2 and pushes C down.
    EXPECT_EQ(names(table),
        (QStringList {
            QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Owner (self)"), QStringLiteral("C") }));
    // C was not dragged, but it now stands below the own row, so it turns into an after-trigger
    // again, with its row number 3 as index.
    EXPECT_EQ(sorted(),
        (QStringList { QStringLiteral("A:before:0"), QStringLiteral("B:before:1"), QStringLiteral("C:after:3") }));
    // An undo must bring back the order as well as the index of every trigger the drop touched.
    // The two undos walk back through both drops to the starting arrangement.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(sorted(),
        (QStringList { QStringLiteral("A:before:0"), QStringLiteral("B:before:1"), QStringLiteral("C:before:2") }));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(sorted(),
        (QStringList { QStringLiteral("A:before:0"), QStringLiteral("B:before:1"), QStringLiteral("C:after:3") }));
    // Two rows at once move as a block, in their order.
    select({ owner });
    // Rows 0 and 3 are A and C, and row 2 is the own row. With them lifted out, B and the own row
    // remain, and the pair goes in between, which gives B, A, C, Owner.
    ASSERT_TRUE(drag(table, { 0, 3 }, 2));
    EXPECT_EQ(names(table),
        (QStringList {
            QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Owner (self)") }));
}

TEST_F(InspectorAutomation, DropsOfTheOtherTableAndMalformedArchivesAreRefused)
{
    auto owner = add("Owner");
    auto a = add("A");
    trigger(owner, a, AutomationOrder::before, 0);
    // The same pair of buttons with the other kind, so that both tables have a trigger row to
    // drag.
    trigger(owner, a, AutomationOrder::before, 0, AutomationKind::onDeactivate);
    select({ owner });
    QAbstractItemModel* activate = inspector.outletActivateTriggers()->model();
    QAbstractItemModel* deactivate = inspector.outletDeactivateTriggers()->model();
    std::unique_ptr<QMimeData> fromDeactivate(deactivate->mimeData({ deactivate->index(0, 0) }));
    // Row 2 is the end of this two-row table and a valid place to drop, so the refusal can only be
    // due to where the rows come from.
    EXPECT_FALSE(activate->canDropMimeData(fromDeactivate.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_FALSE(activate->dropMimeData(fromDeactivate.get(), Qt::MoveAction, 2, 0, {}));

    const QString type = QString::fromLatin1(DragType::triggerOnActivate);
    // Wraps the text in a drag that carries the right type, and returns true if the drop is turned
    // down. The same text goes in under both formats, so a refusal is due to its content and not
    // to a format that is absent.
    const auto refused = [&](const QByteArray& text) {
        QMimeData mime;
        mime.setData(type, text);
        mime.setData(QStringLiteral("text/plain"), text);
        return !activate->dropMimeData(&mime, Qt::MoveAction, 0, 0, {});
    };
    EXPECT_TRUE(refused(QByteArrayLiteral("not an archive")));
    // An index set with a row the table lacks, and an empty one.
    for (const auto& rows : { IndexSet::fromIndexes({ 1, 9 }), IndexSet() }) {
        // The archive is made by the real drag code and is well formed; just its rows are wrong.
        // Row 1 exists but 9 does not, and one bad row is enough to refuse the drop.
        std::unique_ptr<QMimeData> mime = TableRowDrag::mimeData(type, rows);
        EXPECT_TRUE(refused(mime->data(QStringLiteral("text/plain"))));
    }
    // A refused drop must leave no trace, neither a step on the stack nor a changed row order.
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(names(inspector.outletActivateTriggers()),
        (QStringList { QStringLiteral("A"), QStringLiteral("Owner (self)") }));
}

TEST_F(InspectorAutomation, DeleteRemovesTheSelectedTriggersOfBothTablesAndSelectionMarksTheCanvas)
{
    auto owner = add("Owner");
    auto a = add("A");
    auto b = add("B");
    // The activate table thus reads A, Owner, B and the deactivate table B, Owner. B is the target
    // of two triggers of different kinds.
    trigger(owner, a, AutomationOrder::before, 0);
    trigger(owner, b, AutomationOrder::after, 0);
    trigger(owner, b, AutomationOrder::before, 0, AutomationKind::onDeactivate);
    select({ owner });
    int redraws = 0;
    // Listens to this scheme alone. The callback holds a reference to the local counter, so it has
    // to be removed before the counter goes out of scope.
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateHighlightEditView), &scheme(),
        [&redraws](const Notification&) { ++redraws; });
    inspector.outletActivateTriggers()->selectRow(0);
    EXPECT_TRUE(a->callout());
    EXPECT_FALSE(b->callout());
    // The marks are no use unless the canvas is redrawn. How many notifications are sent is left
    // open, so the test asks for more than none.
    EXPECT_GT(redraws, 0);
    // Adds the own row to the selection and keeps row 0 selected. Calling selectRow(1) would have
    // replaced it.
    inspector.outletActivateTriggers()->selectionModel()->select(
        inspector.outletActivateTriggers()->model()->index(1, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    inspector.outletDeactivateTriggers()->selectRow(0);
    NotificationCenter::defaultCenter().removeObserver(observer);

    // The own row is skipped; each trigger is a step of its own.
    QTest::keyClick(&inspector, Qt::Key_Delete);
    // Of three triggers, the one to A and the onDeactivate one to B are gone. The one that stays
    // is the after-trigger to B, whose row was not selected.
    EXPECT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().triggers().front()->triggeredButton(), b);
    EXPECT_EQ(scheme().triggers().front()->order(), AutomationOrder::after);
    EXPECT_EQ(names(inspector.outletDeactivateTriggers()), QStringList { QStringLiteral("Owner (self)") });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove trigger"));
    // A was marked through the row that has been removed, so the mark has to go with it.
    EXPECT_FALSE(a->callout());
    // Two triggers were removed, each in a step of its own, so it takes two undos to return to
    // three.
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(scheme().triggers().size(), 3u);
}

// Adds the trigger sheet to the fixture. It is opened through the inspector for the selected
// button, and its pop-ups are read and operated by the helpers below.
struct TriggerSheet : InspectorAutomation {
    // The button is selected first, as the sheet is opened for the inspector's current selection.
    // The result belongs to the inspector and can be null, so callers check it before use.
    HighlightButtonTriggerWindowController* open(const std::shared_ptr<HighlightButton>& button, bool onActivate)
    {
        select({ button });
        inspector.showTriggerSheet(onActivate);
        return inspector.triggerWindowController();
    }
    static QStringList items(QComboBox* popUp)
    {
        QStringList found;
        for (int index = 0; index < popUp->count(); ++index)
            found << popUp->itemText(index);
        return found;
    }
    // Looks up the entry by its value and reads the flag from the item model that a QComboBox has
    // by default. The value must exist in the pop-up: otherwise findData() gives -1 and there is
    // no item to ask.
    static bool enabled(QComboBox* popUp, int value)
    {
        return qobject_cast<QStandardItemModel*>(popUp->model())->item(popUp->findData(value))->isEnabled();
    }
    // Picks an entry the way a user would. Setting the index does not emit activated(), so the
    // signal is sent by hand to let the sheet react.
    static void choose(QComboBox* popUp, const QString& title)
    {
        const int index = popUp->findText(title);
        // ASSERT leaves this helper but not the calling test, which carries on with the pop-up
        // unchanged after the failure is recorded.
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
};

TEST_F(TriggerSheet, OffersTheOtherButtonsButVisualOnesWithTheKindsDefaults)
{
    auto owner = add("Owner");
    add("Logo", AutomationButtonType::Visual);
    add("Zulu", AutomationButtonType::Toggle);
    add("Beta", AutomationButtonType::Event);
    add("Alpha", AutomationButtonType::Event);
    auto sheet = open(owner, true);
    ASSERT_TRUE(sheet);
    // The buttons were added in another order, so the list must have been sorted. Logo is missing
    // because it is Visual, and Owner because a button is not offered as its own target.
    EXPECT_EQ(items(sheet->triggerButton()),
        (QStringList {
            QStringLiteral("Alpha (Event)"), QStringLiteral("Beta (Event)"), QStringLiteral("Zulu (Toggle)") }));
    EXPECT_EQ(sheet->triggerType()->currentData().toInt(), static_cast<int>(AutomationKind::onActivate));
    // The suggested order depends on how the sheet is opened: after when it is for activating this
    // Highlight button, before when it is for deactivating it, as checked further down.
    EXPECT_EQ(sheet->triggerOrder()->currentData().toInt(), static_cast<int>(AutomationOrder::after));
    EXPECT_TRUE(enabled(sheet->triggerType(), static_cast<int>(AutomationKind::onDeactivate)));
    // An Event target can only be pressed; a Toggle one again offers everything.
    choose(sheet->triggerAction(), QStringLiteral("Toggle"));
    // Toggle was chosen just before, and Alpha cannot take it. The sheet must not only disable the
    // entry but also fall back to activate.
    choose(sheet->triggerButton(), QStringLiteral("Alpha (Event)"));
    EXPECT_FALSE(enabled(sheet->triggerAction(), static_cast<int>(AutomationAction::deactivate)));
    EXPECT_FALSE(enabled(sheet->triggerAction(), static_cast<int>(AutomationAction::toggle)));
    EXPECT_EQ(sheet->triggerAction()->currentData().toInt(), static_cast<int>(AutomationAction::activate));
    choose(sheet->triggerButton(), QStringLiteral("Zulu (Toggle)"));
    EXPECT_TRUE(enabled(sheet->triggerAction(), static_cast<int>(AutomationAction::toggle)));
    sheet->cancel();
    EXPECT_TRUE(scheme().triggers().empty());
    // The inspector lets go of the sheet with a delay. Opening the next one too early could hand
    // back the cancelled one.
    waitUntil([this] { return !inspector.triggerWindowController(); });

    sheet = open(owner, false);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->triggerOrder()->currentData().toInt(), static_cast<int>(AutomationOrder::before));
    sheet->cancel();
    waitUntil([this] { return !inspector.triggerWindowController(); });

    // Index 3 is Beta, counting in the order of adding: Owner, Logo, Zulu, Beta. The later check
    // that Beta is not on offer confirms this.
    auto event = scheme().storedHighlightButtons()[3];
    sheet = open(event, true);
    ASSERT_TRUE(sheet);
    // An Event button has no deactivation to hang a trigger on, so that kind is disabled. Its
    // suggested order is before, although the sheet was opened for activating.
    EXPECT_FALSE(enabled(sheet->triggerType(), static_cast<int>(AutomationKind::onDeactivate)));
    EXPECT_EQ(sheet->triggerOrder()->currentData().toInt(), static_cast<int>(AutomationOrder::before));
    EXPECT_FALSE(items(sheet->triggerButton()).contains(QStringLiteral("Beta (Event)")));
    sheet->cancel();
}

TEST_F(TriggerSheet, SavingAddsThenEditsTheOneTriggerBetweenTwoButtonsAndTheTableShowsIt)
{
    auto owner = add("Owner");
    auto target = add("Target");
    auto sheet = open(owner, true);
    ASSERT_TRUE(sheet);
    choose(sheet->triggerAction(), QStringLiteral("Deactivate"));
    sheet->save();
    ASSERT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().triggers().front()->action(), AutomationAction::deactivate);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("add trigger"));
    // The order was left at its suggestion, after, so Target stands below the own row.
    EXPECT_EQ(names(inspector.outletActivateTriggers()),
        (QStringList { QStringLiteral("Owner (self)"), QStringLiteral("Target") }));
    waitUntil([this] { return !inspector.triggerWindowController(); });

    // Opened again for the same pair of buttons and the same kind. Saving must then change the
    // existing trigger: the count stays at 1 and the step is called an edit.
    sheet = open(owner, true);
    ASSERT_TRUE(sheet);
    // The first entry is before, so the trigger moves from below the own row to above it.
    choose(sheet->triggerOrder(), sheet->triggerOrder()->itemText(0));
    sheet->save();
    ASSERT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().triggers().front()->order(), AutomationOrder::before);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("edit trigger"));
    EXPECT_EQ(names(inspector.outletActivateTriggers()),
        (QStringList { QStringLiteral("Target"), QStringLiteral("Owner (self)") }));
    waitUntil([this] { return !inspector.triggerWindowController(); });

    // A target taken off the board while the sheet is open is said and nothing is saved.
    sheet = open(owner, false);
    ASSERT_TRUE(sheet);
    // Removing the button also takes its trigger out of the scheme, so the empty list at the end
    // shows that save() added nothing for a target that is gone.
    scheme().removeButton(target, QStringLiteral("remove button"));
    // Has to be in place before save(), since it answers the alert with 0 in the user's stead and
    // records what was shown.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    sheet->save();
    EXPECT_EQ(alerts.shown, 1);
    // If no alert came up, value(0) gives an empty string, so the check fails without reading past
    // the end of the list.
    EXPECT_TRUE(alerts.texts.value(0).contains(QStringLiteral("Target")));
    EXPECT_TRUE(scheme().triggers().empty());
    EXPECT_EQ(sheet->result(), 0);
}

} // namespace
