#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

// The longest time the main loop went without turning, seen by a timer due every millisecond. Beside each gap's
// wall time it takes the main thread's processor time in it: a long gap with little processor time is the
// machine's scheduling (the thread was ready but not running), one with as much processor time is our own work.
class LoopWatch {
public:
    struct Turn {
        double wallMs = 0;
        double cpuMs = 0;
    };

    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_longest = {};
        m_busiest = {};
        m_last = std::chrono::steady_clock::now();
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    // Counts the time since the last beat too: a caller's own synchronous step is a turn of its own. Returns the
    // longest turn's wall time.
    double stop()
    {
        beat();
        m_timer.stop();
        return m_longest.wallMs;
    }
    // The turn with the longest wall time, and the one in which the main thread itself worked longest.
    Turn longest() const { return m_longest; }
    Turn busiest() const { return m_busiest; }
    // The longest processor time of a turn of the last watch.
    double longestCpu() const { return m_busiest.cpuMs; }

    // The calling thread's processor time so far.
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

private:
    void beat()
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        const Turn turn { std::chrono::duration<double, std::milli>(now - m_last).count(), cpu - m_lastCpu };
        if (turn.wallMs > m_longest.wallMs)
            m_longest = turn;
        if (turn.cpuMs > m_busiest.cpuMs)
            m_busiest = turn;
        m_last = now;
        m_lastCpu = cpu;
    }
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_lastCpu = 0;
    Turn m_longest;
    Turn m_busiest;
};
