/*
 * Measures two costs of the analytics and crash services and reports each against a goal. The
 * first benchmark times the tracking and a hand-written count of the same clicks in one iteration.
 * The second points the application's shared state at a temporary folder, fills it with crash
 * files and times the launch check alone. Set-up steps abort the process when they go wrong, so no
 * figure comes from a broken run.
 */
#include "bench/common/BenchmarkGoal.h"
#include "platform/UserDefaults.h"
#include "services/AnalyticsManager.h"
#include "services/CoreDataController.h"
#include "services/CrashHandler.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// Counting 100,000 clicks over the nine commands through AnalyticsManager::track against a loop that counts the same
// keys in a QHash<QString, int>, in the same run and in both orders (goal: at most 3 times the loop); and the
// launch's crash check over a crash folder of 1,000 files, which must not hold the main thread over 50 ms.
namespace {

constexpr int analyticsBenchClicks = 100000;

double analyticsBenchMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

AnalyticsManager::ButtonLocation analyticsBenchLocation(int index)
{
    // Callers pass index / 9, so the location moves on after each round of nine actions: click 13
    // is action 4 at location 1. All 36 pairs come up once in 36 clicks.
    return AnalyticsManager::ButtonLocation(index % 4);
}

double analyticsBenchTrack()
{
    AnalyticsManager& manager = AnalyticsManager::shared();
    // The manager's dictionary lives on between runs, while the QHash starts empty. The entry is
    // dropped before the clock starts, so its removal is not timed.
    manager.analyticsDictionary().erase(QStringLiteral("buttonClicked_help"));
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < analyticsBenchClicks; ++index)
        manager.track(AnalyticsManager::Event::buttonClicked(
            AnalyticsManager::Action(index % 9), analyticsBenchLocation(index / 9)));
    const double elapsed = analyticsBenchMs(start);
    // One more than the 36 keys of the plain loop. The check sits after the clock is read and,
    // unlike an assert, also works in release builds.
    if (manager.analyticsDictionary().size() != 37)
        std::abort();
    return elapsed;
}

double analyticsBenchHash()
{
    QHash<QString, int> counts;
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < analyticsBenchClicks; ++index) {
        const AnalyticsManager::ButtonLocation location = analyticsBenchLocation(index / 9);
        // The key is built inside the timed loop, as part of the work compared. An unspecified
        // location adds no part of its own to the key.
        QString key = QStringLiteral("buttonClicked_");
        if (location != AnalyticsManager::ButtonLocation::unspecified)
            key += AnalyticsManager::rawValue(location) + QLatin1Char('_');
        key += AnalyticsManager::rawValue(AnalyticsManager::Action(index % 9));
        ++counts[key];
    }
    const double elapsed = analyticsBenchMs(start);
    if (counts.size() != 36)
        std::abort();
    return elapsed;
}

void BM_TrackVersusHashCount(benchmark::State& state)
{
    // An open session, as in a running application: every click also refreshes it.
    AnalyticsManager::shared().track(AnalyticsManager::Event::applicationLaunched());
    double trackMs = 0;
    double hashMs = 0;
    bool trackFirst = true;
    for (auto _ : state) {
        if (trackFirst) {
            trackMs += analyticsBenchTrack();
            hashMs += analyticsBenchHash();
        } else {
            hashMs += analyticsBenchHash();
            trackMs += analyticsBenchTrack();
        }
        // Swapping the order spreads warm caches and allocator state over both sides instead of
        // favouring the one that runs second.
        trackFirst = !trackFirst;
    }
    const double runs = double(state.iterations());
    state.counters["track_ms"] = trackMs / runs;
    state.counters["hash_ms"] = hashMs / runs;
    // The totals share the same number of runs, so their quotient equals that of the averages: 400
    // ms against 200 ms gives 2, within the goal of 3.
    reportGoal(state, "Tracking 100,000 clicks", "counting the same keys in a QHash", trackMs / hashMs, 3);
}
BENCHMARK(BM_TrackVersusHashCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CrashCheckOverAThousandFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    // Set before crashFolder() is asked below, so that a folder taken from this variable lies in
    // the temporary one.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath("state")));
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(folder.filePath("defaults.plist")));
    Preferences::registerDefaults();
    CoreDataController::setShared(std::make_shared<CoreDataController>(folder.filePath("store"), 50));
    const QDir crashes(CrashHandler::crashFolder());
    QDir().mkpath(crashes.path());
    for (int index = 0; index < 1000; ++index) {
        QFile file(crashes.filePath(QStringLiteral("Quorlane-%1-1700000000.crash").arg(index)));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2048, 'x')) != 2048)
            std::abort();
    }
    double longestMs = 0;
    for (auto _ : state) {
        // Every file is older than the launch marker: the check scans them all and offers none.
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::lastStartDateV2),
            QDateTime::currentDateTime().addSecs(3600));
        // Started after the marker is written, so longest_ms covers registerLaunch() alone.
        const auto start = std::chrono::steady_clock::now();
        CrashHandler::registerLaunch();
        longestMs = std::max(longestMs, analyticsBenchMs(start));
    }
    state.counters["longest_ms"] = longestMs;
    // The slowest pass is judged, not the average: 40 ms gives 0.8 and meets the goal of 1.
    reportGoal(state, "The launch's crash check over 1,000 crash files", "50 ms of the main thread", longestMs / 50, 1);
    // Both shared objects were made on paths inside the temporary folder, so they are let go
    // before it is removed at the end of the function.
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}
// A fixed count keeps results comparable, since a maximum tends to grow with the number of passes.
BENCHMARK(BM_CrashCheckOverAThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
