#include "platform/Dispatch.h"

#include "platform/Sanitizers.h"
#include "platform/ThreadPoolWork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

namespace {
std::atomic<bool> mainQueueClosed = false;

// Null once the application's end has begun (closeMainQueue) or without an application object: background work
// that reports back while the application ends (a timeline still loading when the analyst quits; the end waits for
// the pooled threads) has no main loop left to run on, so its report is dropped, said once in the log, and a
// worker's question to the main thread returns unanswered instead of deadlocking with that wait.
QObject* mainContext()
{
    auto* app = mainQueueClosed.load() ? nullptr : QCoreApplication::instance();
    if (!app) {
        static std::once_flag said;
        std::call_once(said, [] { qWarning("runOnMain: no application any more; work for the main thread is dropped"); });
    }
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

#if defined(QUORLANE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>

namespace {
// Qt is not built with ThreadSanitizer, so the sanitizer cannot see the futex mutex that orders two threads'
// posts into a thread's event queue; posting under a mutex of ours shows it that order.
std::mutex postOrder;
// Nor the count by which Qt lets go of a posted call: emptying the call's holder on the thread that ran it comes
// before the holder's end on whichever thread that falls.
void releaseEmptied(void* holder) { __tsan_release(holder); }
void acquireEmptied(void* holder) { __tsan_acquire(holder); }
} // namespace
#else
namespace {
void releaseEmptied(void*) { }
void acquireEmptied(void*) { }
} // namespace
#endif

void runOnThreadOf(QObject* context, std::function<void()> work)
{
#if defined(QUORLANE_THREAD_SANITIZER)
    std::lock_guard<std::mutex> ordered(postOrder);
    work = orderedHandOff(std::move(work));
    releaseHandOff();
#endif
    // The work, and what it holds, ends on the thread that ran it: Qt lets go of its copy of the call wherever
    // the last reference to it falls, which may be the posting thread once the call has run.
    auto held = std::shared_ptr<std::function<void()>>(new std::function<void()>(std::move(work)),
        [](std::function<void()>* emptied) {
            acquireEmptied(emptied);
            delete emptied;
        });
    QMetaObject::invokeMethod(
        context,
        [held] {
            std::function<void()> run = std::move(*held);
            *held = nullptr;
            releaseEmptied(held.get());
            run();
        },
        Qt::QueuedConnection);
}

void runOnMain(std::function<void()> work)
{
    if (QObject* context = mainContext())
        runOnThreadOf(context, std::move(work));
}

void runInNextTurn(std::function<void()> work)
{
    QObject* context = mainContext();
    if (!context)
        return;
    auto* next = new QTimer(context);
    next->setSingleShot(true);
    QObject::connect(next, &QTimer::timeout, next, [next, work = std::move(work)] {
        next->deleteLater();
        work();
    });
    next->start(0);
}

void closeMainQueue()
{
    mainQueueClosed = true;
}

void runOnMainSync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    if (QObject* context = mainContext())
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}
