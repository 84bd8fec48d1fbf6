// The board's undoable list edits: adding at a free place, pasting, removing with what refers to the button,
// duplicating and the stacking order.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh document with its own scheme and undo manager, so no buttons or undo
// steps carry over.
class SchemeEditingTest : public ::testing::Test {
protected:
    // With grouping by event switched off, edits do not wait for the event loop to close a group.
    // A test can call undo() straight after an edit, and has to open a group itself when several
    // edits should be undone together.
    void SetUp() override { undo()->setGroupsByEvent(false); }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    const Highlightscheme::ButtonList& buttons() { return scheme().storedHighlightButtons(); }

    HighlightschemeDocument document;
};

TEST_F(SchemeEditingTest, NewButtonsTakeTheFirstFreePlaceOfTheGrid)
{
    auto first = scheme().addNewButton(QStringLiteral("add button"), HighlightButtonType::Event, {}, {}, true);
    EXPECT_EQ(first->position(), QPointF(10, 10));
    // The name defaults to that of the button's kind.
    EXPECT_EQ(first->rawName(), QStringLiteral("Event"));
    EXPECT_EQ(first->backgroundColor(), QColor::fromRgbF(0, 0.98f, 0));
    auto second = scheme().addNewButton(QStringLiteral("add button"), HighlightButtonType::Toggle, {}, {}, true);
    // The search goes down a column before it moves right: the next row is 35 below, which is the
    // button's height of 25 and a gap of 10.
    EXPECT_EQ(second->position(), QPointF(10, 45));
    // Adding a button also moves the selection to it, so the first one is no longer selected.
    EXPECT_EQ(scheme().selectedHighlightButtons(), Highlightscheme::ButtonList { second });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("add button"));

    // A full grid puts the next one at (10, 10) again.
    for (double x = 10; x <= 970; x += 160) {
        // Seven columns of seventeen rows cover the grid. The two places already in use are simply
        // filled twice, which does no harm because only occupancy matters.
        for (double y = 10; y <= 570; y += 35)
            addButton(scheme(), QStringLiteral("Taken"), QRectF(x, y, 150, 25));
    }
    auto last = scheme().addNewButton(QStringLiteral("add button"), HighlightButtonType::Highlight, {}, {}, true);
    EXPECT_EQ(last->position(), QPointF(10, 10));

    // Undo takes the button out; redo puts the same one back.
    undo()->undo();
    // Buttons are compared by pointer, so this looks for the very object that was added and not
    // for one with the same name.
    EXPECT_EQ(std::count(buttons().begin(), buttons().end(), last), 0);
    undo()->redo();
    EXPECT_EQ(buttons().back(), last);
}

TEST_F(SchemeEditingTest, PastedButtonsStepOffTakenPositions)
{
    addButton(scheme(), QStringLiteral("A"), QRectF(10, 10, 150, 25));
    addButton(scheme(), QStringLiteral("B"), QRectF(20, 20, 150, 25));
    auto pasted = std::make_shared<HighlightButton>();
    pasted->setPosition({ 10, 10 });
    scheme().pasteButton(pasted, QStringLiteral("paste button"));
    // Each taken position moves the button by 10 in both directions: (10, 10) is held by A, (20,
    // 20) by B, and (30, 30) is free.
    EXPECT_EQ(pasted->position(), QPointF(30, 30));
    EXPECT_EQ(buttons().back(), pasted);
}

TEST_F(SchemeEditingTest, RemovingAButtonTakesItsTriggersAndStatesAndUndoBringsThemBack)
{
    auto a = addButton(scheme(), QStringLiteral("A"));
    auto b = addButton(scheme(), QStringLiteral("B"));
    auto c = addButton(scheme(), QStringLiteral("C"));
    auto trigger = scheme().editTrigger(
        HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, a, b);
    auto pushes = std::make_shared<HighlightButtonPushStates>(c);
    c->setPushStates(pushes);
    pushes->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("P"), std::nullopt, nullptr, b, HighlightButtonPushActionType::activate, pushes));
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(c);
    c->setAlternateStates(alternates);
    // This state depends on both buttons, so it should outlive the removal of B with A as its
    // remaining condition.
    alternates->elements().push_back(
        HighlightButtonAlternateState::create(QStringLiteral("S"), std::nullopt, nullptr, { a, b }, alternates));
    // Only B conditions it: left without conditions it would apply at every evaluation.
    const auto onlyB
        = HighlightButtonAlternateState::create(QStringLiteral("Only B"), std::nullopt, nullptr, { b, b }, alternates);
    // B is listed twice on purpose: removal has to take out both entries before it can see that no
    // condition is left.
    alternates->elements().push_back(onlyB);
    undo()->removeAllActions();

    // The removal touches triggers, push states and alternate states as well as the button list.
    // The explicit group lets a single undo restore all of them.
    undo()->beginUndoGrouping();
    scheme().removeButton(b, QStringLiteral("remove button"));
    undo()->endUndoGrouping();
    EXPECT_EQ(buttons(), (Highlightscheme::ButtonList { a, c }));
    EXPECT_TRUE(scheme().triggers().empty());
    EXPECT_TRUE(pushes->elements().empty());
    ASSERT_EQ(alternates->elements().size(), 1u);
    EXPECT_EQ(alternates->elements().front()->conditionalButtons(), std::vector { a });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove button"));

    undo()->undo();
    // B returns to its old place between A and C. Appending it would change the stacking order.
    EXPECT_EQ(buttons(), (Highlightscheme::ButtonList { a, b, c }));
    EXPECT_EQ(scheme().triggers(), Highlightscheme::TriggerList { trigger });
    EXPECT_EQ(pushes->elements().size(), 1u);
    ASSERT_EQ(alternates->elements().size(), 2u);
    EXPECT_EQ(alternates->elements().front()->conditionalButtons(), (std::vector { a, b }));
    EXPECT_EQ(alternates->elements().back(), onlyB);
    // The restored state has both of its entries for B again, so undo brings back the conditions
    // too and not just the state in the list.
    EXPECT_EQ(onlyB->conditionalButtons(), (std::vector { b, b }));
    undo()->redo();
    EXPECT_EQ(buttons(), (Highlightscheme::ButtonList { a, c }));
    EXPECT_TRUE(scheme().triggers().empty());
    EXPECT_EQ(alternates->elements().size(), 1u);
    EXPECT_TRUE(pushes->elements().empty());
}

TEST_F(SchemeEditingTest, StateRemovalsAreTheirOwnUndoStepsAndCountNoChange)
{
    auto a = addButton(scheme(), QStringLiteral("A"));
    auto b = addButton(scheme(), QStringLiteral("B"));
    auto o = addButton(scheme(), QStringLiteral("O"));
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(o);
    o->setAlternateStates(alternates);
    const auto first
        = HighlightButtonAlternateState::create(QStringLiteral("S1"), std::nullopt, nullptr, { b }, alternates);
    const auto second
        = HighlightButtonAlternateState::create(QStringLiteral("S2"), std::nullopt, nullptr, { a }, alternates);
    const auto third
        = HighlightButtonAlternateState::create(QStringLiteral("S3"), std::nullopt, nullptr, { a, b, a }, alternates);
    // Removing A tests three outcomes: the first state does not use A and stays as it is, the
    // second has only A and goes, and the third shrinks from A, B, A to B.
    alternates->elements() = { first, second, third };
    auto pushes = std::make_shared<HighlightButtonPushStates>(o);
    o->setPushStates(pushes);
    const auto pushA = std::make_shared<HighlightButtonPushState>(
        QStringLiteral("P"), std::nullopt, nullptr, a, HighlightButtonPushActionType::activate, pushes);
    const auto pushO = std::make_shared<HighlightButtonPushState>(
        QStringLiteral("Q"), std::nullopt, nullptr, o, HighlightButtonPushActionType::deactivate, pushes);
    // The same push state is in the list twice, on either side of one that targets another button,
    // so both entries have to go without disturbing the middle one.
    pushes->elements() = { pushA, pushO, pushA };
    undo()->removeAllActions();
    const auto counter = scheme().changeCounter();

    scheme().removeButtonFromAlternateStates(*a);
    EXPECT_EQ(alternates->elements(), (std::vector { first, third }));
    EXPECT_EQ(third->conditionalButtons(), std::vector { b });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove alternate state"));
    scheme().removePushStates(*a);
    EXPECT_EQ(pushes->elements(), std::vector { pushO });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("remove push state"));
    // Neither removal raises the change counter, although each can be undone.
    EXPECT_EQ(scheme().changeCounter(), counter);

    // The steps come back in reverse order: push states first, alternate states second.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pushes->elements(), (std::vector { pushA, pushO, pushA }));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(alternates->elements(), (std::vector { first, second, third }));
    // The second state had left the list, but undo also has to give it back its condition; an
    // empty state in the list would not be the same.
    EXPECT_EQ(second->conditionalButtons(), std::vector { a });
    EXPECT_EQ(third->conditionalButtons(), (std::vector { a, b, a }));
    EXPECT_EQ(undo()->redoActionName(), QStringLiteral("remove alternate state"));
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(alternates->elements(), (std::vector { first, third }));
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(pushes->elements(), std::vector { pushO });

    // Nothing to remove: no step.
    undo()->removeAllActions();
    scheme().removeButtonFromAlternateStates(*a);
    scheme().removePushStates(*a);
    // A call that finds nothing must not leave an empty step, or the next undo would appear to do
    // nothing.
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(SchemeEditingTest, DuplicatesMapStatesAndOutgoingTriggersOntoTheCopies)
{
    auto a = addButton(scheme(), QStringLiteral("A"), QRectF(10, 10, 150, 25));
    auto b = addButton(scheme(), QStringLiteral("B"), QRectF(10, 50, 150, 25));
    auto outside = addButton(scheme(), QStringLiteral("Outside"), QRectF(10, 90, 150, 25));
    scheme().editTrigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, a, b);
    scheme().editTrigger(
        HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, outside, a);
    scheme().duplicateButtons({ a, b });
    ASSERT_EQ(buttons().size(), 5u);
    // Copies are appended behind the originals in the order given, so index 3 belongs to A and
    // index 4 to B.
    const auto& copyA = buttons()[3];
    const auto& copyB = buttons()[4];
    // The copy is shifted by 10 in both directions so that it does not cover its original.
    EXPECT_EQ(copyA->position(), QPointF(20, 20));
    // The selection passes from the originals to the copies.
    EXPECT_TRUE(copyA->selected());
    EXPECT_FALSE(a->selected());
    // A's trigger to B is copied between the copies; the trigger that only ends at A is not.
    ASSERT_EQ(scheme().triggers().size(), 3u);
    EXPECT_EQ(scheme().triggers().back()->triggerButton(), copyA);
    EXPECT_EQ(scheme().triggers().back()->triggeredButton(), copyB);
}

TEST_F(SchemeEditingTest, StackingOrder)
{
    auto a = addButton(scheme(), QStringLiteral("A"));
    auto b = addButton(scheme(), QStringLiteral("B"));
    auto c = addButton(scheme(), QStringLiteral("C"));
    using List = Highlightscheme::ButtonList;
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<HighlightButton>> selected;
        // A pointer to the member function lets one loop drive all four moves with the same action
        // name.
        void (Highlightscheme::*move)(const QString&);
        List expected;
    };
    // The end of the list is the top of the stack. Moving to the bottom puts A in front and then B
    // in front of A, hence B, A, C. Moving down leaves A where it is, as it is already first, and
    // B then steps past it to give the same order.
    const std::vector<Case> cases {
        { "to top keeps the order of the selection", { a, b }, &Highlightscheme::moveSelectedButtonToTop, { c, a, b } },
        { "to bottom reverses it", { a, b }, &Highlightscheme::moveSelectedButtonToBottom, { b, a, c } },
        { "down with the first selected lets the next pass", { a, b }, &Highlightscheme::moveSelectedButtonDown,
            { b, a, c } },
        { "up moves a single button one place", { a }, &Highlightscheme::moveSelectedButtonUp, { b, a, c } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // The order and the selection are reset for each row, so a result does not depend on the
        // row before it.
        scheme().setStoredHighlightButtons({ a, b, c });
        scheme().deselectAllButtons();
        for (const auto& button : item.selected)
            button->setSelected(true);
        (scheme().*item.move)(QStringLiteral("change stack order"));
        EXPECT_EQ(buttons(), item.expected);
        // One undo has to restore the whole order, even when two buttons were moved.
        undo()->undo();
        EXPECT_EQ(buttons(), (List { a, b, c }));
    }
}

} // namespace
