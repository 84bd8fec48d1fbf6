#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/ProjectSave.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// The main-thread share of one autosave of a project whose timeline holds 10,000, 50,000 or 100,000 highlights:
// the save call and the turn of the main loop that takes the snapshot (settings refresh, timeline copy), as p50,
// p99 and the worst of single saves, after each of three kinds of edit: a tag added at the end of a row, a comment
// edited in the middle of one, an event renamed in place (after which every event is looked at). The whole copy of
// the timeline that every save made before is timed apart (BM_WholeSnapshot). Encoding and writing run on the
// project's queue and are timed apart, end to end.
namespace {

constexpr int rowCount = 4;

struct Project {
    explicit Project(int highlightsPerRow)
    {
        for (int rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
            row = document.timeline()->addRow(QStringLiteral("Row %1").arg(rowIndex), Qt::red, false);
            for (int index = 0; index < highlightsPerRow; ++index) {
                const double start = index * 10.0;
                auto stored = row->addHighlight(
                    std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
                stored->addEvent(QStringLiteral("Left"));
                if (index % 5 == 0)
                    stored->editComment(QStringLiteral("comment %1").arg(index));
            }
        }
        save(Document::SaveOperation::saveAs, folder.filePath(QStringLiteral("Autosave.Qorlproject")));
    }
    void save(Document::SaveOperation operation, const QString& path) { saveAndWait(document, operation, path); }
    enum class Edit { tag, comment, eventInPlace, everything };
    // A tag, as the analyst makes them while the project autosaves, or an edit of what is there.
    void edit(Edit kind = Edit::tag)
    {
        const long long count = edits++;
        const auto& list = row->highlights();
        switch (kind) {
        case Edit::tag: {
            const double start = 1e6 + double(count) * 10;
            row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
            break;
        }
        case Edit::comment:
            list[(list.size() / 2 + std::size_t(count) * 7) % list.size()]->editComment(
                QStringLiteral("edited %1").arg(count));
            break;
        case Edit::eventInPlace:
            list[(list.size() / 3 + std::size_t(count) * 7) % list.size()]->events().front()->setName(
                QStringLiteral("Renamed %1").arg(count));
            break;
        case Edit::everything:
            // Every highlight of every row, so that no run of the last save's is left as it was.
            for (const auto& each : document.timeline()->rows())
                for (const auto& highlight : each->highlights())
                    highlight->editComment(QStringLiteral("rewritten %1").arg(count));
            break;
        }
        QCoreApplication::processEvents(); // the edit's change mark
    }

    QTemporaryDir folder;
    ProjectDocument document;
    std::shared_ptr<Row> row;
    long long edits = 0;
};

// One project per size, made once (the largest takes seconds to build). Each is a static of its own, made after
// the statics it uses, so that it goes before them at exit.
Project& project(int highlights)
{
    switch (highlights) {
    case 10000: {
        static Project made(10000 / rowCount);
        return made;
    }
    case 50000: {
        static Project made(50000 / rowCount);
        return made;
    }
    case 100000: {
        static Project made(100000 / rowCount);
        return made;
    }
    default: {
        static Project made(200000 / rowCount);
        return made;
    }
    }
}

void BM_AutosaveMainThread(benchmark::State& state)
{
    Project& large = project(static_cast<int>(state.range(0)));
    const auto kind = static_cast<Project::Edit>(state.range(1));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        large.edit(kind);
        bool done = false;
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        large.document.saveTo(large.document.fileUrl(), large.document.fileType(),
            Document::SaveOperation::autosaveInPlace, [&](const std::optional<Error>&) { done = true; });
        // The queued snapshot, and nothing else of the loop.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        milliseconds.push_back(millisecondsSince(begin));

        state.PauseTiming();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.ResumeTiming();
    }
    state.counters["highlights"] = double(state.range(0));
    state.counters["edit"] = double(state.range(1));
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_AutosaveMainThread)
    ->ArgNames({ "highlights", "edit" })
    ->Args({ 10000, 0 })
    ->Args({ 50000, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Args({ 100000, 2 })
    // Each save's write is waited for untimed: a time goal would run thousands of them.
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// The copy of the whole timeline, as every autosave made it on the main thread before it kept its copies.
void BM_WholeSnapshot(benchmark::State& state)
{
    Project& large = project(static_cast<int>(state.range(0)));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(TimelineJsonFile::snapshot(*large.document.timeline(), false, false));
        milliseconds.push_back(millisecondsSince(begin));
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_WholeSnapshot)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AutosaveEndToEnd(benchmark::State& state)
{
    Project& large = project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        large.edit();
        state.ResumeTiming();
        large.save(Document::SaveOperation::autosaveInPlace, large.document.fileUrl());
    }
}
BENCHMARK(BM_AutosaveEndToEnd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A whole save of the project (an edit, then "Save" to its answer) at 100,000 and 200,000 highlights, against a
// bare QJsonDocument::toJson of the same timeline file and its write to the disk (fsync), in both orders, as
// medians: after one tag added (the usual save, most of the file as the last save wrote it) and after every
// highlight was edited (the worst case, all of it made again). Goals: each at most 3x the bare save at 200,000, and
// linear: the time per highlight at 200,000 at most 1.5x that at 100,000.
double bareJsonSaveMs(const QJsonDocument& timeline, const QString& path)
{
    const auto begin = std::chrono::steady_clock::now();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const QByteArray bytes = timeline.toJson(QJsonDocument::Compact);
    // Flushed to the disk, as every save of a document is before it counts as done.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return -1;
    file.close();
    return millisecondsSince(begin);
}

// The largest file of the package, the timeline, as the save wrote it.
std::optional<QJsonDocument> savedTimeline(const QString& package)
{
    QDirIterator files(package, QDir::Files, QDirIterator::Subdirectories);
    QString largest;
    qint64 largestSize = -1;
    while (files.hasNext()) {
        files.next();
        if (files.fileInfo().size() > largestSize) {
            largestSize = files.fileInfo().size();
            largest = files.filePath();
        }
    }
    QFile file(largest);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error {};
    QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return parsed;
}

void BM_SaveAgainstBareJson(benchmark::State& state)
{
    struct Measured {
        double ours = 0;
        double bare = 0;
    };
    const std::pair<Project::Edit, const char*> edits[]
        = { { Project::Edit::tag, "one_edit" }, { Project::Edit::everything, "everything" } };
    const int sizes[] = { 100000, 200000 };
    // By edit, then by size.
    Measured measured[2][2];
    for (auto _ : state) {
        for (int sizeIndex = 0; sizeIndex < 2; ++sizeIndex) {
            Project& large = project(sizes[sizeIndex]);
            const QString path = large.document.fileUrl();
            const QString barePath = large.folder.filePath(QStringLiteral("bare.json"));
            for (int editIndex = 0; editIndex < 2; ++editIndex) {
                std::vector<double> ours, bare;
                // A one-edit save takes tens of milliseconds, most of them the disk's: more of them steady the median.
                const int runs = edits[editIndex].first == Project::Edit::tag ? 10 : 6;
                for (int run = 0; run < runs; ++run) {
                    large.edit(edits[editIndex].first);
                    // The file as the last save wrote it (this one writes as much, to a few bytes), read before
                    // either clock starts.
                    const auto timeline = savedTimeline(path);
                    if (!timeline) {
                        state.SkipWithError("the saved timeline is not a JSON file");
                        return;
                    }
                    const bool oursFirst = run % 2 == 0;
                    if (!oursFirst)
                        bare.push_back(bareJsonSaveMs(*timeline, barePath));
                    const auto begin = std::chrono::steady_clock::now();
                    large.save(Document::SaveOperation::save, path);
                    ours.push_back(millisecondsSince(begin));
                    if (oursFirst)
                        bare.push_back(bareJsonSaveMs(*timeline, barePath));
                    if (bare.back() < 0) {
                        state.SkipWithError("the bare save could not write");
                        return;
                    }
                }
                measured[editIndex][sizeIndex] = { median(ours), median(bare) };
            }
        }
    }
    for (int editIndex = 0; editIndex < 2; ++editIndex) {
        const std::string edit = edits[editIndex].second;
        for (int sizeIndex = 0; sizeIndex < 2; ++sizeIndex) {
            const std::string size = std::to_string(sizes[sizeIndex]);
            state.counters["ours_" + edit + "_" + size + "_ms"] = measured[editIndex][sizeIndex].ours;
            state.counters["bare_" + edit + "_" + size + "_ms"] = measured[editIndex][sizeIndex].bare;
        }
    }
    const Measured& oneEdit = measured[0][1];
    const Measured& everything = measured[1][1];
    reportGoal(state, "Saving a project of 200,000 highlights after one edit",
        "QJsonDocument::toJson of its timeline, written and synced", oneEdit.ours / oneEdit.bare, 3);
    reportGoal(state, "Saving a project of 200,000 highlights after every highlight changed",
        "QJsonDocument::toJson of its timeline, written and synced", everything.ours / everything.bare, 3);
    reportGoal(state, "Saving a project after one edit: time per highlight at 200,000", "the same at 100,000",
        (measured[0][1].ours / 200000) / (measured[0][0].ours / 100000), 1.5);
    reportGoal(state, "Saving a project after every highlight changed: time per highlight at 200,000",
        "the same at 100,000", (measured[1][1].ours / 200000) / (measured[1][0].ours / 100000), 1.5);
}
BENCHMARK(BM_SaveAgainstBareJson)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
