/*
 * Exercises an undo manager whose handlers register their own opposite while they run, so that
 * undoing fills the redo steps and redoing fills the undo steps. Two kinds of handler drive it: a
 * model value that restores its old number, and a logger that appends an entry number, which makes
 * the order and count of handlers run visible. The fixture switches off grouping by event, so a
 * registration made outside an explicit group is a step of its own; the tests of event grouping
 * switch it back on and spin the event loop to close the open group. The last test puts two menu
 * actions on top and drives the same manager through them, including a change of manager and its
 * destruction.
 */
#include "platform/UndoManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoActionBinding.h"
#include "tests/common/TestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A model value edited the way model code edits: one operation that does, undoes and redoes,
// its undo handler calling the same operation with the old value.
struct Value {
    explicit Value(UndoManager* manager)
        : undoManager(manager)
    {
    }

    // May be null, and then set() is a plain assignment. It is a bare pointer, so set() must not
    // be called once the manager is destroyed.
    UndoManager* undoManager;
    int value = 0;
    // One entry per set() made with a manager: whether that call ran as part of an undo.
    std::vector<bool> undoingSeen;

    void set(int newValue)
    {
        if (undoManager) {
            // Taken before the assignment and captured by value, so each handler keeps the number
            // of its own step: set(2) then set(3) from 0 leave handlers for 0 and 2.
            const int old = value;
            undoingSeen.push_back(undoManager->isUndoing());
            // The handler holds this object's address, so the value must outlive any undo or redo
            // that can still run it.
            undoManager->registerUndo(this, [this, old] { set(old); });
            undoManager->setActionName("Change value");
        }
        value = newValue;
    }
};

// Holds one manager per test and the log its handlers write to; the handlers capture the fixture
// itself, which is also the default target for registrations here.
struct UndoManagerTest : ::testing::Test {
    UndoManager manager;
    std::vector<int> log;

    // No event loop runs in most of these tests, so with event grouping on, successive
    // registrations would stay together in one open group instead of becoming separate steps.
    void SetUp() override { manager.setGroupsByEvent(false); }
    // Logs its entry when run and registers itself again, as the opposite step.
    UndoManager::Handler logs(int entry, const void* target = nullptr)
    {
        // The inner logs() call only builds the next handler and does not run it, so each run
        // registers exactly one opposite step and the recursion does not go on by itself. The
        // target is passed along so that the opposite step can still be found by target.
        return [this, entry, target] {
            log.push_back(entry);
            manager.registerUndo(target, logs(entry, target));
        };
    }
    void registerGroup(const std::vector<int>& entries, const QString& name = {})
    {
        manager.beginUndoGrouping();
        for (int entry : entries)
            manager.registerUndo(this, logs(entry));
        if (!name.isEmpty())
            manager.setActionName(name);
        // The name is set while the group is still open, so it belongs to this step and not to the
        // one before.
        manager.endUndoGrouping();
    }
};

} // namespace

TEST_F(UndoManagerTest, editThatUndoesAndRedoesItself)
{
    Value model { &manager };
    model.set(2);
    model.set(3);

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(model.value, 2);
    EXPECT_TRUE(manager.canUndo());
    EXPECT_TRUE(manager.canRedo());
    EXPECT_EQ(manager.redoActionName(), "Change value");

    // The redo registered while undoing must not have cleared the older redo.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(model.value, 0);
    EXPECT_FALSE(manager.canUndo());

    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(model.value, 2);
    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(model.value, 3);
    EXPECT_FALSE(manager.canRedo());

    // ...and the undo registered while redoing lands on the undo stack again.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(model.value, 2);
    // One entry per set() in order: two edits, two undos, two redos and a last undo. Redoing must
    // read as false, since only undoing sets the flag.
    EXPECT_EQ(model.undoingSeen, (std::vector<bool> { false, false, true, true, false, false, true }));
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_FALSE(manager.isRedoing());
}

TEST_F(UndoManagerTest, groupIsUndoneAsOneStepInReverseOrder)
{
    registerGroup({ 1, 2, 3 }, "Remove empty rows");

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(log, (std::vector<int> { 3, 2, 1 }));
    EXPECT_FALSE(manager.canUndo());
    // An undo with nothing left reports false and runs no handler, which the unchanged log size
    // confirms.
    EXPECT_FALSE(manager.undo());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(UndoManagerTest, actionNamePerGroupAndMenuTitles)
{
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");

    registerGroup({ 1 }, "Add row");
    registerGroup({ 2 }, "Rename row");
    registerGroup({ 3 }); // no name
    // The newest step has no name, so the title is the bare word; it must not borrow "Rename row"
    // from the step below.
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");

    manager.undo();
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Rename row");
    // Undoing the unnamed step gives an unnamed redo step, while the undo title moves on to the
    // step beneath.
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");
    manager.undo();
    EXPECT_EQ(manager.undoActionName(), "Add row");
    // The name travels with the step from undo to redo.
    EXPECT_EQ(manager.redoActionName(), "Rename row");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo Rename row");

    // Without a group open the name goes to the newest step.
    manager.registerUndo(this, logs(4));
    manager.setActionName("Add highlight");
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Add highlight");
}

TEST_F(UndoManagerTest, freshEditClearsRedo)
{
    registerGroup({ 1 }, "Add row");
    manager.undo();
    ASSERT_TRUE(manager.canRedo());

    registerGroup({ 2 }, "Add event");
    // Undoing step 1 left a redo for it; the new edit makes that redo stale, so it goes together
    // with its name.
    EXPECT_FALSE(manager.canRedo());
    EXPECT_FALSE(manager.redo());
    EXPECT_EQ(manager.redoActionName(), "");
}

TEST_F(UndoManagerTest, nestedGroupsFormOneStep)
{
    manager.beginUndoGrouping();
    manager.registerUndo(this, logs(1));
    manager.beginUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 2);
    manager.registerUndo(this, logs(2));
    manager.setActionName("Remove row");
    manager.endUndoGrouping();
    manager.registerUndo(this, logs(3));
    manager.setActionName("Remove empty rows"); // the outer step keeps the last name
    manager.endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 0);

    manager.endUndoGrouping(); // unbalanced: ignored
    EXPECT_EQ(manager.groupingLevel(), 0);

    EXPECT_EQ(manager.undoActionName(), "Remove empty rows");
    manager.undo();
    // Reverse order holds across the nesting: 3 from the outer group, 2 from the inner one, then
    // 1, in a single undo.
    EXPECT_EQ(log, (std::vector<int> { 3, 2, 1 }));
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, emptyGroupsAreDropped)
{
    registerGroup({ 1 }, "Add row");
    manager.beginUndoGrouping();
    manager.setActionName("Nothing");
    manager.endUndoGrouping();

    // The name given inside the empty group goes with it and must not rename the step before.
    EXPECT_EQ(manager.undoActionName(), "Add row");
    manager.undo();
    EXPECT_EQ(log, (std::vector<int> { 1 }));
}

TEST_F(UndoManagerTest, disabledRegistrationNests)
{
    registerGroup({ 1 }, "Add row");
    manager.disableUndoRegistration();
    manager.disableUndoRegistration();
    manager.enableUndoRegistration();
    // Disabling is counted: two disables and one enable leave one still in force.
    EXPECT_FALSE(manager.isUndoRegistrationEnabled());

    manager.registerUndo(this, logs(2));
    manager.setActionName("Import"); // must not rename the step before
    EXPECT_EQ(manager.undoActionName(), "Add row");

    manager.enableUndoRegistration();
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());
    // The surplus call must not drive the count below zero, or a later disable would have no
    // effect.
    manager.enableUndoRegistration(); // unbalanced: stays enabled
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());

    manager.undo();
    EXPECT_EQ(log, (std::vector<int> { 1 }));
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, removalByTargetAndRemovalOfAll)
{
    // Only the addresses matter, as two distinct targets; the numbers are not read.
    int rowA = 0, rowB = 0;
    manager.registerUndo(&rowA, logs(1, &rowA));
    manager.setActionName("A only");
    manager.beginUndoGrouping();
    manager.registerUndo(&rowA, logs(2, &rowA));
    manager.registerUndo(&rowB, logs(3, &rowB));
    manager.endUndoGrouping();
    manager.registerUndo(&rowB, logs(4, &rowB));
    manager.undo();
    ASSERT_TRUE(manager.canRedo());

    // The undo steps are now {1 for A} and {2 for A, 3 for B}, and 4 waits as a redo. Removal by
    // target empties the first step, which disappears, and thins the second to 3, so the next undo
    // logs 3 alone.
    manager.removeAllActionsWithTarget(&rowA);
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(log, (std::vector<int> { 4, 3 }));
    EXPECT_FALSE(manager.canUndo()) << "the step holding only row A's action is gone";

    manager.removeAllActionsWithTarget(&rowB);
    EXPECT_FALSE(manager.canRedo()) << "redo steps are searched too";

    manager.registerUndo(&rowA, logs(5));
    manager.disableUndoRegistration();
    manager.removeAllActions();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.isUndoRegistrationEnabled()) << "removal leaves registration disabled";
}

TEST_F(UndoManagerTest, levelsOfUndoDropOldestSteps)
{
    manager.setLevelsOfUndo(2);
    for (int entry : { 1, 2, 3 })
        registerGroup({ entry });
    // Ends because each handler registers its opposite as a redo, so the undo steps run out. With
    // a limit of 2, step 1 was dropped when step 3 came.
    while (manager.undo()) { }
    EXPECT_EQ(log, (std::vector<int> { 3, 2 }));

    log.clear();
    // Zero must not mean that no step is kept: step 6 has to be there when the limit becomes 1.
    manager.setLevelsOfUndo(0);
    for (int entry : { 4, 5, 6 })
        registerGroup({ entry });
    manager.setLevelsOfUndo(1); // lowering the limit trims at once
    while (manager.undo()) { }
    EXPECT_EQ(log, (std::vector<int> { 6 }));
}

TEST_F(UndoManagerTest, throwingHandlerLeavesManagerUsable)
{
    Value model { &manager };
    model.set(1);
    manager.beginUndoGrouping();
    manager.registerUndo(this, [] { throw std::runtime_error("disk gone"); });
    model.set(2);
    manager.endUndoGrouping();

    // Handlers run in reverse, so the model goes back from 2 to 1 first and only then does the
    // older handler throw. The exception reaches the caller, yet the undoing state and the group
    // opened for the redo must both be closed.
    EXPECT_THROW(manager.undo(), std::runtime_error);
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_EQ(model.value, 1);
    // What ran before the throw registered its redo.
    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(model.value, 2);
    ASSERT_TRUE(manager.undo());
    // The first undo took back the redo, and this one reaches set(1)'s step. The step that threw
    // is not left in between, or it would throw again here.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(model.value, 0);
}

TEST_F(UndoManagerTest, eventGroupingOneGroupPerTurn)
{
    manager.setGroupsByEvent(true);

    manager.registerUndo(this, logs(1));
    manager.registerUndo(this, logs(2));
    // The first registration opened the group by itself and the second joined it; the level
    // returns to 0 only once the event loop has run.
    EXPECT_EQ(manager.groupingLevel(), 1);
    spinEventLoop(20);
    EXPECT_EQ(manager.groupingLevel(), 0);
    manager.registerUndo(this, logs(3));
    spinEventLoop(20);
    manager.registerUndo(this, logs(4));
    manager.setActionName("Add highlight");
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Add highlight") << "the open group is what Undo takes back";

    // Undo in the same turn closes the open group first.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(log, (std::vector<int> { 4 }));
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(log, (std::vector<int> { 4, 3 }));
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(log, (std::vector<int> { 4, 3, 2, 1 }));
    EXPECT_FALSE(manager.canUndo());
    spinEventLoop(20); // the stale queued close of the group undo() closed does nothing
    EXPECT_EQ(manager.groupingLevel(), 0);
}

TEST_F(UndoManagerTest, eventGroupWaitsForExplicitGroupInside)
{
    manager.setGroupsByEvent(true);
    manager.registerUndo(this, logs(1));
    manager.beginUndoGrouping();
    manager.registerUndo(this, logs(2));
    spinEventLoop(20); // a nested event loop runs while the explicit group is open
    // The event's own group plus the explicit one. Closing the outer group now would split a step
    // whose inner group is still being filled.
    EXPECT_EQ(manager.groupingLevel(), 2);
    manager.endUndoGrouping();
    spinEventLoop(20);
    EXPECT_EQ(manager.groupingLevel(), 0);

    manager.undo();
    EXPECT_EQ(log, (std::vector<int> { 2, 1 }));
}

TEST_F(UndoManagerTest, notificationsOfAChange)
{
    std::vector<QString> names;
    // The observer writes to the local vector by reference, so it is removed before the vector
    // goes out of scope.
    auto token = NotificationCenter::defaultCenter().addObserver(
        {}, &manager, [&](const Notification& notification) { names.push_back(notification.name); });

    registerGroup({ 1, 2 });
    manager.undo();
    manager.redo();
    NotificationCenter::defaultCenter().removeObserver(token);

    auto count = [&](const QString& name) { return std::count(names.begin(), names.end(), name); };
    // The undo and redo above are recorded too, so the count of one also shows that they post no
    // begin of their own.
    EXPECT_EQ(count(UndoManager::didBeginChangeNotification), 1) << "one change per group, not per registration";
    EXPECT_EQ(count(UndoManager::didCloseUndoGroupNotification), 1);
    // Position of the first notification with that name; a name that was not posted gives the size
    // of the list.
    auto at = [&](const QString& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at(UndoManager::willUndoChangeNotification), at(UndoManager::didUndoChangeNotification));
    EXPECT_LT(at(UndoManager::didUndoChangeNotification), at(UndoManager::willRedoChangeNotification));
    EXPECT_LT(at(UndoManager::willRedoChangeNotification), at(UndoManager::didRedoChangeNotification));
    EXPECT_EQ(UndoManager::didUndoChangeNotification, "UndoManagerDidUndoChange");
}

TEST(UndoActionBindingTest, titlesEnabledStateTriggeringRebindingAndUnbinding)
{
    QAction undoAction, redoAction;
    UndoActionBinding binding(&undoAction, &redoAction);
    EXPECT_EQ(undoAction.text(), "Undo");
    EXPECT_FALSE(undoAction.isEnabled());

    auto first = std::make_unique<UndoManager>();
    first->setGroupsByEvent(false);
    Value model { first.get() };
    binding.setUndoManager(first.get());
    // The menu follows the manager without another call on the binding.
    model.set(5);
    EXPECT_EQ(undoAction.text(), "Undo Change value");
    EXPECT_TRUE(undoAction.isEnabled());
    EXPECT_EQ(redoAction.text(), "Redo");
    EXPECT_FALSE(redoAction.isEnabled());

    undoAction.trigger();
    EXPECT_EQ(model.value, 0);
    EXPECT_EQ(undoAction.text(), "Undo");
    EXPECT_FALSE(undoAction.isEnabled());
    EXPECT_EQ(redoAction.text(), "Redo Change value");
    EXPECT_TRUE(redoAction.isEnabled());
    redoAction.trigger();
    EXPECT_EQ(model.value, 5);

    // Another document becomes active: its manager drives the menu, the old one no longer does.
    UndoManager second;
    second.setGroupsByEvent(false);
    binding.setUndoManager(&second);
    EXPECT_FALSE(undoAction.isEnabled());
    // This edit is registered with the first manager, which is no longer bound, so the menu must
    // stay as it is. The action is disabled, and triggering it leaves the value at 6.
    model.set(6);
    EXPECT_EQ(undoAction.text(), "Undo");
    undoAction.trigger();
    EXPECT_EQ(model.value, 6);

    // A throwing handler is caught at the menu.
    second.registerUndo(nullptr, [] { throw std::runtime_error("failed"); });
    second.setActionName("Break");
    EXPECT_EQ(undoAction.text(), "Undo Break");
    undoAction.trigger();
    EXPECT_FALSE(second.isUndoing());

    // Binding reads the manager's present state at once: the title comes from set(6), made while
    // the other manager was bound.
    binding.setUndoManager(first.get());
    EXPECT_EQ(undoAction.text(), "Undo Change value");
    // The bound manager is destroyed without being unbound first; the binding has to notice and
    // fall back to its empty state. The model still holds the old address, so it is not edited
    // after this.
    first.reset();
    EXPECT_EQ(binding.undoManager(), nullptr);
    EXPECT_EQ(undoAction.text(), "Undo");
    EXPECT_FALSE(undoAction.isEnabled());
    undoAction.trigger(); // nothing bound: nothing happens
}
