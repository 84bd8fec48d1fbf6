#pragma once

#include "bench/common/BenchmarkReport.h"

#include <QCoreApplication>
#include <QEventLoop>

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
