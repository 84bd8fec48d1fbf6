/*
 * Archives a peer host under three keys and reads it back field by field. Reading checks the
 * stored type of each value and falls back to a default, so decode returns a host even when the
 * archive lacks all three.
 */
#include "remote/RemoteHost.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

RemoteHost::RemoteHost(std::optional<QString> name, QString ip, qint64 port)
    : m_name(std::move(name))
    , m_ip(std::move(ip))
    , m_port(port)
{
}

void RemoteHost::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // Lets callers repeat the call without registering the class twice.
    if (!registry.isRegistered(className))
        registry.registerClass<RemoteHost>(className);
}

std::shared_ptr<RemoteHost> RemoteHost::decode(KeyedUnarchiver& coder)
{
    const QVariant name = coder.decodeObject(QStringLiteral("name"));
    const QVariant ip = coder.decodeObject(QStringLiteral("ip"));
    const QVariant port = coder.decodeObject(QStringLiteral("port"));
    // Types are matched strictly, without conversion: a port archived as the text "8080" becomes
    // 0, not 8080.
    return std::make_shared<RemoteHost>(
        name.typeId() == QMetaType::QString ? std::optional<QString>(name.toString()) : std::nullopt,
        ip.typeId() == QMetaType::QString ? ip.toString() : QString(),
        port.typeId() == QMetaType::LongLong ? port.toLongLong() : 0);
}

void RemoteHost::encodeWithCoder(KeyedArchiver& coder) const
{
    // An absent name leaves its key out, and decode turns that back into no name.
    if (m_name)
        coder.encode(QStringLiteral("name"), *m_name);
    coder.encode(QStringLiteral("ip"), m_ip);
    coder.encode(QStringLiteral("port"), m_port);
}
