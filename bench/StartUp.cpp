// From exec to the first window: the shipped application (conditions accepted before, the update check at its
// default, on, its feed a local HTTPS server run here) against a bare QLabel window of the first window's size
// (which, unlike a label at its natural size, lays out no text before it shows), both ended at their first
// exposed window by the same preloaded module, in the order A B B A, as the median of each. Measured under Xvfb
// with a window manager (openbox, as a desktop has), the goal, and offscreen beside it. Goal: at most 1.5×.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "tests/cloud/FakeHeskService.h"
#include "tests/cloud/TestCertificates.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Child {
    QString program;
    QProcessEnvironment environment;

    // Milliseconds from exec to the first window; negative when the program failed or showed none.
    double run() const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        const long long start = monotonicNanoseconds();
        process.start(program, {});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return -1;
        const QByteArray out = process.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-window ");
        if (at < 0)
            return -1;
        return double(out.mid(at + 13).trimmed().toLongLong() - start) / 1e6;
    }
};

// Xvfb on a display it picks, with openbox managing its windows; ended with the object.
struct VirtualDesktop {
    QProcess server;
    QProcess windowManager;
    QString display;

    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!server.waitForStarted() || !server.waitForReadyRead(20000))
            return false;
        display = QStringLiteral(":") + QString::fromLatin1(server.readAllStandardOutput().trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        windowManager.setProcessEnvironment(environment);
        windowManager.start(QStringLiteral("openbox"), {});
        if (!windowManager.waitForStarted())
            return false;
        // Openbox takes the screen within a few hundred milliseconds; a window shown before it would be unmanaged.
        QThread::msleep(1500);
        return windowManager.state() == QProcess::Running;
    }
    ~VirtualDesktop()
    {
        for (QProcess* process : { &windowManager, &server }) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
};

struct Medians {
    double application = -1;
    double bare = -1;
};

Medians startAbba(const Child& application, const Child& bare, int rounds)
{
    // One start each to warm the page cache.
    application.run();
    bare.run();
    std::vector<double> ours, baseline;
    for (int round = 0; round < rounds; ++round) {
        const bool applicationFirst = round % 2 == 0;
        const double first = (applicationFirst ? application : bare).run();
        const double second = (applicationFirst ? bare : application).run();
        if (first < 0 || second < 0)
            return {};
        ours.push_back(applicationFirst ? first : second);
        baseline.push_back(applicationFirst ? second : first);
    }
    return { median(ours), median(baseline) };
}

void BM_StartUpAgainstBareWindow(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Its own instance, never the user's running application.
    environment.insert(
        QStringLiteral("QUORLANE_INSTANCE_KEY"), QStringLiteral("bench-startup-%1").arg(QCoreApplication::applicationPid()));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORLANE_STARTUP_FIRST_WINDOW_EXIT));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

    // The update feed: a local HTTPS server (its authority is not one the application trusts, so the check ends
    // in a refused handshake, after the same work on the network thread as a real one).
    const TestCertificates identity = TestCertificates::make({ QStringLiteral("127.0.0.1") });
    FakeHeskService feed(
        [](const FakeHeskService::Request&) {
            FakeHeskService::Response answer;
            answer.body = "{}";
            return answer;
        },
        &identity);
    QProcess accept;
    accept.setProcessEnvironment(environment);
    accept.start(QStringLiteral(QUORLANE_STARTUP_ACCEPT),
        { QStringLiteral("https://127.0.0.1:%1/version.json").arg(feed.port()) });
    if (!accept.waitForFinished(60000) || accept.exitCode() != 0) {
        state.SkipWithError("the application could not store its first answers");
        return;
    }

    VirtualDesktop desktop;
    if (!desktop.start()) {
        state.SkipWithError("no Xvfb with openbox to start on");
        return;
    }
    QProcessEnvironment onDesktop = environment;
    onDesktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    onDesktop.insert(QStringLiteral("DISPLAY"), desktop.display);
    QProcessEnvironment offscreen = environment;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    Medians xcb, bareOffscreen;
    for (auto _ : state) {
        xcb = startAbba({ QStringLiteral(QUORLANE_STARTUP_APPLICATION), onDesktop },
            { QStringLiteral(QUORLANE_STARTUP_BARE_WINDOW), onDesktop }, 6);
        bareOffscreen = startAbba({ QStringLiteral(QUORLANE_STARTUP_APPLICATION), offscreen },
            { QStringLiteral(QUORLANE_STARTUP_BARE_WINDOW), offscreen }, 6);
        if (xcb.application < 0 || bareOffscreen.application < 0) {
            state.SkipWithError("a start failed or showed no window");
            return;
        }
    }
    state.counters["application_xcb_ms"] = xcb.application;
    state.counters["bare_window_xcb_ms"] = xcb.bare;
    state.counters["application_offscreen_ms"] = bareOffscreen.application;
    state.counters["bare_window_offscreen_ms"] = bareOffscreen.bare;
    state.counters["feed_connections"] = double(feed.requests().size() + feed.failedHandshakes());
    reportGoal(state, "Start-up: exec to the first window, Xvfb with openbox", "a bare QLabel window of its size",
        xcb.application / xcb.bare, 1.5);
    reportGoal(state, "Start-up: exec to the first window, offscreen", "a bare QLabel window of its size",
        bareOffscreen.application / bareOffscreen.bare, 1.5);
}

} // namespace

BENCHMARK(BM_StartUpAgainstBareWindow)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
