/*
 * Presses board buttons against a clock that the test moves by hand, and checks the highlights,
 * events, undo steps and notifications that come out. The fixture registers its clock for the
 * document, and its press helper sets the clock to the same time it passes on, so both agree. For
 * a highlight button the first press opens and the second closes, and only the close puts a
 * highlight on the timeline. A countdown closes by a real timer instead, so those tests wait on
 * the event loop while the clock's time stands still. Results are mostly read back as start and
 * end pairs of the row named after the button.
 */
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/PressClock.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/VideoPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using Type = HighlightButtonType;
using Press = HighlightButtonPress;

namespace {

// The main player as the press sees it, moved by the test.
class TestClock : public PressClock {
public:
    // The clock starts paused, at zero and not recording, so a test must set isPlaying or
    // isRecording when it needs them. Time moves only when a test assigns it; pausing and resuming
    // flip the flag and nothing else.
    double time = 0;
    bool isPlaying = false;
    bool isRecording = false;
    double currentTime() const override { return time; }
    bool playing() const override { return isPlaying; }
    bool recording() const override { return isRecording; }
    void pausePlayback() override { isPlaying = false; }
    void resumePlayback() override { isPlaying = true; }
};

// A project with a tagging board and a clock; every undoable edit outside a group is a step of its own.
class PressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.undoManager()->setGroupsByEvent(false);
        PressClock::set(&document, &clock);
        scheme = Highlightscheme::create(&document);
    }
    // The clock is declared after the document and so is destroyed before it. Unregistering here
    // keeps the document from being left with a pointer to a clock that no longer exists.
    void TearDown() override { PressClock::set(&document, nullptr); }

    // Puts a new button on the board and then sets it up. Without a third argument there is no
    // lead time. The colour is deliberately translucent, which lets a test tell it from the opaque
    // colour of a row.
    std::shared_ptr<HighlightButton> button(const QString& name, Type type, double before = 0)
    {
        auto made = std::make_shared<HighlightButton>();
        scheme->appendButton(made);
        made->setType(type);
        made->setName(name);
        made->setBeforeClickTime(before);
        made->setBackgroundColor(QColor(10, 120, 200, 80));
        return made;
    }

    void press(const std::shared_ptr<HighlightButton>& pressed, double time)
    {
        clock.time = time;
        Press::press(*pressed, document.timeline(), &document, std::nullopt, time);
    }

    std::vector<Span> spans(const QString& rowName) { return rowSpans(*document.timeline(), rowName); }

    // Gives null when the row does not exist, is empty or holds more than one highlight, so an
    // ASSERT_TRUE on the result also proves that exactly one was made.
    std::shared_ptr<Highlight> onlyHighlight(const QString& rowName)
    {
        auto row = document.timeline()->rowNamed(rowName);
        return row && row->highlights().size() == 1 ? row->highlights().front() : nullptr;
    }

    // Puts a trigger straight into the board's list: when `from` opens or closes, depending on
    // `type`, `action` is carried out on `to`.
    std::shared_ptr<HighlightTrigger> trigger(HighlightTriggerType type, HighlightTriggerActionType action,
        HighlightTriggerOrder order, const std::shared_ptr<HighlightButton>& from,
        const std::shared_ptr<HighlightButton>& to)
    {
        auto made = std::make_shared<HighlightTrigger>(type, action, order, 0, from, to);
        scheme->triggers().push_back(made);
        return made;
    }

    ProjectDocument document;
    TestClock clock;
    std::shared_ptr<Highlightscheme> scheme;
};

// A companion app's end of the remote link: keeps the notifications sent to it.
class BroadcastRecorder : public RemoteEndpoint {
public:
    std::vector<QString> notifications;
    void sendAllHighlights() override { }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override { }
    void highlightDeleted(const std::shared_ptr<Highlight>&) override { }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { }
    void sendNotification(const QString& text) override { notifications.push_back(text); }
};

// The project window's video pane: keeps the buttons it shows as running.
class OverlayPane : public VideoPane {
public:
    std::vector<HighlightButton*> shown;
    void resumePlayback() override { }
    void pausePlayback() override { }
    void togglePlayPause() override { }
    void seekToSeconds(double) override { }
    void reloadPlayerItemAsync() override { }
    Player* mainPlayer() const override { return nullptr; }
    void addActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) override
    {
        // A button already shown is not added again. The list therefore keeps the order of first
        // appearance, and one removal is enough to take a button off.
        if (std::find(shown.begin(), shown.end(), button.get()) == shown.end())
            shown.push_back(button.get());
    }
    void removeActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) override
    {
        // Removing a button that is not shown leaves the list as it is.
        shown.erase(std::remove(shown.begin(), shown.end(), button.get()), shown.end());
    }
};

QStringList eventTexts(const Highlight& highlight)
{
    QStringList texts;
    for (const auto& event : highlight.events())
        texts << (event->time() ? QStringLiteral("%1@%2").arg(event->name()).arg(*event->time()) : event->name());
    return texts;
}

} // namespace

TEST_F(PressTest, highlightButtonOpensWithLeadTimeAndClosesOnTheSecondPress)
{
    // The two passes use different names, so the paused one gets a row of its own and cannot find
    // the highlight of the playing one.
    for (bool playing : { true, false }) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        const QString name = playing ? QStringLiteral("Shot") : QStringLiteral("Pass");
        auto shot = button(name, Type::Highlight, 3);
        clock.isPlaying = playing;
        press(shot, 10);
        EXPECT_TRUE(Press::hasOpenPress(*shot));
        // An open press lives on the button alone; the timeline gets nothing until the closing
        // press.
        EXPECT_TRUE(spans(name).empty());
        press(shot, 18);
        EXPECT_FALSE(Press::hasOpenPress(*shot));
        // The lead time moves the start only: 10 - 3 = 7, while the end stays at the closing
        // press, 18.
        EXPECT_EQ(spans(name), (std::vector<Span> { { 7, 18 } }));

        // The row is made for the button, in its colour at full opacity; the highlight carries the closing press.
        auto row = document.timeline()->rowNamed(name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->color(), QColor(10, 120, 200));
        EXPECT_EQ(onlyHighlight(name)->highlightingUUID, shot->currentUUID());
    }
}

TEST_F(PressTest, leadTimeBeforeTheStartOfTheVideoStartsAtZero)
{
    // The lead would put the start at 1 - 3 = -2; it is held at 0, and the end at 4 is unaffected.
    auto shot = button(QStringLiteral("Shot"), Type::Highlight, 3);
    clock.isPlaying = true;
    press(shot, 1);
    press(shot, 4);
    EXPECT_EQ(spans(QStringLiteral("Shot")), (std::vector<Span> { { 0, 4 } }));
}

// Paused on the last frame, a button that keeps its highlights apart is pressed twice: the second highlight would
// start after the first one ends and so have no length. Like any zero-length press, it makes no highlight, no
// undo step and takes none of the events queued for it.
TEST_F(PressTest, aPressThatTheOverlapRuleLeavesWithoutLengthMakesNoHighlight)
{
    auto attack = button(QStringLiteral("Attack"), Type::Highlight, 5);
    // With overlap off, a new highlight may not reach back into the previous one. The first pair
    // of presses gives 20 - 5 = 15 to 20; the second pair would also start at 15, but is pushed
    // past the end at 20 and has nothing left.
    attack->setOverlapHighlight(false);
    press(attack, 20);
    press(attack, 20);
    ASSERT_EQ(spans(QStringLiteral("Attack")), (std::vector<Span> { { 15, 20 } }));
    press(attack, 20);
    press(attack, 20);
    EXPECT_EQ(spans(QStringLiteral("Attack")), (std::vector<Span> { { 15, 20 } }));
    // The last step is still the first highlight's.
    document.undoManager()->undo();
    // Had the second pair registered a step, this undo would have taken that one back and left 15
    // to 20 in place.
    EXPECT_TRUE(spans(QStringLiteral("Attack")).empty());
}

TEST_F(PressTest, eventsQueuedWhileOpenLandOnTheHighlightInOrderWithTheirPresses)
{
    auto attack = button(QStringLiteral("Attack"), Type::Highlight);
    auto refused = button(QStringLiteral("Refused"), Type::Highlight);
    // Two ways to turn the events down: Refused never links, and Linked only wants events that
    // come through a link, which these direct presses do not have.
    refused->setEventLinkBehaviour(HighlightEventBehaviour::neverLink);
    auto linkedOnly = button(QStringLiteral("Linked only"), Type::Highlight);
    linkedOnly->setOnlyAcceptLinkedEvents(true);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    auto corner = button(QStringLiteral("Corner"), Type::Event);
    auto goal = button(QStringLiteral("Goal"), Type::TimedEvent);

    clock.isPlaying = true;
    for (const auto& open : { attack, refused, linkedOnly })
        press(open, 10);
    press(foul, 11);
    // A button's UUID belongs to its latest press, so it is kept here to be compared with the
    // event once the highlight exists.
    const QUuid foulPress = foul->currentUUID();
    press(corner, 11.5);
    press(goal, 12.5);
    const QUuid goalPress = goal->currentUUID();
    for (const auto& open : { attack, refused, linkedOnly })
        press(open, 14);

    auto highlight = onlyHighlight(QStringLiteral("Attack"));
    ASSERT_TRUE(highlight);
    // Foul and Corner are plain events and carry no time; Goal is a timed event and keeps the time
    // of its press, 12.5.
    EXPECT_EQ(eventTexts(*highlight), (QStringList { "Foul", "Corner", "Goal@12.5" }));
    EXPECT_EQ(highlight->events()[0]->highlightingUUID, foulPress);
    EXPECT_EQ(highlight->events()[2]->highlightingUUID, goalPress);
    EXPECT_TRUE(onlyHighlight(QStringLiteral("Refused"))->events().empty());
    EXPECT_TRUE(onlyHighlight(QStringLiteral("Linked only"))->events().empty());
    // Closing empties the queue. Events left in it would turn up again on the button's next
    // highlight.
    EXPECT_TRUE(attack->addEventsAfterTimer().empty());
    // An event button lights up for a moment.
    EXPECT_TRUE(foul->active());
    // The light goes out by a timer, so the event loop has to run before the state can change.
    EXPECT_TRUE(waitUntil([&] { return !foul->active(); }));
}

TEST_F(PressTest, onlyTheLastActivatedButtonsAdmitEventsByTheirLinkBehaviour)
{
    auto a = button(QStringLiteral("A"), Type::Highlight);
    auto b = button(QStringLiteral("B"), Type::Highlight);
    auto c = button(QStringLiteral("C"), Type::Highlight);
    c->setEventLinkBehaviour(HighlightEventBehaviour::lastActivated);
    auto d = button(QStringLiteral("D"), Type::Highlight);
    d->setEventLinkBehaviour(HighlightEventBehaviour::twoLastActivated);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    clock.isPlaying = true;
    // The order of opening decides what follows. D is the newest, so it is within the last two; C
    // accepts events only while it is the newest itself. A is the oldest of the four, but its
    // default behaviour does not look at the order.
    for (const auto& open : { a, b, c, d })
        press(open, 10);
    press(foul, 11);
    EXPECT_EQ(a->addEventsAfterTimer().size(), 1u);
    EXPECT_TRUE(c->addEventsAfterTimer().empty()) << "D was activated after C";
    EXPECT_EQ(d->addEventsAfterTimer().size(), 1u);

    // The board keeps the five newest activations, newest first.
    auto e = button(QStringLiteral("E"), Type::Highlight);
    auto f = button(QStringLiteral("F"), Type::Highlight);
    press(e, 12);
    press(f, 12);
    // A has dropped out as the sixth newest. Foul is missing although it was pressed between D and
    // E, because event buttons do not enter this list.
    EXPECT_EQ(scheme->activatedHighlightButtons(), (Highlightscheme::ButtonList { f, e, d, c, b }));
    // Seven presses have been made, Foul's among them, yet the record of presses stops at five
    // too.
    EXPECT_EQ(scheme->trackingActivation().size(), 5u);
}

TEST_F(PressTest, pausedEventGoesToTheSelectedHighlightsAndTakingItBackRemovesIt)
{
    auto row = document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
    auto first = row->addHighlight(std::make_shared<Highlight>(row, 1, 2));
    auto second = row->addHighlight(std::make_shared<Highlight>(row, 5, 6));
    auto third = row->addHighlight(std::make_shared<Highlight>(row, 8, 9));
    // Two ways for a highlight to count as selected: the first is marked itself, the second only
    // through its event "Earlier". The third has neither and must stay without events.
    first->selected = true;
    second->addEvent(QStringLiteral("Earlier"));
    second->events().front()->selected = true;
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    auto goal = button(QStringLiteral("Goal"), Type::TimedEvent);

    press(goal, 3);
    EXPECT_TRUE(first->events().empty()) << "a timed event needs the video running";
    // The video is paused and no button is open, so the event goes straight onto the selected
    // highlights and not into a queue.
    press(foul, 3);
    EXPECT_EQ(eventTexts(*first), QStringList { "Foul" });
    EXPECT_EQ(eventTexts(*second), (QStringList { "Earlier", "Foul" }));
    EXPECT_TRUE(third->events().empty());

    // Only the event of the last press goes, from both highlights that received it. "Earlier" was
    // not added by that press and stays, and so do the three highlights.
    Press::removeLastPress(*scheme);
    EXPECT_TRUE(first->events().empty());
    EXPECT_EQ(eventTexts(*second), QStringList { "Earlier" });
    EXPECT_EQ(row->highlights().size(), 3u);
}

TEST_F(PressTest, toggleButtonOpensAndClosesWithoutMakingAHighlight)
{
    auto possession = button(QStringLiteral("Possession"), Type::Toggle);
    clock.isPlaying = true;
    press(possession, 10);
    EXPECT_TRUE(possession->active());
    // The event is put into the queue by hand, so that the close has something to throw away: a
    // toggle button has no highlight to hand it to.
    possession->addEventsAfterTimer().emplace_back(QStringLiteral("Foul"), std::nullopt, QUuid::createUuid());
    press(possession, 12);
    EXPECT_FALSE(possession->active());
    EXPECT_FALSE(document.timeline()->rowNamed(QStringLiteral("Possession")));
    EXPECT_TRUE(possession->addEventsAfterTimer().empty());
    // Toggle buttons stay out of the activated list, so they do not count when lastActivated or
    // twoLastActivated is judged.
    EXPECT_TRUE(scheme->activatedHighlightButtons().empty());
}

TEST_F(PressTest, visualButtonPressChangesNothing)
{
    auto logo = button(QStringLiteral("Logo"), Type::Visual);
    // Other types get a new UUID with a press. An unchanged one, together with the empty record of
    // presses, shows that this press had no effect.
    const QUuid before = logo->currentUUID();
    press(logo, 4);
    EXPECT_EQ(logo->currentUUID(), before);
    EXPECT_TRUE(scheme->trackingActivation().empty());
    EXPECT_FALSE(logo->active());
}

TEST_F(PressTest, countdownWhilePlayingClosesAtPressTimePlusItsLength)
{
    auto shot = button(QStringLiteral("Shot"), Type::Highlight, 1);
    shot->setEnableAfterClickTime(true);
    shot->setAfterClickTime(0.2);
    clock.isPlaying = true;
    press(shot, 10);
    EXPECT_TRUE(shot->animationTimerStart());
    // The countdown runs in real time, about 0.2 seconds, and closes the press from the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return !spans(QStringLiteral("Shot")).empty(); }));
    ASSERT_EQ(spans(QStringLiteral("Shot")).size(), 1u);
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[0].first, 9);
    // The end is the press time plus the length, 10 + 0.2, and the start is 10 - 1 = 9. The test
    // clock still stands at 10, so an end read from it at the close would give 10 instead.
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[0].second, 10.2);
    EXPECT_FALSE(Press::hasOpenPress(*shot));
}

TEST_F(PressTest, pressDuringACountdownClosesBackToBackOrRestarts)
{
    auto shot = button(QStringLiteral("Shot"), Type::Highlight, 2);
    shot->setEnableAfterClickTime(true);
    shot->setAfterClickTime(0.3);
    clock.isPlaying = true;
    press(shot, 10);
    press(shot, 10.1);
    // The running highlight ends just before the new press, which starts without lead time.
    ASSERT_EQ(spans(QStringLiteral("Shot")).size(), 1u);
    // The first highlight runs from 10 - 2 = 8 to 10.1 - 0.01 = 10.09. The small gap keeps it
    // clear of the next one, which starts at the second press itself, since its lead time would
    // reach back into the first. It then ends at 10.1 + 0.3 = 10.4.
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[0].first, 8);
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[0].second, 10.09);
    ASSERT_TRUE(waitUntil([&] { return spans(QStringLiteral("Shot")).size() == 2; }));
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[1].first, 10.1);
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Shot"))[1].second, 10.4);

    auto pass = button(QStringLiteral("Pass"), Type::Highlight, 2);
    pass->setEnableAfterClickTime(true);
    pass->setAfterClickTime(0.3);
    // With restart on, the second press neither closes nor opens anything; it starts the countdown
    // afresh. The start stays with the first press, 20 - 2 = 18, and the end follows the second,
    // 20.1 + 0.3 = 20.4.
    pass->setRestartAfterTime(true);
    press(pass, 20);
    press(pass, 20.1);
    EXPECT_TRUE(spans(QStringLiteral("Pass")).empty());
    ASSERT_TRUE(waitUntil([&] { return !spans(QStringLiteral("Pass")).empty(); }));
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Pass"))[0].first, 18);
    EXPECT_DOUBLE_EQ(spans(QStringLiteral("Pass"))[0].second, 20.4);
}

TEST_F(PressTest, pausedCountdownLightsUpThenClosesAtItsEnd)
{
    auto shot = button(QStringLiteral("Shot"), Type::Highlight, 2);
    shot->setEnableAfterClickTime(true);
    shot->setAfterClickTime(5);
    press(shot, 10);
    EXPECT_TRUE(shot->active());
    // The press is lit but not yet closed. The highlight appears only when the light goes out, and
    // it has the full length although the video stands still: 10 - 2 = 8 to 10 + 5 = 15.
    EXPECT_TRUE(spans(QStringLiteral("Shot")).empty());
    ASSERT_TRUE(waitUntil([&] { return !spans(QStringLiteral("Shot")).empty(); }));
    EXPECT_EQ(spans(QStringLiteral("Shot")), (std::vector<Span> { { 8, 15 } }));
    EXPECT_FALSE(shot->active());

    // Without lead or lag the press has no length and makes nothing.
    auto flat = button(QStringLiteral("Flat"), Type::Highlight);
    // The countdown is on but its length is left at the default. Start and end are both 10, so the
    // button lights up and goes out again without a highlight.
    flat->setEnableAfterClickTime(true);
    press(flat, 10);
    ASSERT_TRUE(waitUntil([&] { return !flat->active(); }));
    EXPECT_TRUE(spans(QStringLiteral("Flat")).empty());
}

TEST_F(PressTest, countdownLengthFollowsThePlaybackRateWithinBounds)
{
    struct Case {
        QVariant storedRate;
        bool recording;
        double seconds;
    };
    // The length is divided by the playback rate, so 5 seconds at double rate last 2.5. While
    // recording the rate is ignored. Zero, a negative rate and text that is no number count as
    // rate 1, and rates beyond either bound are held at that bound.
    const Case cases[] = {
        { 1.0f, false, 5 },
        { 2.0f, false, 2.5 },
        { 2.0f, true, 5 },
        { 0.0f, false, 5 },
        { -2.0f, false, 5 },
        { QStringLiteral("fast"), false, 5 },
        { 1000.0f, false, 5.0 / Press::maximumCountdownRate },
        { 0.001f, false, 5.0 / Press::minimumCountdownRate },
    };
    const char* key = PreferenceIdentifier::Playback::Main::playbackRateMainVideo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedRate.toString().toStdString());
        Preferences::set(key, c.storedRate);
        clock.isRecording = c.recording;
        const double seconds = Press::countdownSeconds(clock, 5);
        // Dividing by a stored zero would give infinity, which no timer can wait for; the finite
        // check catches that apart from the comparison.
        EXPECT_TRUE(std::isfinite(seconds));
        EXPECT_NEAR(seconds, c.seconds, 1e-6);
    }
    // The preference is not part of the fixture and would outlast this test, changing the
    // countdowns of those that run after it.
    Preferences::remove(key);
}

TEST_F(PressTest, stopAndPlaybackStopCloseOpenPressesWithoutTriggers)
{
    auto shot = button(QStringLiteral("Shot"), Type::Highlight, 1);
    auto pass = button(QStringLiteral("Pass"), Type::Highlight);
    auto follower = button(QStringLiteral("Follower"), Type::Highlight);
    // Follower would open if Shot's close fired its triggers. It has to stay closed, because
    // finishing the whole board is not a press.
    trigger(HighlightTriggerType::onDeactivate, HighlightTriggerActionType::activate, HighlightTriggerOrder::after,
        shot, follower);
    clock.isPlaying = true;
    press(shot, 10);
    // The open press ends at the time handed in: 10 - 1 = 9 to 14.
    Press::finishAll(*scheme, 14);
    EXPECT_EQ(spans(QStringLiteral("Shot")), (std::vector<Span> { { 9, 14 } }));
    EXPECT_FALSE(Press::hasOpenPress(*follower));

    pass->setEnableAfterClickTime(true);
    pass->setAfterClickTime(30);
    press(pass, 20);
    clock.isPlaying = false;
    // Closes a running countdown without waiting for it. The highlight still gets its planned end,
    // 20 + 30 = 50, and not the moment at which playback stopped.
    Press::completeNow(*pass);
    EXPECT_EQ(spans(QStringLiteral("Pass")), (std::vector<Span> { { 20, 50 } }));
    EXPECT_FALSE(Press::hasOpenPress(*pass));
}

TEST_F(PressTest, takingBackAnOpenPressDropsItAndTheEventsQueuedForIt)
{
    auto attack = button(QStringLiteral("Attack"), Type::Highlight);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    clock.isPlaying = true;
    press(attack, 10);
    press(foul, 11);
    // Foul was pressed last, yet it is Attack that goes: while the newest activated button is
    // still open, its press is the one taken back. The event queued on it goes with it.
    Press::removeLastPress(*scheme);
    EXPECT_FALSE(Press::hasOpenPress(*attack));
    EXPECT_TRUE(attack->addEventsAfterTimer().empty());

    press(attack, 20);
    press(attack, 25);
    auto highlight = onlyHighlight(QStringLiteral("Attack"));
    ASSERT_TRUE(highlight);
    // A start at 10 would mean that the dropped press was still open and that the press at 20 had
    // closed it.
    EXPECT_EQ((Span { highlight->start(), highlight->end() }), (Span { 20, 25 }));
    EXPECT_TRUE(highlight->events().empty()) << "the taken-back press left nothing behind";
}

TEST_F(PressTest, takingBackAnEventPressRemovesItFromTheQueueOfAnotherOpenButton)
{
    auto attack = button(QStringLiteral("Attack"), Type::Highlight);
    auto shot = button(QStringLiteral("Shot"), Type::Highlight);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    clock.isPlaying = true;
    press(attack, 10);
    press(shot, 11);
    press(shot, 12);
    press(foul, 13);
    // The newest activated button is the closed Shot; the newest press is Foul's.
    Press::removeLastPress(*scheme);
    EXPECT_TRUE(Press::hasOpenPress(*attack));
    press(attack, 15);
    ASSERT_TRUE(onlyHighlight(QStringLiteral("Attack")));
    EXPECT_TRUE(onlyHighlight(QStringLiteral("Attack"))->events().empty());
    EXPECT_EQ(spans(QStringLiteral("Shot")).size(), 1u);

    // Taking back the press that closed Shot removes its highlight.
    press(shot, 16);
    press(shot, 17);
    EXPECT_EQ(spans(QStringLiteral("Shot")).size(), 2u);
    // The newest press is now the one at 17, and the highlight it made carries its UUID. The
    // earlier highlight, 11 to 12, belongs to another press and stays.
    Press::removeLastPress(*scheme);
    EXPECT_EQ(spans(QStringLiteral("Shot")), (std::vector<Span> { { 11, 12 } }));
}

TEST_F(PressTest, closingIsOneUndoStepWithItsEvents)
{
    auto attack = button(QStringLiteral("Attack"), Type::Highlight);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    clock.isPlaying = true;
    press(attack, 10);
    press(foul, 11);
    // The row exists before the close and the stack is cleared after it, so the closing press is
    // the only source of steps and has no row to make.
    document.timeline()->addRow(QStringLiteral("Attack"), Qt::blue, false);
    UndoManager* undo = document.undoManager();
    undo->removeAllActions();
    press(attack, 12);
    ASSERT_TRUE(onlyHighlight(QStringLiteral("Attack")));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("add highlight"));

    ASSERT_TRUE(undo->undo());
    EXPECT_TRUE(spans(QStringLiteral("Attack")).empty());
    // One undo empties the stack, so the highlight and its event were registered as a single step.
    // Redo brings both back together.
    EXPECT_FALSE(undo->canUndo());
    ASSERT_TRUE(undo->redo());
    auto highlight = onlyHighlight(QStringLiteral("Attack"));
    ASSERT_TRUE(highlight);
    EXPECT_EQ(eventTexts(*highlight), QStringList { "Foul" });
}

TEST_F(PressTest, triggersPressTheirButtonsAndChainsEndInsteadOfRecursing)
{
    // Two event buttons that press each other: each is pressed once.
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    auto card = button(QStringLiteral("Card"), Type::Event);
    trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, HighlightTriggerOrder::before, foul,
        card);
    trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, HighlightTriggerOrder::before, card,
        foul);
    clock.isPlaying = true;
    press(foul, 5);
    // Foul presses Card, and Card's trigger points back to Foul, which is already part of this
    // chain and is skipped. A third entry would mean that it was pressed again.
    EXPECT_EQ(scheme->trackingActivation().size(), 2u);
    EXPECT_TRUE(card->active());

    // A opens B when pressed; closing B presses A again through a close, which restarts the chain: A's running
    // press is not pressed once more.
    auto a = button(QStringLiteral("A"), Type::Highlight);
    auto b = button(QStringLiteral("B"), Type::Highlight);
    trigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::toggle, HighlightTriggerOrder::before, a, b);
    trigger(
        HighlightTriggerType::onDeactivate, HighlightTriggerActionType::activate, HighlightTriggerOrder::after, b, a);
    press(a, 10);
    EXPECT_TRUE(Press::hasOpenPress(*a));
    EXPECT_TRUE(Press::hasOpenPress(*b));
    scheme->trackingActivation().clear();
    // This press closes A. B's trigger listens for A opening, so B stays open and A gets its
    // highlight from 10 to 12.
    press(a, 12);
    EXPECT_EQ(spans(QStringLiteral("A")), (std::vector<Span> { { 10, 12 } }));
    // Pressed again by A's press, B closed at A's press time; its closing trigger did not press A again.
    press(a, 13);
    EXPECT_EQ(spans(QStringLiteral("B")), (std::vector<Span> { { 10, 13 } }));
    EXPECT_TRUE(Press::hasOpenPress(*a));
}

TEST_F(PressTest, liveCommentAskedAtTheEndLandsOnTheHighlightAndPlaybackResumes)
{
    int answer = 1; // Cancel
    // The lambda holds answer by reference, so assigning to it further down changes the button
    // chosen for later questions: 1 is Cancel, 0 is Ok.
    AlertAnswerer answerer([&](const QString&, const QStringList&) { return answer; });
    auto shot = button(QStringLiteral("Shot"), Type::Highlight);
    shot->setLiveComment(HighlightButtonLiveComment::onEnd);
    clock.isPlaying = true;
    press(shot, 10);
    press(shot, 12);
    // One question after two presses: with onEnd the opening press does not ask.
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_TRUE(clock.isPlaying) << "paused for the question, playing again after it";
    auto highlight = onlyHighlight(QStringLiteral("Shot"));
    ASSERT_TRUE(highlight);
    EXPECT_FALSE(highlight->comment());
    EXPECT_TRUE(shot->requestedComment()) << "Cancel leaves the question open";

    // The answer of a question still open goes to the highlight already made.
    Press::storeLiveComment(*shot, QStringLiteral("Top corner"), false);
    EXPECT_EQ(highlight->comment(), QStringLiteral("Top corner"));
    EXPECT_FALSE(shot->requestedComment());

    // Ok with nothing but blanks: no comment.
    answer = 0;
    press(shot, 20);
    press(shot, 22);
    ASSERT_EQ(document.timeline()->rowNamed(QStringLiteral("Shot"))->highlights().size(), 2u);
    // The second highlight is the last of the row. The first keeps "Top corner" and would give a
    // wrong answer here.
    EXPECT_FALSE(document.timeline()->rowNamed(QStringLiteral("Shot"))->highlights().back()->comment());
}

TEST_F(PressTest, notificationReachesCompanionAppsOnlyWhileRecordingInCaptureMode)
{
    auto recorder = std::make_shared<BroadcastRecorder>();
    document.remoteDispatch()->setRemoteServer(recorder);
    document.setCaptureMode(true);
    // Capture mode and recording are both set, as a notification needs the two together; the clock
    // is not playing.
    clock.isRecording = true;
    auto goal = button(QStringLiteral("Goal"), Type::Highlight);
    goal->setSendNotification(true);
    auto save = button(QStringLiteral("Save"), Type::Highlight);
    save->setSendNotification(true);
    save->setNotificationCustomText(QStringLiteral("Great save"));

    press(goal, 10);
    press(save, 10);
    EXPECT_TRUE(recorder->notifications.empty()) << "sent a second later";
    ASSERT_TRUE(waitUntil([&] { return recorder->notifications.size() == 2; }));
    // Goal has no custom text and is announced by its name; Save's custom text takes the place of
    // its name.
    EXPECT_EQ(recorder->notifications, (std::vector<QString> { QStringLiteral("Goal"), QStringLiteral("Great save") }));

    // The closing press sends nothing, nor does a press while only playing.
    press(goal, 12);
    clock.isRecording = false;
    clock.isPlaying = true;
    press(save, 14);
    press(save, 16);
    // The press at 14 closed Save and the one at 16 opened it again. The second is thus an opening
    // press like the first, and sends nothing only because the clock is no longer recording.
    EXPECT_TRUE(Press::hasOpenPress(*save));
    // The wait is longer than the one-second delay of a notification, so one sent by mistake would
    // have arrived before the count is checked.
    spinEventLoop(1300);
    EXPECT_EQ(recorder->notifications.size(), 2u);
}

TEST_F(PressTest, runningButtonsAreShownOnTheVideoUntilTheyClose)
{
    OverlayPane pane;
    // The document is given a plain pointer to a pane that lives in this test's body and ends
    // before the fixture's document does. That is why the pane is detached in the last line.
    document.setVideoPane(&pane);
    auto shot = button(QStringLiteral("Shot"), Type::Highlight);
    auto foul = button(QStringLiteral("Foul"), Type::Event);
    clock.isPlaying = true;
    press(shot, 10);
    press(foul, 11);
    EXPECT_EQ(pane.shown, (std::vector<HighlightButton*> { shot.get(), foul.get() }));
    press(shot, 12);
    // The second press closes Shot and takes it off at once. Foul has no closing press; it leaves
    // when its light-up timer runs out, which the wait below allows for.
    EXPECT_EQ(pane.shown, std::vector<HighlightButton*> { foul.get() });
    ASSERT_TRUE(waitUntil([&] { return pane.shown.empty(); })) << "the event's light-up ends";
    document.setVideoPane(nullptr);
}
