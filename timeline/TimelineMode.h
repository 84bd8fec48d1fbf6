#pragma once

// Whether the timeline shows highlight rows or the event rows derived from them.
enum class TimelineMode : int { highlight = 0, event = 1 };
