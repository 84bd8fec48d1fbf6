#pragma once

#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightTrigger.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class HighlightButton;
class Highlightscheme;
class PressClock;
class SubVideoPanel;
class HighlightschemeHost;
class Timeline;

// Pressing a tagging button and closing its press: a Highlight or Toggle button opens at the press time less its
// lead time and closes on a second press, at the end of its after-click countdown, on the stop command or through
// a trigger; closing a Highlight button adds a highlight with the events queued for it to the row named after the
// button (created when missing), undoable as one step. Event and Timed Event buttons hand their event to the open
// Highlight buttons that admit it, or with the video paused to the selected highlights. Every press but a Visual
// one gets a new press identity, which what it creates carries, so that the board can take the last press back.
// A first activation applies the button's activation push states, and its close the deactivation ones; opening
// and every close (also one that takes a press back, stops it with the video or ends a flash) tell the alternate
// states of other buttons that depend on it, so that they show the state that holds now.
//
// Contract (main thread only):
// - The transport comes from the project's PressClock; a project without one counts as paused.
// - Timers hold the button weakly; a button that is gone closes nothing.
// - Triggers never press a button that is on the trigger chain of the press, nor one whose press is still
//   running further up the stack, so that buttons that press or close each other always come to an end.
// - The countdown's playback rate is read from the settings and held within [minimumCountdownRate,
//   maximumCountdownRate]; an unreadable, zero or negative rate counts as 1.
class HighlightButtonPress {
public:
    using ButtonList = std::vector<std::shared_ptr<HighlightButton>>;
    using TriggerList = std::vector<std::shared_ptr<HighlightTrigger>>;

    static constexpr double minimumCountdownRate = 1.0 / 16;
    static constexpr double maximumCountdownRate = 16;
    // Length of the light-up of an event button, and the wait before a paused countdown closes.
    static constexpr double flashSeconds = 0.5;

    HighlightButtonPress() = delete;

    // One press at `time` (seconds on the project's time line). `chain` is the trigger chain: absent for a press
    // of the analyst, the buttons whose triggers led here for a press made by a trigger.
    static void press(HighlightButton& button, const std::shared_ptr<Timeline>& timeline, HighlightschemeHost* document,
        const std::optional<ButtonList>& chain, double time);

    // How long a countdown of `afterClickTime` runs at the player's rate (1 while recording).
    static double countdownSeconds(const PressClock& clock, double afterClickTime);

    // A press is open while the button is active or its countdown is pending.
    static bool hasOpenPress(const HighlightButton& button);

    // --- closing
    // Closes an open press at `time`, with or without the button's deactivation triggers.
    static void finish(HighlightButton& button, bool withTriggers, double time);
    // End of a countdown while playing: closes at the stored end.
    static void completeAtEnd(HighlightButton& button);
    // Closes at once with the stored start and end, without triggers (the video stopped during a countdown).
    static void completeNow(HighlightButton& button);
    // End of an event button's light-up.
    static void stopActive(HighlightButton& button);
    // Drops an open press and the events queued for it; nothing is created.
    static void discardPress(HighlightButton& button);
    static void beginDeactivation(HighlightButton& button, bool withTriggers, double time);
    static void endDeactivation(HighlightButton& button, bool withTriggers, double time);
    // Finds or creates the row named after the button and adds the press's highlight with the queued events.
    // Absent name: the button's name; absent colour: its effective colour.
    static void createHighlight(HighlightButton& button, std::optional<QString> name = std::nullopt,
        std::optional<QColor> color = std::nullopt);

    // The stop command: closes every open press of the board at `time`, without triggers.
    static void finishAll(Highlightscheme& scheme, double time);
    // Takes back the newest press: discards the newest activated Highlight button's open press and removes from
    // the timeline, and from every button's queue, what the newest press of any kind made.
    static void removeLastPress(Highlightscheme& scheme);
    // Keeps the five newest activated buttons.
    static void trimActivatedButtons(Highlightscheme& scheme);

    // A press that is running, for the rule that triggers never press a button whose press is further up the
    // stack; the tagging panel's presses share it.
    class PressInProgress {
    public:
        explicit PressInProgress(const HighlightButton& button) { pressesInProgress().push_back(&button); }
        ~PressInProgress() { pressesInProgress().pop_back(); }
        PressInProgress(const PressInProgress&) = delete;
        PressInProgress& operator=(const PressInProgress&) = delete;
    };
    static bool isPressInProgress(const HighlightButton& button);

    // --- events
    // Hands an event named after the button to the open Highlight buttons of its board that admit it; timed at
    // `time` for a Timed Event button unless `untimed`.
    static void queueEventOnActiveButtons(HighlightButton& button, std::optional<double> time, bool untimed);
    // A Highlight button's own name as an event, when its event trigger is set for this phase.
    static void runEventTrigger(HighlightButton& button, HighlightEventTriggerActionType action, bool after);

    // --- live comment
    static void requestLiveComment(HighlightButton& button);
    // The prompt's answer: nothing after Cancel; a blank text counts as no comment.
    static void storeLiveComment(HighlightButton& button, std::optional<QString> text, bool resume);

    // --- triggers
    // The triggers of `list` that `button` fires on activation (or deactivation), in list order.
    static TriggerList triggers(const TriggerList& list, const HighlightButton& button, bool onActivate);
    // The triggers of `list` acting on `button` with `action`, in list order.
    static TriggerList triggersTargeting(
        const TriggerList& list, const HighlightButton& button, HighlightTriggerActionType action);
    // Runs one trigger: presses, closes or toggles its triggered button; nothing while Option is held. Without a
    // time the project's current time is taken.
    static void fireTrigger(const HighlightTrigger& trigger, const std::shared_ptr<Timeline>& timeline,
        std::optional<double> time, const ButtonList& chain);

    // --- companion apps
    // Sends the button's notification text (its custom text with variables, else its name) to the companion apps,
    // when the project records in capture mode and a remote server runs.
    static void sendPressNotification(HighlightButton& button);

    // --- alternate and push states
    // Tells the alternate states that depend on the button (its delegates) that it was pressed, or that it is
    // closing (it then counts as closed); states that have gone are dropped. Only the change is counted here:
    // each owner evaluates its states when it is next read or changed, and at the latest when the redraw queued
    // here (one for all the dependents, on the board and in `panel`) runs.
    static void tellDependentStates(
        HighlightButton& button, bool closing, const std::shared_ptr<SubVideoPanel>& panel = nullptr);
    // Evaluates now the alternate states whose evaluation the changes told so far left pending (their redraw
    // stays queued). Main thread only; elsewhere nothing is pending for the caller.
    static void settlePendingStates();
    // Evaluates the button's own alternate states when its allowChangeState is `when`.
    static void updateOwnStates(HighlightButton& button, HighlightButtonAllowChangeStateType when,
        const std::shared_ptr<SubVideoPanel>& panel = nullptr);
    static void applyPushStates(
        HighlightButton& button, bool activation, const std::shared_ptr<SubVideoPanel>& panel = nullptr);

    // Queues the button's redraw on the main loop (HighlightButton::setNeedsDisplay), and in `panel` too when one
    // is given; requests made before it runs join it, so that a press redraws each button once.
    static void dispatchToMain(HighlightButton& button, const std::shared_ptr<SubVideoPanel>& panel = nullptr);
    // The button's triggers for a change, sorted by order (before first), then order index; stable.
    static TriggerList sortedTriggers(const HighlightButton& button, bool onActivate);
    // The label of a running button over the video of the button's project, while the video is full screen.
    static void showOnVideo(HighlightButton& button);
    static void removeFromVideo(HighlightButton& button);

private:
    // The buttons whose press is running, innermost last.
    static std::vector<const HighlightButton*>& pressesInProgress();
};
