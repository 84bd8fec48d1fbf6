#include "timeline/HighlightButtonTimer.h"

#include <algorithm>
#include <cmath>

HighlightButtonTimer::HighlightButtonTimer(double intervalSeconds, std::function<void()> handler)
    : m_finishTimerCallback(handler)
{
    const double delayMs = std::isfinite(intervalSeconds) ? std::clamp(intervalSeconds * 1000.0, 0.0, 2.0e9) : 0.0;
    // The destructor cancels the shot; the token also covers a timer destroyed by its own work.
    m_timer.start(
        static_cast<int>(std::lround(delayMs)), [this, alive = std::weak_ptr<int>(m_alive), work = std::move(handler)] {
            work();
            if (alive.lock() && m_started)
                stop();
        });
    m_started = true;
}

HighlightButtonTimer::~HighlightButtonTimer()
{
    stop();
}

void HighlightButtonTimer::fire()
{
    if (m_finishTimerCallback)
        m_finishTimerCallback();
    if (m_started)
        stop();
}

void HighlightButtonTimer::cancel()
{
    stop();
}

void HighlightButtonTimer::stop()
{
    m_started = false;
    m_finishTimerCallback = nullptr;
    m_timer.cancel();
}
