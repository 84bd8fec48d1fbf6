#include "capture/NetworkCameraConnection.h"

#include "capture/OutputFormat.h"
#include "platform/Dispatch.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "services/Logging.h"
#include "services/SecretStore.h"

#include <QUuid>

namespace {

QString newUniqueID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Where the user information of "scheme://user:password@host/…" lies: from after "://" to the last "@" of the
// authority. Empty when the address has none.
struct UserInfo {
    qsizetype start = 0;
    qsizetype end = 0; // the "@"
    bool present() const { return end > start; }
};

UserInfo userInfoOf(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return {};
    const qsizetype start = scheme + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar end : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype found = url.indexOf(end, start);
        if (found >= 0 && found < authorityEnd)
            authorityEnd = found;
    }
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < start)
        return {};
    return { start, at };
}

} // namespace

NetworkCameraConnection::NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps)
    : url(url)
    , fps(fps)
{
    uniqueID = newUniqueID();
    this->name = name;
}

void NetworkCameraConnection::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<NetworkCameraConnection>(className);
    registry.setClassForArchivedName(QString::fromLatin1(legacyArchivedClassName), className);
}

QString NetworkCameraConnection::addressWithoutPassword(const QString& url, std::optional<QString>* password)
{
    const UserInfo info = userInfoOf(url);
    const qsizetype colon = info.present() ? url.indexOf(QLatin1Char(':'), info.start) : -1;
    if (colon < 0 || colon > info.end) {
        if (password)
            password->reset();
        return url;
    }
    if (password)
        *password = url.mid(colon + 1, info.end - colon - 1);
    return url.left(colon) + url.mid(info.end);
}

QString NetworkCameraConnection::addressWithPassword(const QString& url, const QString& password)
{
    const UserInfo info = userInfoOf(url);
    if (!info.present() || password.isEmpty())
        return url;
    return url.left(info.end) + QLatin1Char(':') + password + url.mid(info.end);
}

void NetworkCameraConnection::encodeWithCoder(KeyedArchiver& coder) const
{
    std::optional<QString> password;
    const QString storedURL = addressWithoutPassword(url, &password);
    auto& secrets = SecretStore::shared();
    if (password) {
        // Without the secret store the password is not kept at all rather than kept in the clear.
        if (!secrets.writeSecret(passwordKey(uniqueID), *password))
            logInternal(QStringLiteral("The password of network camera %1 could not be stored").arg(name),
                QStringLiteral("NetworkCameraConnection.encode"));
    } else {
        secrets.removeSecret(passwordKey(uniqueID));
    }
    coder.encode(QStringLiteral("name"), name);
    coder.encode(QStringLiteral("url"), storedURL);
    coder.encode(QStringLiteral("enabled"), enabled);
    coder.encode(QStringLiteral("selectedVideo"), selectedVideo);
    encodeOutputChoice(coder);
    coder.encode(QStringLiteral("selectedAudio"), selectedAudio);
    if (fps)
        coder.encodeObject(QStringLiteral("fps"), QVariant(*fps));
    coder.encode(QStringLiteral("uniqueID"), uniqueID);
}

std::shared_ptr<NetworkCameraConnection> NetworkCameraConnection::decode(KeyedUnarchiver& coder)
{
    const QString name = decodeText(coder, QStringLiteral("name")).value_or(unknownName());
    const QString url = decodeText(coder, QStringLiteral("url")).value_or(QString());
    std::optional<double> fps;
    const QVariant storedFps = coder.decodeObject(QStringLiteral("fps"));
    if (storedFps.typeId() == QMetaType::Double || storedFps.typeId() == QMetaType::LongLong)
        fps = storedFps.toDouble();

    auto connection = std::make_shared<NetworkCameraConnection>(name, url, fps);
    connection->enabled = coder.decodeBool(QStringLiteral("enabled"));
    connection->selectedVideo = coder.decodeInt(QStringLiteral("selectedVideo"));
    connection->selectedAudio = coder.decodeInt(QStringLiteral("selectedAudio"));
    if (!connection->decodeOutputChoice(coder)) {
        const QVariant index = coder.decodeObject(QStringLiteral("selectedOutputFormatIndex"));
        const auto presets = OutputFormats::all();
        if (index.typeId() == QMetaType::LongLong && index.toLongLong() >= 0
            && index.toLongLong() < qint64(presets.size()))
            connection->setSelectedOutputFormat(presets[std::size_t(index.toLongLong())]);
    }
    if (auto uniqueID = decodeText(coder, QStringLiteral("uniqueID")))
        connection->uniqueID = *uniqueID;
    // An address archived with its password (before passwords moved out) keeps it until it is archived again.
    if (addressWithoutPassword(url) == url) {
        if (const auto password = SecretStore::shared().readSecret(passwordKey(connection->uniqueID)))
            connection->url = addressWithPassword(url, *password);
    }
    return connection;
}

void NetworkCameraConnection::startCameraEngine(std::shared_ptr<CameraEngineDelegate>, Completion completion)
{
    const auto self = std::static_pointer_cast<NetworkCameraConnection>(shared_from_this());
    runOnMain([self, completion = std::move(completion)] {
        const QString text
            = localized("Network cameras cannot be previewed in this version.", "Device selection view warnings/error");
        self->error = text;
        if (completion)
            completion(text);
    });
}
