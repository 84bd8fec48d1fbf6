#include "timeline/RowRelease.h"

#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"
#include "services/ReadWriteLock.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// An emptied row's highlights that a worker frees, with the row when nothing else holds it.
struct RowReleaseBatch {
    Row::HighlightList highlights;
    std::shared_ptr<Row> row;
};

struct RowReleaseState {
    RowRelease::RowList rows;
    // The row being looked through, its highlights taken out of it; the first `next` are looked at.
    std::shared_ptr<Row> current;
    Row::HighlightList taken;
    std::size_t next = 0;
    // One worker at a time frees, so that the release never takes both of two cores from the main thread.
    std::vector<RowReleaseBatch> waiting;
    bool onWorker = false;
    std::function<void()> released;
    double stepMs = RowRelease::defaultStepMs;

    bool mainPartDone() const { return rows.empty() && !current; }
};

// A worker may free a highlight that only the release holds (nothing on the main thread can reach it any more) and
// that holds nothing but plain values: a layout, a drawing's layers or a still frame's image are the main thread's.
bool rowReleaseFreesOnWorker(const std::shared_ptr<Highlight>& highlight)
{
    return highlight && highlight.use_count() == 1 && !highlight->pinnedAngleLayout()
        && !highlight->hasAngleAnnotations();
}

void rowReleaseFinishIfDone(const std::shared_ptr<RowReleaseState>& state)
{
    if (!state->mainPartDone() || state->onWorker || !state->waiting.empty() || !state->released)
        return;
    std::exchange(state->released, nullptr)();
}

// The emptied lists and the rows go to the worker too: a free on the main thread into the heap the worker had just
// freed a run of highlights into made the main thread tidy up after the worker (the allocator merging the freed
// pieces), which took milliseconds.
void rowReleaseHandOff(const std::shared_ptr<RowReleaseState>& state)
{
    if (state->onWorker || state->waiting.empty())
        return;
    state->onWorker = true;
    startOnThreadPool([batches = std::exchange(state->waiting, {}), state]() mutable {
        batches = {};
        runOnMain([state = std::move(state)] {
            state->onWorker = false;
            rowReleaseHandOff(state);
            rowReleaseFinishIfDone(state);
        });
    });
}

void rowReleaseStep(const std::shared_ptr<RowReleaseState>& state)
{
    static constexpr std::size_t checkEvery = 256;
    QElapsedTimer clock;
    clock.start();
    // Every step looks at one run at least, so that the release always gets on.
    bool first = true;
    while (!state->mainPartDone()) {
        if (!state->current) {
            state->current = std::move(state->rows.back());
            state->rows.pop_back();
            state->next = 0;
            state->current->readWriteLock().write([&] { state->taken.swap(state->current->mutableHighlights()); });
        }
        if (state->next == state->taken.size()) {
            RowReleaseBatch batch { std::move(state->taken), nullptr };
            state->taken = {};
            if (state->current.use_count() == 1)
                batch.row = std::move(state->current);
            state->current.reset();
            state->waiting.push_back(std::move(batch));
            continue;
        }
        if (!first && static_cast<double>(clock.nsecsElapsed()) / 1e6 >= state->stepMs)
            break;
        first = false;
        const std::size_t end = std::min(state->taken.size(), state->next + checkEvery);
        for (std::size_t index = state->next; index < end; ++index) {
            std::shared_ptr<Highlight>& highlight = state->taken[index];
            if (!rowReleaseFreesOnWorker(highlight))
                highlight.reset();
        }
        state->next = end;
    }
    rowReleaseHandOff(state);
    if (state->mainPartDone())
        rowReleaseFinishIfDone(state);
    else
        runInNextTurn([state] { rowReleaseStep(state); });
}

} // namespace

void RowRelease::start(RowList rows, std::function<void()> released, double stepMs)
{
    auto state = std::make_shared<RowReleaseState>();
    state->rows = std::move(rows);
    state->released = std::move(released);
    state->stepMs = stepMs;
    runInNextTurn([state] { rowReleaseStep(state); });
}
