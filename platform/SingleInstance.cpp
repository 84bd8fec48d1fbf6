#include "platform/SingleInstance.h"

#include "platform/InstanceBus.h"
#include "platform/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

namespace {

// The key as a name part: letters and digits only, whatever the key holds.
QString keyPart(const QString& key)
{
    return key.isEmpty() ? QString()
                         : QStringLiteral("K")
            + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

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
    std::unique_ptr<QLockFile> startLock;
    if (!m_socket->path().isEmpty()) {
        startLock = std::make_unique<QLockFile>(m_socket->path() + QStringLiteral(".lock"));
        startLock->setStaleLockTime(30000);
        (void)startLock->tryLock(30000);
    }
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
