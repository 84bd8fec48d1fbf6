#pragma once

#include "bench/common/BenchmarkReport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the main event loop until `condition` holds, polling every `pollMs`; false after `timeoutMs`.
inline bool waitForCondition(const std::function<bool()>& condition, int timeoutMs = 30000, int pollMs = 1)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
    }
    return true;
}

// Runs the main event loop until `condition` holds, blocked between events as the application's loop is, so that
// the wait takes no core from the work it waits for (work on other threads posts to the main thread to be seen);
// false after `timeoutMs`.
inline bool waitInEventLoop(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
    deadline.start(timeoutMs);
    while (!condition()) {
        if (late)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
