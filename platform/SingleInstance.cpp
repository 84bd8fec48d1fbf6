#include "platform/SingleInstance.h"

#include "platform/InstanceBus.h"
#include "platform/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The key as a name part: letters and digits only, whatever the key holds.
QString keyPart(const QString& key)
{
    return key.isEmpty() ? QString()
                         : QStringLiteral("K")
            + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Held while a start decides whether it is the instance. An advisory lock on a file that stays: the kernel releases
// it when the holder ends, however it ends, so a start never waits for a stale holder, and taking it writes nothing
// to the disk (a lock file's contents would be synced before the first window could show).
class StartLock {
public:
    StartLock(const QString& path, int waitMs)
    {
        m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor < 0)
            return;
        // A holder that does not let go within the wait (stopped in a debugger) no longer keeps this start back.
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && waited.elapsed() < waitMs)
            QThread::msleep(5);
    }
    ~StartLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_descriptor = -1;
};

} // namespace

SingleInstance::SingleInstance(const QString& applicationId, const QString& key, QObject* parent)
    : QObject(parent)
    , m_applicationId(applicationId)
    , m_key(key)
{
    const QString part = keyPart(key);
    m_bus = new InstanceBus(part.isEmpty() ? applicationId : applicationId + QLatin1Char('.') + part, this);
    // Short: a socket's whole path must fit in 107 bytes.
    const QString base = applicationId.section(QLatin1Char('.'), -1).toLower() + QStringLiteral("-instance");
    m_socket = new InstanceSocket(part.isEmpty() ? base : base + QLatin1Char('-') + part, this);
    connect(m_bus, &InstanceBus::documentsReceived, this, &SingleInstance::documentsReceived);
    connect(m_socket, &InstanceSocket::documentsReceived, this, &SingleInstance::documentsReceived);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFromEnvironment()
{
    return qEnvironmentVariable("QUORLANE_INSTANCE_KEY");
}

SingleInstance::Start SingleInstance::start(const QStringList& paths)
{
    // Two starts at the same moment: one decides at a time, so that exactly one becomes the instance.
    std::optional<StartLock> startLock;
    if (!m_socket->path().isEmpty())
        startLock.emplace(m_socket->path() + QStringLiteral(".lock"), 30000);
    const auto handedOver = [&](auto outcome, auto delivered, auto failed, const QString& failure) {
        if (outcome == delivered)
            return Start::handedOver;
        if (outcome == failed) {
            m_failure = failure;
            return Start::failed;
        }
        return Start::first;
    };
    QString failure;
    // Started by the bus (the desktop opening a document through it): the call waits for this process to take the
    // name.
    InstanceBus::adoptStarterBus();
    Start outcome = handedOver(m_socket->handOver(paths, &failure), InstanceSocket::HandOver::delivered,
        InstanceSocket::HandOver::failed, failure);
    if (outcome != Start::first)
        return outcome;
    if (InstanceBus::sessionBusAvailable() && !m_bus->registerInstance()) {
        outcome = handedOver(
            m_bus->handOver(paths, &failure), InstanceBus::HandOver::delivered, InstanceBus::HandOver::failed, failure);
        if (outcome != Start::first)
            return outcome;
        // The name's holder went between the two calls: take it now.
        (void)m_bus->registerInstance();
    }
    if (!m_socket->listen(&failure))
        qWarning().noquote() << "The instance socket does not listen:" << failure;
    return Start::first;
}

void SingleInstance::startAnyway()
{
    QString failure;
    if (!m_socket->listen(&failure))
        qWarning().noquote() << "The instance socket does not listen:" << failure;
}
