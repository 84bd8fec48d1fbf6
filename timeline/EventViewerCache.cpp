/*
 * Keeps one counted model and hands it to callers waiting for an answer and to standing observers.
 * The bookkeeping sits in a State that is read and written on the main thread; the worker sees
 * only its own copy of the source. A background count runs from startBuild to the thread pool and
 * back to the main thread, where the generation noted at the start decides between install and
 * another count. One background count runs at a time, while currentModel counts on the spot.
 */
#include "timeline/EventViewerCache.h"

#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"

#include <algorithm>

#include <utility>
#include <vector>

// Held by shared_ptr so that queued work can keep a weak reference and notice that the cache is
// gone.
struct EventViewerCache::State {
    SourceMaker maker;
    // Can be set while `current` is false: after an edit the old model stays in place for its
    // viewers.
    std::shared_ptr<const EventViewer> model;
    bool current = false;
    // Raised by every edit; a count started at another value is stale when it comes back.
    std::uint64_t generation = 0;
    bool building = false;
    bool rebuildQueued = false;
    std::uint64_t builds = 0;
    std::vector<Ready> waiting;
    std::vector<std::pair<int, std::function<void()>>> observers;
    int nextObserver = 1;

    // Decides whether an edit is worth a new count. A null callback in `waiting` counts as well.
    bool wanted() const { return !waiting.empty() || !observers.empty(); }
};

EventViewerCache::EventViewerCache(SourceMaker maker)
    : m_state(std::make_shared<State>())
{
    m_state->maker = std::move(maker);
}

EventViewerCache::~EventViewerCache() = default;

std::shared_ptr<const EventViewer> EventViewerCache::model() const
{
    return m_state->model;
}

bool EventViewerCache::isCurrent() const
{
    return m_state->current && m_state->model;
}

std::uint64_t EventViewerCache::buildCount() const
{
    return m_state->builds;
}

void EventViewerCache::request(Ready ready)
{
    assertMainThread("EventViewerCache::request");
    if (isCurrent()) {
        if (ready)
            ready(m_state->model);
        return;
    }
    // Queued before startBuild, because a source that is gone makes startBuild answer the waiting
    // callers at once.
    m_state->waiting.push_back(std::move(ready));
    startBuild(m_state);
}

std::shared_ptr<const EventViewer> EventViewerCache::currentModel()
{
    assertMainThread("EventViewerCache::currentModel");
    if (isCurrent())
        return m_state->model;
    auto source = m_state->maker ? m_state->maker() : std::nullopt;
    if (!source)
        return nullptr;
    ++m_state->builds;
    std::shared_ptr<const EventViewer> model = EventViewer::build(std::move(*source));
    // A count still running was made from an older copy.
    ++m_state->generation;
    install(m_state, model);
    // The local is returned, since a callback run by install may already have dropped the one in
    // the state.
    return model;
}

void EventViewerCache::invalidate()
{
    const auto& state = m_state;
    ++state->generation;
    state->current = false;
    if (!state->wanted()) {
        state->model.reset();
        return;
    }
    // The edits of one turn make one count.
    if (state->rebuildQueued)
        return;
    state->rebuildQueued = true;
    runOnMain([weak = std::weak_ptr<State>(state)] {
        const auto state = weak.lock();
        if (!state)
            return;
        state->rebuildQueued = false;
        // Asked again because currentModel may have installed a fresh model, or the last observer
        // left, since this was queued.
        if (!state->current && state->wanted())
            startBuild(state);
    });
}

void EventViewerCache::drop()
{
    m_state->model.reset();
    m_state->current = false;
}

int EventViewerCache::addObserver(std::function<void()> observer)
{
    const int token = m_state->nextObserver++;
    m_state->observers.emplace_back(token, std::move(observer));
    return token;
}

void EventViewerCache::removeObserver(int token)
{
    std::erase_if(m_state->observers, [token](const auto& entry) { return entry.first == token; });
    // The last viewer closed: the next one counts afresh.
    if (m_state->observers.empty())
        drop();
}

void EventViewerCache::startBuild(const std::shared_ptr<State>& state)
{
    if (state->building)
        return; // the count under way comes back stale and starts the next one
    auto source = state->maker ? state->maker() : std::nullopt;
    if (!source) {
        state->model.reset();
        state->current = false;
        install(state, nullptr);
        return;
    }
    state->building = true;
    ++state->builds;
    // Taken together with the source copy. If it is 4 here and an edit makes it 5 during the
    // count, 4 no longer matches and the result is not installed.
    const std::uint64_t generation = state->generation;
    startOnThreadPool(
        [weak = std::weak_ptr<State>(state), generation,
            source = std::make_shared<EventViewerSource>(std::move(*source))]() mutable {
            std::shared_ptr<const EventViewer> model = EventViewer::build(std::move(*source));
            source.reset();
            // The model holds the highlights: it is let go on the main thread, whatever happens to it.
            runOnMain([weak, generation, model = std::move(model)]() mutable {
                const auto state = weak.lock();
                if (!state)
                    return;
                // Cleared before the branches, or the startBuild below would return without
                // starting anything.
                state->building = false;
                if (generation == state->generation)
                    install(state, std::move(model));
                else if (state->wanted())
                    startBuild(state);
            });
        });
}

void EventViewerCache::install(const std::shared_ptr<State>& state, std::shared_ptr<const EventViewer> model)
{
    if (model) {
        state->model = std::move(model);
        state->current = true;
    }
    // The list is emptied before the calls, so a callback that makes another request adds to a new
    // list and not to the one being walked.
    const auto waiting = std::exchange(state->waiting, {});
    for (const auto& ready : waiting) {
        if (ready)
            ready(state->model);
    }
    if (!state->model)
        return;
    // An observer may remove itself or others: the ones removed meanwhile are not called.
    const auto observers = state->observers;
    for (const auto& [token, observer] : observers) {
        const bool stillThere = std::any_of(state->observers.begin(), state->observers.end(),
            [token = token](const auto& entry) { return entry.first == token; });
        if (stillThere && observer)
            observer();
    }
}
