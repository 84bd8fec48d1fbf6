#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class HighlightButton;
class HighlightButtonAlternateState;
class SubVideoPanel;

// The alternate states of one button, in precedence order: the first state that applies wins.
//
// Contract (main thread only): which state applies is never stored; every evaluation starts from the owner's
// base name and colour (originalStateName, originalStateColor). A press of a conditional button leaves the
// evaluation to the owner's next read or change (HighlightButton::settleAlternateStates).
class HighlightButtonAlternateStates {
public:
    explicit HighlightButtonAlternateStates(std::weak_ptr<HighlightButton> button)
        : m_button(std::move(button))
    {
    }

    std::vector<std::shared_ptr<HighlightButtonAlternateState>>& elements() { return m_elements; }
    const std::vector<std::shared_ptr<HighlightButtonAlternateState>>& elements() const { return m_elements; }
    std::shared_ptr<HighlightButton> button() const { return m_button.lock(); }
    void setButton(std::weak_ptr<HighlightButton> button) { m_button = std::move(button); }

    // Shows on the owner the first state whose conditional buttons all have an open press (a state without
    // conditional buttons always applies), else the base name and colour, and queues the owner's redraw (in
    // `panel` too). `excluded` counts as closed: a conditional button that is closing, as does one whose close
    // has told its dependents already. Nothing changes while the owner may not change its appearance
    // (HighlightButton::canChangeState).
    void update(const HighlightButton* excluded, const std::shared_ptr<SubVideoPanel>& panel = nullptr);
    // The same for an owner the caller already holds (it must be button()).
    void update(HighlightButton& owner, const HighlightButton* excluded, const std::shared_ptr<SubVideoPanel>& panel);

    // Evaluates the states when a conditional button changed after `since` (HighlightButton's count of
    // condition changes), without a redraw: the press's queued redraw of the dependents follows.
    void settle(HighlightButton& owner, std::uint64_t since);

    // Takes `button` out of the conditions of every state; a state whose conditions were all `button` leaves the
    // list, since it would apply at every evaluation. True when a state or a condition was removed.
    bool removeConditionalButton(const HighlightButton& button);

private:
    void evaluate(HighlightButton& owner, const HighlightButton* excluded);

    std::vector<std::shared_ptr<HighlightButtonAlternateState>> m_elements;
    std::weak_ptr<HighlightButton> m_button;
};
