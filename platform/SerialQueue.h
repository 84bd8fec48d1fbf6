#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A FIFO queue of work run one item at a time on a thread of its own, started with the first job: a document
// that never writes (one read for a report) makes no thread, and its close waits for none.
// Destroying the queue runs what was already submitted, then joins the thread. Destroyed by one of its own jobs
// (the job held the last reference to the queue's owner), it lets the thread finish what was submitted on its own.
// A job that throws is logged.
class SerialQueue {
public:
    explicit SerialQueue(std::string label = {});
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }

    void async(std::function<void()> work);

    // Waits until `work` has run after everything submitted before it. Called from a
    // job of this queue it runs at once instead of waiting for itself.
    void sync(const std::function<void()>& work);

    bool isCurrent() const;

private:
    // What the thread works on: shared with it, so that it outlives a queue destroyed by one of its jobs.
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::string m_label;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    // The thread's id once started, for isCurrent from any thread.
    std::atomic<std::thread::id> m_threadId;
};
