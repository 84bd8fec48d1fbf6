#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

// The longest time the main loop went without turning, seen by a timer due every millisecond; and the longest
// processor time the main thread spent between two turns, which a loaded machine's scheduling does not stretch.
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
        m_longestCpu = 0;
        m_last = std::chrono::steady_clock::now();
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    // Counts the time since the last beat too: a caller's own synchronous step is a turn of its own.
    double stop()
    {
        beat();
        m_timer.stop();
        return m_longest;
    }
    // The longest processor time of a turn of the last watch.
    double longestCpu() const { return m_longestCpu; }

private:
    void beat()
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
        const double cpu = threadCpuMs();
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }
    static double threadCpuMs()
    {
        timespec spent {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return double(spent.tv_sec) * 1000.0 + double(spent.tv_nsec) / 1e6;
    }
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
};
