/*
 * Runs a handler once after a delay. Each start() makes a new shared Shot, and the callback queued
 * on the main thread keeps its own reference to it, so cancel() need not reach the QTimer: it
 * marks the Shot, and the callback finds the mark when it comes due.
 */
#include "platform/MainThreadTimer.h"

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

struct MainThreadTimer::Shot {
    std::atomic<bool> done = false; // fired or cancelled
};

MainThreadTimer::~MainThreadTimer()
{
    cancel();
}

void MainThreadTimer::start(int delayMs, std::function<void()> handler)
{
    cancel();
    auto shot = std::make_shared<Shot>();
    m_shot = shot;
    runOnMain([shot, delayMs, handler = std::move(handler)]() mutable {
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [shot, handler = std::move(handler)] {
            // Setting and testing in one step lets either a cancel or the firing win. The flag is
            // set before the handler runs, so isActive() is already false inside it.
            if (shot->done.exchange(true))
                return;
            handler();
        });
    });
}

void MainThreadTimer::cancel()
{
    if (m_shot)
        m_shot->done = true;
    m_shot.reset();
}

bool MainThreadTimer::isActive() const
{
    return m_shot && !m_shot->done;
}
