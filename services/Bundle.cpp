#include "services/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {
std::mutex registeredMutex;
std::optional<QVariantMap> registered;
QString registeredResourceFolder;

const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString buildVersionKey = QStringLiteral("CFBundleVersion");
const QString displayNameKey = QStringLiteral("CFBundleDisplayName");
} // namespace

Bundle::Bundle(QVariantMap info)
    : m_info(std::move(info))
{
}

Bundle Bundle::main()
{
    {
        std::lock_guard lock(registeredMutex);
        if (registered)
            return Bundle(*registered);
    }
    QVariantMap info;
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        info.insert(shortVersionKey, version);
    return Bundle(info);
}

void Bundle::registerMainInfo(const QVariantMap& info)
{
    std::lock_guard lock(registeredMutex);
    registered = info;
}

std::optional<QString> Bundle::infoText(const QString& key) const
{
    const auto found = m_info.constFind(key);
    if (found == m_info.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

std::optional<QString> Bundle::shortVersion() const
{
    return infoText(shortVersionKey);
}

std::optional<QString> Bundle::buildVersion() const
{
    return infoText(buildVersionKey);
}

QString Bundle::displayName() const
{
    return infoText(displayNameKey).value_or(QStringLiteral("Quorlane"));
}

void Bundle::registerResourceFolder(const QString& folder)
{
    std::lock_guard lock(registeredMutex);
    registeredResourceFolder = folder;
}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& extension)
{
    // Only a plain name: a resource never lies outside its folder.
    const QString fileName = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    QStringList folders;
    {
        std::lock_guard lock(registeredMutex);
        if (!registeredResourceFolder.isEmpty())
            folders.append(registeredResourceFolder);
    }
    if (QCoreApplication::instance()) {
        const QDir executable(QCoreApplication::applicationDirPath());
        folders.append(executable.filePath(QStringLiteral("resources")));
        folders.append(executable.filePath(QStringLiteral("../resources")));
        // An installed tree: bin/ beside share/quorlane.
        folders.append(executable.filePath(QStringLiteral("../share/quorlane")));
    }
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(fileName));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return std::nullopt;
}
