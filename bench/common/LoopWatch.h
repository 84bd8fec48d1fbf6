#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

// The longest time the main loop went without turning, seen by a timer due every millisecond. Beside each gap's
// wall time it takes the main thread's processor time in it and the time it was ready but waiting for a core (the
// kernel's run-queue delay): what is left of the wall time the thread slept, on a lock, a file or another thread.
class LoopWatch {
public:
    struct Turn {
        double wallMs = 0;
        double cpuMs = 0;
        double waitMs = 0;
        double sleptMs() const { return std::max(0.0, wallMs - cpuMs - waitMs); }
    };

    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;
    ~LoopWatch()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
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
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_last = std::chrono::steady_clock::now();
        m_lastCpu = threadCpuMs();
        m_lastWait = runQueueMs();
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
    // The watching thread's time spent runnable on a run queue so far (0 without the kernel's schedstat).
    double runQueueMs() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return double(waiting) / 1e6;
    }
    void beat()
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        const double wait = runQueueMs();
        const Turn turn { std::chrono::duration<double, std::milli>(now - m_last).count(), cpu - m_lastCpu,
            wait - m_lastWait };
        if (turn.wallMs > m_longest.wallMs)
            m_longest = turn;
        if (turn.cpuMs > m_busiest.cpuMs)
            m_busiest = turn;
        m_last = now;
        m_lastCpu = cpu;
        m_lastWait = wait;
    }
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_lastCpu = 0;
    double m_lastWait = 0;
    int m_schedstat = -1;
    Turn m_longest;
    Turn m_busiest;
};
