#include "platform/ThreadPoolWork.h"

#include <QRunnable>
#include <QThreadPool>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

namespace {
char handOffs;
} // namespace
#endif

std::function<void()> orderedHandOff(std::function<void()> work)
{
#if defined(__SANITIZE_THREAD__)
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
#if defined(__SANITIZE_THREAD__)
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

} // namespace

void startOnThreadPool(std::function<void()> work)
{
    QThreadPool::globalInstance()->start(handedTask(std::move(work)));
}

bool tryStartOnThreadPool(std::function<void()> work)
{
    QRunnable* task = handedTask(std::move(work));
    if (QThreadPool::globalInstance()->tryStart(task))
        return true;
    delete task;
    return false;
}
