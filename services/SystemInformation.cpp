#include "services/SystemInformation.h"

#include "services/LocalizedString.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VersionNumber.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUuid>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
QString readTrimmedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// The application's own key for deriving its machine identity, so the identity it sends cannot be traced back
// to the machine identity other programs see.
const QByteArray applicationIdentityKey = QByteArray::fromHex("9a19a28b547b443b9e48496be09a68b2");

std::optional<QString> identityFromMachineId(const QString& machineIdPath)
{
    const QString text = readTrimmedFile(machineIdPath);
    const QByteArray machineId = QByteArray::fromHex(text.toLatin1());
    if (text.size() != 32 || machineId.size() != 16 || machineId.count('\0') == 16)
        return std::nullopt;
    // Qt's own HMAC: the identity is read at every start, and OpenSSL is loaded only where it is first needed.
    QByteArray digest = QMessageAuthenticationCode::hash(applicationIdentityKey, machineId, QCryptographicHash::Sha256);
    if (digest.size() < 16)
        return std::nullopt;
    // Shaped as a random (version 4) UUID.
    digest[6] = (digest[6] & 0x0f) | 0x40;
    digest[8] = (digest[8] & 0x3f) | 0x80;
    const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(digest.constData(), 16));
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString storedIdentity()
{
    const QString key = QString::fromLatin1(PreferenceIdentifier::General::UUID);
    const QString stored = Preferences::getString(key, QString());
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    Preferences::set(key, made);
    return made;
}

QString trimDecimal(QString number)
{
    const QChar point = QLocale().decimalPoint().front();
    if (number.contains(point)) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(1);
    }
    return number;
}
} // namespace

QString appVersionString(const Bundle& bundle)
{
    return bundle.shortVersion().value_or(QStringLiteral("0.0.0")) + QStringLiteral(" (")
        + bundle.buildVersion().value_or(QStringLiteral("0")) + QLatin1Char(')');
}

qint64 buildNumber(const Bundle& bundle)
{
    return readInteger(bundle.buildVersion().value_or(QStringLiteral("0"))).value_or(0);
}

QString osVersionString(int major, int minor, int patch, const QString& build)
{
    QString version = QStringLiteral("Version %1.%2").arg(major).arg(minor);
    if (patch > 0)
        version += QStringLiteral(".%1").arg(patch);
    return version + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString osVersionString()
{
    const QStringList parts = QSysInfo::productVersion().split(u'.');
    auto part = [&](int index) { return index < parts.size() ? parts.at(index).toInt() : 0; };
    return osVersionString(part(0), part(1), part(2), QSysInfo::kernelVersion());
}

QString deviceIdentifier(const QString& machineIdPath)
{
    if (const std::optional<QString> identity = identityFromMachineId(machineIdPath))
        return *identity;
    return storedIdentity();
}

QString deviceIdentifier()
{
    return deviceIdentifier(QStringLiteral("/etc/machine-id"));
}

QString hardwareModel()
{
    QString model = readTrimmedFile(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (model.isEmpty())
        model = readTrimmedFile(QStringLiteral("/proc/device-tree/model")).remove(QChar(0));
    return model;
}

QString processorCountDescription()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    return QStringLiteral("%1/%2 Cores").arg(online).arg(configured);
}

std::optional<qint64> freeDiskSpace(const QString& path)
{
    struct statvfs info { };
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0) {
        logInternal(QStringLiteral("freeSpace"), QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QString byteCountDescription(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return localized("Zero KB", "Byte count of nothing");
    if (bytes == 1)
        return localized("1 byte", "Byte count of one byte");
    if (bytes > -1000 && bytes < 1000)
        return localized("%@ bytes", "Byte count below a kilobyte", locale.toString(bytes));
    static const char* const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while ((value >= 999.5 || value <= -999.5) && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes to one decimal, larger units to two; trailing zeros dropped.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    return trimDecimal(locale.toString(value, 'f', decimals)) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString freeDiskSpaceDescription()
{
    if (const std::optional<qint64> free = freeDiskSpace(QStringLiteral("/")))
        return byteCountDescription(*free);
    return localizedString("Unknown", "Unknown name for item");
}

std::optional<QString> cpuArchitecture()
{
    struct utsname identification { };
    if (uname(&identification) != 0)
        return std::nullopt;
    const QByteArray machine(identification.machine);
    for (const char c : machine) {
        if (static_cast<unsigned char>(c) > 0x7f)
            return std::nullopt;
    }
    QString text = QString::fromLatin1(machine);
    while (!text.isEmpty() && text.front().category() == QChar::Other_Control)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().category() == QChar::Other_Control)
        text.chop(1);
    return text;
}

QString languageCode()
{
    const QLocale::Language language = QLocale::system().language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("unavailable");
    return QLocale::languageToCode(language);
}

QString regionCode()
{
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return QStringLiteral("unavailable");
    return QLocale::territoryToCode(territory);
}

QStringList localIPAddresses(bool ipv4Only)
{
    QStringList result;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return result;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr || !(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK))
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        char host[NI_MAXHOST];
        const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString address = QString::fromLatin1(host);
        if (address.startsWith(QLatin1String("fe80::")))
            continue;
        if (family == AF_INET)
            result.append(address);
        else if (!ipv4Only)
            result.prepend(address);
    }
    freeifaddrs(interfaces);
    return result;
}

void fetchJSONCompletion(const std::optional<QByteArray>& body, std::optional<int> httpStatus, bool failed,
    const std::function<void(std::optional<QString>)>& completion)
{
    if (failed || httpStatus != 200 || !body || body->isEmpty()) {
        completion(std::nullopt);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    const QJsonValue ip = document.object().value(QStringLiteral("ip"));
    if (!document.isObject() || !ip.isString()) {
        completion(std::nullopt);
        return;
    }
    completion(ip.toString());
}

void fetchJSONCompletion(QNetworkReply* reply, const std::function<void(std::optional<QString>)>& completion)
{
    if (!reply) {
        completion(std::nullopt);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<int> httpStatus;
    if (status.isValid())
        httpStatus = status.toInt();
    fetchJSONCompletion(reply->readAll(), httpStatus, reply->error() != QNetworkReply::NoError, completion);
}
