#pragma once

// The inspectors of the scheme editor, by their segment in the window's selector.
enum class HighlightschemeInspectorType : int {
    settings = 0,
    appearance = 1,
    triggers = 2,
    alternateStates = 3,
    notifications = 4
};
