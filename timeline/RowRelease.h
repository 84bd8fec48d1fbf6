#pragma once

#include <functional>
#include <memory>
#include <vector>

class Row;

// Lets go of rows a timeline no longer holds, highlights and all, without a long turn of the main loop: freeing a
// large timeline took tens of milliseconds. Each row in turn is emptied whole under its lock. The highlights nothing
// else holds and that carry no pinned layout, drawing or still frame are freed on a worker; the others are let go on
// the main thread, in steps of at most `stepMs` a turn of the main loop.
class RowRelease {
public:
    using RowList = std::vector<std::shared_ptr<Row>>;

    // A step of the main thread's part never takes longer than this by default: shorter than the steps of a merge,
    // so that freeing the old timeline never makes a turn longer than reading the new one does.
    static constexpr double defaultStepMs = 1;

    // Starts letting go of `rows` on the main thread and returns at once; `released` runs on the main thread in a
    // later turn, once nothing of them is left but what others still hold.
    static void start(RowList rows, std::function<void()> released, double stepMs = defaultStepMs);
};
