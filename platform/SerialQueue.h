#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A FIFO queue of work run one item at a time on a thread of its own, started with the first job: a document
// that never writes (one read for a report) makes no thread, and its close waits for none.
// Destroying the queue runs what was already submitted, then joins the thread, so a
// queue is never destroyed by one of its own jobs. A job that throws is logged.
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
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
    // The thread's id once started, for isCurrent from any thread.
    std::atomic<std::thread::id> m_threadId;
};
