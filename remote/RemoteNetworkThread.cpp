#include "remote/RemoteNetworkThread.h"

#include "platform/ThreadPoolWork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <mutex>

namespace {

struct Running {
    std::mutex mutex;
    QThread* thread = nullptr;
    QObject* context = nullptr;
    bool routineAdded = false;
    // The application whose end stopped the thread: nothing starts it again while that object goes.
    const QCoreApplication* stoppedFor = nullptr;
};

Running& running()
{
    static Running shared;
    return shared;
}

// Runs as the application object is destroyed: the loop ends, the sockets left go with the context on their own
// thread, and the thread is joined before Qt's own state goes.
void stopThread()
{
    auto& state = running();
    QThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> locked(state.mutex);
        thread = state.thread;
        state.thread = nullptr;
        state.context = nullptr;
        state.routineAdded = false;
        state.stoppedFor = QCoreApplication::instance();
    }
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}

// Under the lock; starts the thread the first time.
QObject* contextLocked(Running& state)
{
    if (state.context)
        return state.context;
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()
        || QCoreApplication::instance() == state.stoppedFor)
        return nullptr;
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("com.Quorlane.remoteNetwork"));
    auto* context = new QObject();
    context->moveToThread(thread);
    // Emitted on the thread itself as its loop ends: the context and the sockets under it are deleted there.
    QObject::connect(thread, &QThread::finished, context, [context] { delete context; }, Qt::DirectConnection);
    thread->start();
    state.thread = thread;
    state.context = context;
    if (!state.routineAdded) {
        qAddPostRoutine(stopThread);
        state.routineAdded = true;
    }
    return context;
}

} // namespace

void RemoteNetworkThread::post(std::function<void()> work)
{
    auto& state = running();
    std::lock_guard<std::mutex> locked(state.mutex);
    QObject* context = contextLocked(state);
    if (!context)
        return;
    runOnThreadOf(context, std::move(work));
}

QObject* RemoteNetworkThread::context()
{
    auto& state = running();
    std::lock_guard<std::mutex> locked(state.mutex);
    return contextLocked(state);
}

QThread* RemoteNetworkThread::thread()
{
    auto& state = running();
    std::lock_guard<std::mutex> locked(state.mutex);
    contextLocked(state);
    return state.thread;
}

bool RemoteNetworkThread::isCurrent()
{
    auto& state = running();
    std::lock_guard<std::mutex> locked(state.mutex);
    return state.thread && QThread::currentThread() == state.thread;
}
