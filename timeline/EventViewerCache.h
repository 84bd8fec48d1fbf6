#pragma once

#include "timeline/EventViewer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The event viewer's model of one source (a project's timeline, a stand-alone playlist). A model is counted on a
// worker from a copy the source makes on the main thread and then replaces the previous one in one step; an edit of
// the source while it is counted makes the result stale, and it is counted again. A model is kept while it is
// current, or while a viewer watches (the viewer keeps showing it until its successor is in); an edit with nobody
// watching drops it. Main thread.
class EventViewerCache {
public:
    // The copy of the source as it is now; none when the source is gone.
    using SourceMaker = std::function<std::optional<EventViewerSource>()>;
    using Ready = std::function<void(const std::shared_ptr<const EventViewer>& model)>;

    explicit EventViewerCache(SourceMaker maker);
    ~EventViewerCache();
    EventViewerCache(const EventViewerCache&) = delete;
    EventViewerCache& operator=(const EventViewerCache&) = delete;

    // The model in place: current, or the one still shown while its successor is counted; null before the first.
    std::shared_ptr<const EventViewer> model() const;
    bool isCurrent() const;
    // `ready` gets a model of the source as it is now: at once when the one in place is current, else once it is
    // counted (null when the source is gone).
    void request(Ready ready);
    // The same, counted here and now on the calling (main) thread; null when the source is gone.
    std::shared_ptr<const EventViewer> currentModel();
    // The source changed.
    void invalidate();
    // Forgets the model (its last viewer closed).
    void drop();

    // Called each time a new model is in place; watching keeps a model across edits, and the last observer's
    // removal drops it.
    int addObserver(std::function<void()> observer);
    void removeObserver(int token);

    // Models counted so far (tests).
    std::uint64_t buildCount() const;

private:
    struct State;
    static void startBuild(const std::shared_ptr<State>& state);
    static void install(const std::shared_ptr<State>& state, std::shared_ptr<const EventViewer> model);

    std::shared_ptr<State> m_state;
};
