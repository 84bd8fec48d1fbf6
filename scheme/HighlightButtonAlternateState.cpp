#include "scheme/HighlightButtonAlternateState.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPress.h"

std::shared_ptr<HighlightButtonAlternateState> HighlightButtonAlternateState::create(std::optional<QString> name,
    std::optional<QColor> color, std::shared_ptr<HighlightVariableColor> colorVariable,
    std::vector<std::shared_ptr<HighlightButton>> conditionalButtons,
    std::weak_ptr<HighlightButtonAlternateStates> states)
{
    std::shared_ptr<HighlightButtonAlternateState> state(new HighlightButtonAlternateState);
    state->m_name = std::move(name);
    state->m_color = std::move(color);
    state->m_colorVariable = std::move(colorVariable);
    state->m_conditionalButtons = std::move(conditionalButtons);
    state->m_states = std::move(states);
    state->registerWithConditionalButtons();
    return state;
}

void HighlightButtonAlternateState::registerWithConditionalButtons()
{
    for (const auto& button : m_conditionalButtons) {
        if (button)
            button->highlightButtonAlternateStatesDelegates().push_back(weak_from_this());
    }
}

void HighlightButtonAlternateState::conditionalButtonDidChange(
    const HighlightButton* changed, const std::shared_ptr<SubVideoPanel>& panel)
{
    const std::shared_ptr<HighlightButtonAlternateStates> states = m_states.lock();
    const std::shared_ptr<HighlightButton> owner = states ? states->button() : nullptr;
    if (!owner)
        return;
    if (!owner->hasDocument() && !m_conditionalButtons.empty() && m_conditionalButtons.front()) {
        if (HighlightschemeHost* project = m_conditionalButtons.front()->document())
            owner->setDocument(project);
    }
    states->update(*owner, changed, nullptr);
    HighlightButtonPress::dispatchToMain(*owner, panel);
}
