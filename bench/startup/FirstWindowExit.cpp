// Preloaded (LD_PRELOAD) into the shipped application and into the bare window alike: it ends the process at the
// first window it exposes, printing the monotonic clock then ("first-window <ns>"), so that the start-up benchmark
// times exec to the first window of both programs the same way without a copy of either's start.
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstWindowExit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isVisible()) {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-window %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                ::_exit(0);
            }
        }
        return false;
    }
};

void installFirstWindowExit()
{
    QCoreApplication::instance()->installEventFilter(new FirstWindowExit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstWindowExit)
