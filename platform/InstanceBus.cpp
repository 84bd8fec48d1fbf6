/*
 * Lets one process own a name on the session bus and later starts pass it their documents.
 * registerInstance exports this object and claims the name; handOver is the other side, calling
 * Open or Activate on whichever process holds it. Those calls arrive here as slots and end in
 * documentsReceived. m_registered records whether the name was won, and the destructor gives back
 * only what was. adoptStarterBus has to run before anything else touches the bus.
 */
#include "platform/InstanceBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

namespace {

// A start hands over at once; an instance busy starting answers within this.
constexpr int handOverTimeoutMs = 20000;

} // namespace

InstanceBus::InstanceBus(QString serviceName, QObject* parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
{
}

InstanceBus::~InstanceBus()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath());
    bus.unregisterService(m_serviceName);
}

bool InstanceBus::sessionBusAvailable()
{
    // The variable is tested first, so that sessionBus(), which connects on its first use, is not
    // reached without an address.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

void InstanceBus::adoptStarterBus()
{
    // An address already set wins, and a starter of another type, such as "system", is ignored.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qgetenv("DBUS_STARTER_BUS_TYPE") == "session"
        && !qEnvironmentVariableIsEmpty("DBUS_STARTER_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("DBUS_STARTER_ADDRESS"));
}

QString InstanceBus::objectPath() const
{
    // For example, org.example.App gives /org/example/App. The copy is needed because replace()
    // edits in place.
    return QLatin1Char('/') + QString(m_serviceName).replace(QLatin1Char('.'), QLatin1Char('/'));
}

bool InstanceBus::registerInstance()
{
    if (!sessionBusAvailable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object first, so that whoever finds the name finds it answering.
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // Without queueing, a taken name is refused at once instead of being promised for later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    m_registered = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    // registerObject refuses an occupied path, so an object left exported would make a second
    // attempt fail.
    if (!m_registered)
        bus.unregisterObject(objectPath());
    return m_registered;
}

InstanceBus::HandOver InstanceBus::handOver(const QStringList& paths, QString* failure) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking first tells "nobody is there" from "somebody did not answer"; having no bus counts as
    // nobody.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(m_serviceName).value())
        return HandOver::noInstance;
    QDBusMessage call;
    if (paths.isEmpty()) {
        call = QDBusMessage::createMethodCall(
            m_serviceName, objectPath(), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        QStringList uris;
        for (const QString& path : paths)
            uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(
            m_serviceName, objectPath(), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
        call << uris << QVariantMap();
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, handOverTimeoutMs);
    // A timeout comes back as an error message too, so it ends in failed.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOver::delivered;
    if (failure)
        *failure = reply.errorMessage();
    return HandOver::failed;
}

void InstanceBus::Activate(const QVariantMap& platformData)
{
    (void)platformData;
    emit documentsReceived({});
}

void InstanceBus::Open(const QStringList& uris, const QVariantMap& platformData)
{
    (void)platformData;
    QStringList paths;
    for (const QString& uri : uris) {
        const QUrl url(uri);
        // Only local files: a desktop may pass other schemes, which this application does not open.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // Emitted even when no URI was local; the empty list then looks the same as an Activate.
    emit documentsReceived(paths);
}

void InstanceBus::ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData)
{
    // The application declares no actions: being asked for one brings it forward.
    (void)name;
    (void)parameter;
    Activate(platformData);
}
