#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Holds a worker thread between two steps while its job is paused. The worker passes the gate at each step; any
// thread pauses and resumes it. A worker held here is woken by a resume, or gives up once `shouldStop` holds.
class PauseGate {
public:
    void setPaused(bool paused);
    bool isPaused() const;
    // Returns at once when not paused; otherwise waits until resumed or `shouldStop()` (asked every few ms).
    void pass(const std::function<bool()>& shouldStop);
    // True while a worker waits in `pass`.
    bool holdsWorker() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_paused = false;
    int m_waiting = 0;
};
