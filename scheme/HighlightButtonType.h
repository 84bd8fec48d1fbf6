#pragma once

#include <QString>

#include <array>

// The kinds of tagging buttons, numbered as files and archives store them.
enum class HighlightButtonType : int {
    Highlight = 0,
    Event = 1,
    TimedEvent = 2,
    Visual = 3,
    Toggle = 4,
};

// Every kind in the order the editors offer them.
inline constexpr std::array<HighlightButtonType, 5> allHighlightButtonTypes
    = { HighlightButtonType::Highlight, HighlightButtonType::Event, HighlightButtonType::TimedEvent,
          HighlightButtonType::Visual, HighlightButtonType::Toggle };

// "Highlight", "Event", "Timed Event", "Visual", "Toggle".
QString storedName(HighlightButtonType type);
// Any text that names no other kind (an empty one included) is a Visual button.
HighlightButtonType highlightButtonTypeFromStoredName(const QString& name);
QString localizedTypeName(HighlightButtonType type);
HighlightButtonType highlightButtonTypeFromLocalizedName(const QString& name);
// The name of the kind's icon among the image resources.
QString typeIconName(HighlightButtonType type);
