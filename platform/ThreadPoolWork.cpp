#include "platform/ThreadPoolWork.h"

#include "platform/Dispatch.h"
#include "platform/Sanitizers.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

#if defined(QUORLANE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>

namespace {
char handOffs;
} // namespace
#endif

std::function<void()> orderedHandOff(std::function<void()> work)
{
#if defined(QUORLANE_THREAD_SANITIZER)
    return [work = std::move(work)] {
        __tsan_acquire(&handOffs);
        work();
    };
#else
    return work;
#endif
}

void releaseHandOff()
{
#if defined(QUORLANE_THREAD_SANITIZER)
    __tsan_release(&handOffs);
#endif
}

namespace {

// Made before the release: from then on only the pool (inside Qt) touches the task until it runs.
QRunnable* handedTask(std::function<void()> work)
{
    QRunnable* task = QRunnable::create(orderedHandOff(std::move(work)));
    releaseHandOff();
    return task;
}

// As Qt does for its own pool at the application object's end, with the main queue closed first: a worker asking
// the main thread, which waits here, would never be answered.
void endWithTheApplication()
{
    closeMainQueue();
    (void)waitForThreadPool();
}

QThreadPool& workPool()
{
    static QThreadPool pool;
    // A pool made without an application waits when the statics go.
    static const bool endsWithTheApplication
        = QCoreApplication::instance() && (qAddPostRoutine(endWithTheApplication), true);
    (void)endsWithTheApplication;
    return pool;
}

} // namespace

void startOnThreadPool(std::function<void()> work)
{
    workPool().start(handedTask(std::move(work)));
}

bool tryStartOnThreadPool(std::function<void()> work)
{
    QRunnable* task = handedTask(std::move(work));
    if (workPool().tryStart(task))
        return true;
    delete task;
    return false;
}

bool waitForThreadPool(int msecs)
{
    return workPool().waitForDone(msecs);
}
