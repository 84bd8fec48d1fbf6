/*
 * Creates alternate states, enters them in the watcher lists of the buttons they depend on, and
 * settles the owner around changes and reads. The owner is reached through the weak m_states link
 * and then button(); if either is gone, settling does nothing. Each setter settles first, so a
 * pending evaluation still uses the old value.
 */
#include "scheme/HighlightButtonAlternateState.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateStates.h"

std::shared_ptr<HighlightButtonAlternateState> HighlightButtonAlternateState::create(std::optional<QString> name,
    std::optional<QColor> color, std::shared_ptr<HighlightVariableColor> colorVariable,
    std::vector<std::shared_ptr<HighlightButton>> conditionalButtons,
    std::weak_ptr<HighlightButtonAlternateStates> states)
{
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<HighlightButtonAlternateState> state(new HighlightButtonAlternateState);
    state->m_name = std::move(name);
    state->m_color = std::move(color);
    state->m_colorVariable = std::move(colorVariable);
    state->m_conditionalButtons = std::move(conditionalButtons);
    state->m_states = std::move(states);
    // Has to follow the assignments and the shared_ptr: weak_from_this() is empty until a
    // shared_ptr owns the object.
    state->registerWithConditionalButtons();
    return state;
}

void HighlightButtonAlternateState::settleOwner() const
{
    const std::shared_ptr<HighlightButtonAlternateStates> states = m_states.lock();
    if (const std::shared_ptr<HighlightButton> owner = states ? states->button() : nullptr)
        owner->settleAlternateStates();
}

void HighlightButtonAlternateState::setName(std::optional<QString> name)
{
    settleOwner();
    m_name = std::move(name);
}

void HighlightButtonAlternateState::setColor(std::optional<QColor> color)
{
    settleOwner();
    m_color = std::move(color);
}

void HighlightButtonAlternateState::setColorVariable(std::shared_ptr<HighlightVariableColor> variable)
{
    settleOwner();
    m_colorVariable = std::move(variable);
}

void HighlightButtonAlternateState::setConditionalButtons(std::vector<std::shared_ptr<HighlightButton>> buttons)
{
    // Settling searches the current list for changed conditions; after the replacement, a change
    // of a dropped button would go unnoticed.
    settleOwner();
    m_conditionalButtons = std::move(buttons);
}

void HighlightButtonAlternateState::registerWithConditionalButtons()
{
    for (const auto& button : m_conditionalButtons) {
        // The entry is weak, so a button does not keep its watcher alive.
        if (button)
            button->highlightButtonAlternateStatesDelegates().push_back(weak_from_this());
    }
}

std::shared_ptr<HighlightButton> HighlightButtonAlternateState::ownerOnBoard() const
{
    const std::shared_ptr<HighlightButtonAlternateStates> states = m_states.lock();
    const std::shared_ptr<HighlightButton> owner = states ? states->button() : nullptr;
    if (!owner)
        return nullptr;
    // Only the first conditional button is asked; if it is null or has no document, the owner is
    // returned without one.
    if (!owner->hasDocument() && !m_conditionalButtons.empty() && m_conditionalButtons.front()) {
        if (HighlightschemeHost* project = m_conditionalButtons.front()->document())
            owner->setDocument(project);
    }
    return owner;
}

std::shared_ptr<HighlightButton> HighlightButtonAlternateState::settledOwner() const
{
    const std::shared_ptr<HighlightButton> owner = ownerOnBoard();
    if (owner)
        owner->settleAlternateStates();
    return owner;
}
