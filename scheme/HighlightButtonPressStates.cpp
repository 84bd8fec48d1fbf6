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

void HighlightButtonPress::tellDependentStates(
    HighlightButton& button, bool closing, const std::shared_ptr<SubVideoPanel>& panel)
{
    auto& delegates = button.highlightButtonAlternateStatesDelegates();
    std::erase_if(delegates, [](const auto& state) { return state.expired(); });
    // By index: a state may register with this button while it is told.
    for (std::size_t index = 0; index < delegates.size(); ++index) {
        if (const auto state = delegates[index].lock())
            state->conditionalButtonDidChange(closing ? &button : nullptr, panel);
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

namespace {

// The buttons whose queued redraw has not run yet, in the order they were asked for.
std::vector<std::weak_ptr<HighlightButton>>& pendingRedraws()
{
    static std::vector<std::weak_ptr<HighlightButton>> pending;
    return pending;
}

void runPendingRedraws()
{
    // Swapped with a list kept for the purpose, so that both keep their room from press to press; a redraw that
    // asks for another one lands in the emptied queue.
    static std::vector<std::weak_ptr<HighlightButton>> running;
    std::swap(running, pendingRedraws());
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

void HighlightButtonPress::dispatchToMain(HighlightButton& button, const std::shared_ptr<SubVideoPanel>& panel)
{
    if (!QCoreApplication::instance()) {
        button.setNeedsDisplay();
        if (panel)
            panel->redraw(button);
        return;
    }
    auto& queued = button.queuedRedraw;
    if (panel) {
        const bool known = std::any_of(
            queued.panels.begin(), queued.panels.end(), [&panel](const auto& each) { return each.lock() == panel; });
        if (!known)
            queued.panels.push_back(panel);
    }
    if (queued.queued)
        return;
    queued.queued = true;
    auto& pending = pendingRedraws();
    pending.push_back(button.weak_from_this());
    if (pending.size() == 1)
        runOnMain(runPendingRedraws);
}
