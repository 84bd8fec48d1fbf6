#pragma once

#include <QElapsedTimer>

#include <functional>

class QObject;
class QTimer;

// Shows what changes in quick succession at most once an interval (a frame unless told): asked an interval or more
// after it last ran, it runs at once; asked sooner, once at the end of that interval, however often it was asked
// meanwhile. Main thread only.
class CoalescedRun {
public:
    static constexpr int frameMs = 16;

    // `run` is called while `owner` lives.
    CoalescedRun(QObject* owner, std::function<void()> run, int intervalMs = frameMs);

    void request();
    // Runs at once, in place of a run still due.
    void runNow();
    // Forgets a run still due.
    void cancel();

private:
    QTimer* m_timer = nullptr;
    QElapsedTimer m_sinceRun;
    std::function<void()> m_run;
    int m_intervalMs;
};
