// Links, states, triggers and variables in scheme files, and the board's undoable trigger edits.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Type = HighlightTriggerType;
using Action = HighlightTriggerActionType;
using Order = HighlightTriggerOrder;

QString relationsFixture(const char* name)
{
    return fixturesDir() + QStringLiteral("/schemes/") + QString::fromLatin1(name);
}

// Checks that the completion came but not what it said; a refused load shows up in the callers'
// checks as missing buttons.
std::shared_ptr<Highlightscheme> loadDictionary(const QJsonObject& dictionary)
{
    auto scheme = Highlightscheme::create();
    std::optional<bool> result;
    scheme->load(dictionary, nullptr, [&result](bool loaded) { result = loaded; });
    EXPECT_TRUE(waitUntil([&result] { return result.has_value(); }));
    return scheme;
}

std::shared_ptr<Highlightscheme> loadFixture(const char* name)
{
    const auto contents = HighlightschemeFile::readFile(relationsFixture(name));
    EXPECT_TRUE(contents) << name;
    // After a failed read an empty board is returned in place of a null pointer, so callers fail
    // on their counts and do not crash.
    return contents ? loadDictionary(contents->dictionary) : Highlightscheme::create();
}

// A trigger as plain values, with its buttons given as positions. Two boards hold different button
// objects, so pointers could not be compared between them. For instance { onActivate, activate,
// after, 0, 1, 4 } is a trigger from button 0 to button 1 with order index 4.
struct TriggerFields {
    Type type;
    Action action;
    Order order;
    std::size_t from;
    std::size_t to;
    std::int64_t orderIndex;
    bool operator==(const TriggerFields&) const = default;
};

std::vector<TriggerFields> triggerFields(Highlightscheme& scheme)
{
    std::vector<TriggerFields> fields;
    // Both ends of a trigger must be on this board, because the position is dereferenced without a
    // check. The list order is kept, so comparisons also cover the order of the triggers.
    for (const auto& trigger : scheme.triggers()) {
        fields.push_back({ trigger->type(), trigger->action(), trigger->order(),
            *scheme.indexOfButton(trigger->triggerButton().get()),
            *scheme.indexOfButton(trigger->triggeredButton().get()), trigger->orderIndex() });
    }
    return fields;
}

// Takes any list whose items hold an optional name, which serves push and alternate states alike.
// A missing name shows as "-" and so keeps its place in the list.
QStringList names(const auto& list)
{
    QStringList found;
    for (const auto& item : list)
        found.append(item->name().value_or(QStringLiteral("-")));
    return found;
}

TEST(HighlightschemeRelations, FixtureReadsLinksStatesTriggersAndVariablesSkippingBadRecords)
{
    auto scheme = loadFixture("automations.Qorlhighlightscheme");
    const auto& buttons = scheme->storedHighlightButtons();
    // Fatal, since positions 0 to 2 are used all through this test.
    ASSERT_EQ(buttons.size(), 3u);

    // Sorted by name; duplicates and records without a required member dropped; a bad colour is grey.
    ASSERT_EQ(scheme->variablesColor().size(), 2u);
    EXPECT_EQ(scheme->variablesColor()[0]->name(), QStringLiteral("Away"));
    EXPECT_EQ(*scheme->variablesColor()[0]->buildColor(), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    EXPECT_EQ(scheme->variablesColor()[1]->buildColor()->name(), QStringLiteral("#0000ff"));
    EXPECT_NEAR(scheme->variablesColor()[1]->buildColor()->alphaF(), 0.75, 0.01);
    ASSERT_EQ(scheme->variablesCalculation().size(), 2u);
    EXPECT_EQ(scheme->variablesCalculation()[0]->name(), QStringLiteral("Goals"));
    // The second place belongs to the variable after "Goals", so the search text is checked
    // together with the order of the list.
    EXPECT_EQ(scheme->variablesCalculation()[1]->searchParam(), QStringLiteral("Shot"));
    // The count is a running value and starts at 0 after a load.
    EXPECT_EQ(scheme->variablesCalculation()[1]->currentCount(), 0);
    // Read before the buttons, so a button finds its colour variable.
    EXPECT_EQ(buttons[0]->backgroundColorVariable(), scheme->variablesColor()[1]);

    EXPECT_EQ(buttons[0]->highlightLinks(), HighlightButton::ButtonList { buttons[2] });

    // Push states in index order; without a look, or with action 2, skipped.
    ASSERT_TRUE(buttons[0]->pushStates());
    const auto& pushes = buttons[0]->pushStates()->elements();
    EXPECT_EQ(names(pushes), QStringList({ "In play", "Out of play" }));
    // The state must share the scheme's own variable object, not a copy; a later change of that
    // variable's colour would otherwise not reach it.
    EXPECT_EQ(pushes[0]->colorVariable(), scheme->variablesColor()[0]);
    EXPECT_EQ(pushes[0]->action(), HighlightButtonPushActionType::activate);
    EXPECT_EQ(pushes[1]->pushedButton(), buttons[1]);
    // An empty list still makes the object.
    ASSERT_TRUE(buttons[2]->pushStates());
    EXPECT_TRUE(buttons[2]->pushStates()->elements().empty());

    // A later record with the same index replaces the earlier; positions to nothing are skipped.
    ASSERT_TRUE(buttons[1]->alternateStates());
    const auto& alternates = buttons[1]->alternateStates()->elements();
    EXPECT_EQ(names(alternates), QStringList({ "First again", "Second" }));
    // Conditions are held as buttons of this board, resolved from the positions in the file.
    EXPECT_EQ(alternates[1]->conditionalButtons(), std::vector { buttons[0] });
    EXPECT_NEAR(alternates[1]->color()->alphaF(), 0.5, 0.01);

    // Refused kinds, orders, actions, positions and combinations are dropped; a non-integer order index keeps 0.
    EXPECT_EQ(triggerFields(*scheme),
        (std::vector<TriggerFields> { { Type::onActivate, Action::activate, Order::after, 0, 1, 4 },
            { Type::onDeactivate, Action::deactivate, Order::before, 0, 1, 0 },
            { Type::onActivate, Action::activate, Order::before, 2, 0, 0 } }));
}

// Compares bytes and then single parts, because the skipped records of the fixture must not return
// and the kept ones must not change.
TEST(HighlightschemeRelations, EverythingSurvivesAWriteAndARead)
{
    auto scheme = loadFixture("automations.Qorlhighlightscheme");
    const QByteArray written = scheme->jsonData();
    auto reread = loadDictionary(QJsonDocument::fromJson(written).object());
    EXPECT_EQ(reread->jsonData(), written);
    // Equal bytes would also result if something were already lost in the first write. Comparing
    // with the board read from the fixture rules that out for the triggers, and the next check
    // does so for the alternate states.
    EXPECT_EQ(triggerFields(*reread), triggerFields(*scheme));
    EXPECT_EQ(names(reread->storedHighlightButtons()[1]->alternateStates()->elements()),
        QStringList({ "First again", "Second" }));

    const QJsonObject dictionary = QJsonDocument::fromJson(written).object();
    const QJsonObject first = dictionary["buttons"].toObject()["0"].toObject();
    EXPECT_EQ(first["pushStates"].toArray().size(), 2);
    EXPECT_EQ(first["pushStates"].toArray()[0].toObject()["colorVariable"].toString(), QStringLiteral("Away"));
    // A state that takes its colour from a variable writes the variable's name in place of a
    // colour, so the two members do not compete when read.
    EXPECT_FALSE(first["pushStates"].toArray()[0].toObject().contains(QStringLiteral("color")));
    EXPECT_EQ(dictionary["variablesColor"].toArray().size(), 2);
    EXPECT_EQ(
        dictionary["variablesCalculation"].toArray()[1].toObject()["searchParam"].toString(), QStringLiteral("Shot"));
}

TEST(HighlightschemeRelations, UnresolvableReferencesAreLeftOutWhenWriting)
{
    auto scheme = Highlightscheme::create();
    // Positions follow from the order of adding: the owner is 0 and the target 1, the numbers
    // expected in the written records.
    auto owner = addButton(*scheme, QStringLiteral("Owner"));
    auto target = addButton(*scheme, QStringLiteral("Target"));
    auto stranger = std::make_shared<HighlightButton>(); // on no board
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(owner);
    owner->setAlternateStates(alternates);
    // One state mixes a known and an unknown button and the next has the unknown one alone, which
    // separates dropping a single condition from dropping the whole state.
    alternates->elements().push_back(HighlightButtonAlternateState::create(
        QStringLiteral("Mixed"), std::nullopt, nullptr, { stranger, target }, alternates));
    alternates->elements().push_back(HighlightButtonAlternateState::create(
        QStringLiteral("Only stranger"), std::nullopt, nullptr, { stranger }, alternates));
    auto pushes = std::make_shared<HighlightButtonPushStates>(owner);
    owner->setPushStates(pushes);
    pushes->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("Gone"), std::nullopt, nullptr, stranger, HighlightButtonPushActionType::activate, pushes));
    // This state has neither name, colour nor variable but a button on the board, so it can be
    // written, unlike the one before it.
    pushes->elements().push_back(std::make_shared<HighlightButtonPushState>(
        std::nullopt, std::nullopt, nullptr, target, HighlightButtonPushActionType::deactivate, pushes));
    // Put straight into the list and not through editTrigger, so that one end is a button the
    // board does not hold.
    scheme->triggers().push_back(
        std::make_shared<HighlightTrigger>(Type::onActivate, Action::activate, Order::after, 0, owner, stranger));
    auto variable = std::make_shared<HighlightVariableColor>(QStringLiteral("Plain"));
    scheme->variablesColor().push_back(variable);

    const QJsonObject dictionary = scheme->fileDictionary();
    const QJsonObject record = dictionary["buttons"].toObject()["0"].toObject();
    // The unknown condition is dropped instead of pointing at the first button; a state left without any is
    // not written.
    const QJsonArray states = record["alternateStates"].toArray();
    ASSERT_EQ(states.size(), 1);
    // Of the two conditions just the target at position 1 is left; the unknown button has no
    // position to write.
    EXPECT_EQ(states[0].toObject()["buttonIndexes"].toArray(), QJsonArray({ 1 }));
    const QJsonArray pushed = record["pushStates"].toArray();
    ASSERT_EQ(pushed.size(), 1);
    // The state keeps its place from the list on the board: it was second there, so its index is 1
    // although it is the only one written.
    EXPECT_EQ(pushed[0].toObject()["index"].toInt(), 1);
    // A trigger needs both ends, so one unknown button drops it entirely.
    EXPECT_TRUE(dictionary["triggers"].toArray().isEmpty());
    EXPECT_EQ(dictionary["variablesColor"].toArray()[0].toObject()["buildColor"].toString(), QStringLiteral("444444"));

    // The push state without a look is written but not read back.
    auto reread = loadDictionary(dictionary);
    // The list object exists, as for any record with the member, but it has no elements.
    EXPECT_TRUE(reread->storedHighlightButtons()[0]->pushStates()->elements().empty());
    // The colour written for a variable without one becomes a real colour on reading, so the
    // variable is no longer unset afterwards.
    EXPECT_EQ(reread->variablesColor()[0]->buildColor()->name(), QStringLiteral("#444444"));
}

// The four expected triggers share the type onActivate and the order index 0; what varies are the
// two buttons, the action and the order.
TEST(HighlightschemeRelations, OlderTriggerMembersBecomeTriggers)
{
    auto scheme = loadFixture("legacy-triggers.Qorlhighlightscheme");
    // No "triggerOrder", or any integer but 0, gives after; position 7 lies beyond the board.
    EXPECT_EQ(triggerFields(*scheme),
        (std::vector<TriggerFields> { { Type::onActivate, Action::activate, Order::after, 0, 2, 0 },
            { Type::onActivate, Action::deactivate, Order::after, 0, 1, 0 },
            { Type::onActivate, Action::activate, Order::before, 1, 0, 0 },
            { Type::onActivate, Action::deactivate, Order::after, 2, 0, 0 } }));
}

// Gives each test a document whose board holds four buttons, one for each kind the trigger rules
// tell apart here, with a clean undo stack.
class TriggerEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each edit becomes a step of its own at once. With grouping by event the steps would hang
        // on the event loop, and the action names could not be checked right after an edit.
        undo()->setGroupsByEvent(false);
        highlight = addButton(scheme(), QStringLiteral("Highlight"));
        event = addButton(scheme(), QStringLiteral("Event"));
        event->setType(HighlightButtonType::Event);
        timed = addButton(scheme(), QStringLiteral("Timed"));
        timed->setType(HighlightButtonType::TimedEvent);
        toggle = addButton(scheme(), QStringLiteral("Toggle"));
        toggle->setType(HighlightButtonType::Toggle);
        // Drops the steps left by adding and changing the buttons, so that canUndo and the action
        // names speak only of what a test does.
        undo()->removeAllActions();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }

    HighlightschemeDocument document;
    std::shared_ptr<HighlightButton> highlight, event, timed, toggle;
};

TEST_F(TriggerEditsTest, RefusalsAndAutomaticOrders)
{
    // Three refusals: onDeactivate from an Event button, toggle on a TimedEvent button, and the
    // action none. Each returns no trigger, and together they leave neither a list entry nor an
    // undo step.
    EXPECT_FALSE(scheme().editTrigger(Type::onDeactivate, Action::activate, std::nullopt, event, highlight));
    EXPECT_FALSE(scheme().editTrigger(Type::onActivate, Action::toggle, std::nullopt, highlight, timed));
    EXPECT_FALSE(scheme().editTrigger(Type::onActivate, Action::none, std::nullopt, highlight, toggle));
    EXPECT_TRUE(scheme().triggers().empty());
    EXPECT_FALSE(undo()->canUndo());

    struct Case {
        Type type;
        Action action;
        std::shared_ptr<HighlightButton> from;
        Order expected;
    };
    // With no order given it is chosen from the combination. From an Event button, deactivate goes
    // after and activate before; from the Highlight button, onActivate goes after and onDeactivate
    // before.
    const std::vector<Case> cases { { Type::onActivate, Action::deactivate, event, Order::after },
        { Type::onActivate, Action::activate, event, Order::before },
        { Type::onActivate, Action::activate, highlight, Order::after },
        { Type::onDeactivate, Action::activate, highlight, Order::before } };
    for (const auto& item : cases) {
        // The second case meets the trigger that the first one made for the same type and pair, so
        // it also shows that the order is worked out anew on an edit and not kept.
        auto trigger = scheme().editTrigger(item.type, item.action, std::nullopt, item.from, toggle);
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->order(), item.expected);
    }
}

TEST_F(TriggerEditsTest, EditingTheSamePairChangesTheTriggerInOneStepAndUndoRestoresIt)
{
    // No order is given, and the rule above makes it after. The undo check further down relies on
    // this.
    auto first = scheme().editTrigger(Type::onActivate, Action::activate, std::nullopt, highlight, toggle);
    ASSERT_TRUE(first);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("add trigger"));
    auto edited = scheme().editTrigger(Type::onActivate, Action::toggle, Order::before, highlight, toggle);
    // The same object is changed in place, so pointers held elsewhere stay valid and the list does
    // not grow.
    EXPECT_EQ(edited, first);
    EXPECT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("edit trigger"));

    undo()->undo();
    // One undo must bring back action and order together, as both were changed by a single call.
    EXPECT_EQ(first->action(), Action::activate);
    EXPECT_EQ(first->order(), Order::after);
    undo()->redo();
    EXPECT_EQ(first->action(), Action::toggle);

    // Removal undone appends at the end; redo removes again.
    auto second = scheme().editTrigger(Type::onActivate, Action::activate, std::nullopt, toggle, highlight);
    scheme().removeTrigger(first);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove trigger"));
    undo()->undo();
    EXPECT_EQ(scheme().triggers(), (Highlightscheme::TriggerList { second, first }));
    undo()->redo();
    EXPECT_EQ(scheme().triggers(), Highlightscheme::TriggerList { second });
    const auto counter = scheme().changeCounter();
    scheme().removeTrigger(first); // not listed: nothing at all
    // Since the counter stands still, a removal that finds nothing does not count as a change to
    // the board.
    EXPECT_EQ(scheme().changeCounter(), counter);
}

// A command's triggers made in one block name their buttons from the block's table; that table must live while any
// of them does, and a copy must not depend on it.
TEST(HighlightTriggerBlock, TriggersKeepTheirButtonsAliveAndCopiesHoldTheirOwn)
{
    auto a = std::make_shared<HighlightButton>();
    auto b = std::make_shared<HighlightButton>();
    // Weak pointers watch how long the buttons live without adding to it; the raw addresses serve
    // for comparison once the shared pointers here are gone.
    const std::weak_ptr<HighlightButton> weakA = a, weakB = b;
    const HighlightButton* rawA = a.get();
    const HighlightButton* rawB = b.get();
    // Room for two triggers over a table of two buttons, so the third make below goes past it.
    auto block = std::make_unique<HighlightTriggerBlock>(Highlightscheme::ButtonList { a, b }, 2);
    // The last three arguments are the order index and the table positions of the triggering and
    // the triggered button: 0, 0, 1 runs from the first button to the second, and 0, 1, 0 the
    // other way.
    auto first = block->make(Type::onActivate, Action::deactivate, Order::after, 0, 0, 1);
    auto second = block->make(Type::onActivate, Action::deactivate, Order::after, 0, 1, 0);
    // Past its room the block makes a trigger of its own.
    auto third = block->make(Type::onActivate, Action::activate, Order::before, 3, 0, 1);
    EXPECT_TRUE(block->contains(first.get()));
    EXPECT_TRUE(block->contains(second.get()));
    // The overflowing trigger is complete in itself, with its action and order index as given; it
    // just does not lie in the block.
    EXPECT_FALSE(block->contains(third.get()));
    EXPECT_EQ(third->action(), Action::activate);
    EXPECT_EQ(third->orderIndex(), 3);

    // Takes away all other owners: the local pointers, the block and the separate trigger. From
    // here the two triggers of the block are all that keeps the buttons alive.
    a.reset();
    b.reset();
    block.reset();
    third.reset();
    EXPECT_EQ(first->triggerButton().get(), rawA);
    EXPECT_EQ(first->triggeredButton().get(), rawB);
    EXPECT_EQ(second->triggerButton().get(), rawB);

    // Copied while the table still exists. Once both originals are dropped, the copy has to hold
    // the buttons by itself.
    auto copy = std::make_shared<HighlightTrigger>(*second);
    first.reset();
    second.reset();
    // Fatal, because the checks below go through the copy to the buttons, which must still be
    // alive.
    ASSERT_FALSE(weakA.expired());
    EXPECT_EQ(copy->triggerButton().get(), rawB);
    EXPECT_EQ(copy->triggeredButton().get(), rawA);
    EXPECT_EQ(copy->action(), Action::deactivate);
    // The copy was the last owner. Both buttons must now be gone, which shows that neither the
    // table nor a cycle of pointers holds on to them.
    copy.reset();
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
}

} // namespace
