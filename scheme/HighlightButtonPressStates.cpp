// The press's redraws and its calls into the alternate and push states of the pressed button.

#include "scheme/HighlightButtonPress.h"

#include "platform/Dispatch.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/SubVideoPanel.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

// The buttons whose queued redraw has not run yet, and the conditional buttons whose dependents are to be
// settled and redrawn, each in the order they were asked for; one task on the main loop runs both.
struct ButtonStatesRedrawQueue {
    std::vector<std::weak_ptr<HighlightButton>> redraws;
    std::vector<std::weak_ptr<HighlightButton>> dependents;
    bool posted = false;
};

ButtonStatesRedrawQueue& buttonStatesRedrawQueue()
{
    static ButtonStatesRedrawQueue queue;
    return queue;
}

void buttonStatesRunRedraws();

void buttonStatesPost()
{
    auto& queue = buttonStatesRedrawQueue();
    if (queue.posted)
        return;
    queue.posted = true;
    runOnMain(buttonStatesRunRedraws);
}

// Returns whether the request is the button's first since its last redraw.
bool buttonStatesJoin(HighlightButton::QueuedRedraw& queued, const std::shared_ptr<SubVideoPanel>& panel)
{
    if (panel) {
        const bool known = std::any_of(
            queued.panels.begin(), queued.panels.end(), [&panel](const auto& each) { return each.lock() == panel; });
        if (!known)
            queued.panels.push_back(panel);
    }
    return !std::exchange(queued.queued, true);
}

// Every owner of a state that depends on `condition`, settled, redrawn on the board and in `panels`.
void buttonStatesRedrawDependents(HighlightButton& condition, const std::vector<std::weak_ptr<SubVideoPanel>>& panels)
{
    const auto& delegates = condition.highlightButtonAlternateStatesDelegates();
    // By index: a state may register with this button while its owner redraws.
    for (std::size_t index = 0; index < delegates.size(); ++index) {
        const auto state = delegates[index].lock();
        const std::shared_ptr<HighlightButton> owner = state ? state->settledOwner() : nullptr;
        if (!owner)
            continue;
        HighlightButtonPress::dispatchToMain(*owner);
        for (const auto& each : panels) {
            if (const auto panel = each.lock())
                HighlightButtonPress::dispatchToMain(*owner, panel);
        }
    }
}

void buttonStatesRunRedraws()
{
    auto& queue = buttonStatesRedrawQueue();
    // Swapped with lists kept for the purpose, so that they keep their room from press to press.
    static std::vector<std::weak_ptr<HighlightButton>> running;
    // The dependents first: they join the redraws below, while the task counts as still posted.
    std::swap(running, queue.dependents);
    for (const auto& weak : running) {
        if (const std::shared_ptr<HighlightButton> condition = weak.lock())
            buttonStatesRedrawDependents(*condition, std::exchange(condition->queuedDependentsRedraw, {}).panels);
    }
    running.clear();
    // A redraw that asks for another one lands in the emptied queue, with a task of its own.
    queue.posted = false;
    std::swap(running, queue.redraws);
    for (const auto& weak : running) {
        const std::shared_ptr<HighlightButton> button = weak.lock();
        if (!button)
            continue;
        const auto panels = std::exchange(button->queuedRedraw, {}).panels;
        button->setNeedsDisplay();
        for (const auto& each : panels) {
            if (const auto panel = each.lock())
                panel->redraw(*button);
        }
    }
    running.clear();
}

} // namespace

void HighlightButtonPress::tellDependentStates(
    HighlightButton& button, bool closing, const std::shared_ptr<SubVideoPanel>& panel)
{
    button.alternateStateConditionChanged(closing);
    auto& delegates = button.highlightButtonAlternateStatesDelegates();
    std::erase_if(delegates, [](const auto& state) { return state.expired(); });
    if (delegates.empty())
        return;
    if (!QCoreApplication::instance()) {
        std::vector<std::weak_ptr<SubVideoPanel>> panels;
        if (panel)
            panels.push_back(panel);
        buttonStatesRedrawDependents(button, panels);
        return;
    }
    if (buttonStatesJoin(button.queuedDependentsRedraw, panel)) {
        buttonStatesRedrawQueue().dependents.push_back(button.weak_from_this());
        buttonStatesPost();
    }
}

void HighlightButtonPress::settlePendingStates()
{
    if (!isMainThread())
        return;
    // By index: an evaluation may queue more.
    auto& pending = buttonStatesRedrawQueue().dependents;
    for (std::size_t index = 0; index < pending.size(); ++index) {
        const std::shared_ptr<HighlightButton> condition = pending[index].lock();
        if (!condition)
            continue;
        const auto& delegates = condition->highlightButtonAlternateStatesDelegates();
        for (std::size_t each = 0; each < delegates.size(); ++each) {
            if (const auto state = delegates[each].lock())
                state->settledOwner();
        }
    }
}

void HighlightButtonPress::updateOwnStates(
    HighlightButton& button, HighlightButtonAllowChangeStateType when, const std::shared_ptr<SubVideoPanel>& panel)
{
    if (button.allowChangeState() == when && button.alternateStates())
        button.alternateStates()->update(nullptr, panel);
}

void HighlightButtonPress::applyPushStates(
    HighlightButton& button, bool activation, const std::shared_ptr<SubVideoPanel>& panel)
{
    // Held: a push state's redraw must not outlive the list it runs from.
    if (const std::shared_ptr<HighlightButtonPushStates> states = button.pushStates())
        states->applyPushStates(activation, panel);
}

void HighlightButtonPress::dispatchToMain(HighlightButton& button, const std::shared_ptr<SubVideoPanel>& panel)
{
    if (!QCoreApplication::instance()) {
        button.setNeedsDisplay();
        if (panel)
            panel->redraw(button);
        return;
    }
    if (buttonStatesJoin(button.queuedRedraw, panel)) {
        buttonStatesRedrawQueue().redraws.push_back(button.weak_from_this());
        buttonStatesPost();
    }
}
