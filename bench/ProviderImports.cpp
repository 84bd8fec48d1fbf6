// The provider imports against their plain baselines, alternating in one run:
// - football feeds of 3,000 events and 40 players read, built and merged into a timeline, against the timeline's
//   JSON reader merging the same rows from a JSON timeline file (goal: at most 2×);
// - a basketball export of 50 clips of 40 MB made into a stand-alone playlist, against `cp` of the clips (goal: at
//   most 1.2×, no main-loop turn over 50 ms while it runs).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/LoopWatch.h"
#include "imports/OptaXMLParser.h"
#include "imports/SynergyImport.h"
#include "project/SynergyPlaylist.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// Builds both feeds in memory, so no disk read is timed. Players are numbered team * 100 + 0..19,
// that is 100 to 119 and 200 to 219, and the events below refer to the same numbers. The match
// file writes them with a letter in front (p100, t1), the events file as bare numbers.
std::vector<std::pair<QString, QByteArray>> feeds()
{
    QByteArray match = "<SoccerFeed><SoccerDocument uID=\"f1\">";
    for (int team = 1; team <= 2; ++team) {
        match += QStringLiteral("<Team uID=\"t%1\"><Name>Team %1</Name>").arg(team).toUtf8();
        for (int player = 0; player < 20; ++player) {
            const int id = team * 100 + player;
            match += QStringLiteral("<Player uID=\"p%1\" Position=\"M\"><PersonName><First>First%1</First>"
                                    "<Last>Last%1</Last></PersonName></Player>")
                         .arg(id)
                         .toUtf8();
        }
        match += "</Team>";
    }
    match += "</SoccerDocument></SoccerFeed>";
    QByteArray events = "<Games><Game id=\"1\" home_team_id=\"1\" away_team_id=\"2\">";
    for (int index = 0; index < 3000; ++index) {
        // Even rows belong to team 1 and odd rows to team 2, with index % 20 picking the player:
        // row 7 gives 207, row 20 gives 100. The number must stay within the ranges of the match
        // file, or events would name players who are not in it.
        const int player = (index % 2 + 1) * 100 + index % 20;
        const int type = 1 + index % 16;
        // One event each two seconds of a running clock. Row 1350 is second 2700, so it opens
        // period 2 at min 45, sec 0; the minutes carry on rather than restart, and the last row,
        // 2999, falls at 99:58.
        const int second = index * 2;
        events += QStringLiteral("<Event type_id=\"%1\" period_id=\"%2\" min=\"%3\" sec=\"%4\" player_id=\"%5\">"
                                 "<Q qualifier_id=\"%6\"/><Q qualifier_id=\"%7\"/></Event>")
                      .arg(type)
                      .arg(second < 2700 ? 1 : 2)
                      .arg(second / 60)
                      .arg(second % 60)
                      .arg(player)
                      .arg(1 + index % 30)
                      .arg(60 + index % 40)
                      .toUtf8();
    }
    events += "</Game></Games>";
    return { { "match.xml", match }, { "events.xml", events } };
}

void BM_OptaFeedsAgainstJsonTimeline(benchmark::State& state)
{
    // Made once, outside the timed lambdas. The baseline's JSON comes from parsing these same
    // feeds, so both sides merge the same rows.
    const auto files = feeds();
    const OptaXMLParser::Settings settings { Qt::green, Qt::red, Qt::green, Qt::red, 0, 0 };
    // The same rows as a JSON timeline file's bytes.
    const QByteArray json = QJsonDocument(OptaXMLParser::fromFiles(files).parse(settings).timeline).toJson();
    // Takes the whole path from feed bytes to merged rows. The elapsed time is read before the
    // locals go out of scope, so destroying the timeline is not counted.
    const auto opta = [&] {
        QElapsedTimer timer;
        timer.start();
        auto reader = OptaXMLParser::fromFiles(files);
        const auto result = reader.parse(settings);
        auto timeline = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*timeline, result.timeline, {});
        benchmark::DoNotOptimize(timeline->storedRows().size());
        return timer.nsecsElapsed() / 1e6;
    };
    // Starts from JSON text, so parsing it is part of the time. From readInto on the two lambdas
    // do the same work, and the ratio shows what the feeds cost to get that far.
    const auto plain = [&] {
        QElapsedTimer timer;
        timer.start();
        auto timeline = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*timeline, QJsonDocument::fromJson(json).object(), {});
        benchmark::DoNotOptimize(timeline->storedRows().size());
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> ours;
    std::vector<double> baseline;
    // The order ours, plain, plain, ours puts both sides at the same average position, so a steady
    // slowdown or warm-up during the run weighs on them equally. Five iterations give ten samples
    // a side.
    for (auto _ : state) {
        ours.push_back(opta());
        baseline.push_back(plain());
        baseline.push_back(plain());
        ours.push_back(opta());
    }
    const double ratio = median(ours) / median(baseline);
    state.counters["opta_ms"] = median(ours);
    state.counters["json_ms"] = median(baseline);
    reportGoal(state, "Opta feeds: read, built and merged", "the JSON reader merging the same rows", ratio, 2);
}

void BM_SynergyExportAgainstCp(benchmark::State& state)
{
    // Source, playlist and plain copies share this one folder. The hard links below need their two
    // names on one file system, and the writes compared go to the same disk.
    QTemporaryDir scratch;
    const QString source = scratch.filePath("Export");
    QDir().mkpath(source);
    // 40 MB of incompressible bytes, the 50 clips its hard links: 40 MB on the disk for the source.
    const QString clip = scratch.filePath("clip.bin");
    // execute() returns a negative number when the program cannot be started or crashes, so this
    // test covers a machine without ffmpeg as well as a failed encode.
    if (QProcess::execute("ffmpeg",
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=2", "-c:v", "libx264", "-preset",
                "ultrafast", "-qp", "0", scratch.filePath("clip.mp4") })
        != 0) {
        state.SkipWithError("ffmpeg failed");
        return;
    }
    {
        // The enclosing block closes both files at its end, which flushes the padded clip before
        // it is linked and copied.
        QFile video(scratch.filePath("clip.mp4"));
        video.open(QIODevice::ReadOnly);
        // The padding length cannot go below zero, because the size is capped at 40 MB before the
        // subtraction: a 3 MB video gets 37 MB of zeros, a 45 MB one gets none and keeps its size.
        QByteArray bytes = video.readAll();
        // Padded to 40 MB after the video's end, which readers ignore.
        bytes.append(QByteArray(40 * 1024 * 1024 - std::min<qsizetype>(bytes.size(), 40 * 1024 * 1024), '\0'));
        QFile padded(clip);
        padded.open(QIODevice::WriteOnly);
        padded.write(bytes);
    }
    QByteArray csv = "Title,Synergy String,Clock\n";
    // The row's title and the clip's file name come from the same index. The clock is padded to
    // two digits, so row 7 reads 0:07 and row 50 reads 0:50.
    for (int index = 1; index <= 50; ++index) {
        csv += QStringLiteral("Clip %1,Offense > PnR,0:%2\n")
                   .arg(index)
                   .arg(index % 60, 2, 10, QLatin1Char('0'))
                   .toUtf8();
        ::link(QFile::encodeName(clip).constData(),
            QFile::encodeName(QDir(source).filePath(QStringLiteral("%1.mp4").arg(index))).constData());
    }
    QFile table(QDir(source).filePath("Export.csv"));
    table.open(QIODevice::WriteOnly);
    table.write(csv);
    // Closed here so that the buffered rows are on disk before the folder is validated.
    table.close();
    // Checked once before the timing; each import below reuses the result, so validation is no
    // part of the measured time.
    const auto checked = SynergyImport::validateFolder(source);
    if (!checked) {
        state.SkipWithError("the export folder was refused");
        return;
    }
    const QString target = scratch.filePath("Made.Qorlstandaloneplaylist");
    LoopWatch watch;
    double longestTurn = 0;
    const auto ours = [&] {
        QElapsedTimer timer;
        timer.start();
        // The main thread waits in its event loop, as the application's does behind the progress window: polling
        // it would spin on one of the two cores the copies run on.
        QEventLoop loop;
        watch.start();
        SynergyPlaylist::make(*checked, target, std::make_shared<std::atomic<bool>>(false), {},
            [&](const SynergyPlaylist::Outcome&) { loop.quit(); });
        // The callback holds a reference to the local loop, and quit() has no effect on a loop
        // that is not running yet. The import must therefore report its outcome after exec() has
        // begun, or this would wait forever.
        loop.exec();
        // Keeps the worst turn of the whole benchmark, not a median: one long stall in one import
        // decides the second goal.
        longestTurn = std::max(longestTurn, watch.stop());
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Removed after the time is taken, so that the deletion is not counted and the next import
        // finds no target in its way.
        QDir(target).removeRecursively();
        return seconds;
    };
    // One cp process after another, so the time includes 50 process starts. The 50 names share one
    // 40 MB file on the disk, but the copies are separate: 2000 MB are written in each round.
    const auto cp = [&] {
        const QString copies = scratch.filePath("copies");
        QDir().mkpath(copies);
        QStringList arguments;
        for (int index = 1; index <= 50; ++index)
            arguments << QDir(source).filePath(QStringLiteral("%1.mp4").arg(index));
        QElapsedTimer timer;
        timer.start();
        for (int index = 1; index <= 50; ++index)
            QProcess::execute(
                "cp", { arguments[index - 1], QDir(copies).filePath(QStringLiteral("c%1.mp4").arg(index)) });
        const double seconds = timer.nsecsElapsed() / 1e9;
        QDir(copies).removeRecursively();
        return seconds;
    };
    std::vector<double> made;
    std::vector<double> copied;
    for (auto _ : state) {
        made.push_back(ours());
        copied.push_back(cp());
        copied.push_back(cp());
        made.push_back(ours());
    }
    const double ratio = median(made) / median(copied);
    state.counters["import_s"] = median(made);
    state.counters["cp_s"] = median(copied);
    state.counters["longest_turn_ms"] = longestTurn;
    reportGoal(state, "Synergy export: 50 clips of 40 MB into a playlist", "cp of the clips", ratio, 1.2);
    // Scaled so that the limit is 1: a longest turn of 40 ms reports 0.8, one of 60 ms reports
    // 1.2.
    reportGoal(state, "Synergy export: longest main-loop turn", "50 ms", longestTurn / 50, 1);
}

} // namespace

BENCHMARK(BM_OptaFeedsAgainstJsonTimeline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Real time, because the cp processes and the copying threads do not show in this thread's CPU
// time. Two iterations make four imports and four rounds of cp.
BENCHMARK(BM_SynergyExportAgainstCp)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
