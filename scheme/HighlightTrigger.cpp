#include "scheme/HighlightTrigger.h"

#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"

#include <algorithm>
#include <functional>

std::optional<HighlightTriggerType> highlightTriggerType(long long rawValue)
{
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

HighlightTriggerBlock::HighlightTriggerBlock(std::size_t capacity)
    : m_storage(std::make_shared<std::vector<HighlightTrigger>>())
{
    m_storage->reserve(capacity);
}

std::shared_ptr<HighlightTrigger> HighlightTriggerBlock::make(HighlightTriggerType type,
    HighlightTriggerActionType action, HighlightTriggerOrder order, std::int64_t orderIndex,
    const std::shared_ptr<HighlightButton>& triggerButton, const std::shared_ptr<HighlightButton>& triggeredButton)
{
    if (m_storage->size() == m_storage->capacity())
        return std::make_shared<HighlightTrigger>(type, action, order, orderIndex, triggerButton, triggeredButton);
    HighlightTrigger& made = m_storage->emplace_back(type, action, order, orderIndex, triggerButton, triggeredButton);
    return std::shared_ptr<HighlightTrigger>(m_storage, &made);
}

bool HighlightTriggerBlock::contains(const HighlightTrigger* trigger) const
{
    const std::less<const HighlightTrigger*> before;
    const HighlightTrigger* first = m_storage->data();
    return !before(trigger, first) && before(trigger, first + m_storage->size());
}

void sortTriggersByOrder(std::vector<std::shared_ptr<HighlightTrigger>>& triggers)
{
    std::stable_sort(triggers.begin(), triggers.end(), [](const auto& a, const auto& b) {
        if (a->order() != b->order())
            return a->order() == HighlightTriggerOrder::before;
        return a->orderIndex() < b->orderIndex();
    });
}

void HighlightTrigger::removeAutomation()
{
    auto scheme = m_triggerButton ? m_triggerButton->highlightscheme() : nullptr;
    if (!scheme)
        return;
    const auto& triggers = scheme->triggers();
    auto found
        = std::find_if(triggers.begin(), triggers.end(), [this](const auto& trigger) { return trigger.get() == this; });
    if (found != triggers.end())
        scheme->removeTrigger(*found);
}
