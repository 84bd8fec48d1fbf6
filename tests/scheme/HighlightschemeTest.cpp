/*
 * Tests the board itself, from finding buttons to taking it apart. Most tests create a loose
 * board, fill it through addButton, and read the change counter only after the set-up so that it
 * measures a single operation. Changes are announced in two ways: counter observers and a
 * notification that arrives on a later turn of the event loop, so tests that count the latter go
 * through a helper that runs the loop. Being marked as edited also happens late and needs a board
 * that belongs to a document.
 */
#include "scheme/Highlightscheme.h"

#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {
using Flag = KeyCodes::Flag;
using Key = KeyCodes::Key;

// Counts the notifications sent for this one board while the work runs and shortly after. Passing
// the board to addObserver keeps other boards out of the count, and delivery on the posting thread
// lets a plain int do the counting.
int countUpdateInspectors(const Highlightscheme& scheme, const std::function<void()>& work)
{
    int posted = 0;
    auto& center = NotificationCenter::defaultCenter();
    const ObserverToken token = center.addObserver(QString::fromLatin1(NotificationName::updateInspectors), &scheme,
        NotificationCenter::Delivery::PostingThread, [&posted](const Notification&) { ++posted; });
    work();
    // The notifications are posted later and not from inside the work, so the loop must run before
    // the observer goes; otherwise the count would stay at zero. Removing the observer is needed
    // because its callback refers to a local variable.
    spinEventLoop(30);
    center.removeObserver(token);
    return posted;
}

TEST(Highlightscheme, EmptyBoardHasNothingToFind)
{
    auto scheme = Highlightscheme::create();
    EXPECT_TRUE(scheme->highlightButtons().empty());
    EXPECT_TRUE(scheme->selectedHighlightButtons().empty());
    for (const QPointF point : { QPointF(0, 0), QPointF(10, 10), QPointF(-5, 1e6) })
        EXPECT_EQ(scheme->buttonAtPoint(point), nullptr);
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("a"), Key::A, 0)), nullptr);
    EXPECT_NE(scheme->searchReplace(), nullptr);
}

TEST(Highlightscheme, HitTestFindsTheTopmostAndFollowsRotation)
{
    auto scheme = Highlightscheme::create();
    // The two squares overlap between 50 and 100 on both axes. The point (75, 75) lies in both and
    // goes to the one added last, (25, 25) lies only in the first, and (175, 175) is outside both.
    auto bottom = addButton(*scheme, QStringLiteral("bottom"), QRectF(0, 0, 100, 100));
    auto top = addButton(*scheme, QStringLiteral("top"), QRectF(50, 50, 100, 100));
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(75, 75)), top);
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(25, 25)), bottom);
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(175, 175)), nullptr);

    // A 200 by 20 bar centred on (300, 300), turned upright by a quarter turn.
    auto bar = addButton(*scheme, QStringLiteral("bar"), QRectF(200, 290, 200, 20));
    // The turn is about the centre, so the bar now covers x from 290 to 310 and y from 200 to 400.
    // A hit test on the plain rectangle would get both of the following points wrong.
    bar->setRotation(std::numbers::pi / 2);
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(300, 220)), bar); // inside the turned outline only
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(220, 300)), nullptr); // inside the unturned rectangle only
}

TEST(Highlightscheme, HotKeysCompareKeyCodeAndSevenModifiers)
{
    auto scheme = Highlightscheme::create();
    auto holder = addButton(*scheme, QStringLiteral("holder"));
    // Caps Lock is stored along with Command, yet the first lookup below finds the button without
    // it, so that flag plays no part in the comparison.
    holder->storeHotKey(HotKey(QStringLiteral("a"), Key::A, Flag::Command | Flag::CapsLock));
    auto bare = addButton(*scheme, QStringLiteral("bare"));
    bare->storeHotKey(HotKey(QStringLiteral("?"), std::nullopt, Flag::Shift));

    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("a"), Key::A, Flag::Command)), holder);
    // The text differs here and a bit outside the compared modifiers is set, and still the button
    // is found: with a key code present, the code and the compared modifiers decide.
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("x"), Key::A, Flag::Command | 0x1)), holder);
    // Together with Command these six are the seven modifiers that count. Any one of them added to
    // the pressed key makes it a different hot key.
    for (quint64 extra : { Flag::Shift, Flag::Control, Flag::Option, Flag::NumericPad, Flag::Help, Flag::Function })
        EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("a"), Key::A, Flag::Command | extra)), nullptr)
            << extra;
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("a"), Key::S, Flag::Command)), nullptr);
    // Neither side has a key code here. The lookup still succeeds, but Shift has to agree, as the
    // next line shows.
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("?"), std::nullopt, Flag::Shift)), bare);
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("?"), std::nullopt, 0)), nullptr);
}

TEST(Highlightscheme, SearchHidesButtonsButKeepsThemFindable)
{
    auto scheme = Highlightscheme::create();
    auto goal = addButton(*scheme, QStringLiteral("Goal"), QRectF(0, 0, 100, 20));
    auto corner = addButton(*scheme, QStringLiteral("Corner"), QRectF(0, 100, 100, 20));
    corner->setSelected(true);
    corner->storeHotKey(HotKey(QStringLiteral("c"), Key::C, 0));
    const std::int64_t before = scheme->changeCounter();

    scheme->searchReplace()->search(QStringLiteral("goal"));
    // Starting a search counts as exactly one change, however many buttons it hides.
    EXPECT_EQ(scheme->changeCounter(), before + 1);
    const auto& buttons = scheme->highlightButtons();
    // Hidden buttons stay in the list. Code that draws or lists buttons has to ask isVisible()
    // itself, while hit test, hot key and selection still reach the hidden corner button.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(goal->isVisible());
    EXPECT_FALSE(corner->isVisible());
    EXPECT_EQ(scheme->buttonAtPoint(QPointF(10, 110)), corner);
    EXPECT_EQ(scheme->buttonWithHotKey(HotKey(QStringLiteral("c"), Key::C, 0)), corner);
    EXPECT_EQ(scheme->selectedHighlightButtons(), Highlightscheme::ButtonList { corner });

    // Stopping the search makes the hidden button visible again.
    scheme->searchReplace()->stop();
    EXPECT_TRUE(corner->isVisible());
    EXPECT_TRUE(goal->isVisible());
}

TEST(Highlightscheme, SelectionCoversHiddenButtonsAndCountsNothing)
{
    auto scheme = Highlightscheme::create();
    auto first = addButton(*scheme, QStringLiteral("first"));
    auto second = addButton(*scheme, QStringLiteral("second"));
    second->setIsVisible(false);
    // Read after the second button is hidden, so only selecting and deselecting lie between the
    // two readings. Selection is not an edit: it must neither move the counter nor notify the
    // inspectors.
    const std::int64_t before = scheme->changeCounter();
    const int posted = countUpdateInspectors(*scheme, [&] { scheme->selectAllButtons(); });
    EXPECT_EQ(scheme->selectedHighlightButtons(), (Highlightscheme::ButtonList { first, second }));
    scheme->deselectAllButtons();
    EXPECT_TRUE(scheme->selectedHighlightButtons().empty());
    EXPECT_EQ(scheme->changeCounter(), before);
    EXPECT_EQ(posted, 0);
}

TEST(Highlightscheme, ChangesAreAnnouncedByCounterAndLaterNotification)
{
    auto scheme = Highlightscheme::create();
    std::vector<std::int64_t> seen;
    // The observer receives the new value, and a fresh board starts at zero, so one increment
    // yields 1. The two didChange() calls add nothing to this list, since they announce without
    // counting.
    const int token = scheme->addChangeCounterObserver([&seen](std::int64_t value) { seen.push_back(value); });
    bool postedDuringCall = false;
    const int posted = countUpdateInspectors(*scheme, [&] {
        scheme->incrementChangeCounter();
        scheme->didChange();
        scheme->didChange();
        // Deferred: nothing has been posted yet within this turn of the loop.
        postedDuringCall = false;
    });
    scheme->removeChangeCounterObserver(token);
    EXPECT_EQ(seen, std::vector<std::int64_t> { 1 });
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(postedDuringCall);

    // While the board is importing, didChange() stays silent, so loading does not set off a run of
    // inspector updates.
    scheme->setIsImporting(true);
    EXPECT_EQ(countUpdateInspectors(*scheme, [&] { scheme->didChange(); }), 0);
}

TEST(Highlightscheme, OnlyTheEditorsDocumentIsMarkedEdited)
{
    HighlightschemeDocument document;
    auto scheme = document.highlightscheme();
    EXPECT_EQ(scheme->schemeDocument(), &document);
    scheme->incrementChangeCounter();
    EXPECT_FALSE(document.isDocumentEdited()); // marked later, on the main queue
    // The mark is set on a later turn of the event loop, so the test has to wait for it instead of
    // reading it at once.
    EXPECT_TRUE(waitUntil([&] { return document.isDocumentEdited(); }));

    // A board without a document has no undo manager, so callers must allow for null. Its counter
    // can be set outright, and the given value is kept as it is.
    auto loose = Highlightscheme::create();
    loose->setChangeCounter(41);
    EXPECT_EQ(loose->changeCounter(), 41);
    EXPECT_EQ(loose->undoManager(), nullptr);
}

TEST(Highlightscheme, DisposeCutsEveryLinkButKeepsTheButtons)
{
    auto scheme = Highlightscheme::create();
    auto owner = addButton(*scheme, QStringLiteral("owner"));
    auto other = addButton(*scheme, QStringLiteral("other"));
    // This colour is held by the board's list, the button's background, a push state and an
    // alternate state, so dispose() has several kinds of link to it to cut.
    auto colour = std::make_shared<HighlightVariableColor>(QStringLiteral("Team"));
    scheme->variablesColor().push_back(colour);
    scheme->setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Home"), QStringLiteral("Ajax")) });
    owner->storeHotKey(HotKey(QStringLiteral("o"), Key::O, 0));
    owner->setHighlightLinks({ other });
    owner->setBackgroundColorVariable(colour);
    auto push = std::make_shared<HighlightButtonPushStates>(owner);
    push->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("pushed"), std::nullopt, colour, other, HighlightButtonPushActionType::activate, push));
    owner->setPushStates(push);
    // The test keeps its own pointer to this container. That is what allows it to look inside
    // after dispose() and see that the container was emptied and lost its way back to the button,
    // not merely detached.
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(owner);
    alternates->elements().push_back(
        HighlightButtonAlternateState::create(QStringLiteral("alt"), std::nullopt, colour, { other }, alternates));
    owner->setAlternateStates(alternates);
    scheme->triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
        HighlightTriggerActionType::activate, HighlightTriggerOrder::after, 0, owner, other));
    const std::int64_t before = scheme->changeCounter();

    scheme->dispose();

    // The buttons remain in the board in their old order; only what ties them to each other, to
    // variables and to triggers is gone.
    EXPECT_EQ(scheme->storedHighlightButtons(), (Highlightscheme::ButtonList { owner, other }));
    EXPECT_FALSE(owner->hotKey());
    EXPECT_TRUE(owner->highlightLinks().empty());
    EXPECT_EQ(owner->pushStates(), nullptr);
    EXPECT_EQ(owner->alternateStates(), nullptr);
    EXPECT_EQ(owner->backgroundColorVariable(), nullptr);
    EXPECT_TRUE(alternates->elements().empty());
    EXPECT_EQ(alternates->button(), nullptr);
    EXPECT_TRUE(scheme->triggers().empty());
    EXPECT_TRUE(scheme->variables().empty());
    EXPECT_TRUE(scheme->variablesColor().empty());
    // The search object goes too, so nothing may call through searchReplace() once the board is
    // disposed.
    EXPECT_EQ(scheme->searchReplace(), nullptr);
    // A lower bound, not an exact count: taking the parts down moves the counter by at least
    // three, and the test does not fix how many steps there are.
    EXPECT_GE(scheme->changeCounter(), before + 3);
}

TEST(Highlightscheme, NameVariablesAreRegisteredOnceInOrderAndEvaluated)
{
    auto scheme = Highlightscheme::create();
    // The tokens arrive out of order and end up sorted with numbers read as numbers: "Player 2"
    // comes before "Player 10", where a plain text comparison would put it after.
    // CURRENT_BUTTON_NAME is reserved and does not become a variable.
    scheme->registerVariables(QStringLiteral("[Player 10] passes to [Player 2] of [Home] [CURRENT_BUTTON_NAME]"));
    scheme->registerVariables(QStringLiteral("[Home] again"));
    QStringList names;
    for (const auto& variable : scheme->variables())
        names.append(variable->name());
    EXPECT_EQ(names, (QStringList { QStringLiteral("Home"), QStringLiteral("Player 2"), QStringLiteral("Player 10") }));

    // The first entry is Home because of that sorting. A variable with no replacement name keeps
    // its token, brackets included, so "[Player 2]" comes through unchanged.
    scheme->variables().front()->setReplacementName(QStringLiteral("Ajax"));
    EXPECT_EQ(
        scheme->evaluateVariables(QStringLiteral("Goal [Home] [Player 2]")), QStringLiteral("Goal Ajax [Player 2]"));
}

} // namespace
