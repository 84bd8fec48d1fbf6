#include "timeline/HighlightButtonTimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

HighlightButtonTimer::HighlightButtonTimer(double intervalSeconds, std::function<void()> handler)
    : m_finishTimerCallback(handler)
{
    const double delayMs = std::isfinite(intervalSeconds) ? std::clamp(intervalSeconds * 1000.0, 0.0, 2.0e9) : 0.0;
    // A precise timer: the default for long delays may be off by 5 %, which would shift the end of a highlight.
    QTimer::singleShot(static_cast<int>(std::lround(delayMs)), Qt::PreciseTimer, QCoreApplication::instance(),
        [this, stopped = m_stopped, work = std::move(handler)] {
            if (*stopped)
                return;
            work();
            // The work may have destroyed this timer; `stopped` outlives it.
            if (!*stopped && m_started)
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
    *m_stopped = true;
}
