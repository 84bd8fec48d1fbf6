/*
 * Turns raw numbers into trigger enums, sets up a block's shared storage, sorts triggers for
 * firing, and lets a trigger take itself off its board.
 */
#include "scheme/HighlightTrigger.h"

#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"

#include <algorithm>

std::optional<HighlightTriggerType> highlightTriggerType(long long rawValue)
{
    // Checked at full width before the cast, as 4294967297 could otherwise shrink to 1.
    if (rawValue < 0 || rawValue > 1)
        return std::nullopt;
    return static_cast<HighlightTriggerType>(rawValue);
}

std::optional<HighlightTriggerActionType> highlightTriggerActionType(long long rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<HighlightTriggerActionType>(rawValue);
}

HighlightTriggerBlock::HighlightTriggerBlock(
    std::vector<std::shared_ptr<HighlightButton>> buttons, std::size_t capacity)
    : m_storage(std::make_shared<Storage>())
{
    m_storage->buttons = std::move(buttons);
    // make() checks against this capacity, so the vector never regrows.
    m_storage->triggers.reserve(capacity);
}

void sortTriggersByOrder(std::vector<std::shared_ptr<HighlightTrigger>>& triggers)
{
    std::stable_sort(triggers.begin(), triggers.end(), [](const auto& a, const auto& b) {
        // For example after 0, before 5, before 2 becomes before 2, before 5, after 0.
        if (a->order() != b->order())
            return a->order() == HighlightTriggerOrder::before;
        return a->orderIndex() < b->orderIndex();
    });
}

void HighlightTrigger::removeAutomation()
{
    const auto& button = triggerButton();
    auto scheme = button ? button->highlightscheme() : nullptr;
    if (!scheme)
        return;
    const auto& triggers = scheme->triggers();
    // The list holds shared pointers, so this trigger is looked up by address; if it is no longer
    // listed, nothing happens.
    auto found
        = std::find_if(triggers.begin(), triggers.end(), [this](const auto& trigger) { return trigger.get() == this; });
    if (found != triggers.end())
        scheme->removeTrigger(*found);
}
