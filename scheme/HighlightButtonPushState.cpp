/*
 * Checks raw action numbers, builds a push state and takes one out of its owner's list. Building
 * counts a change on the pushed button's board, while removal goes through the board of the owner.
 * Buttons and lists are held weakly, so each is locked and tested before use.
 */
#include "scheme/HighlightButtonPushState.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/Highlightscheme.h"

std::optional<HighlightButtonPushActionType> highlightButtonPushActionType(long long rawValue)
{
    if (rawValue < 0 || rawValue > 1)
        return std::nullopt;
    return static_cast<HighlightButtonPushActionType>(rawValue);
}

HighlightButtonPushState::HighlightButtonPushState(std::optional<QString> name, std::optional<QColor> color,
    std::shared_ptr<HighlightVariableColor> colorVariable, std::weak_ptr<HighlightButton> pushedButton,
    HighlightButtonPushActionType action, std::weak_ptr<HighlightButtonPushStates> states)
    : m_name(std::move(name))
    , m_color(std::move(color))
    , m_colorVariable(std::move(colorVariable))
    , m_pushedButton(std::move(pushedButton))
    , m_action(action)
    , m_states(std::move(states))
{
    if (auto button = m_pushedButton.lock()) {
        if (auto scheme = button->highlightscheme())
            scheme->incrementChangeCounter();
    }
}

void HighlightButtonPushState::removeAutomation()
{
    auto owner = m_states.lock();
    auto button = owner ? owner->button() : nullptr;
    auto scheme = button ? button->highlightscheme() : nullptr;
    // Without a board the state is erased from the list directly; with its list gone too, nothing
    // happens. shared_from_this needs the state to be held by a shared_ptr.
    if (scheme)
        scheme->removePushState(shared_from_this());
    else if (owner)
        std::erase(owner->elements(), shared_from_this());
}
