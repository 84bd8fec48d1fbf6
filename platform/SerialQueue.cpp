#include "platform/SerialQueue.h"

#include <QtGlobal>

#include <exception>
#include <future>

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(work));
        // The thread takes its first job under this lock, after its id is known.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            m_threadId = m_thread.get_id();
        }
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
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
    return std::this_thread::get_id() == m_threadId.load();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& error) {
            qCritical("Job on queue %s failed: %s", m_label.c_str(), error.what());
        } catch (...) {
            qCritical("Job on queue %s failed", m_label.c_str());
        }
    }
}
