/*
 * Jobs are pushed into a shared State under its mutex, and one worker loop takes them out in order
 * and runs them unlocked. The worker holds its own reference to State, so it can go on after the
 * queue object is gone. Waiting uses the same path: sync submits a wrapper job and blocks on its
 * future, with isCurrent keeping it from waiting on its own thread.
 */
#include "platform/SerialQueue.h"

#include <QtGlobal>

#include <exception>
#include <future>

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
    , m_state(std::make_shared<State>())
{
    m_state->label = m_label;
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    if (!m_thread.joinable())
        return;
    // A thread cannot join itself: it ends on its own once the jobs submitted are done.
    if (isCurrent())
        m_thread.detach();
    else
        m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(work));
        // The thread takes its first job under this lock, after its id is known.
        if (!m_thread.joinable()) {
            m_thread = std::thread([state = m_state] { run(state); });
            m_threadId = m_thread.get_id();
        }
    }
    m_state->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    // An exception from `work` reaches the waiting caller through the promise, so the handlers in
    // run do not log it. Capturing by reference is possible because the caller's frame stays
    // blocked until the result is set.
    async([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

bool SerialQueue::isCurrent() const
{
    // Before the first job the stored id is the default one, which equals no running thread's.
    return std::this_thread::get_id() == m_threadId.load();
}

void SerialQueue::run(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            // No job after the wait means stopping is set; jobs still queued at that point run
            // first.
            if (state->jobs.empty())
                return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& error) {
            qCritical("Job on queue %s failed: %s", state->label.c_str(), error.what());
        } catch (...) {
            qCritical("Job on queue %s failed", state->label.c_str());
        }
    }
}
