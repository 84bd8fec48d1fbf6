#include "capture/NetworkCameraConnection.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"

#include <QUuid>

namespace {

QString newUniqueID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A field missing or of another kind falls back to its default instead of failing the whole archive.
std::optional<QString> stringField(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

NetworkCameraConnection::NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps)
    : uniqueID(newUniqueID())
    , name(name)
    , url(url)
    , fps(fps)
{
}

void NetworkCameraConnection::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<NetworkCameraConnection>(className);
    registry.setClassForArchivedName(QString::fromLatin1(legacyArchivedClassName), className);
}

void NetworkCameraConnection::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("name"), name);
    coder.encode(QStringLiteral("url"), url);
    coder.encode(QStringLiteral("enabled"), enabled);
    coder.encode(QStringLiteral("selectedVideo"), selectedVideo);
    coder.encode(QStringLiteral("selectedOutputFormat"), selectedOutputFormatName);
    coder.encode(QStringLiteral("selectedOutputCodec"), selectedOutputCodecName);
    coder.encode(QStringLiteral("selectedAudio"), selectedAudio);
    if (fps)
        coder.encodeObject(QStringLiteral("fps"), QVariant(*fps));
    coder.encode(QStringLiteral("uniqueID"), uniqueID);
}

std::shared_ptr<NetworkCameraConnection> NetworkCameraConnection::decode(KeyedUnarchiver& coder)
{
    const QString name
        = stringField(coder, QStringLiteral("name")).value_or(localized("Unknown", "Unknown name for item"));
    const QString url = stringField(coder, QStringLiteral("url")).value_or(QString());
    std::optional<double> fps;
    const QVariant storedFps = coder.decodeObject(QStringLiteral("fps"));
    if (storedFps.typeId() == QMetaType::Double || storedFps.typeId() == QMetaType::LongLong)
        fps = storedFps.toDouble();

    auto connection = std::make_shared<NetworkCameraConnection>(name, url, fps);
    connection->enabled = coder.decodeBool(QStringLiteral("enabled"));
    connection->selectedVideo = coder.decodeInt(QStringLiteral("selectedVideo"));
    connection->selectedAudio = coder.decodeInt(QStringLiteral("selectedAudio"));
    if (auto format = stringField(coder, QStringLiteral("selectedOutputFormat")))
        connection->selectedOutputFormatName = *format;
    if (auto codec = stringField(coder, QStringLiteral("selectedOutputCodec")))
        connection->selectedOutputCodecName = *codec;
    if (auto uniqueID = stringField(coder, QStringLiteral("uniqueID")))
        connection->uniqueID = *uniqueID;
    return connection;
}
