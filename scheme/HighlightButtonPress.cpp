/*
 * Opens and closes presses of a board's buttons and writes the result to the timeline. A press
 * notes a start and an end on the button and closes through its finish timer, a second press or a
 * trigger; createHighlight then turns that span into a highlight carrying the events queued
 * meanwhile. A close with phases runs beginDeactivation, createHighlight and endDeactivation in
 * that order. Triggers lead back into press and finish for other buttons, so the open and
 * deactivating marks and the chain of trigger buttons decide where such a cascade stops. Both
 * press and finish assert the main thread.
 */
#include "scheme/HighlightButtonPress.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeHost.h"
#include "scheme/PressClock.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using Type = HighlightButtonType;

namespace {

// Must not fall below 5: fiveLastActivated makes admitsEvent look five entries deep into the
// activated list.
constexpr std::size_t pressRecordsKept = 5;
// A back-to-back press ends the running highlight just before the new one starts.
constexpr double backToBackGap = 0.01;


// The timer being run by hand: neither stopped nor destroyed from inside its own handler.
const HighlightButtonTimer* timerFiringByHand = nullptr;

void stopFinishTimer(HighlightButton& button)
{
    HighlightButtonTimer* timer = button.finishTimer();
    // A timer fired by hand stops itself once its handler returns; its caller drops it.
    if (!timer || timer == timerFiringByHand)
        return;
    button.clearFinishTimer();
}

PressClock* clockOf(HighlightschemeHost* document)
{
    return PressClock::of(document);
}

double countdownRate(const PressClock& clock)
{
    if (clock.recording())
        return 1;
    // NaN would pass through std::clamp and zero would end up as a divisor in countdownSeconds, so
    // both count as normal speed, as do negative and infinite rates.
    const double rate = Preferences::getFloat(PreferenceIdentifier::Playback::Main::playbackRateMainVideo, 1.0f);
    if (!std::isfinite(rate) || rate <= 0)
        return 1;
    return std::clamp(rate, HighlightButtonPress::minimumCountdownRate, HighlightButtonPress::maximumCountdownRate);
}

// The timeline and project a close works on: the press's own, else the current one of the board's project.
std::shared_ptr<Timeline> timelineOf(const HighlightButton& button)
{
    if (auto timeline = button.timeline())
        return timeline;
    if (auto scheme = button.highlightscheme()) {
        if (HighlightschemeHost* project = scheme->projectDocument())
            return project->timeline();
    }
    return nullptr;
}

// The document handed to the press wins over the board's project; null when the button has
// neither.
HighlightschemeHost* projectOf(const HighlightButton& button)
{
    if (HighlightschemeHost* document = button.document())
        return document;
    if (auto scheme = button.highlightscheme())
        return scheme->projectDocument();
    return nullptr;
}

// The running buttons shown on the video of the button's project.
VideoPane* videoPaneOf(const HighlightButton& button)
{
    HighlightschemeHost* project = projectOf(button);
    MainVideo* video = project ? project->mainVideo() : nullptr;
    return video ? video->videoViewController() : nullptr;
}

} // namespace

std::vector<const HighlightButton*>& HighlightButtonPress::pressesInProgress()
{
    // Holds bare addresses that are compared and not dereferenced here, so an entry does not keep
    // its button alive.
    static std::vector<const HighlightButton*> presses;
    return presses;
}

bool HighlightButtonPress::isPressInProgress(const HighlightButton& button)
{
    const auto& presses = pressesInProgress();
    return std::find(presses.begin(), presses.end(), &button) != presses.end();
}

// Needs a button owned by a shared_ptr, as shared_from_this throws otherwise. Without a project,
// video or pane nothing happens.
void HighlightButtonPress::showOnVideo(HighlightButton& button)
{
    if (VideoPane* pane = videoPaneOf(button))
        pane->addActiveHighlightButton(button.shared_from_this());
}

void HighlightButtonPress::removeFromVideo(HighlightButton& button)
{
    if (VideoPane* pane = videoPaneOf(button))
        pane->removeActiveHighlightButton(button.shared_from_this());
}

HighlightButtonPress::TriggerList HighlightButtonPress::sortedTriggers(const HighlightButton& button, bool onActivate)
{
    auto scheme = button.highlightscheme();
    if (!scheme)
        return {};
    return scheme->sortedTriggers(
        button, onActivate ? HighlightTriggerType::onActivate : HighlightTriggerType::onDeactivate);
}

namespace {

// An activation passes no time, and fireTrigger then reads the project's clock. A deactivation
// passes the moment the press ends, so a button activated by a highlight ending at 42 is pressed
// at 42 even if the clock has moved on.
void fireTriggers(const HighlightButton& button, bool onActivate, HighlightTriggerOrder order,
    const std::shared_ptr<Timeline>& timeline, std::optional<double> time,
    const HighlightButtonPress::ButtonList& chain)
{
    for (const auto& trigger : HighlightButtonPress::sortedTriggers(button, onActivate)) {
        if (trigger->order() == order)
            HighlightButtonPress::fireTrigger(*trigger, timeline, time, chain);
    }
}

// Paused first activation: events go ahead to the buttons this press is about to press.
void queueEventsForTriggeredButtons(HighlightButton& button, double time)
{
    if (button.type() == Type::Highlight) {
        if (button.addEventsAfterTimer().empty())
            return;
        // Copied first: if a trigger names this same button as its target, the vector would
        // otherwise be inserted into itself, which is undefined.
        const std::vector<TmpEvent> queue = button.addEventsAfterTimer();
        for (const auto& trigger : HighlightButtonPress::sortedTriggers(button, true)) {
            if (trigger->order() == HighlightTriggerOrder::after
                && trigger->action() == HighlightTriggerActionType::activate && trigger->triggeredButton()) {
                auto& target = trigger->triggeredButton()->addEventsAfterTimer();
                target.insert(target.end(), queue.begin(), queue.end());
            }
        }
    } else if (button.type() == Type::Event || button.type() == Type::TimedEvent) {
        // An event button hands on its own name instead of a waiting queue. The time goes along
        // for a timed event, and the press's id lets removeLastPress find the entry again.
        const TmpEvent event(button.name(),
            button.type() == Type::TimedEvent ? std::optional<double>(time) : std::nullopt, button.currentUUID());
        for (const auto& trigger : HighlightButtonPress::sortedTriggers(button, true)) {
            if (trigger->order() == HighlightTriggerOrder::before
                && trigger->action() == HighlightTriggerActionType::activate && trigger->triggeredButton())
                trigger->triggeredButton()->addEventsAfterTimer().push_back(event);
        }
    }
}

bool admitsEvent(const Highlightscheme& scheme, const HighlightButton& receiver)
{
    const auto behaviour = receiver.eventLinkBehaviour();
    if (behaviour == HighlightEventBehaviour::alwaysLink)
        return true;
    if (behaviour == HighlightEventBehaviour::neverLink)
        return false;
    // The enumerator's number is the depth to search, newest first. With C, B, A activated and
    // twoLastActivated, the depth is min(2, 3) = 2, so C and B accept the event and A refuses it.
    // A shorter list is searched to its end.
    const auto& activated = const_cast<Highlightscheme&>(scheme).activatedHighlightButtons();
    const std::size_t depth = std::min<std::size_t>(static_cast<std::size_t>(behaviour), activated.size());
    return std::any_of(
        activated.begin(), activated.begin() + depth, [&](const auto& button) { return button.get() == &receiver; });
}

// The timer's handler holds the button weakly, so a running countdown does not keep a deleted
// button alive; the lock then holds it until the handler returns.
template <typename Handler> std::function<void()> weakly(HighlightButton& button, Handler handler)
{
    return [weak = button.weak_from_this(), handler] {
        if (auto strong = weak.lock())
            handler(*strong);
    };
}

// A press that ends without the deactivation phases (discarded, stopped with the video, a flash that ran out)
// changes no push state, but what depends on the button being open follows at once.
void closedWithoutPhases(HighlightButton& button)
{
    HighlightButtonPress::tellDependentStates(button, true);
    if (const std::shared_ptr<HighlightButtonAlternateStates> states = button.alternateStates())
        states->update(nullptr);
}

// Newest first; a sixth entry pushes the oldest out.
void pushFront(std::vector<QUuid>& list, const QUuid& uuid)
{
    list.insert(list.begin(), uuid);
    if (list.size() > pressRecordsKept)
        list.pop_back();
}

} // namespace

// Converts video time to real time for the timer. At a rate of 2, 10 seconds of video pass in 5
// real ones, so the timer runs for 5, while the stored end of the highlight stays in video time.
double HighlightButtonPress::countdownSeconds(const PressClock& clock, double afterClickTime)
{
    // Computed in single precision, as the stored rate is.
    return static_cast<double>(static_cast<float>(afterClickTime) / static_cast<float>(countdownRate(clock)));
}

// Either mark keeps a press open, so a close has to clear whichever is set; otherwise finish,
// finishAll and fireTrigger would still treat the button as pressed.
bool HighlightButtonPress::hasOpenPress(const HighlightButton& button)
{
    return button.active() || button.animationTimerStart().has_value();
}

// What a press does depends on the button and the clock. While playing or recording, a button with
// after-click time counts down, and a further press extends or replaces the running highlight; one
// without it opens on the first press and closes on the second. While paused, a button with
// after-click time flashes and then gets its whole span at once. Event buttons flash and queue
// their name on open highlights. The activation steps surround this: the "before" half runs ahead
// of it, the "after" half behind it.
void HighlightButtonPress::press(HighlightButton& button, const std::shared_ptr<Timeline>& timeline,
    HighlightschemeHost* document, const std::optional<ButtonList>& chain, double time)
{
    assertMainThread("HighlightButtonPress::press");
    const Type type = button.type();
    if (type == Type::Visual)
        return;
    const HighlightButtonPress::PressInProgress inProgress(button);
    // Triggers may press and close other buttons; keep this one alive until its press is done.
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    const std::shared_ptr<Highlightscheme> scheme = button.highlightscheme();
    const ButtonList chainList = chain.value_or(ButtonList {});

    // Each press gets a fresh id, shared by its highlight, its events and trackingActivation,
    // which is how removeLastPress finds them. A press that closes the button gets one as well, so
    // the highlight made by that close carries the id of the closing press.
    button.setCurrentUUID(QUuid::createUuid());
    if (scheme)
        pushFront(scheme->trackingActivation(), button.currentUUID());
    // Read before any trigger runs or the button is marked active, since the later steps need to
    // know how this press found it.
    const bool wasOpen = hasOpenPress(button);

    if (type == Type::Highlight && !wasOpen) {
        if (button.liveComment() == HighlightButtonLiveComment::onClick)
            requestLiveComment(button);
        if (scheme) {
            // The button enters the list before its own activation event goes out. If A accepts
            // events as lastActivated and B is pressed next, the list already reads B, A, and A
            // does not get B's event.
            auto& activated = scheme->activatedHighlightButtons();
            activated.insert(activated.begin(), keepAlive);
            trimActivatedButtons(*scheme);
        }
    }

    PressClock* clock = clockOf(document);
    // Without a clock the press is treated as paused.
    const bool playing = clock && (clock->playing() || clock->recording());

    if (!wasOpen) {
        // The order matters: events are placed in the targets' queues before the triggers press
        // those targets, because a target's highlight takes along what its queue holds when it is
        // created.
        runEventTrigger(button, HighlightEventTriggerActionType::onActivate, false);
        if (clock && !playing)
            queueEventsForTriggeredButtons(button, time);
        fireTriggers(button, true, HighlightTriggerOrder::before, timeline, std::nullopt, chainList);
        applyPushStates(button, true);
    }

    const double after = button.afterClickTime();
    double before = button.beforeClickTime();
    HighlightButtonTimer* timer = button.finishTimer();
    if (timer && timer->started() && playing) {
        // Restarting moves the end and leaves the start alone. With 5 seconds before and 8 after,
        // a press at 10 plans 5 to 18; pressing again at 14 makes it one highlight from 5 to 22.
        if (button.restartAfterTime()) {
            button.setFinishTimerEnd(time + after);
            button.startFinishTimer(weakly(button, completeAtEnd), after);
            button.setAnimationTimerStart(time);
            return;
        }
        // Back-to-back: the running highlight ends now, a new one starts here without lead time.
        button.setFinishTimerEnd(time - backToBackGap);
        // Marks the timer so that stopFinishTimer leaves it alone while its handler runs. The
        // previous mark is saved because the handler's triggers can press another counting button,
        // which fires its own timer by hand inside this one.
        const HighlightButtonTimer* outerTimer = std::exchange(timerFiringByHand, timer);
        timer->fire();
        timerFiringByHand = outerTimer;
        button.clearFinishTimer();
        // The handler completeAtEnd has wiped both times, so the new highlight sets them again.
        button.setFinishTimerStart(time);
        button.setFinishTimerEnd(time + after);
        // Keeps the new highlight from reaching back into the one just ended. With 5 seconds
        // before and 8 after, presses at 10 and 14 give 5 to 13.99 and 14 to 22; with lead time
        // the second would start at 9.
        before = 0;
    } else {
        button.setFinishTimerEnd(time + after);
    }

    // Stored after the back-to-back close above, so that the running highlight is still written to
    // the timeline its own press was given.
    button.setTimeline(timeline);
    button.setDocument(document);

    if (type == Type::Event || type == Type::TimedEvent) {
        const QString name = button.name();
        // An event button without a name neither opens nor queues anything, though its triggers
        // still fire.
        if (!name.isEmpty()) {
            if (playing) {
                button.setActive(true);
                showOnVideo(button);
                queueEventOnActiveButtons(button, time, false);
                // The flash ends in stopActive, so an event button closes without deactivation
                // triggers and without a highlight.
                button.startFinishTimer(weakly(button, stopActive), flashSeconds);
            } else if (type == Type::Event) {
                button.setActive(true);
                showOnVideo(button);
                queueEventOnActiveButtons(button, time, false);
                // While paused, the event also goes straight to the highlights selected in the
                // timeline, in addition to the queues of the open buttons.
                if (timeline) {
                    const auto selected = timeline->collectSelectedHighlights(false, true);
                    for (const auto& highlight : selected)
                        highlight->addEvent(name, button.currentUUID());
                }
                button.startFinishTimer(weakly(button, stopActive), flashSeconds);
            }
        }
    } else if (playing) {
        // A negative after-click time falls through to the open and close branches below, as if
        // the countdown were off.
        if (button.enableAfterClickTime() && after >= 0) {
            button.setFinishTimerStart(time - before);
            button.setActive(true);
            button.startFinishTimer(weakly(button, completeAtEnd), countdownSeconds(*clock, after));
            button.setAnimationTimerStart(time);
            showOnVideo(button);
        } else if (button.active()) {
            // A trigger fired by the closing itself can lead back here; the mark keeps the button
            // from being closed twice.
            if (!button.isDeactivating()) {
                beginDeactivation(button, true, time);
                removeFromVideo(button);
                button.setFinishTimerEnd(time);
                createHighlight(button);
                endDeactivation(button, true, time);
            }
            dispatchToMain(button);
        } else {
            showOnVideo(button);
            button.setFinishTimerStart(time - button.beforeClickTime());
            // Removes the end set further up: an open-ended press has none until it is closed, and
            // createHighlight makes no highlight without one.
            button.setFinishTimerEnd(std::nullopt);
            button.setActive(true);
            dispatchToMain(button);
        }
    } else {
        if (timeline)
            timeline->deselectAll();
        if (button.active()) {
            finish(button, true, time);
        } else {
            button.setFinishTimerStart(time - before);
            if (button.enableAfterClickTime()) {
                if (after > 0)
                    button.setFinishTimerEnd(time + after);
                button.setActive(true);
                // Nothing plays, so there is no span to wait for: the button flashes briefly, and
                // finish then writes the full length. Paused at 30 with 5 seconds before and 10
                // after, the highlight runs from 25 to 40.
                button.startFinishTimer(
                    weakly(button, [time](HighlightButton& b) { finish(b, true, time + b.afterClickTime()); }),
                    flashSeconds);
            } else {
                button.setActive(true);
            }
        }
    }

    // An event button pressed again while it flashes ended its flash above and has opened again.
    const bool reopened = wasOpen && (type == Type::Event || type == Type::TimedEvent) && button.active();
    if (!wasOpen || button.enableAfterClickTime() || reopened)
        tellDependentStates(button, false);
    // A second press that closed a button without after-click time must not fire activation
    // triggers, so it skips this half. A back-to-back press runs it, because a new highlight has
    // begun.
    if (!wasOpen || button.enableAfterClickTime()) {
        fireTriggers(button, true, HighlightTriggerOrder::after, timeline, std::nullopt, chainList);
        runEventTrigger(button, HighlightEventTriggerActionType::onActivate, true);
    }
    updateOwnStates(button, HighlightButtonAllowChangeStateType::ifActive);
    if (button.sendNotification() && !wasOpen) {
        // The button is held strongly for that second, and sendPressNotification checks the
        // settings and the recording again, as either may have changed by then.
        QTimer::singleShot(1000, QCoreApplication::instance(), [keepAlive] { sendPressNotification(*keepAlive); });
    }
    dispatchToMain(button);
}

void HighlightButtonPress::finish(HighlightButton& button, bool withTriggers, double time)
{
    assertMainThread("HighlightButtonPress::finish");
    // The second test ends mutual deactivation: when A's closing deactivates B and B's closing
    // deactivates A, the call for A returns here because A is still deactivating.
    if (!hasOpenPress(button) || button.isDeactivating())
        return;
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    beginDeactivation(button, withTriggers, time);
    removeFromVideo(button);
    // Replaces the planned end. A press at 10 with 8 seconds after plans 18; closed at 15, its
    // highlight ends at 15. It has to be set before createHighlight reads it.
    button.setFinishTimerEnd(time);
    // A countdown left running would fire later and could close the button's next press.
    stopFinishTimer(button);
    button.setAnimationTimerStart(std::nullopt);
    createHighlight(button);
    endDeactivation(button, withTriggers, time);
}

void HighlightButtonPress::completeAtEnd(HighlightButton& button)
{
    if (!hasOpenPress(button) || button.isDeactivating())
        return;
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    // The planned end is used, not the clock, so a timer that fires late does not lengthen the
    // highlight. The copy gives both phases the same time.
    const std::optional<double> end = button.finishTimerEnd();
    if (end)
        beginDeactivation(button, true, *end);
    removeFromVideo(button);
    createHighlight(button);
    // Cleared ahead of endDeactivation, which clears the active mark: with both gone, the "after"
    // triggers find this button closed.
    button.setAnimationTimerStart(std::nullopt);
    if (end)
        endDeactivation(button, true, *end);
    dispatchToMain(button);
    button.setFinishTimerStart(std::nullopt);
    button.setFinishTimerEnd(std::nullopt);
}

// Closes at once and writes the highlight with the times already noted, but runs no triggers and
// no push states. A press without an end adds at most its row. The times are wiped last because
// createHighlight reads them.
void HighlightButtonPress::completeNow(HighlightButton& button)
{
    if (!hasOpenPress(button))
        return;
    removeFromVideo(button);
    createHighlight(button);
    button.setAnimationTimerStart(std::nullopt);
    stopFinishTimer(button);
    button.setActive(false);
    closedWithoutPhases(button);
    dispatchToMain(button);
    button.setFinishTimerStart(std::nullopt);
    button.setFinishTimerEnd(std::nullopt);
}

void HighlightButtonPress::stopActive(HighlightButton& button)
{
    removeFromVideo(button);
    button.setActive(false);
    stopFinishTimer(button);
    closedWithoutPhases(button);
    dispatchToMain(button);
}

void HighlightButtonPress::discardPress(HighlightButton& button)
{
    if (!hasOpenPress(button))
        return;
    button.setActive(false);
    // No endDeactivation follows a discard, so the mark is reset here; left set, it would make
    // finish refuse the button's later presses.
    button.setIsDeactivating(false);
    button.setAnimationTimerStart(std::nullopt);
    stopFinishTimer(button);
    closedWithoutPhases(button);
    dispatchToMain(button);
    button.setFinishTimerStart(std::nullopt);
    button.setFinishTimerEnd(std::nullopt);
    // What was queued for the discarded highlight must not land on the button's next one.
    button.addEventsAfterTimer().clear();
}

// First half of a close, run while the button still counts as open. The mark set here holds until
// endDeactivation clears it, and finish and completeAtEnd refuse the button meanwhile. Without a
// timeline no event or trigger goes out.
void HighlightButtonPress::beginDeactivation(HighlightButton& button, bool withTriggers, double time)
{
    button.setIsDeactivating(true);
    // Asked before the trigger check, so finishAll asks too, and before createHighlight, which
    // looks at the request mark to connect the comment with its highlight.
    if (button.type() == Type::Highlight && button.liveComment() == HighlightButtonLiveComment::onEnd)
        requestLiveComment(button);
    if (!withTriggers)
        return;
    const std::shared_ptr<Timeline> timeline = timelineOf(button);
    if (!timeline)
        return;
    runEventTrigger(button, HighlightEventTriggerActionType::onDeactivate, false);
    fireTriggers(button, false, HighlightTriggerOrder::before, timeline, time, {});
}

void HighlightButtonPress::endDeactivation(HighlightButton& button, bool withTriggers, double time)
{
    applyPushStates(button, false);
    // Still open here: the dependent states count the button as closed.
    tellDependentStates(button, true);
    // Cleared between the two trigger halves: "before" triggers meet an open button, "after"
    // triggers a closed one that they may press anew.
    button.setActive(false);
    if (withTriggers) {
        if (const std::shared_ptr<Timeline> timeline = timelineOf(button)) {
            fireTriggers(button, false, HighlightTriggerOrder::after, timeline, time, {});
            runEventTrigger(button, HighlightEventTriggerActionType::onDeactivate, true);
        }
    }
    updateOwnStates(button, HighlightButtonAllowChangeStateType::ifInactive);
    // Comes last, so that a trigger fired in this phase cannot close the button a second time.
    button.setIsDeactivating(false);
}

// A given name or colour replaces the button's own for the row alone; the length, id, comment and
// events still come from the button. Other types than Highlight write nothing to the timeline, but
// their queue is emptied as well.
void HighlightButtonPress::createHighlight(
    HighlightButton& button, std::optional<QString> name, std::optional<QColor> color)
{
    const QString rowName = name.value_or(button.name());
    QColor rowColor = color.value_or(button.effectiveColor()).toRgb();
    rowColor.setAlphaF(1);

    const std::shared_ptr<Timeline> timeline = timelineOf(button);
    HighlightschemeHost* project = projectOf(button);
    if (!timeline || !project)
        return;

    if (button.type() == Type::Highlight) {
        // The row is added before the times are looked at, so it appears even when the press
        // yields no highlight.
        if (!timeline->rowNamed(rowName))
            timeline->addRow(rowName, rowColor, true);
        if (!button.finishTimerStart() || !button.finishTimerEnd())
            return;
        // Lead time can reach past the start of the video: a press at 3 with 5 seconds before
        // gives -2, which becomes 0.
        const double start = std::max(0.0, *button.finishTimerStart());
        const double end = *button.finishTimerEnd();
        // An empty span makes no highlight.
        const std::shared_ptr<Row> row = end == start ? nullptr : timeline->rowNamed(rowName);
        if (row) {
            UndoManager* undoManager = project->undoManager();
            // The highlight and its events are one step for the analyst.
            if (undoManager)
                undoManager->beginUndoGrouping();
            RowAddOptions options;
            options.allowOverlap = button.overlapHighlight();
            const auto added
                = row->addHighlight(std::make_shared<Highlight>(row, start, end, button.currentUUID()), options);
            // When the row gives back no highlight, the comment stays pending, while the queued
            // events are still dropped at the end.
            if (added) {
                // The comment and the highlight can arrive in either order. An answer already
                // given is stored now; otherwise the highlight is remembered, and storeLiveComment
                // fills it in when the answer comes.
                if (button.liveComment() != HighlightButtonLiveComment::none && button.requestedComment()) {
                    if (button.lastLiveComment()) {
                        added->storeComment(button.lastLiveComment());
                        button.setRequestedComment(false);
                        button.setLastLiveComment(std::nullopt);
                    } else {
                        button.setLastHighlight(added);
                    }
                }
                added->addHeldEvents(button.addEventsAfterTimer());
            }
            // Runs whether or not a highlight was added, as the group opened above has to be
            // closed again.
            if (undoManager) {
                undoManager->setActionName(localized("add highlight", "Add highlight"));
                undoManager->endUndoGrouping();
            }
        }
    }
    dispatchToMain(button);
    button.addEventsAfterTimer().clear();
}

void HighlightButtonPress::finishAll(Highlightscheme& scheme, double time)
{
    // Works on its own copy of the list. Triggers are off, so closing one button does not press
    // others while the loop runs; highlights are still written.
    const ButtonList buttons = scheme.storedHighlightButtons();
    for (const auto& button : buttons) {
        if (hasOpenPress(*button))
            finish(*button, false, time);
    }
}

// Takes back the newest press. The two lists count differently: a Highlight button enters the
// activated list when it opens, whereas every press of a board's button other than Visual enters
// trackingActivation, so the two fronts need not belong to the same press.
void HighlightButtonPress::removeLastPress(Highlightscheme& scheme)
{
    auto& activated = scheme.activatedHighlightButtons();
    if (!activated.empty()) {
        const std::shared_ptr<HighlightButton> button = activated.front();
        activated.erase(activated.begin());
        if (button && hasOpenPress(*button))
            discardPress(*button);
    }
    auto& tracking = scheme.trackingActivation();
    if (tracking.empty())
        return;
    // Copied, since erasing the front entry would invalidate a reference to it.
    const QUuid uuid = tracking.front();
    tracking.erase(tracking.begin());
    // Events of that press still waiting in a queue would otherwise land on a later highlight.
    for (const auto& button : scheme.storedHighlightButtons()) {
        auto& queue = button->addEventsAfterTimer();
        queue.erase(
            std::remove_if(queue.begin(), queue.end(), [&](const TmpEvent& event) { return event.uuid == uuid; }),
            queue.end());
    }
    if (HighlightschemeHost* project = scheme.projectDocument()) {
        if (const auto& timeline = project->timeline())
            timeline->cancelLastHighlights(uuid);
    }
}

// Meant to run after each single insertion, as press does: it drops one entry, which is enough
// when the list has grown by one.
void HighlightButtonPress::trimActivatedButtons(Highlightscheme& scheme)
{
    auto& activated = scheme.activatedHighlightButtons();
    if (activated.size() > pressRecordsKept)
        activated.pop_back();
}

// The event waits in each receiver's queue until that receiver's highlight is created. A receiver
// must be an open Highlight button other than the sender. A time is attached for a timed event
// alone, and not when untimed is set.
void HighlightButtonPress::queueEventOnActiveButtons(HighlightButton& button, std::optional<double> time, bool untimed)
{
    const std::shared_ptr<Highlightscheme> scheme = button.highlightscheme();
    if (!scheme)
        return;
    const QString name = button.name();
    const std::optional<double> eventTime
        = button.type() == Type::TimedEvent && !untimed ? time : std::optional<double>();
    const ButtonList buttons = scheme->highlightButtons();
    for (const auto& receiver : buttons) {
        if (receiver.get() == &button || !hasOpenPress(*receiver) || receiver->type() != Type::Highlight)
            continue;
        if (!admitsEvent(*scheme, *receiver))
            continue;
        // This applies on top of admitsEvent, so alwaysLink does not override it. A receiver with
        // no links accepts nothing here, because none_of is true for an empty list.
        if (receiver->onlyAcceptLinkedEvents()) {
            const ButtonList links = receiver->highlightLinks();
            if (std::none_of(links.begin(), links.end(), [&](const auto& link) { return link.get() == &button; }))
                continue;
        }
        receiver->addEventsAfterTimer().emplace_back(name, eventTime, button.currentUUID());
    }
}

// Called before and after the triggers of both phases, and lets through the calls that match the
// button's settings. With onActivateAndDeactivate and the order "after", the event goes out once
// behind the activation triggers and once behind the deactivation triggers.
void HighlightButtonPress::runEventTrigger(HighlightButton& button, HighlightEventTriggerActionType action, bool after)
{
    if (button.type() != Type::Highlight)
        return;
    const auto when = button.triggerEvent();
    if (when != action && when != HighlightEventTriggerActionType::onActivateAndDeactivate)
        return;
    if ((button.triggerEventOrder() == HighlightTriggerOrder::after) != after)
        return;
    queueEventOnActiveButtons(button, std::nullopt, true);
}

void HighlightButtonPress::requestLiveComment(HighlightButton& button)
{
    // Set before asking, so a highlight created while the question is open knows that a comment is
    // still to come.
    button.setRequestedComment(true);
    HighlightschemeHost* project = projectOf(button);
    PressClock* clock = clockOf(project);
    // Remembered for the answer, so that a video which was already paused does not start playing.
    const bool resume = clock && clock->playing();
    if (resume)
        clock->pausePlayback();
    // A sheet on the project window; without one the question runs modally.
    QWidget* window = project ? project->windowForSheet() : nullptr;
    Functions::askTextOkCancel(localized("Please provide a comment for this highlight", "live comments"), QString(),
        true, window, [weak = button.weak_from_this(), resume](std::optional<QString> text) {
            if (auto strong = weak.lock())
                storeLiveComment(*strong, std::move(text), resume);
        });
}

void HighlightButtonPress::storeLiveComment(HighlightButton& button, std::optional<QString> text, bool resume)
{
    // Without a text nothing is stored, but playback still resumes below. Text made of spaces
    // counts as no comment; other text is kept untrimmed.
    if (text) {
        std::optional<QString> comment;
        if (!text->trimmed().isEmpty())
            comment = *text;
        if (const auto highlight = button.lastHighlight()) {
            button.setRequestedComment(false);
            highlight->storeComment(comment);
            button.setLastHighlight(nullptr);
        } else {
            button.setLastLiveComment(comment);
        }
    }
    if (resume) {
        // The clock is looked up again because the button's project may have changed while the
        // question was open.
        if (PressClock* clock = clockOf(projectOf(button)))
            clock->resumePlayback();
    }
}

// Matches the button by identity, not by name, and keeps the order of the list.
HighlightButtonPress::TriggerList HighlightButtonPress::triggers(
    const TriggerList& list, const HighlightButton& button, bool onActivate)
{
    const HighlightTriggerType type
        = onActivate ? HighlightTriggerType::onActivate : HighlightTriggerType::onDeactivate;
    TriggerList found;
    for (const auto& trigger : list) {
        if (trigger->triggerButton().get() == &button && trigger->type() == type)
            found.push_back(trigger);
    }
    return found;
}

// The reverse lookup: finds the triggers that act on this button, not the ones it sets off.
HighlightButtonPress::TriggerList HighlightButtonPress::triggersTargeting(
    const TriggerList& list, const HighlightButton& button, HighlightTriggerActionType action)
{
    TriggerList found;
    for (const auto& trigger : list) {
        if (trigger->triggeredButton().get() == &button && trigger->action() == action)
            found.push_back(trigger);
    }
    return found;
}

void HighlightButtonPress::fireTrigger(const HighlightTrigger& trigger, const std::shared_ptr<Timeline>& timeline,
    std::optional<double> time, const ButtonList& chain)
{
    // Option held while pressing suppresses the triggers.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
        return;
    // A timeline whose document is no highlight board host fires nothing.
    auto* project = timeline ? dynamic_cast<HighlightschemeHost*>(timeline->document()) : nullptr;
    const std::shared_ptr<HighlightButton> target = trigger.triggeredButton();
    if (!project || !target)
        return;
    if (!time) {
        PressClock* clock = clockOf(project);
        if (!clock)
            return;
        time = clock->currentTime();
    }

    const bool open = hasOpenPress(*target);
    bool pressTarget = false;
    switch (trigger.action()) {
    case HighlightTriggerActionType::none:
        return;
    case HighlightTriggerActionType::deactivate:
        if (open)
            finish(*target, true, *time);
        return;
    case HighlightTriggerActionType::toggle:
        if (open) {
            finish(*target, true, *time);
            return;
        }
        pressTarget = true;
        break;
    case HighlightTriggerActionType::activate:
        // An open button without after-click time would be closed by another press, the opposite
        // of activating it, so it is left alone. One with a countdown is restarted or replaced,
        // and an event flashes again.
        pressTarget = !open || target->enableAfterClickTime() || target->type() == Type::Event;
        break;
    }
    if (!pressTarget)
        return;
    // Stops loops: A presses B with the chain A, and B's trigger back to A finds A on it.
    const bool onChain
        = std::any_of(chain.begin(), chain.end(), [&](const auto& button) { return button.get() == target.get(); });
    // Deactivation triggers start with an empty chain, so the chain alone is not enough. If
    // pressing A closes B and B's closing activates A, the chain does not name A, but A's press is
    // still in progress.
    if (onChain || HighlightButtonPress::isPressInProgress(*target))
        return;
    ButtonList nextChain = chain;
    nextChain.push_back(trigger.triggerButton());
    press(*target, timeline, project, nextChain, *time);
}

void HighlightButtonPress::sendPressNotification(HighlightButton& button)
{
    if (!button.sendNotification())
        return;
    HighlightschemeHost* project = projectOf(button);
    PressClock* clock = clockOf(project);
    // Messages go out during a live recording in capture mode; in playback this returns.
    if (!project || !project->captureMode() || !clock || !clock->recording())
        return;
    QString text = button.name();
    // An empty custom text falls back to the button's name, but one whose variables evaluate to
    // nothing sends no message.
    if (const auto& custom = button.notificationCustomText(); custom && !custom->isEmpty()) {
        const auto scheme = button.highlightscheme();
        text = scheme ? scheme->evaluateVariables(*custom) : *custom;
    }
    if (!text.isEmpty() && project->remoteDispatch())
        project->remoteDispatch()->notification(text);
}
