/*
 * Prepares one event-data input and its equivalent timeline JSON, then in each iteration runs the
 * two readers back to back and sums their wall-clock times separately. The rows built from the
 * events are also what the baseline's file is encoded from, so both merges handle the same rows.
 * Either merge ending with another row count aborts the process, so no ratio comes from incomplete
 * work.
 */
#include "bench/common/BenchmarkGoal.h"
#include "imports/SciSportsEvents.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// An event-data file of 3,000 events for 40 players (two teams), read, built into rows and merged into a timeline,
// against the timeline's JSON reader merging the same rows from a JSON timeline file, in the same run, alternating.
// Goal: the ratio at most 3.
namespace {

struct SciSportsBenchFiles {
    SciSportsBenchFiles()
    {
        const char* names[] = { "PASS_FORWARD", "SHOT_ON_TARGET", "TACKLE", "DRIBBLE", "CROSS", "CLEARANCE" };
        QJsonArray teams;
        int event = 0;
        for (int team = 0; team < 2; ++team) {
            QJsonArray players;
            for (int player = 0; player < 20; ++player) {
                QJsonArray events;
                for (int index = 0; index < 75; ++index, ++event) {
                    // The event counter runs on over players and teams while index restarts:
                    // player 1 begins at event 75, so with name 75 % 6 = 3, DRIBBLE. Time runs on
                    // through the period change: index 37 is period 1 at 1313.5 s, index 38 period
                    // 2 at 1349 s.
                    events.append(QJsonObject { { "periodId", index < 38 ? 1 : 2 }, { "timeSeconds", index * 35.5 },
                        { "eventType", event % 30 }, { "eventName", names[event % 6] }, { "outcomeId", event % 7 },
                        { "outcomeName", event % 2 ? "SUCCESSFUL" : "UNSUCCESSFUL" } });
                }
                players.append(QJsonObject {
                    { "name", QStringLiteral("Player %1-%2").arg(team).arg(player) }, { "events", events } });
            }
            teams.append(QJsonObject { { "name", team ? "Away" : "Home" }, { "players", players } });
        }
        events = QJsonDocument(QJsonObject { { "teams", teams } }).toJson(QJsonDocument::Compact);
        SciSportsEvents reader = SciSportsEvents::fromBytes(events);
        const QJsonObject rows = reader.buildTimeline();
        rowCount = rows.value(QStringLiteral("rows")).toArray().size();
        timelineFile = TimelineJsonFile::encode(rows);
    }
    QByteArray events;
    QByteArray timelineFile;
    qsizetype rowCount = 0;
};

double sciSportsBenchMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_SciSportsImportVersusJsonTimeline(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the input is built on the first call only, outside both timed spans.
    static const SciSportsBenchFiles files;
    double importMs = 0;
    double baselineMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SciSportsEvents reader = SciSportsEvents::fromBytes(files.events);
        const QJsonObject rows = reader.buildTimeline();
        auto imported = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*imported, rows, {});
        // The clock is read before the row check, and the reader, rows and timeline are destroyed
        // at the end of the loop body, so neither is counted.
        importMs += sciSportsBenchMilliseconds(start);
        if (static_cast<qsizetype>(imported->storedRows().size()) != files.rowCount)
            std::abort();

        start = std::chrono::steady_clock::now();
        const auto document = TimelineJsonFile::parse(files.timelineFile);
        auto merged = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*merged, document.value(), {});
        baselineMs += sciSportsBenchMilliseconds(start);
        if (static_cast<qsizetype>(merged->storedRows().size()) != files.rowCount)
            std::abort();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["import_ms"] = importMs / runs;
    state.counters["json_timeline_ms"] = baselineMs / runs;
    state.counters["ratio"] = importMs / baselineMs;
    reportGoal(state, "SciSports import", "reading the same events", importMs / baselineMs, 3);
    state.counters["rows"] = static_cast<double>(files.rowCount);
}
// Real time makes the three-second minimum count wall-clock time, the same measure the two sums
// use.
BENCHMARK(BM_SciSportsImportVersusJsonTimeline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
