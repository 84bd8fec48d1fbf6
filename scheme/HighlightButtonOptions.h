#pragma once

#include <optional>

// The small enumerations a button stores, each as its integer raw value. The readers give nothing for a raw
// value outside the enumeration.

// Whether and when a press asks for a live comment.
enum class HighlightButtonLiveComment : int { none = 0, onClick = 1, onEnd = 2 };
std::optional<HighlightButtonLiveComment> highlightButtonLiveComment(long long rawValue);

// When a button's alternate state may switch.
enum class HighlightButtonAllowChangeStateType : int { always = 0, ifActive = 1, ifInactive = 2 };
std::optional<HighlightButtonAllowChangeStateType> highlightButtonAllowChangeStateType(long long rawValue);

// The phases of a Highlight button's press at which it hands its own name as an event to the other open buttons.
enum class HighlightEventTriggerActionType : int {
    never = 0,
    onActivate = 1,
    onDeactivate = 2,
    onActivateAndDeactivate = 3
};
std::optional<HighlightEventTriggerActionType> highlightEventTriggerActionType(long long rawValue);

// Before or after the button's triggers of the same phase.
enum class HighlightTriggerOrder : int { before = 0, after = 1 };
std::optional<HighlightTriggerOrder> highlightTriggerOrder(long long rawValue);

// Which events the open highlight of a button accepts: from every button, from none, or only when the button is
// among the last one to five activated Highlight buttons.
enum class HighlightEventBehaviour : int {
    alwaysLink = 100,
    neverLink = 101,
    lastActivated = 1,
    twoLastActivated = 2,
    threeLastActivated = 3,
    fourLastActivated = 4,
    fiveLastActivated = 5,
};
std::optional<HighlightEventBehaviour> highlightEventBehaviour(long long rawValue);
