/*
 * Asks xdg-mime which application handles Debian packages and hands the file to the desktop only
 * when one is named. Otherwise the caller can show the shell command built here, which is returned
 * as text and not run.
 */
#include "services/DebianPackageInstaller.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int debianInstallerQueryMilliseconds = 3000;

// The desktop file that handles Debian packages, or empty.
QString debianPackageHandler()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/vnd.debian.binary-package") });
    // False also when the program did not start. With the second wait after kill(), the calling
    // thread can be held for about six seconds.
    if (!query.waitForFinished(debianInstallerQueryMilliseconds)) {
        query.kill();
        query.waitForFinished(debianInstallerQueryMilliseconds);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace

bool DebianPackageInstaller::open(const QString& package)
{
    if (debianPackageHandler().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(package));
}

QString DebianPackageInstaller::command(const QString& package)
{
    QString quoted = package;
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes it'\''s.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("sudo apt install '") + quoted + QLatin1Char('\'');
}
