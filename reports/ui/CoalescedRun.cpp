/*
 * Passes a request straight to the callback or puts it off with a single-shot timer.
 */
#include "reports/ui/CoalescedRun.h"

#include <QTimer>

#include <utility>

CoalescedRun::CoalescedRun(QObject* owner, std::function<void()> run, int intervalMs)
    : m_timer(new QTimer(owner))
    , m_run(std::move(run))
    , m_intervalMs(intervalMs)
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { runNow(); });
}

void CoalescedRun::request()
{
    if (m_timer->isActive())
        return;
    // Before the first run the clock is invalid, so a full interval counts as elapsed.
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : m_intervalMs;
    if (since >= m_intervalMs) {
        runNow();
        return;
    }
    // With 16 ms and a run 5 ms ago, this waits 11 ms.
    m_timer->start(int(m_intervalMs - since));
}

void CoalescedRun::runNow()
{
    m_timer->stop();
    m_sinceRun.start();
    m_run();
}

void CoalescedRun::cancel()
{
    m_timer->stop();
}
