#include "services/FileVersionHeader.h"

#include "services/SystemInformation.h"
#include "services/VersionNumber.h"

namespace {
QJsonObject nameAndVersion(const QString& name, const QString& version)
{
    return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("version"), version } };
}
} // namespace

QJsonObject fileVersionHeader()
{
    return QJsonObject {
        { QStringLiteral("application"), nameAndVersion(QStringLiteral("Quorlane"), appVersionString()) },
        { QStringLiteral("platform"), nameAndVersion(QStringLiteral("Linux"), osVersionString()) },
    };
}

bool isWrittenByNewerVersion(const QJsonObject& header)
{
    return isWrittenByNewerVersion(header, appVersionString());
}

bool isWrittenByNewerVersion(const QJsonObject& header, const QString& runningVersion)
{
    const QJsonObject application = header.value(QStringLiteral("application")).toObject();
    if (application.value(QStringLiteral("name")).toString() != QLatin1String("Quorlane"))
        return false;
    const QString documentVersion = application.value(QStringLiteral("version")).toString();
    return VersionNumber::fromText(runningVersion) < VersionNumber::fromText(documentVersion);
}
