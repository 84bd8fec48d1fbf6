#include "scheme/HighlightTrigger.h"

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
