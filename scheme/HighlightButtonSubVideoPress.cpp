/*
 * Presses and closes toggle and event buttons for a sub-video panel, with one given entry
 * receiving the events. A press applies the push states, fires the triggers set to run before,
 * adds the event, activates the button and then tells dependent states and fires the remaining
 * triggers. Event buttons and toggles with a countdown close through the finish timer, a plain
 * toggle through its second press; both ways lead to finish. Since triggers call press again from
 * within a press, the active and deactivating flags and PressInProgress keep the nesting finite.
 */
#include "scheme/HighlightButtonSubVideoPress.h"

#include "platform/MainThreadTimer.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/SubVideoPanel.h"
#include "subvideo/SubVideoHighlight.h"
#include "timeline/HighlightButtonTimer.h"

#include <QGuiApplication>

#include <algorithm>

using Type = HighlightButtonType;
using Press = HighlightButtonSubVideoPress;

namespace {

// In a panel the active flag alone decides; a pending countdown does not count by itself, as it
// does in HighlightButtonPress::hasOpenPress.
bool hasOpenPanelPress(const HighlightButton& button)
{
    return button.active();
}

void redrawIn(const std::shared_ptr<SubVideoPanel>& panel, HighlightButton& button)
{
    if (panel)
        panel->redraw(button);
}

void fireInPanel(const HighlightButton& button, bool onActivate, HighlightTriggerOrder order,
    const std::shared_ptr<SubVideoHighlight>& item, const std::shared_ptr<SubVideoPanel>& panel, double time)
{
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
        return;
    for (const auto& trigger : HighlightButtonPress::sortedTriggers(button, onActivate)) {
        if (trigger->order() != order)
            continue;
        const std::shared_ptr<HighlightButton> target = trigger->triggeredButton();
        // If A triggers B and B triggers A, pressing A presses B, but B's trigger finds A still on
        // the stack and is skipped.
        if (!target || HighlightButtonPress::isPressInProgress(*target))
            continue;
        const bool open = hasOpenPanelPress(*target);
        // Toggle presses only a closed target. Activate also reaches an open one when its
        // after-click time is enabled, so that its countdown can begin again.
        const bool pressTarget = (trigger->action() == HighlightTriggerActionType::activate
                                     && (target->enableAfterClickTime() || !open))
            || (trigger->action() == HighlightTriggerActionType::toggle && !open);
        if (pressTarget)
            Press::press(*target, item, panel, time);
    }
}

// The event goes to the clip the entry wraps, which registers it as one undo step of its document.
void addEventOfButton(const HighlightButton& button, const SubVideoHighlight& item, double time)
{
    const QString name = button.name();
    if (name.isEmpty() || !item.highlight())
        return;
    // Only a Timed Event button passes the press time on; the event of an Event button carries
    // none.
    if (button.type() == Type::TimedEvent)
        item.highlight()->addClipTimedEvent(name, time);
    else
        item.highlight()->addClipEvent(name);
}

void beginDeactivation(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, bool withTriggers, double time)
{
    // Set before any trigger fires: a trigger that leads back here then finds the button closing,
    // so a nested finish returns at once and a plain toggle press does nothing to it.
    button.setIsDeactivating(true);
    if (withTriggers)
        fireInPanel(button, false, HighlightTriggerOrder::before, item, panel, time);
}

void endDeactivation(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, bool withTriggers, double time)
{
    HighlightButtonPress::applyPushStates(button, false, panel);
    // The button is still active at this point, so the closing flag is what makes it count as
    // closed for its dependents.
    HighlightButtonPress::tellDependentStates(button, true, panel);
    if (withTriggers)
        fireInPanel(button, false, HighlightTriggerOrder::after, item, panel, time);
    button.setActive(false);
    HighlightButtonPress::updateOwnStates(button, HighlightButtonAllowChangeStateType::ifInactive, panel);
    button.setIsDeactivating(false);
}

// A timer's work: the button, the entry and the panel, each only while it is still there.
template <typename Work>
std::function<void()> weaklyInPanel(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, Work work)
{
    // Weak captures keep a waiting timer from prolonging any of the three lives; the locked
    // pointers then hold them until the work returns. If one is gone, the whole work is skipped.
    return [button = button.weak_from_this(), item = std::weak_ptr(item), panel = std::weak_ptr(panel), work] {
        const auto strongButton = button.lock();
        const auto strongItem = item.lock();
        const auto strongPanel = panel.lock();
        if (strongButton && strongItem && strongPanel)
            work(*strongButton, strongItem, strongPanel);
    };
}

void startBar(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, double step)
{
    auto timer = std::make_unique<MainThreadTimer>();
    // Ownership moves to the button before the start, so the timer is started through this
    // pointer.
    MainThreadTimer* started = timer.get();
    button.setSubVideoAnimationTimer(std::move(timer));
    started->start(Press::barTickMilliseconds,
        weaklyInPanel(button, item, panel,
            [step](HighlightButton& b, const std::shared_ptr<SubVideoHighlight>& i,
                const std::shared_ptr<SubVideoPanel>& p) {
                const double filled = b.subVideoPercentage() + step;
                if (filled > 100) {
                    b.setSubVideoPercentage(0);
                    redrawIn(p, b);
                    // Dropped last: this handler belongs to the timer.
                    b.setSubVideoAnimationTimer(nullptr);
                    return;
                }
                b.setSubVideoPercentage(filled);
                redrawIn(p, b);
                // Must stay the last call: the next tick's timer takes the place of the one whose
                // handler is running.
                startBar(b, i, p, step);
            }));
}

} // namespace

void HighlightButtonSubVideoPress::press(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, double time)
{
    const Type type = button.type();
    if (type == Type::Highlight || type == Type::Visual || !item)
        return;
    // Triggers and redraws run other code during the press, so the button is held until the end.
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    const HighlightButtonPress::PressInProgress inProgress(button);
    // Read before anything changes the flag. A press on an already active button skips the push
    // states, the first triggers and the event, so pressing an event button again during its flash
    // adds no second event.
    const bool firstActivation = !hasOpenPanelPress(button);
    if (firstActivation) {
        HighlightButtonPress::applyPushStates(button, true, panel);
        fireInPanel(button, true, HighlightTriggerOrder::before, item, panel, time);
        if (type == Type::Event || type == Type::TimedEvent)
            addEventOfButton(button, *item, time);
    }

    // A further press during the countdown does not close the toggle but empties the bar and
    // starts the timing again. An after-click time of 0 falls through to the plain toggle, which
    // also keeps the division for the bar's step away from zero.
    if (type == Type::Toggle && button.enableAfterClickTime() && button.afterClickTime() > 0) {
        const double length = button.afterClickTime();
        button.setActive(true);
        button.setSubVideoAnimationTimer(nullptr);
        button.setSubVideoPercentage(0);
        // Pressed at 12 with an after-click time of 5, the button closes at time 17.
        button.startFinishTimer(
            weaklyInPanel(button, item, panel,
                [time](HighlightButton& b, const std::shared_ptr<SubVideoHighlight>& i,
                    const std::shared_ptr<SubVideoPanel>& p) { finish(b, i, p, true, time + b.afterClickTime()); }),
            length);
        // The step is the percentage filled per tick: a 50 ms tick and a length of 5 seconds would
        // give 0.05 * 100 / 5 = 1.
        startBar(button, item, panel, barTickMilliseconds / 1000.0 * 100 / length);
    } else if (type == Type::Toggle) {
        if (button.active()) {
            if (!button.isDeactivating())
                finish(button, item, panel, true, time);
        } else {
            button.setActive(true);
        }
    } else {
        button.setActive(true);
        HighlightButtonPress::showOnVideo(button);
        // The flash lasts flashSeconds, but the close is timed at the press: pressed at 12, the
        // closing triggers also get 12.
        button.startFinishTimer(weaklyInPanel(button, item, panel,
                                    [time](HighlightButton& b, const std::shared_ptr<SubVideoHighlight>& i,
                                        const std::shared_ptr<SubVideoPanel>& p) {
                                        finish(b, i, p, true, time);
                                        HighlightButtonPress::removeFromVideo(b);
                                    }),
            HighlightButtonPress::flashSeconds);
    }

    // The second press of a plain toggle is left out here, because finish has already told the
    // dependents that it closed.
    if (firstActivation || button.enableAfterClickTime()) {
        HighlightButtonPress::tellDependentStates(button, false, panel);
        fireInPanel(button, true, HighlightTriggerOrder::after, item, panel, time);
    }
    HighlightButtonPress::updateOwnStates(button, HighlightButtonAllowChangeStateType::ifActive, panel);
    redrawIn(panel, button);
    if (panel)
        panel->pressEnded();
}

void HighlightButtonSubVideoPress::finish(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
    const std::shared_ptr<SubVideoPanel>& panel, bool withTriggers, double time)
{
    // A button that is closed or already closing is left alone, so its closing triggers and push
    // states run once per press.
    if (!hasOpenPanelPress(button) || button.isDeactivating())
        return;
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    button.setSubVideoAnimationTimer(nullptr);
    button.setSubVideoPercentage(0);
    beginDeactivation(button, item, panel, withTriggers, time);
    // Drawn here with the bar emptied but the button still active, and again below once it is
    // inactive.
    redrawIn(panel, button);
    button.setFinishTimerEnd(time);
    button.clearFinishTimer();
    button.setAnimationTimerStart(std::nullopt);
    endDeactivation(button, item, panel, withTriggers, time);
    redrawIn(panel, button);
    if (panel)
        panel->pressEnded();
}
