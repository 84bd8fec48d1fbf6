/*
 * Exercises a scheme button alone, inside a bare scheme made by create(), and inside a scheme that
 * belongs to a HighlightschemeDocument. That setting decides much of the outcome: captions, hot
 * key conflicts and the counting of appearance edits behave differently once a document is
 * present. Setters called on one button can also reach through the scheme into triggers, links and
 * other buttons, so several tests build a small network first and then change one member of it.
 * Where undo is checked, the setup is dropped from the undo stack and the event loop is run before
 * the edit under test.
 */
#include "scheme/HighlightButton.h"

#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

namespace {
using Flag = KeyCodes::Flag;
using Key = KeyCodes::Key;

// Returns an equal key on each call, so storing it on one button and asking for it on another is
// enough to cause a conflict.
HotKey keyF()
{
    return HotKey(QStringLiteral("f"), Key::F, 0);
}

TEST(HighlightButton, NewButtonHasTheDefaults)
{
    HighlightButton button;
    EXPECT_EQ(button.type(), HighlightButtonType::Highlight);
    EXPECT_EQ(button.backgroundColor(), QColor::fromRgbF(0.5, 0.5, 0.5));
    EXPECT_EQ(button.strokeColor(), QColor(Qt::black));
    EXPECT_EQ(button.nameColor(), QColor(Qt::black));
    EXPECT_EQ(button.nameSize(), 12);
    EXPECT_EQ(button.alignment(), TextContextAlignment::center);
    EXPECT_EQ(button.rect(), QRectF(0, 0, 150, 25));
    EXPECT_EQ(button.allowChangeState(), HighlightButtonAllowChangeStateType::ifInactive);
    EXPECT_EQ(button.triggerEventOrder(), HighlightTriggerOrder::after);
    EXPECT_EQ(button.triggerEvent(), HighlightEventTriggerActionType::never);
    EXPECT_EQ(button.eventLinkBehaviour(), HighlightEventBehaviour::alwaysLink);
    EXPECT_EQ(button.liveComment(), HighlightButtonLiveComment::none);
    EXPECT_TRUE(button.overlapHighlight());
    EXPECT_TRUE(button.displayName() && button.displayStroke() && button.displayHotkey());
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.originalStateColor(), QColor(Qt::white));
    EXPECT_FALSE(button.hotKey());
    EXPECT_NE(button.uuid(), button.currentUUID());
    EXPECT_FALSE(button.uuid().isNull());
}

TEST(HighlightButton, NamesLoseLineBreaksAndTabs)
{
    HighlightButton button;
    // The tab, carriage return and line feed are dropped without a space in their place, so
    // "Shot\ton" closes up to "Shoton", while the ordinary space before "goal" survives.
    button.setName(QStringLiteral("Shot\ton\r goal\n"));
    EXPECT_EQ(button.name(), QStringLiteral("Shoton goal"));
}

TEST(HighlightButton, NameShowsVariablesOutsideTheEditorOnly)
{
    // This scheme has no document, so a variable's name in square brackets is replaced in the
    // caption: "[Home]" reads as "Ajax".
    auto scheme = Highlightscheme::create();
    scheme->setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Home"), QStringLiteral("Ajax")) });
    auto button = addButton(*scheme, QStringLiteral("Goal [Home]"));
    EXPECT_EQ(button->name(), QStringLiteral("Goal Ajax"));
    // The variable does not tell the button about its new value. The caption stays stale until
    // clearCaptionCaches() is called, so code that changes replacements has to clear the caches
    // before it reads names again.
    scheme->variables().front()->setReplacementName(QStringLiteral("PSV"));
    EXPECT_EQ(button->name(), QStringLiteral("Goal Ajax")); // cached
    button->clearCaptionCaches();
    EXPECT_EQ(button->name(), QStringLiteral("Goal PSV"));

    // In a document's scheme the same caption keeps its placeholder, so the person editing sees
    // the text that was typed and not its replacement.
    HighlightschemeDocument document;
    auto editorScheme = document.highlightscheme();
    editorScheme->setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Home"), QStringLiteral("Ajax")) });
    auto edited = addButton(*editorScheme, QStringLiteral("Goal [Home]"));
    EXPECT_EQ(edited->name(), QStringLiteral("Goal [Home]"));
}

TEST(HighlightButton, CopyHasNewIdentityNoHotKeyAndOnlyLivingPushStates)
{
    auto scheme = Highlightscheme::create();
    auto source = addButton(*scheme, QStringLiteral("Attack"));
    auto target = addButton(*scheme, QStringLiteral("Target"));
    auto condition = addButton(*scheme, QStringLiteral("Condition"));
    source->storeHotKey(keyF());
    source->setRect(QRectF(20, 30, 80, 40));
    source->setRotation(0.5);
    source->setType(HighlightButtonType::Toggle);
    source->setAfterClickTime(4);
    source->setNotificationCustomText(QStringLiteral("Attack now"));
    source->setHighlightLinks({ target });
    source->setSelected(true);
    // Each state gets the container it belongs to as its last argument and is also pushed into
    // that container's elements; both directions are set up by hand here.
    auto pushStates = std::make_shared<HighlightButtonPushStates>(source);
    // This local pointer is the button's owner, which lets the test end the button's life at a
    // chosen moment.
    auto doomed = std::make_shared<HighlightButton>();
    pushStates->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("kept"), std::nullopt, nullptr, target, HighlightButtonPushActionType::activate, pushStates));
    pushStates->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("gone"), std::nullopt, nullptr, doomed, HighlightButtonPushActionType::activate, pushStates));
    // The target has to be gone before the copy is made: that leaves "gone" without a living
    // button and "kept" as the one push state worth copying.
    doomed.reset();
    source->setPushStates(pushStates);
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(source);
    alternates->elements().push_back(
        HighlightButtonAlternateState::create(QStringLiteral("alt"), std::nullopt, nullptr, { condition }, alternates));
    source->setAlternateStates(alternates);

    // The copy takes over settings such as type, rect and rotation, but not what ties the source
    // to its place: identity, hot key, scheme and selection.
    auto copy = HighlightButton::copying(*source);
    EXPECT_NE(copy->uuid(), source->uuid());
    EXPECT_FALSE(copy->hotKey());
    EXPECT_EQ(copy->highlightscheme(), nullptr);
    EXPECT_FALSE(copy->selected());
    EXPECT_EQ(copy->name(), QStringLiteral("Attack"));
    EXPECT_EQ(copy->type(), HighlightButtonType::Toggle);
    EXPECT_EQ(copy->rect(), QRectF(20, 30, 80, 40));
    EXPECT_EQ(copy->rotation(), 0.5);
    EXPECT_EQ(copy->afterClickTime(), 4);
    EXPECT_EQ(copy->notificationCustomText(), QStringLiteral("Attack now"));
    // Links are copied as references to the same buttons; the target itself is not duplicated.
    EXPECT_EQ(copy->highlightLinks(), HighlightButton::ButtonList { target });
    ASSERT_NE(copy->pushStates(), nullptr);
    ASSERT_EQ(copy->pushStates()->elements().size(), 1u);
    EXPECT_EQ(copy->pushStates()->elements()[0]->name(), QStringLiteral("kept"));
    // A copied state must point back to the copy's container. If it still pointed to the source's
    // container, the two buttons would share state through it.
    EXPECT_EQ(copy->pushStates()->elements()[0]->states(), copy->pushStates());
    ASSERT_EQ(copy->alternateStates()->elements().size(), 1u);
    const auto& copiedState = copy->alternateStates()->elements()[0];
    // The alternate state is a new object, yet its condition is the same button as before.
    EXPECT_NE(copiedState, alternates->elements()[0]);
    EXPECT_EQ(copiedState->conditionalButtons(), HighlightButton::ButtonList { condition });
    // The condition button keeps track of the alternate states that depend on it. The source
    // accounts for one entry and the copy for the second, so copying has to register the new state
    // as well.
    EXPECT_EQ(condition->highlightButtonAlternateStatesDelegates().size(), 2u);
}

TEST(HighlightButton, HotKeyConflictAsksAndTheAnswerDecides)
{
    HighlightschemeDocument document;
    auto scheme = document.highlightscheme();
    auto holder = addButton(*scheme, QStringLiteral("Holder"));
    auto asker = addButton(*scheme, QStringLiteral("Asker"));
    holder->storeHotKey(keyF());
    UndoManager* undo = document.undoManager();
    // Storing the holder's key and adding the buttons must not be mixed with the steps counted
    // below, so the stack is emptied and the event loop gets a moment to finish pending work.
    undo->removeAllActions();
    spinEventLoop(10);

    // The answer is the index of the chosen alert button: 0 takes the key for the asker, 1 leaves
    // it with the holder. The lambda captures it by reference, so the later assignment changes the
    // reply to the second alert.
    int answer = 1;
    AlertAnswerer alerts([&answer](const QString&, const QStringList& buttons) {
        EXPECT_EQ(
            buttons, (QStringList { QStringLiteral("Use on this button"), QStringLiteral("Leave on button Holder") }));
        return answer;
    });

    asker->setHotKey(keyF());
    EXPECT_FALSE(asker->hotKey()); // nothing stored before the answer
    ASSERT_TRUE(waitUntil([&] { return alerts.shown == 1; }));
    // The alert being shown does not yet mean its answer has been handled. The extra turns give a
    // wrong transfer time to happen before the checks that nothing moved.
    spinEventLoop(20);
    EXPECT_TRUE(alerts.texts.front().contains(QStringLiteral("current button Holder?")));
    EXPECT_FALSE(asker->hotKey());
    EXPECT_TRUE(holder->hotKey());

    answer = 0;
    asker->setHotKey(keyF());
    // The transfer also happens after setHotKey() has returned, so the test waits for the key and
    // does not read it at once.
    ASSERT_TRUE(waitUntil([&] { return asker->hotKey().has_value(); }));
    EXPECT_FALSE(holder->hotKey());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("change hotkey"));

    // Two steps: first the key leaves the asker, then it returns to the holder.
    ASSERT_TRUE(undo->undo());
    EXPECT_FALSE(asker->hotKey());
    EXPECT_FALSE(holder->hotKey());
    ASSERT_TRUE(undo->undo());
    EXPECT_TRUE(holder->hotKey());
    // The count is still the two alerts from the two requests: undo puts the key back without
    // asking again.
    EXPECT_EQ(alerts.shown, 2);

    // Its own key again asks nothing.
    holder->setHotKey(keyF());
    spinEventLoop(20);
    EXPECT_EQ(alerts.shown, 2);
}

TEST(HighlightButton, HotKeyConflictWithoutDocumentStoresNothing)
{
    auto scheme = Highlightscheme::create();
    auto holder = addButton(*scheme, QStringLiteral("Holder"));
    auto asker = addButton(*scheme, QStringLiteral("Asker"));
    holder->storeHotKey(keyF());
    // Answer 0 would hand over the key if an alert came up, so the unchanged buttons and the zero
    // count together show that the request ends without a question.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    asker->setHotKey(keyF());
    spinEventLoop(30);
    EXPECT_EQ(alerts.shown, 0);
    EXPECT_FALSE(asker->hotKey());
    EXPECT_TRUE(holder->hotKey());
}

TEST(HighlightButton, ToggleBecomingVisualLosesAutomationInOneUndoStep)
{
    HighlightschemeDocument document;
    auto scheme = document.highlightscheme();
    auto toggle = addButton(*scheme, QStringLiteral("Toggle"));
    auto other = addButton(*scheme, QStringLiteral("Other"));
    toggle->setType(HighlightButtonType::Toggle);
    toggle->storeHotKey(keyF());
    auto push = std::make_shared<HighlightButtonPushStates>(toggle);
    toggle->setPushStates(push);
    // The last two parameters are the button that fires and the button that is acted on, in that
    // order.
    const auto trigger = [](HighlightTriggerType type, HighlightTriggerActionType action, auto from, auto to) {
        return std::make_shared<HighlightTrigger>(type, action, HighlightTriggerOrder::after, 0, from, to);
    };
    // Four of the five triggers touch the toggle, two as their source and two as their target,
    // with differing actions. The last runs from the other button to itself and must survive.
    scheme->triggers() = {
        trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, toggle, other),
        trigger(HighlightTriggerType::onDeactivate, HighlightTriggerActionType::deactivate, toggle, other),
        trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, other, toggle),
        trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::toggle, other, toggle),
        trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, other, other),
    };
    const auto untouched = scheme->triggers().back();
    UndoManager* undo = document.undoManager();
    undo->removeAllActions();
    spinEventLoop(10);

    toggle->setType(HighlightButtonType::Visual);
    // Running the loop ends the current event, so the type change and everything it removed are
    // collected in one undo group.
    spinEventLoop(10);
    EXPECT_EQ(scheme->triggers(), Highlightscheme::TriggerList { untouched });
    EXPECT_EQ(toggle->pushStates(), nullptr);
    EXPECT_FALSE(toggle->hotKey());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("change type"));

    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(scheme->triggers().size(), 5u);
    // Undo brings back the same push state container, not an equal copy of it.
    EXPECT_EQ(toggle->pushStates(), push);
    EXPECT_TRUE(toggle->hotKey());
    // An empty stack after one undo proves that triggers, push states, hot key and type had all
    // been recorded in a single step.
    EXPECT_FALSE(undo->canUndo());
}

TEST(HighlightButton, EventBecomingHighlightLeavesTheLinks)
{
    auto scheme = Highlightscheme::create();
    auto event = addButton(*scheme, QStringLiteral("Pass"));
    event->setType(HighlightButtonType::Event);
    auto linking = addButton(*scheme, QStringLiteral("Attack"));
    auto keeper = addButton(*scheme, QStringLiteral("Keeper"));
    linking->setHighlightLinks({ keeper, event });
    // The change of type on this button edits another button's list: the scheme's links to it are
    // taken out, and the link to the keeper stays in place.
    event->setType(HighlightButtonType::Highlight);
    EXPECT_EQ(linking->highlightLinks(), HighlightButton::ButtonList { keeper });
}

TEST(HighlightButton, ToggleLinkAddsAndRemoves)
{
    auto scheme = Highlightscheme::create();
    auto button = addButton(*scheme, QStringLiteral("Attack"));
    auto event = addButton(*scheme, QStringLiteral("Pass"));
    const std::int64_t before = scheme->changeCounter();
    button->toggleLink(event);
    // A button cannot link to itself; this call leaves the list with the event alone.
    button->toggleLink(button);
    EXPECT_EQ(button->highlightLinks(), HighlightButton::ButtonList { event });
    button->toggleLink(event);
    EXPECT_TRUE(button->highlightLinks().empty());
    // Three calls raise the counter by four, so the counter is not a count of calls. Code that
    // compares it should look for a difference, not for a step of one.
    EXPECT_EQ(scheme->changeCounter(), before + 4);
}

TEST(HighlightButton, CanChangeStateFollowsTheRuleAndThePress)
{
    struct Case {
        HighlightButtonType type;
        HighlightButtonAllowChangeStateType allow;
        bool busy;
        bool expected;
    };
    using T = HighlightButtonType;
    using A = HighlightButtonAllowChangeStateType;
    // Toggle and Highlight obey the rule: ifActive refuses an idle button and ifInactive refuses
    // an active one. The last two rows would be refused by the same reasoning, but Event and
    // TimedEvent buttons are allowed regardless.
    const Case cases[] = {
        { T::Toggle, A::ifActive, false, false },
        { T::Toggle, A::ifActive, true, true },
        { T::Highlight, A::ifInactive, false, true },
        { T::Highlight, A::ifInactive, true, false },
        { T::Highlight, A::always, true, true },
        { T::Event, A::ifActive, false, true },
        { T::TimedEvent, A::ifInactive, true, true },
    };
    for (const Case& item : cases) {
        HighlightButton button;
        button.setType(item.type);
        button.setAllowChangeState(item.allow);
        button.setActive(item.busy);
        EXPECT_EQ(button.canChangeState(), item.expected)
            << static_cast<int>(item.type) << static_cast<int>(item.allow);
    }
    HighlightButton waiting;
    waiting.setType(HighlightButtonType::Toggle);
    waiting.setAllowChangeState(HighlightButtonAllowChangeStateType::ifActive);
    // The button was never set active, yet a running after-click timer counts as active for the
    // ifActive rule.
    waiting.setAnimationTimerStart(3.0);
    EXPECT_TRUE(waiting.canChangeState());
}

TEST(HighlightButton, AfterClickProgressRunsFromZeroAndEndsPastFull)
{
    ProjectDocument project;
    HighlightButton button;
    button.setDocument(&project);
    button.setAfterClickTime(4);
    button.setAnimationTimerStart(10.0);
    // A time before the start is held at zero and does not give a negative percentage.
    EXPECT_EQ(button.afterClickProgress(9.0), 0.0);
    // Two of the four seconds have passed: (12 - 10) / 4 gives 50 percent.
    EXPECT_EQ(button.afterClickProgress(12.0), 50.0);
    EXPECT_EQ(button.afterClickProgress(14.0), 100.0);
    // Exactly at the end the result is still 100. Past it there is no value, and the same call
    // clears the timer start, so reading the progress also ends the run.
    EXPECT_EQ(button.afterClickProgress(14.5), std::nullopt);
    EXPECT_FALSE(button.animationTimerStart());

    button.setAfterClickTime(0);
    // The earlier run cleared the start, so it is set again. With a duration of zero the progress
    // is full at once, and no division by zero shows through.
    button.setAnimationTimerStart(10.0);
    EXPECT_EQ(button.afterClickProgress(10.0), 100.0);
}

TEST(HighlightButton, AppearanceCountsAsChangeInTheEditorOnly)
{
    HighlightschemeDocument document;
    auto edited = addButton(*document.highlightscheme(), QStringLiteral("Edited"));
    edited->addObservers();
    std::int64_t before = document.highlightscheme()->changeCounter();
    edited->setNameSize(20);
    edited->setBold(true);
    edited->setBackgroundColor(Qt::red);
    // Size, bold and background each count once, which makes three.
    EXPECT_EQ(document.highlightscheme()->changeCounter(), before + 3);

    auto tagging = Highlightscheme::create();
    auto button = addButton(*tagging, QStringLiteral("Tagging"));
    button->addObservers();
    before = tagging->changeCounter();
    button->setNameSize(20);
    button->setBackgroundColor(Qt::red);
    EXPECT_EQ(tagging->changeCounter(), before);
    // Without a document addObservers() leaves the button unobserved, which fits the unchanged
    // counter above.
    EXPECT_FALSE(button->hasObservers());
}

TEST(HighlightButton, StoredKindNamesReadBackWithVisualAsFallback)
{
    // Each listed kind must survive being written and read, since a kind missing from the reader
    // would silently come back as Visual.
    for (HighlightButtonType type : allHighlightButtonTypes)
        EXPECT_EQ(highlightButtonTypeFromStoredName(storedName(type)), type);
    EXPECT_EQ(highlightButtonTypeFromStoredName(QStringLiteral("Timed Event")), HighlightButtonType::TimedEvent);
    // Unknown and empty texts fall back to Visual. Matching is case-sensitive: "event" is not
    // taken for Event.
    for (const char* text : { "", "visual", "Visual", "Foo", "event" })
        EXPECT_EQ(highlightButtonTypeFromStoredName(QString::fromLatin1(text)), HighlightButtonType::Visual) << text;
    EXPECT_EQ(highlightButtonTypeFromLocalizedName(localizedTypeName(HighlightButtonType::Toggle)),
        HighlightButtonType::Toggle);
}

} // namespace
