#include "export/ExportTemporaryFile.h"

#include "services/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <signal.h>

namespace {

const QString temporarySuffix = QStringLiteral(".quorlane-export");

const QRegularExpression& temporaryNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(\\d+)-\\d+\\.quorlane-export$"));
    return pattern;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString ExportTemporaryFile::pathFor(const QString& target)
{
    static std::atomic<int> counter { 0 };
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.%2-%3%4")
                                   .arg(info.fileName())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(++counter)
                                   .arg(temporarySuffix));
}

std::optional<QString> ExportTemporaryFile::commit(const QString& temporary, const QString& target)
{
    // rename(2) replaces an existing target atomically: a reader sees the old file or the new one, never a part.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return std::nullopt;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(temporary);
    return reason;
}

bool ExportTemporaryFile::isTemporaryName(const QString& fileName)
{
    return temporaryNamePattern().match(fileName).hasMatch();
}

int ExportTemporaryFile::removeStale(const QString& folder)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList({ QStringLiteral(".*") + temporarySuffix },
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto match = temporaryNamePattern().match(name);
        if (!match.hasMatch() || processRuns(match.captured(1).toLongLong()))
            continue;
        if (QFile::remove(QDir(folder).filePath(name))) {
            ++removed;
            logInternal(QStringLiteral("VideoExporter"), QStringLiteral("Removed the unfinished export ") + name);
        }
    }
    return removed;
}
