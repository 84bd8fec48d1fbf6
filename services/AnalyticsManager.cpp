#include "services/AnalyticsManager.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

std::optional<QString> AnalyticsManager::analyticsFolderURL()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return QDir(data).filePath(QStringLiteral("com.Quorlane/Analytics"));
}

void AnalyticsManager::createAnalyticsFolder()
{
    if (const auto folder = analyticsFolderURL())
        PrivateFiles::makeFolder(*folder);
}

QStringList AnalyticsManager::sessionFileURLs()
{
    const auto folder = analyticsFolderURL();
    if (!folder)
        return {};
    const QDir dir(*folder);
    QStringList files;
    for (const QString& name :
        dir.entryList({ QStringLiteral("*.") + QLatin1String(sessionExtension) }, QDir::Files | QDir::Hidden))
        files << dir.filePath(name);
    return files;
}
