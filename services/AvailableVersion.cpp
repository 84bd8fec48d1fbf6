#include "services/AvailableVersion.h"

#include "platform/Localized.h"
#include "services/UpdateDownload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <cmath>

namespace {
Error feedError(const QString& reason)
{
    return Error(localized("The update information could not be read: %@", "version feed error", reason));
}
} // namespace

AvailableVersion& AvailableVersion::shared()
{
    static AvailableVersion record;
    return record;
}

Expected<AvailableVersion> AvailableVersion::fromFeed(const QByteArray& bytes)
{
    if (bytes.size() > maximumFeedSize)
        return feedError(
            localized("it is larger than %@ bytes", "version feed error", QString::number(maximumFeedSize)));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return feedError(parseError.errorString());
    if (!document.isObject())
        return feedError(localized("it is not an object", "version feed error"));
    const QJsonObject object = document.object();

    AvailableVersion version;
    version.didOnlineCheck = true;
    const QJsonValue build = object.value(QLatin1String("build"));
    if (!build.isUndefined() && !build.isNull()) {
        const double number = build.toDouble(-1);
        // Whole numbers a double holds exactly.
        if (!build.isDouble() || number < 0 || number > 9007199254740992.0 || std::floor(number) != number)
            return feedError(localized("its build is not a whole number", "version feed error"));
        version.versionBuild = qint64(number);
    }
    const QJsonValue number = object.value(QLatin1String("version"));
    if (!number.isString() || number.toString().trimmed().isEmpty() || number.toString().size() > maximumVersionLength)
        return feedError(localized("it names no version", "version feed error"));
    version.versionNumber = number.toString().trimmed();
    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isString())
        return feedError(localized("its notes are not text", "version feed error"));
    version.versionNotes = notes.toString();
    const QJsonValue beta = object.value(QLatin1String("beta"));
    if (!beta.isUndefined() && !beta.isBool())
        return feedError(localized("its beta flag is not a Boolean", "version feed error"));
    version.versionBeta = beta.toBool(false);
    // The page opens in the browser: only a well-formed HTTPS address is taken.
    const QUrl link(object.value(QLatin1String("link")).toString(), QUrl::StrictMode);
    if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty())
        version.versionLink = link.toString(QUrl::FullyEncoded);
    // The package is fetched and installed: only an HTTPS address with its hash; without both the page stays.
    const QUrl package(object.value(QLatin1String("package")).toString(), QUrl::StrictMode);
    const QString hash = object.value(QLatin1String("sha256")).toString().trimmed().toLower();
    if (UpdateDownload::isUsablePackageAddress(package) && UpdateDownload::isSha256Hex(hash)) {
        version.versionPackage = package.toString(QUrl::FullyEncoded);
        version.versionHashZIP = hash;
        const QJsonValue size = object.value(QLatin1String("size"));
        const double bytes = size.toDouble(-1);
        if (size.isDouble() && bytes >= 1 && bytes <= double(UpdateDownload::maximumBytes) && std::floor(bytes) == bytes)
            version.versionPackageSize = qint64(bytes);
    }
    return version;
}
