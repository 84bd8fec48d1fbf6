#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

// The longest time the main loop went without turning, seen by a timer due every millisecond.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_longest = 0;
        m_last = std::chrono::steady_clock::now();
        m_timer.start();
    }
    // Counts the time since the last beat too: a caller's own synchronous step is a turn of its own.
    double stop()
    {
        beat();
        m_timer.stop();
        return m_longest;
    }

private:
    void beat()
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_longest = 0;
};
