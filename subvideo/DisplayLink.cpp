#include "subvideo/DisplayLink.h"

#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <mutex>

struct DisplayLink::State : std::enable_shared_from_this<DisplayLink::State> {
    std::mutex mutex;
    std::function<void()> callback;
    std::shared_ptr<SerialQueue> queue;
    QTimer* timer = nullptr; // main thread
    double refreshRate = 60;
    int timesStarted = 0;

    std::function<void()> currentCallback()
    {
        std::lock_guard lock(mutex);
        return callback;
    }

    void fire()
    {
        std::shared_ptr<SerialQueue> target;
        {
            std::lock_guard lock(mutex);
            if (!callback)
                return;
            target = queue;
        }
        if (!target) {
            if (auto run = currentCallback())
                run();
            return;
        }
        std::weak_ptr<State> weak = shared_from_this();
        target->async([weak] {
            if (auto self = weak.lock())
                if (auto run = self->currentCallback())
                    run();
        });
    }

    // On the main thread now, or later when called elsewhere; nothing once the link is gone.
    void onMain(std::function<void(State&)> work)
    {
        if (isMainThread()) {
            work(*this);
            return;
        }
        std::weak_ptr<State> weak = shared_from_this();
        runOnMain([weak, work = std::move(work)] {
            if (auto self = weak.lock())
                work(*self);
        });
    }
};

double DisplayLink::refreshRateFor(double screenHertz)
{
    if (!std::isfinite(screenHertz) || screenHertz < 25)
        return 60;
    return screenHertz;
}

DisplayLink::DisplayLink(std::shared_ptr<SerialQueue> queue, std::function<void()> callback)
    : d(std::make_shared<State>())
{
    d->queue = std::move(queue);
    d->callback = std::move(callback);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    d->refreshRate = refreshRateFor(screen->refreshRate());
    d->timer = new QTimer;
    d->timer->setTimerType(Qt::PreciseTimer);
    // Rounded down: a tick a little early finds the frame ready; a late one shows it a refresh too late.
    d->timer->setInterval(std::max(1, int(1000.0 / d->refreshRate)));
    std::weak_ptr<State> weak = d;
    QObject::connect(d->timer, &QTimer::timeout, [weak] {
        if (auto self = weak.lock())
            self->fire();
    });
}

DisplayLink::~DisplayLink()
{
    {
        std::lock_guard lock(d->mutex);
        d->callback = nullptr;
    }
    // Deleted on its own thread, which stops it; the last owner may be a queue's job. While the application object
    // goes nothing may be posted (its end drops the undelivered events under a lock a post takes): deleted here.
    if (d->timer) {
        if ((!QCoreApplication::instance() || QCoreApplication::closingDown())
            && QThread::currentThread() == d->timer->thread())
            delete d->timer;
        else
            d->timer->deleteLater();
        d->timer = nullptr;
    }
}

bool DisplayLink::hasLink() const
{
    return d->timer != nullptr;
}

double DisplayLink::refreshRate() const
{
    return d->refreshRate;
}

void DisplayLink::start()
{
    d->onMain([](State& state) {
        if (!state.timer || state.timer->isActive())
            return;
        state.timer->start();
        ++state.timesStarted;
    });
}

void DisplayLink::stop()
{
    d->onMain([](State& state) {
        if (state.timer)
            state.timer->stop();
    });
}

void DisplayLink::invalidate()
{
    {
        std::lock_guard lock(d->mutex);
        d->callback = nullptr;
    }
    stop();
}

void DisplayLink::tick()
{
    d->fire();
}

bool DisplayLink::isRunning() const
{
    return d->timer && d->timer->isActive();
}

int DisplayLink::timesStarted() const
{
    return d->timesStarted;
}
