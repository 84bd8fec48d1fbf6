/*
 * Starts this same program again to create temporaries and then kill itself, so that no destructor
 * removes them. make() passes three arguments per request after a flag; makeWhenAsked() decodes
 * them in the child and reports each path as a prefixed line on standard error, which make()
 * collects. Both sides must keep to the same flag, prefix and argument order.
 */
#include "tests/common/KilledLeftovers.h"

#include "platform/SiblingTemporary.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char askingFlag[] = "--make-killed-leftovers";
constexpr char madePrefix[] = "leftover made: ";

} // namespace

QStringList KilledLeftovers::make(const std::vector<Wanted>& wanted)
{
    QStringList arguments { QString::fromLatin1(askingFlag) };
    // A request to save a folder at /t/a becomes "save", "folder", "/t/a". "committed" takes
    // precedence over the folder flag.
    for (const Wanted& each : wanted)
        arguments << (each.purpose == AtomicFile::Purpose::save ? QStringLiteral("save") : QStringLiteral("export"))
                  << (each.committed ? QStringLiteral("committed")
                                     : each.folder ? QStringLiteral("folder")
                                                   : QStringLiteral("file"))
                  << each.target;
    // Its home is this run's (inherited), so it records what it makes in the same register.
    const ProgramRun run = runProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), arguments,
        scaledMs(60000));
    QStringList made;
    for (const QByteArray& line : run.standardError.split('\n'))
        if (line.startsWith(madePrefix))
            made << QString::fromUtf8(line.mid(qsizetype(std::strlen(madePrefix))));
    // With a path missing, the rest could no longer be matched to the requests by position, so
    // none are returned.
    if (made.size() != qsizetype(wanted.size())) {
        std::fprintf(stderr, "the leftovers' maker said: %s\n", run.standardError.constData());
        return {};
    }
    return made;
}

void KilledLeftovers::makeWhenAsked(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], askingFlag) != 0)
        return;
    // The data folder of the test run that started this one.
    QStandardPaths::setTestModeEnabled(true);
    // Takes whole groups of three only; an incomplete group at the end is ignored.
    for (int index = 2; index + 2 < argc; index += 3) {
        const auto purpose
            = std::strcmp(argv[index], "save") == 0 ? AtomicFile::Purpose::save : AtomicFile::Purpose::exportFile;
        const bool committed = std::strcmp(argv[index + 1], "committed") == 0;
        // A committed request is built as a folder, whatever its folder flag said.
        const bool folder = committed || std::strcmp(argv[index + 1], "folder") == 0;
        const QString target = QString::fromLocal8Bit(argv[index + 2]);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Never destroyed: nothing takes it away, as nothing does in a process that is killed.
        SiblingTemporary* made = SiblingTemporary::create(target, purpose,
            folder ? SiblingTemporary::Kind::folder : SiblingTemporary::Kind::file).release();
        // No line is printed for a failed request, so make() sees too few paths and returns an
        // empty list.
        if (!made)
            continue;
        const bool written = folder
            ? writeTestFile(QDir(made->path()).filePath(QStringLiteral("videos/match.mp4")), "partial video")
            : ::write(made->descriptor(), "partial", 7) == 7;
        // The commit runs only for committed requests whose contents were written; if it fails,
        // the path goes unreported.
        if (written && (!committed || !made->commit(target)))
            std::fprintf(stderr, "%s%s\n", madePrefix, QFile::encodeName(made->path()).constData());
    }
    // SIGKILL can't be caught and flushes nothing, so the reported paths must be out before it.
    std::fflush(stderr);
    ::kill(::getpid(), SIGKILL);
}
