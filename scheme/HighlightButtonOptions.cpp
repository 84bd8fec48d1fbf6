/*
 * Turns stored integers into the button enumerations and gives nothing for a number without an
 * enumerator.
 */
#include "scheme/HighlightButtonOptions.h"

namespace {
template <typename Enum> std::optional<Enum> inRange(long long rawValue, long long first, long long last)
{
    // Tested before the cast, because static_cast would turn 7 into a live comment value that has
    // no name.
    if (rawValue < first || rawValue > last)
        return std::nullopt;
    return static_cast<Enum>(rawValue);
}
} // namespace

std::optional<HighlightButtonLiveComment> highlightButtonLiveComment(long long rawValue)
{
    return inRange<HighlightButtonLiveComment>(rawValue, 0, 2);
}

std::optional<HighlightButtonAllowChangeStateType> highlightButtonAllowChangeStateType(long long rawValue)
{
    return inRange<HighlightButtonAllowChangeStateType>(rawValue, 0, 2);
}

std::optional<HighlightEventTriggerActionType> highlightEventTriggerActionType(long long rawValue)
{
    return inRange<HighlightEventTriggerActionType>(rawValue, 0, 3);
}

std::optional<HighlightTriggerOrder> highlightTriggerOrder(long long rawValue)
{
    return inRange<HighlightTriggerOrder>(rawValue, 0, 1);
}

std::optional<HighlightEventBehaviour> highlightEventBehaviour(long long rawValue)
{
    // The values form two runs, 1 to 5 and 100 to 101, so 0, 6 and 99 all give nothing.
    if (rawValue == 100 || rawValue == 101)
        return static_cast<HighlightEventBehaviour>(rawValue);
    return inRange<HighlightEventBehaviour>(rawValue, 1, 5);
}
