#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Counts outstanding work; runs its notify handlers on the main thread when the
// count returns to zero.
class DispatchGroup {
public:
    void enter();
    void leave();

    // Runs on the main thread once nothing is outstanding (at the next turn of the
    // event loop if nothing is outstanding now).
    void notify(std::function<void()> handler);

    // Waits until nothing is outstanding; false when `timeoutMs` passed first.
    // A negative timeout waits for ever.
    bool wait(int timeoutMs = -1);

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_count = 0;
    std::vector<std::function<void()>> m_handlers;
};
