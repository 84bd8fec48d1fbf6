/*
 * Picks the alternate state a button shows and writes the resulting name and colour to it.
 * update() evaluates and then queues a redraw, while settle() evaluates only when a condition has
 * changed since a given count. Both go through evaluate(), which scans m_elements from the front,
 * so the order of that list decides between states that apply together.
 */
#include "scheme/HighlightButtonAlternateStates.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/HighlightVariableColor.h"

#include <algorithm>

namespace {

bool applies(const HighlightButtonAlternateState& state, const HighlightButton* excluded)
{
    // Every entry counts, a button listed twice too.
    const auto& conditions = state.conditionalButtons();
    // A null entry counts as unmet, so its state cannot apply.
    return std::all_of(conditions.begin(), conditions.end(), [excluded](const auto& condition) {
        return condition && condition.get() != excluded && !condition->countsClosedForAlternateStates()
            && HighlightButtonPress::hasOpenPress(*condition);
    });
}

// A state's colour variable is read now; the owner keeps the colour, not the variable.
void show(HighlightButton& owner, const QString& name, const QColor& color)
{
    if (owner.rawName() != name)
        owner.setName(name);
    if (owner.backgroundColorVariable())
        owner.setBackgroundColorVariable(nullptr);
    if (owner.backgroundColor() != color)
        owner.setBackgroundColor(color);
}

} // namespace

void HighlightButtonAlternateStates::update(
    const HighlightButton* excluded, const std::shared_ptr<SubVideoPanel>& panel)
{
    if (const std::shared_ptr<HighlightButton> owner = m_button.lock())
        update(*owner, excluded, panel);
}

void HighlightButtonAlternateStates::update(
    HighlightButton& owner, const HighlightButton* excluded, const std::shared_ptr<SubVideoPanel>& panel)
{
    evaluate(owner, excluded);
    // The redraw is queued even when evaluate() left the owner unchanged.
    HighlightButtonPress::dispatchToMain(owner, panel);
}

void HighlightButtonAlternateStates::settle(HighlightButton& owner, std::uint64_t since)
{
    for (const auto& state : m_elements) {
        if (!state)
            continue;
        for (const auto& condition : state->conditionalButtons()) {
            // Strictly newer: with `since` at 5, a change counted 6 evaluates and one counted 5
            // does not. One evaluation covers the whole list, hence the return.
            if (condition && condition->alternateStateConditionChange() > since) {
                evaluate(owner, nullptr);
                return;
            }
        }
    }
}

void HighlightButtonAlternateStates::evaluate(HighlightButton& owner, const HighlightButton* excluded)
{
    // Whatever was pending is replaced by this evaluation.
    owner.alternateStatesSettled();
    // alternateStatesSettled() has already run, so an owner that may not change is marked settled
    // too.
    if (!owner.canChangeState())
        return;
    const auto found = std::find_if(m_elements.begin(), m_elements.end(),
        [excluded](const auto& state) { return state && applies(*state, excluded); });
    if (found == m_elements.end()) {
        show(owner, owner.originalStateName(), owner.originalStateColor());
    } else {
        const HighlightButtonAlternateState& state = **found;
        // A colour variable wins over the state's own colour, and the base colour stays when
        // neither is set. A state with only the colour red shows the base name on red.
        QColor color = owner.originalStateColor();
        if (state.colorVariable())
            color = state.colorVariable()->effectiveColor();
        else if (state.color())
            color = *state.color();
        show(owner, state.name() ? *state.name() : owner.originalStateName(), color);
    }
}

bool HighlightButtonAlternateStates::removeConditionalButton(const HighlightButton& button)
{
    bool changed = false;
    // The states as they were when the call began.
    const auto states = m_elements;
    // Iterating the copy keeps the loop valid while std::erase shrinks m_elements.
    for (const auto& state : states) {
        if (!state)
            continue;
        auto conditions = state->conditionalButtons();
        const auto isButton = [&button](const auto& condition) { return condition.get() == &button; };
        const auto matches = std::count_if(conditions.begin(), conditions.end(), isButton);
        if (matches == 0)
            continue;
        changed = true;
        // Entries are counted, not distinct buttons: removing A from A, A matches 2 of 2 and drops
        // the state, while A, A, B matches 2 of 3 and keeps B.
        if (static_cast<std::size_t>(matches) == conditions.size()) {
            std::erase(m_elements, state);
            continue;
        }
        std::erase_if(conditions, isButton);
        state->setConditionalButtons(std::move(conditions));
    }
    return changed;
}
