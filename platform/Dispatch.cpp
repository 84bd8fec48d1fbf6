#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {
QObject* mainContext()
{
    auto* app = QCoreApplication::instance();
    Q_ASSERT_X(app, "runOnMain", "needs a QCoreApplication");
    return app;
}
} // namespace

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertMainThread([[maybe_unused]] const char* where)
{
    // Without an application object there is no main loop to be on.
    Q_ASSERT_X(!QCoreApplication::instance() || isMainThread(), where, "called off the main thread");
}

void runOnMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(mainContext(), std::move(work), Qt::QueuedConnection);
}

void runOnMainSync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(mainContext(), work, Qt::BlockingQueuedConnection);
}
