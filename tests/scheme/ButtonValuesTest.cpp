// The board's multi-button setters: which buttons take part, the one undo step and its name, redo on the same
// buttons, the committed snapshots, and the common value of a selection.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Property = HighlightButtonSetValueForType;

// Three buttons stacked at y 10, 50 and 90 give the selections something to differ in. Each test
// starts with an empty undo stack, so canUndo() answers only for the edits the test itself makes.
class ButtonValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With grouping by event off, undo() straight after a board setter takes back that
        // setter's step, with no pass through an event loop in between.
        undo()->setGroupsByEvent(false);
        a = addButton(scheme(), QStringLiteral("A"), QRectF(10, 10, 150, 25));
        b = addButton(scheme(), QStringLiteral("B"), QRectF(10, 50, 150, 25));
        c = addButton(scheme(), QStringLiteral("C"), QRectF(10, 90, 150, 25));
        // Drops what adding the buttons may have registered; the checks that end in an empty stack
        // rely on it.
        undo()->removeAllActions();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }

    HighlightschemeDocument document;
    std::shared_ptr<HighlightButton> a, b, c;
};

TEST_F(ButtonValuesTest, OnlyButtonsThatDifferTakePartInOneNamedStep)
{
    // The buttons' own setters register no step: once the board's single step is undone below,
    // canUndo() is false. a already holds the target 3, so only b and c have to change.
    a->setBeforeClickTime(3);
    b->setBeforeClickTime(1);
    c->setBeforeClickTime(2);
    const auto counter = scheme().changeCounter();
    scheme().setButtonsDouble({ a, b, c }, Property::beforeClickTime, 3);
    // Two buttons change, but the counter rises by one, since it counts the call and not the
    // buttons.
    EXPECT_EQ(scheme().changeCounter(), counter + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("before time"));
    ASSERT_TRUE(undo()->undo());
    // Undo gives each button its own former value back, 1 for b and 2 for c, not one shared value.
    EXPECT_EQ(a->beforeClickTime(), 3);
    EXPECT_EQ(b->beforeClickTime(), 1);
    EXPECT_EQ(c->beforeClickTime(), 2);
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(b->beforeClickTime(), 3);
    EXPECT_EQ(c->beforeClickTime(), 3);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(b->beforeClickTime(), 1);
    EXPECT_FALSE(undo()->canUndo());

    // Nothing differs: nothing registered, nothing counted.
    const auto before = scheme().changeCounter();
    // The undo above left a at 3, so setting 3 again is the case without a difference. The empty
    // selection below takes the same way out, whatever its value.
    scheme().setButtonsDouble({ a }, Property::beforeClickTime, 3);
    EXPECT_EQ(scheme().changeCounter(), before);
    EXPECT_FALSE(undo()->canUndo());
    scheme().setButtonsDouble({}, Property::beforeClickTime, 9);
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(ButtonValuesTest, EveryPropertyOfTheSettingsInspectorHasItsStep)
{
    struct Case {
        Property key;
        HighlightButtonValue value;
        const char* actionName;
    };
    // Each value must differ from what a or b holds when its turn comes. An equal value would
    // register no step, and the name check would fail.
    const Case cases[] = {
        { Property::name, QStringLiteral("Shot"), "change name" },
        { Property::type, HighlightButtonType::Toggle, "change type" },
        { Property::afterClickTime, 4.5, "after time" },
        { Property::overlapHighlight, false, "overlap highlight" },
        { Property::enableAfterClickTime, true, "after time" },
        { Property::restartAfterTime, true, "restart after time" },
        { Property::liveComment, HighlightButtonLiveComment::onEnd, "comment during highlighting changed" },
        { Property::triggerEvent, HighlightEventTriggerActionType::onDeactivate, "trigger event" },
        { Property::triggerEventOrder, HighlightTriggerOrder::before, "trigger event order" },
        { Property::eventLinkBehaviour, HighlightEventBehaviour::twoLastActivated, "event link behaviour" },
        { Property::onlyAcceptLinkedEvents, true, "only linked events" },
    };
    for (const Case& each : cases) {
        const HighlightButtonValue before = HighlightButtonValues::liveValue(*a, each.key);
        scheme().setButtonsValue({ a, b }, each.key, each.value);
        // b is checked after the set and a after the undo, so between them both buttons of the
        // selection are covered.
        EXPECT_TRUE(HighlightButtonValues::equal(HighlightButtonValues::liveValue(*b, each.key), each.value))
            << each.actionName;
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(each.actionName));
        undo()->undo();
        EXPECT_TRUE(HighlightButtonValues::equal(HighlightButtonValues::liveValue(*a, each.key), before))
            << each.actionName;
        undo()->removeAllActions();
    }
}

TEST_F(ButtonValuesTest, LiveEditsAreUndoneToTheirSnapshot)
{
    // A name typed live: each button keeps its former name as its snapshot.
    for (const auto& button : { a, b, c })
        button->setOldName(button->rawName());
    // The live names now equal the value passed to the board below. A step still comes about
    // because the setter compares with the snapshots "A", "B" and "C"; against the live names
    // nothing would differ.
    for (const auto& button : { a, b, c })
        button->setName(QStringLiteral("Pass"));
    scheme().setButtonsString({ a, b, c }, Property::name, QStringLiteral("Pass"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change name"));
    undo()->undo();
    EXPECT_EQ(a->rawName(), QStringLiteral("A"));
    EXPECT_EQ(b->rawName(), QStringLiteral("B"));
    EXPECT_EQ(c->rawName(), QStringLiteral("C"));

    // A dragged rectangle: the committed geometry answers until the commit re-records it.
    a->setOldRect(a->rect());
    // The live x is now 40, while value() still answers the snapshot's 10. The commit then moves
    // the snapshot to 40 as well, and undo brings back the rectangle from before the drag.
    a->setRect(QRectF(40, 40, 150, 25));
    EXPECT_TRUE(HighlightButtonValues::equal(HighlightButtonValues::value(*a, Property::positionX), 10.0));
    scheme().setButtonsRect({ a }, Property::rect, a->rect());
    EXPECT_EQ(a->oldRect(), a->rect());
    undo()->undo();
    EXPECT_EQ(a->rect(), QRectF(10, 10, 150, 25));
}

TEST_F(ButtonValuesTest, AbsentValuesKeepPlainPropertiesAndClearOptionalOnes)
{
    // Both optional properties are filled first, so that the absent value has something to clear.
    // The name is a plain property and has to survive, live and as snapshot.
    a->setNotificationCustomText(QStringLiteral("Goal!"));
    a->setBackgroundImage(QImage(4, 4, QImage::Format_ARGB32));
    HighlightButtonValues::setValue(*a, Property::notificationCustomText, std::monostate());
    HighlightButtonValues::setValue(*a, Property::backgroundImage, std::monostate());
    HighlightButtonValues::setValue(*a, Property::beforeClickTime, std::monostate());
    HighlightButtonValues::setValue(*a, Property::name, std::monostate());
    EXPECT_FALSE(a->notificationCustomText());
    EXPECT_FALSE(a->backgroundImage());
    EXPECT_EQ(a->rawName(), QStringLiteral("A"));
    EXPECT_EQ(a->oldName(), QStringLiteral("A"));
}

TEST_F(ButtonValuesTest, CommonValueNeedsTwoEqualButtonsWithoutTolerance)
{
    // A single button has no common value, even though it trivially agrees with itself.
    EXPECT_FALSE(HighlightButtonValues::commonValue({ a }, Property::beforeClickTime));
    auto shared = HighlightButtonValues::commonValue({ a, b, c }, Property::beforeClickTime);
    ASSERT_TRUE(shared);
    EXPECT_TRUE(HighlightButtonValues::equal(*shared, 0.0));
    // nextafter gives the smallest double above zero. Even that difference ends the common value,
    // so the comparison is exact.
    c->setBeforeClickTime(std::nextafter(0.0, 1.0));
    EXPECT_FALSE(HighlightButtonValues::commonValue({ a, b, c }, Property::beforeClickTime));
    // Two buttons without custom text share the absent text.
    shared = HighlightButtonValues::commonValue({ a, b }, Property::notificationCustomText);
    ASSERT_TRUE(shared);
    // An engaged result holding monostate means that the buttons agree on having no text; an empty
    // result would mean that they share no value.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*shared));
}

} // namespace
