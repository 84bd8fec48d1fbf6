#pragma once

#include <functional>
#include <memory>

class SerialQueue;

// Runs a callback once per screen refresh while it runs: a precise timer on the main thread at the primary
// screen's refresh rate. Without a queue the callback runs on the main thread; with one, each tick is queued
// there. start, stop and invalidate may be called from any thread (they take effect on the main thread) and are
// idempotent; after invalidate no tick runs the callback, also one already queued. Made on the main thread.
class DisplayLink {
public:
    DisplayLink(std::shared_ptr<SerialQueue> queue, std::function<void()> callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // The rate a screen reports, or 60 where it reports none or one below 25 Hz (a tick must keep up with video).
    static double refreshRateFor(double screenHertz);

    // False when there was no screen: then start, stop and invalidate only affect the callback.
    bool hasLink() const;
    double refreshRate() const;

    void start();
    // Stops ticking and keeps the callback, so start resumes.
    void stop();
    // Drops the callback for good, then stops.
    void invalidate();
    // One tick, as the screen's refresh gives it.
    void tick();

    // Main thread: whether it ticks, and how often it went from stopped to running.
    bool isRunning() const;
    int timesStarted() const;

private:
    struct State;
    std::shared_ptr<State> d;
};
