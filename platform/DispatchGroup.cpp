/*
 * Keeps a count and the waiting handlers under one mutex. Handlers are passed to runOnMain after
 * the mutex is released, and the leave that reaches zero also wakes the threads blocked in wait.
 */
#include "platform/DispatchGroup.h"

#include "platform/Dispatch.h"

#include <QtGlobal>

#include <chrono>

void DispatchGroup::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void DispatchGroup::leave()
{
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(m_mutex);
        Q_ASSERT_X(m_count > 0, "DispatchGroup::leave", "unbalanced leave");
        if (m_count == 0)
            return;
        if (--m_count > 0)
            return;
        // Taking the whole list under the lock hands each handler over once; one added during a
        // later round waits for that round's zero.
        handlers.swap(m_handlers);
    }
    m_idle.notify_all();
    for (auto& handler : handlers)
        runOnMain(std::move(handler));
}

void DispatchGroup::notify(std::function<void()> handler)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_count > 0) {
            m_handlers.push_back(std::move(handler));
            return;
        }
    }
    runOnMain(std::move(handler));
}

bool DispatchGroup::wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto idle = [this] { return m_count == 0; };
    if (timeoutMs < 0) {
        m_idle.wait(lock, idle);
        return true;
    }
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}
