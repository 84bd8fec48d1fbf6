#include "services/NetworkThread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

class Worker final : public QThread {
public:
    Worker() { setObjectName(QStringLiteral("Network")); }

    // Starts the thread at its first use, or the first since a quit of the main loop ended it (a loop may run
    // again). From the main thread.
    void ensureRunning()
    {
        std::unique_lock lock(m_mutex);
        if (m_context)
            return;
        lock.unlock();
        wait();
        start();
        lock.lock();
        m_ready.wait(lock, [this] { return m_context != nullptr; });
    }

    void post(std::function<void(QNetworkAccessManager&)> work)
    {
        ensureRunning();
        std::lock_guard lock(m_mutex);
        QMetaObject::invokeMethod(
            m_context, [manager = m_manager, work = std::move(work)] { work(*manager); }, Qt::QueuedConnection);
    }

    void end()
    {
        quit();
        wait();
    }

private:
    void run() override
    {
        // Made and destroyed here, so that the manager's sockets and replies belong to this thread.
        QNetworkAccessManager manager;
        QObject context;
        {
            std::lock_guard lock(m_mutex);
            m_manager = &manager;
            m_context = &context;
        }
        m_ready.notify_all();
        exec();
        std::lock_guard lock(m_mutex);
        m_context = nullptr;
        m_manager = nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    QObject* m_context = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
};

Worker* made = nullptr;

// A program that ends without its main loop's quit (a test program) still ends the thread with its application,
// before the statics its requests use are destroyed.
void endWithTheApplication()
{
    if (made)
        made->end();
}

Worker& worker()
{
    // Kept for the process: it ends with the main loop's quit, and its object outlives late posts.
    static Worker* const worker = [] {
        made = new Worker;
        if (auto* application = QCoreApplication::instance()) {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { made->end(); });
            qAddPostRoutine(endWithTheApplication);
        }
        return made;
    }();
    return *worker;
}

} // namespace

void NetworkThread::post(std::function<void(QNetworkAccessManager&)> work)
{
    worker().post(std::move(work));
}

QThread* NetworkThread::thread()
{
    worker().ensureRunning();
    return &worker();
}
