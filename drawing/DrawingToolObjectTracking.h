#pragma once

#include <atomic>

// A running object-tracking job of a drawing tool. Its owner asks it to stop by setting cancelRequested; the job
// looks at the flag between frames and ends itself.
class DrawingToolObjectTracking {
public:
    std::atomic<bool> cancelRequested { false };
};
