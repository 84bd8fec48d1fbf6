#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

// The calling thread's own times from the kernel: on a core, and ready but waiting for one (its run-queue delay;
// 0 without the kernel's schedstat). Open it on the thread it watches.
class ThreadSchedStat {
public:
    struct Times {
        double cpuMs = 0;
        double waitMs = 0;
    };
    ThreadSchedStat()
        : m_file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~ThreadSchedStat()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    ThreadSchedStat(const ThreadSchedStat&) = delete;
    ThreadSchedStat& operator=(const ThreadSchedStat&) = delete;

    // The processor time by the thread's own clock, the wait from schedstat.
    Times now() const { return { threadCpuMs(), runQueueMs() }; }

    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

private:
    double runQueueMs() const
    {
        char text[96] = {};
        if (m_file < 0 || ::pread(m_file, text, sizeof text - 1, 0) <= 0)
            return 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return double(waiting) / 1e6;
    }
    int m_file;
};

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
        if (!m_schedstat)
            m_schedstat = std::make_unique<ThreadSchedStat>();
        m_last = std::chrono::steady_clock::now();
        const auto times = m_schedstat->now();
        m_lastCpu = times.cpuMs;
        m_lastWait = times.waitMs;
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
    static double threadCpuMs() { return ThreadSchedStat::threadCpuMs(); }

private:
    void beat()
    {
        if (!m_schedstat)
            return;
        const auto now = std::chrono::steady_clock::now();
        const auto [cpu, wait] = m_schedstat->now();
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
    std::unique_ptr<ThreadSchedStat> m_schedstat;
    Turn m_longest;
    Turn m_busiest;
};
