#include "tests/common/TestSupport.h"

#include <cerrno>

#include "platform/DocumentController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Wakes the main event loop every few milliseconds while a test waits in it: the wait sleeps until an event comes
// or the timer fires, so that a condition another thread makes true without an event is still seen soon, and a
// long wait no longer polls a thousand times a second (which, over a whole suite, kept a core busy).
class WakeTimer {
public:
    WakeTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(intervalMs);
        m_pass.start();
    }

    // Sleeps until an event comes (or the timer fires), then delivers every event waiting, as a pass of the old
    // polling loop did. At most one pass a millisecond: an event source that is always ready would otherwise spin.
    void waitForEvents()
    {
        if (m_pass.nsecsElapsed() < 1000000)
            QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_pass.restart();
    }

private:
    static constexpr int intervalMs = 5;
    QTimer m_timer;
    QElapsedTimer m_pass;
};

// The first of `base`, "<base>-2", "<base>-3", … that no running program holds, made and held from here on: a lock
// on a file in it that ends with the program (the descriptor stays open, and no child inherits it). Two runs of
// the same program at once (two filters in two terminals, copies of one shard beside each other) get two homes,
// where they shared one and took each other's files; runs one after another keep reusing the first.
QString claimHomeFolder(const QString& base)
{
    for (int number = 1;; ++number) {
        const QString home = number == 1 ? base : base + QLatin1Char('-') + QString::number(number);
        QDir().mkpath(home);
        const int descriptor
            = ::open(QFile::encodeName(home + QStringLiteral("/.in-use")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            std::fprintf(stderr, "test home %s: %s\n", qPrintable(home), std::strerror(errno));
            std::abort();
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return home;
        ::close(descriptor);
    }
}

} // namespace

void prepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; CI shells have none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/quorlane-tests-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // The application this program starts hands its documents to no running Quorlane of the user's, nor to one
    // another test program started: its instance key is this program's own (children inherit it).
    if (qEnvironmentVariableIsEmpty("QUORLANE_INSTANCE_KEY"))
        qputenv("QUORLANE_INSTANCE_KEY",
            QByteArray("tests-") + program_invocation_short_name + '-' + QByteArray::number(qint64(::getpid())));
    // Settings and data of tests never touch the user's own, nor those of another test program running beside
    // this one (another shard of it, the same program of another checkout, another run of the same): each has a
    // home folder of its own, under which Qt's test paths lie.
    const QByteArray executable = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    // A child of a test program (childTestEnvironment) finds its parent's home from the same shared folder.
    if (qEnvironmentVariableIsEmpty("QUORLANE_TESTS_SHARED_TMPDIR"))
        qputenv("QUORLANE_TESTS_SHARED_TMPDIR", QFile::encodeName(QDir::tempPath()));
    QString home = qEnvironmentVariable("QUORLANE_TESTS_SHARED_TMPDIR") + QStringLiteral("/quorlane-tests-home/")
        + QString::fromLocal8Bit(program_invocation_short_name) + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(executable, QCryptographicHash::Sha1).toHex().left(8));
    if (!qEnvironmentVariableIsEmpty("GTEST_SHARD_INDEX"))
        home += QStringLiteral("-shard") + qEnvironmentVariable("GTEST_SHARD_INDEX");
    // A child that stands for this program started again (a restart after a crash) keeps its home, given to it.
    home = qEnvironmentVariableIsEmpty("QUORLANE_TESTS_HOME") ? claimHomeFolder(home)
                                                               : qEnvironmentVariable("QUORLANE_TESTS_HOME");
    qputenv("HOME", QFile::encodeName(home));
    // The applications tests start log to a journal nobody listens at, never to the machine's (a test that reads
    // the lines binds its own).
    qputenv("QUORLANE_JOURNAL_SOCKET", QFile::encodeName(home + QStringLiteral("/journal.socket")));
    // Crash files and other state of the application lie under the test's home too.
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    // The temporary folder too: the application's scratch folders lie in it, and a program that quits the
    // application cleans them, which would take the files of an export running in another program.
    const QString temporary = home + QStringLiteral("/tmp");
    QDir().mkpath(temporary);
    qputenv("TMPDIR", QFile::encodeName(temporary));
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorlaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("QuorlaneTests"));
}

QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return environment;
}

QProcessEnvironment childTestEnvironmentInThisHome()
{
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QStringLiteral("QUORLANE_TESTS_HOME"), QDir::homePath());
    return environment;
}

QString textOfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString sourceDir()
{
    return QStringLiteral(QUORLANE_SOURCE_DIR);
}

QString fixturesDir()
{
    return QStringLiteral(QUORLANE_SOURCE_DIR "/tests/fixtures");
}

QString fixtureCacheDir()
{
    // QUORLANE_FIXTURE_CACHE_DIR lets the test runs of two builds share the videos made for them (scripts/test).
    const QString shared = qEnvironmentVariable("QUORLANE_FIXTURE_CACHE_DIR");
    return shared.isEmpty() ? QStringLiteral(QUORLANE_FIXTURE_CACHE_DIR) : shared;
}

double testTimeScale()
{
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("QUORLANE_TEST_TIME_SCALE").toDouble(&ok);
        return ok && value >= 1 ? value : 1.0;
    }();
    return scale;
}

int scaledMs(int ms)
{
    return static_cast<int>(std::min(ms * testTimeScale(), double(std::numeric_limits<int>::max())));
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, const char* file, unsigned line)
{
    const int limit = scaledMs(timeoutMs);
    QDeadlineTimer deadline(limit);
    WakeTimer wake;
    while (!condition()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "%s:%u: waited %d ms for the condition, in vain\n", file, line, limit);
            return false;
        }
        wake.waitForEvents();
    }
    return true;
}

bool holdMainThreadUntil(const std::function<bool()>& condition, int timeoutMs, const char* file, unsigned line)
{
    const int limit = scaledMs(timeoutMs);
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "%s:%u: held the main thread %d ms for the condition, in vain\n", file, line, limit);
            return false;
        }
        // Late for its events, not busy: a spinning thread would take a core from the code under test.
        QThread::msleep(1);
    }
    return true;
}

bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void spinEventLoop(int ms)
{
    // At least one pass, even when a busy machine let the deadline pass before the first: the queued work runs.
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    } while (!deadline.hasExpired());
}

void endSharedDocumentController()
{
    delete &DocumentController::shared();
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    ProgramRun run;
    std::vector<QByteArray> texts { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        run.standardError = "no pipe for the program's errors";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    if (started != 0) {
        close(errors[0]);
        run.standardError = QByteArray("could not start: ") + std::strerror(started);
        return run;
    }
    // Its errors are read until it closes them, then it is waited for, both within the deadline.
    QDeadlineTimer deadline(timeoutMs);
    bool open = true;
    int status = 0;
    for (;;) {
        if (open) {
            pollfd readable { errors[0], POLLIN, 0 };
            if (poll(&readable, 1, int(std::min<qint64>(deadline.remainingTime(), 100))) > 0) {
                char buffer[4096];
                const ssize_t got = read(errors[0], buffer, sizeof buffer);
                if (got > 0)
                    run.standardError.append(buffer, got);
                else if (got == 0 || errno != EINTR)
                    open = false;
            }
        } else {
            QThread::msleep(5);
        }
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(errors[0]);
            run.standardError.append("\nkilled after ").append(QByteArray::number(timeoutMs)).append(" ms");
            return run;
        }
    }
    // What it wrote before it ended.
    for (char buffer[4096];;) {
        const ssize_t got = read(errors[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.standardError.append(buffer, got);
    }
    close(errors[0]);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

bool succeedsWithinMemory(long long headroomBytes, const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        long long used = 0;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                if (std::sscanf(line, "VmSize: %lld kB", &used) == 1)
                    break;
            }
            std::fclose(status);
        }
        const rlimit limit { rlim_t(used * 1024 + headroomBytes), rlim_t(used * 1024 + headroomBytes) };
        bool succeeded = false;
        if (used > 0 && setrlimit(RLIMIT_AS, &limit) == 0) {
            try {
                succeeded = work();
            } catch (...) {
                succeeded = false;
            }
        }
        _exit(succeeded ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
