#include "media/PauseGate.h"

#include <chrono>

void PauseGate::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    m_resumed.notify_all();
}

bool PauseGate::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void PauseGate::pass(const std::function<bool()>& shouldStop)
{
    std::unique_lock lock(m_mutex);
    if (!m_paused)
        return;
    ++m_waiting;
    // A cancel sets its own flag and does not know the gate: the wait looks at it now and then.
    while (m_paused && !(shouldStop && shouldStop()))
        m_resumed.wait_for(lock, std::chrono::milliseconds(20));
    --m_waiting;
}

bool PauseGate::holdsWorker() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting > 0;
}
