/*
 * Generates one timeline file and times its bare parse, its read into a project, and both
 * alternately to report their ratio. The file is made once, on first use, by filling a temporary
 * project and exporting it; its bytes stay in memory for the parse, while the read goes through
 * the path on disk. A read finishes through a callback, so the measuring function runs the main
 * thread's event loop until that callback has come, then checks the row count.
 */
#include "bench/common/BenchmarkGoal.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

// Reading a timeline file of 50,000 highlights (40 rows, two events each, every fifth with a comment, 30 markers)
// into a project's timeline, as opening a project or switching timelines does: read the file, parse it, build the
// model on the worker thread and merge it on the main thread. Compared with the bare QJsonDocument parse of the
// same bytes, which every reader pays anyway.
namespace {

constexpr int rowCount = 40;
constexpr int highlightsPerRow = 1250;

struct TimelineFile {
    TimelineFile()
    {
        ProjectDocument document;
        Timeline& timeline = *document.timeline();
        for (int r = 0; r < rowCount; ++r) {
            auto row = timeline.addRow(QStringLiteral("Row %1").arg(r), QColor::fromHsv(r * 9, 200, 220), false);
            auto& list = row->mutableHighlights();
            for (int index = 0; index < highlightsPerRow; ++index) {
                // Within a row, highlights start 7.5 apart and last 4.25, so they never overlap;
                // each row is shifted by 0.1 from the one before, so row 2 begins at 0.2, 7.7 and
                // 15.2.
                const double start = index * 7.5 + r * 0.1;
                auto highlight = std::make_shared<Highlight>(row, start, start + 4.25);
                highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Left"), highlight));
                highlight->mutableEvents().push_back(
                    std::make_shared<Event>(QStringLiteral("Pass"), start + 1.5, highlight));
                if (index % 5 == 0)
                    highlight->storeComment(QStringLiteral("note %1").arg(index));
                list.push_back(highlight);
            }
        }
        for (int index = 0; index < 30; ++index)
            timeline.addGlobalMarker(QStringLiteral("Marker %1").arg(index), index * 300.0);
        bytes = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(timeline, false, false));
        path = folder.filePath(QStringLiteral("timeline.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Deletes the directory and the file in it when destroyed, so this object must outlive every
    // read of the path.
    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
};

const TimelineFile& timelineFile()
{
    // Built during the first call, which the benchmarks make before their loops, so generating the
    // file is not timed.
    static const TimelineFile file;
    return file;
}

void parseOnly(const QByteArray& bytes)
{
    // The parsed document is released on return, so the parse time includes freeing it.
    QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    benchmark::DoNotOptimize(parsed);
}

// The whole read into a fresh project; the project's destruction is not part of it.
double readIntoProject(const QString& path, std::unique_ptr<ProjectDocument>& project)
{
    project = std::make_unique<ProjectDocument>();
    // Started after the project is constructed, so the returned milliseconds cover only reading
    // the file and importing it.
    const auto start = std::chrono::steady_clock::now();
    const auto json = TimelineJsonFile::readFile(path);
    std::optional<bool> finished;
    TimelineJsonFile::importData(
        project->timeline(), json.value(), { .clean = true, .isImport = true }, [&](bool ok) { finished = ok; });
    // Tests whether the callback has run, not what it reported: a false result ends the wait too.
    // The callback writes to a local variable by reference, so returning before it has run would
    // leave it a dangling reference.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const auto end = std::chrono::steady_clock::now();
    // An import that leaves any other number of rows stops the whole process, so its time is not
    // reported.
    if (project->timeline()->storedRows().size() != rowCount)
        std::abort();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_TimelineJsonParseOnly(benchmark::State& state)
{
    const TimelineFile& file = timelineFile();
    for (auto _ : state)
        parseOnly(file.bytes);
    state.counters["megabytes"] = static_cast<double>(file.bytes.size()) / 1e6;
}
BENCHMARK(BM_TimelineJsonParseOnly)->Unit(benchmark::kMillisecond);

void BM_TimelineJsonReadIntoProject(benchmark::State& state)
{
    const TimelineFile& file = timelineFile();
    std::unique_ptr<ProjectDocument> project;
    for (auto _ : state) {
        // Destroying the previous project is kept off the benchmark's clock. Constructing the next
        // one happens inside the call below and does count here, although the value that call
        // returns leaves it out.
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(readIntoProject(file.path, project));
    }
    state.counters["highlights"] = rowCount * highlightsPerRow;
}
// Real time is used because part of the work runs on a worker thread, which the main thread's CPU
// time would miss.
BENCHMARK(BM_TimelineJsonReadIntoProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one run, alternating, so that the ratio compares like with like (goal: at most 3).
void BM_TimelineJsonReadVersusParse(benchmark::State& state)
{
    const TimelineFile& file = timelineFile();
    std::unique_ptr<ProjectDocument> project;
    double parseMs = 0;
    double readMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        parseOnly(file.bytes);
        parseMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Sits between the two measurements, so freeing the old project counts in neither sum.
        project.reset();
        readMs += readIntoProject(file.path, project);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parseMs / iterations;
    state.counters["read_ms"] = readMs / iterations;
    // Both sums cover the same iterations, so their ratio equals that of the averages: 500 ms of
    // parsing and 1,250 ms of reading over 10 iterations give 50, 125 and a ratio of 2.5.
    reportGoal(state, "Reading a timeline of 50,000 highlights into a project", "the bare parse of its file",
        readMs / parseMs, 3);
}
BENCHMARK(BM_TimelineJsonReadVersusParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
