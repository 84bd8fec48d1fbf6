#pragma once

#include <Qt>

// The keys that, held with a press on the timeline, change what the drag does. The guide names them; a window
// manager may take some of these drags for itself, so every one has a menu route too.
namespace TimelineGestures {

// A drag along a row's empty part draws a new highlight; a click adds to the selection.
inline constexpr Qt::KeyboardModifier drawKey = Qt::ControlModifier;
// A press anywhere in a bar resizes it at its nearer edge; a double click opens the resize sheet.
inline constexpr Qt::KeyboardModifier resizeKey = Qt::MetaModifier;
// A drag carries a copy of the highlight to another row.
inline constexpr Qt::KeyboardModifier copyKey = Qt::AltModifier;

} // namespace TimelineGestures
