#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Before the application object: headless unless the caller chose a platform, a private runtime folder, an
// instance key of the program's own (QUORLANE_INSTANCE_KEY, so that an application it starts never meets the
// user's), and settings and data apart from the user's own.
void prepareTestEnvironment();

// The environment for this test program started again as a child (`--gtest_filter=` one test): the program's own,
// without the variables of the CTest shard this run is, so the child runs the test it names whatever the shard.
QProcessEnvironment childTestEnvironment();
// As childTestEnvironment, for a child that is this program started again in the same home, as the application is
// after a crash: its settings and data are this run's.
QProcessEnvironment childTestEnvironmentInThisHome();

// The checkout's root, its tests/fixtures folder and the build's fixture cache. Only TestSupport.cpp is compiled
// with these paths, so that no other test object depends on where the checkout lies and the compiler cache serves
// them to every clone.
QString sourceDir();
QString fixturesDir();
QString fixtureCacheDir();
// A text file's contents as UTF-8; empty when it cannot be read.
QString textOfFile(const QString& path);

// How much longer than on a quiet machine a test may wait: QUORLANE_TEST_TIME_SCALE (1 when unset), which the
// sanitizer scripts and scripts/test-under-load raise. Every deadline of a test is multiplied by it.
double testTimeScale();

// `ms` times testTimeScale(), for deadlines handed to Qt or to the code under test.
int scaledMs(int ms);

// Runs the main event loop until `condition` holds. The deadline (times testTimeScale()) only bounds a failing
// test, so it is long: a passing test returns as soon as the condition holds. When it runs out, the place that
// waited is printed and the answer is false. The place comes from the compilers' builtins: clang 14 has no
// std::source_location with this standard library.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000, const char* file = __builtin_FILE(),
    unsigned line = __builtin_LINE());

// Keeps the main thread busy, delivering nothing, until `condition` holds: stands in for a main thread that is late
// for its events. Bounded and reported as waitUntil is.
bool holdMainThreadUntil(const std::function<bool()>& condition, int timeoutMs = 30000,
    const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// Runs the main event loop for `ms` milliseconds, not scaled: only for letting queued work run before a check that
// nothing (more) happened, never before a check that something did (waitUntil is for that).
void spinEventLoop(int ms);

// Writes `bytes` to `path`, making its folder first; false when the file could not be written.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// Ends the shared document controller, if any. A plain one that an earlier test of the same program
// made through DocumentController::shared() would otherwise stay shared, and the application's own
// controller, made later, would not become it.
void endSharedDocumentController();

// Runs `program` (found on PATH) with `arguments`, with this program's environment, and waits at most `timeoutMs`
// (not scaled) for it to end; a program still running then is killed. Started with posix_spawn rather than
// QProcess: clang 14's ThreadSanitizer runtime fails a check in the child of QProcess's clone, so that the thread
// tests could not make their test videos.
struct ProgramRun {
    bool exited = false; // ended by itself, not by a signal or the deadline
    int exitCode = -1;
    QByteArray standardError;
};
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs);

// Runs `work` in a forked child whose address space may grow by `headroomBytes` only; true when it returned
// true there (an allocation beyond the limit fails the child).
bool succeedsWithinMemory(long long headroomBytes, const std::function<bool()>& work);
