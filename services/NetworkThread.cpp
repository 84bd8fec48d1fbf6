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

    void post(std::function<void(QNetworkAccessManager&)> work)
    {
        std::unique_lock lock(m_mutex);
        if (!m_context) {
            // First use, or the first since a quit of the main loop ended it (a loop may be run again).
            lock.unlock();
            wait();
            start();
            lock.lock();
            m_ready.wait(lock, [this] { return m_context != nullptr; });
        }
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

} // namespace

void NetworkThread::post(std::function<void(QNetworkAccessManager&)> work)
{
    // Kept for the process: it ends with the application's quit, and its object outlives late posts.
    static Worker* const worker = [] {
        auto* made = new Worker;
        if (auto* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [made] { made->end(); });
        return made;
    }();
    worker->post(std::move(work));
}
