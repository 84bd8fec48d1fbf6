// From exec to the first window: the application (to its start window, conditions accepted before) against a bare
// QLabel window built the same way, both offscreen, in the order A B B A, as the median of each. Goal: at most 1.5×.
// Also reports how many shared libraries each maps then is left to ldd / LD_DEBUG=statistics.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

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

    // Milliseconds from exec to the first window; negative when the program failed.
    double run(const QStringList& arguments = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        const long long start = monotonicNanoseconds();
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return -1;
        const QByteArray out = process.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-window ");
        if (at < 0)
            return arguments.isEmpty() ? -1 : 0;
        return double(out.mid(at + 13).trimmed().toLongLong() - start) / 1e6;
    }
};

void BM_StartUpAgainstBareWindow(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    const Child application { QStringLiteral(QUORLANE_STARTUP_APPLICATION), environment };
    const Child bare { QStringLiteral(QUORLANE_STARTUP_BARE_WINDOW), environment };
    if (application.run({ QStringLiteral("--accept") }) < 0) {
        state.SkipWithError("the application could not store its first answers");
        return;
    }
    // One start each to warm the page cache.
    application.run();
    bare.run();
    std::vector<double> ours, baseline;
    for (auto _ : state) {
        for (int round = 0; round < 6; ++round) {
            const bool applicationFirst = round % 2 == 0;
            const double first = (applicationFirst ? application : bare).run();
            const double second = (applicationFirst ? bare : application).run();
            if (first < 0 || second < 0) {
                state.SkipWithError("a start failed");
                return;
            }
            ours.push_back(applicationFirst ? first : second);
            baseline.push_back(applicationFirst ? second : first);
        }
    }
    state.counters["application_ms"] = median(ours);
    state.counters["bare_window_ms"] = median(baseline);
    reportGoal(state, "Start-up: exec to the first window", "a bare QLabel window", median(ours) / median(baseline),
        1.5);
}

} // namespace

BENCHMARK(BM_StartUpAgainstBareWindow)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
