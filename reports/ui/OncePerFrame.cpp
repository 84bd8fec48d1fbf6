/*
 * A single-shot timer and a clock started at each run decide whether a request runs now or waits.
 */
#include "reports/ui/OncePerFrame.h"

#include <QTimer>

#include <utility>

OncePerFrame::OncePerFrame(QObject* owner, std::function<void()> run)
    : m_timer(new QTimer(owner))
    , m_run(std::move(run))
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { runNow(); });
}

void OncePerFrame::request()
{
    if (m_timer->isActive())
        return;
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : frameMs;
    if (since >= frameMs) {
        runNow();
        return;
    }
    // Asked 5 ms after the last run, this waits the remaining 11 ms; later requests find the timer
    // active and return.
    m_timer->start(int(frameMs - since));
}

void OncePerFrame::runNow()
{
    m_timer->stop();
    m_sinceRun.start();
    m_run();
}

void OncePerFrame::cancel()
{
    m_timer->stop();
}

bool OncePerFrame::isDue() const
{
    return m_timer->isActive();
}
