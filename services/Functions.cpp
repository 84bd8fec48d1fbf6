#include "services/Functions.h"

#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/PrivateFiles.h"
#include "services/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cmath>
#include <mutex>

#include <unistd.h>

namespace {

QStringList yesNoTitles()
{
    return { localized("Yes", "default yes button for confirm"), localized("No", "default no button for confirm") };
}

// Nobody can be asked: the alert is logged and ends as one closed without a button.
void logUnshown(const QString& message)
{
    logInternal(QStringLiteral("No window to show an alert: ") + message, QStringLiteral("alert"));
}

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Removes a scratch folder only when it is a real folder of this user: a link planted in a shared
// temporary directory must not lead the removal elsewhere.
void removeScratchFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(geteuid())) {
        logInternal(QStringLiteral("Not removing scratch folder that is not ours: ") + path,
            QStringLiteral("clean(callback:)"));
        return;
    }
    QDir(path).removeRecursively();
}

// The fixed folder of the shared temporary folder that earlier versions used: only ever cleaned up, and only when
// it is our own real folder.
QString sharedTemporaryItemsRoot()
{
    return joined(QDir::tempPath(), QStringLiteral("com.Quorlane.TemporaryItems"));
}

std::mutex temporaryItemsMutex;
QString temporaryItemsFolder;

// This run's folder of temporary items, in the user's private scratch folder under a name nobody can guess: not
// the shared temporary folder, where another user could take the name first or plant a link. Made again when it
// is gone; empty when it cannot be made.
QString temporaryItemsRoot()
{
    std::lock_guard lock(temporaryItemsMutex);
    if (!PrivateFiles::isOwnFolder(temporaryItemsFolder))
        temporaryItemsFolder = PrivateFiles::makeScratchFolder(QStringLiteral("TemporaryItems"));
    return temporaryItemsFolder;
}

QString cacheItemsRoot()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caches.isEmpty() ? QString() : joined(caches, QStringLiteral("com.Quorlane.CacheItems"));
}

// Names from users and files are reduced to their last component, so that they cannot lead outside
// the folder.
QString safeFileName(const QString& fileName)
{
    QString name = fileName.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    return name;
}

} // namespace

QString Functions::temporaryItemsURL(const QString& subFolder)
{
    const QString root = temporaryItemsRoot();
    if (root.isEmpty())
        return {};
    if (subFolder.isEmpty())
        return root;
    const QString path = joined(root, safeFileName(subFolder));
    return PrivateFiles::makeFolder(path) && PrivateFiles::isOwnFolder(path) ? path : QString();
}

QString Functions::cacheItemsURL()
{
    const QString path = cacheItemsRoot();
    if (path.isEmpty() || !PrivateFiles::makeFolder(path))
        return {};
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(geteuid()))
        return {};
    // An earlier version made it with the umask's mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void Functions::clean(std::function<void()> callback)
{
    runOnMain([callback = std::move(callback)] {
        logInternal(QStringLiteral("Cleaning..."), QStringLiteral("clean(callback:)"));
        removeScratchFolder(sharedTemporaryItemsRoot());
        {
            std::lock_guard lock(temporaryItemsMutex);
            if (PrivateFiles::isOwnFolder(temporaryItemsFolder))
                removeScratchFolder(temporaryItemsFolder);
            temporaryItemsFolder.clear();
        }
        if (const QString cache = cacheItemsRoot(); !cache.isEmpty())
            removeScratchFolder(cache);
        // Not the whole scratch folder: another running instance may be using its own part.
        PrivateFiles::removeUnusedScratchFolders();
        if (callback)
            callback();
    });
}

QString Functions::uniqueFileURL(const QString& folder, const QString& fileName, int highestNumber)
{
    highestNumber = std::max(highestNumber, 1);
    QString name = safeFileName(fileName);
    // Each round that finds every numbered name taken draws a new random suffix.
    for (;;) {
        const QString candidate = joined(folder, name);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const bool hasExtension = dot > 0;
        const QString base = hasExtension ? name.left(dot) : name;
        const QString extension = hasExtension ? name.mid(dot + 1) : QString();
        for (int number = 1; number <= highestNumber; ++number) {
            const QString numbered
                = joined(folder, base + QLatin1Char('-') + QString::number(number) + QLatin1Char('.') + extension);
            if (!QFileInfo::exists(numbered) && !QFileInfo(numbered).isSymLink())
                return numbered;
        }
        name = base + QLatin1Char('-') + randomString(4) + QLatin1Char('.') + extension;
        highestNumber = 99;
    }
}

QString Functions::randomString(int length, const QString& alphabet)
{
    QString result;
    if (length <= 0 || alphabet.isEmpty())
        return result;
    result.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        result.append(alphabet.at(qsizetype(random->bounded(quint32(alphabet.size())))));
    return result;
}

QString Functions::timeString(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("00:00:00.000");
    // The fraction is rounded on its own (the difference is exact), and a rounding up to 1000 carries into the
    // second, and so into the minute and hour; the hours stay a double, which no time overflows.
    const double absolute = std::fabs(seconds);
    double whole = std::floor(absolute);
    auto milliseconds = static_cast<int>(std::round((absolute - whole) * 1000));
    if (milliseconds == 1000) {
        whole += 1;
        milliseconds = 0;
    }
    const double withinHour = std::fmod(whole, 3600);
    const double hours = std::round((whole - withinHour) / 3600);
    const int secondsOfHour = static_cast<int>(withinHour);
    return QString::asprintf("%s%02.0f:%02d:%02d.%03d", seconds < 0 && (whole > 0 || milliseconds > 0) ? "-" : "",
        hours, secondsOfHour / 60, secondsOfHour % 60, milliseconds);
}

QString Functions::userDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

int Functions::runModalAlert(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, std::optional<int> width)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->runModalAlert(message, buttonTitles, style, width);
    logUnshown(message);
    return ModalResponse::stop;
}

int Functions::runModalAlertWithDefault(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->runModalAlertWithDefault(message, buttonTitles, style, defaultButton);
    logUnshown(message);
    return ModalResponse::stop;
}

int Functions::runModalAlertWithImage(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, const QImage& image, const QSize& size)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->runModalAlertWithImage(message, buttonTitles, style, image, size);
    logUnshown(message);
    return ModalResponse::stop;
}

void Functions::showMessage(const QString& message, AlertStyle style, QWidget* window, std::function<void()> completion)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->showMessage(message, style, window, std::move(completion));
    logUnshown(message);
    if (completion)
        completion();
}

bool Functions::confirm(const QString& message)
{
    return runModalAlert(message, yesNoTitles(), AlertStyle::informational) == ModalResponse::firstButton;
}

void Functions::confirmAsync(const QString& message, QWidget* window, std::function<void(bool)> completion)
{
    if (!window) {
        const bool yes = confirm(message);
        if (completion)
            completion(yes);
        return;
    }
    showAlertAsync(message, yesNoTitles(), AlertStyle::warning, window, std::move(completion));
}

void Functions::showAlertWithButtons(const QString& message, const QStringList& buttonTitles, AlertStyle style,
    QWidget* window, std::function<void(int)> completion)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->showAlertWithButtons(message, buttonTitles, style, window, std::move(completion));
    logUnshown(message);
    if (completion)
        completion(ModalResponse::stop);
}

void Functions::showAlertAsync(const QString& message, const QStringList& buttonTitles, AlertStyle style,
    QWidget* window, std::function<void(bool)> completion)
{
    showAlertWithButtons(message, buttonTitles, style, window, [completion = std::move(completion)](int answer) {
        if (completion)
            completion(answer == ModalResponse::firstButton);
    });
}

void Functions::askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
    std::function<void(std::optional<QString>)> completion)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->askTextOkCancel(message, text, multiline, window, std::move(completion));
    logUnshown(message);
    if (completion)
        completion(std::nullopt);
}

void Functions::askTextAndColor(const QString& message, const QString& text, const QColor& color, QWidget* window,
    std::function<void(std::optional<QString>, std::optional<QColor>)> completion)
{
    if (Alerts* alerts = Alerts::shared())
        return alerts->askTextAndColor(message, text, color, window, std::move(completion));
    logUnshown(message);
    if (completion)
        completion(std::nullopt, std::nullopt);
}
