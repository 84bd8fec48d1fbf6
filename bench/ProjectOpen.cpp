#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/LoopWatch.h"
#include "platform/DocumentController.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Opening a project whose timeline holds 50,000, 100,000 or 200,000 highlights as the menu command opens it (the
// package's settings at once; the timeline file read on a worker from its text, into a model of its own, and merged
// into the project's timeline in turns of the main loop), against the bare parse of the same file with QJsonDocument,
// in one run. Counters: the longest turn of the main loop while opening, the median open, its opening call and the
// parse, and the ratio of open to parse. The parse and the open take turns going first after the last document is
// freed, so that neither always meets the allocator in the state a freed model leaves it in.
namespace {

constexpr int rowCount = 10;

struct Package {
    explicit Package(int highlightsPerRow)
        : highlights(std::size_t(highlightsPerRow) * rowCount)
    {
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(ProjectDocument::typeName),
            { QString::fromLatin1(ProjectDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<ProjectDocument>(); } });
        path = folder.filePath(QStringLiteral("Large.Qorlproject"));
        ProjectDocument document;
        for (int rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
            const auto row = document.timeline()->addRow(QStringLiteral("Row %1").arg(rowIndex), Qt::red, false);
            for (int index = 0; index < highlightsPerRow; ++index) {
                const double start = index * 10.0;
                auto stored = row->addHighlight(
                    std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
                stored->addEvent(QStringLiteral("Left"));
                if (index % 4 == 0)
                    stored->addTimedEvent(QStringLiteral("Pass"), std::nullopt, start + 1);
            }
        }
        bool done = false;
        document.saveAs(path, [&](const std::optional<Error>&) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        document.close();
        QFile file(path + QStringLiteral("/timeline.json"));
        file.open(QIODevice::ReadOnly);
        timelineBytes = file.readAll();
    }
    QTemporaryDir folder;
    QString path;
    QByteArray timelineBytes;
    std::size_t highlights = 0;
};

// One package per size, each a static of its own, made after the statics it uses so that it goes before them at
// exit.
Package& package(int highlights)
{
    if (highlights == 50000) {
        static Package made(50000 / rowCount);
        return made;
    }
    if (highlights == 100000) {
        static Package made(100000 / rowCount);
        return made;
    }
    static Package made(200000 / rowCount);
    return made;
}

// The bare parse of the package's timeline file, in ms.
double parseOnce(const Package& large)
{
    const auto begin = std::chrono::steady_clock::now();
    const QJsonDocument parsed = QJsonDocument::fromJson(large.timelineBytes);
    benchmark::DoNotOptimize(parsed.isObject());
    return millisecondsSince(begin);
}

struct Opened {
    std::shared_ptr<ProjectDocument> document;
    double ms = 0;
    double longestTurnMs = 0;
    double busiestTurnCpuMs = 0;
    double callMs = 0;
    void close()
    {
        document->close();
        document.reset();
        QCoreApplication::processEvents();
    }
};

// Opens the package as the menu command opens it (the document comes at once, its timeline file is read later) and
// waits until its timeline is in; nothing on failure.
std::optional<Opened> openOnce(const Package& large, LoopWatch& watch)
{
    Opened opened;
    const auto begin = std::chrono::steady_clock::now();
    watch.start();
    std::shared_ptr<ProjectDocument>& document = opened.document;
    bool ended = false;
    DocumentController::shared().openDocument(
        large.path, false, [&](std::shared_ptr<Document> made, bool, const std::optional<Error>&) {
            document = std::static_pointer_cast<ProjectDocument>(made);
            ended = true;
        });
    opened.callMs = millisecondsSince(begin);
    const auto& open = DocumentController::shared().documents();
    auto* opening = open.empty() ? nullptr : qobject_cast<ProjectDocument*>(open.back().get());
    if (!opening)
        return std::nullopt;
    bool loaded = false;
    QObject::connect(opening, &ProjectDocument::timelineLoadFinished, [&](bool) { loaded = true; });
    // Sleeps between events as the application's main loop does: with a time limit processEvents drops
    // WaitForMoreEvents and spins, taking a core from the reader on the run's two.
    while (!loaded || !ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!document)
        return std::nullopt;
    opened.longestTurnMs = watch.stop();
    opened.busiestTurnCpuMs = watch.longestCpu();
    opened.ms = millisecondsSince(begin);
    // An open that left anything out is no open.
    std::size_t read = 0;
    for (const auto& row : document->timeline()->storedRows())
        read += row->highlights().size();
    if (read != large.highlights)
        return std::nullopt;
    return opened;
}

void BM_ProjectOpen(benchmark::State& state)
{
    Package& large = package(static_cast<int>(state.range(0)));
    std::vector<double> opens;
    std::vector<double> parses;
    std::vector<double> longestTurns;
    std::vector<double> openCalls;
    LoopWatch watch;
    bool parseFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (parseFirst)
            parses.push_back(parseOnce(large));
        state.ResumeTiming();
        auto opened = openOnce(large, watch);
        if (!opened) {
            state.SkipWithError("the package did not open whole");
            return;
        }
        opens.push_back(opened->ms);
        longestTurns.push_back(opened->longestTurnMs);
        openCalls.push_back(opened->callMs);
        state.PauseTiming();
        if (!parseFirst)
            parses.push_back(parseOnce(large));
        parseFirst = !parseFirst;
        opened->close();
        state.ResumeTiming();
    }
    state.counters["highlights"] = double(state.range(0));
    state.counters["parse_ms"] = median(parses);
    state.counters["open_ms"] = median(opens);
    state.counters["ratio"] = median(opens) / median(parses);
    state.counters["longest_turn_ms"] = *std::max_element(longestTurns.begin(), longestTurns.end());
    // The opening call itself, one turn of its own (the menu command's): the package's settings.
    state.counters["open_call_ms"] = median(openCalls);
}
BENCHMARK(BM_ProjectOpen)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(6);

// The three sizes opened in turns, each beside its bare parse, the order turning with each iteration: the
// doublings compare opens taken in the same seconds, where separate runs of each size meet a loaded machine at
// different speeds. Counters: the median open and parse of each size, each doubling (open at twice the highlights
// over open), and open over parse at 200,000.
void BM_ProjectOpenSizesInTurn(benchmark::State& state)
{
    constexpr std::array<int, 3> sizes { 50000, 100000, 200000 };
    std::array<std::vector<double>, 3> opens;
    std::array<std::vector<double>, 3> parses;
    for (const int size : sizes)
        package(size);
    LoopWatch watch;
    std::size_t first = 0;
    bool parseFirst = true;
    for (auto _ : state) {
        for (std::size_t turn = 0; turn < sizes.size(); ++turn) {
            const std::size_t index = (first + turn) % sizes.size();
            const Package& large = package(sizes[index]);
            if (parseFirst)
                parses[index].push_back(parseOnce(large));
            auto opened = openOnce(large, watch);
            if (!opened) {
                state.SkipWithError("the package did not open whole");
                return;
            }
            opens[index].push_back(opened->ms);
            if (!parseFirst)
                parses[index].push_back(parseOnce(large));
            opened->close();
        }
        first = (first + 1) % sizes.size();
        parseFirst = !parseFirst;
    }
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const QByteArray size = QByteArray::number(sizes[index] / 1000) + "k";
        state.counters[("open_" + size + "_ms").toStdString()] = median(opens[index]);
        state.counters[("parse_" + size + "_ms").toStdString()] = median(parses[index]);
    }
    state.counters["doubling_to_100k"] = median(opens[1]) / median(opens[0]);
    state.counters["doubling_to_200k"] = median(opens[2]) / median(opens[1]);
    state.counters["ratio_200k"] = median(opens[2]) / median(parses[2]);
}
BENCHMARK(BM_ProjectOpenSizesInTurn)->Unit(benchmark::kMillisecond)->Iterations(18);

// Waits until `document`'s timeline is in, then hands back the longest turn of the main loop since `watch` started.
double longestTurnUntilLoaded(ProjectDocument& document, LoopWatch& watch)
{
    bool loaded = false;
    const auto connection
        = QObject::connect(&document, &ProjectDocument::timelineLoadFinished, [&](bool) { loaded = true; });
    while (!loaded && document.timelineIsLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
    return watch.stop();
}

// The other two ways a project's timeline is read, against the menu's open of the same package in the same run:
// duplicating (the document controller's copy) and reverting the opened document to its file. Counters and goals:
// each one's longest turn of the main loop over the menu open's (goal: at most 1.5 times), the worst of six
// iterations each, the three taking turns going first. Beside them each one's busiest turn by the main thread's own
// processor time: the part of a long turn that is the reading's and not the wait for a core of a loaded machine.
void BM_DuplicateAndRevertAgainstMenuOpen(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    Package& large = package(size);
    LoopWatch watch;
    std::vector<double> menu, duplicate, revert;
    std::vector<double> menuCpu, duplicateCpu, revertCpu;
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int way = (first + turn) % 3;
            if (way == 0) {
                auto opened = openOnce(large, watch);
                if (!opened) {
                    state.SkipWithError("the package did not open whole");
                    return;
                }
                menu.push_back(opened->longestTurnMs);
                menuCpu.push_back(opened->busiestTurnCpuMs);
                opened->close();
            } else if (way == 1) {
                watch.start();
                std::optional<Expected<std::shared_ptr<Document>>> copy;
                DocumentController::shared().duplicateDocumentInBackground(large.path, QStringLiteral("Large"),
                    [&](const Expected<std::shared_ptr<Document>>& made) { copy = made; });
                while (!copy)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                auto* project = *copy ? qobject_cast<ProjectDocument*>(copy->value().get()) : nullptr;
                if (!project) {
                    state.SkipWithError("the package was not duplicated");
                    return;
                }
                // The copy's own folder, while it still names it (an untitled copy once read).
                const QString folder = QFileInfo(project->fileUrl()).absolutePath();
                duplicate.push_back(longestTurnUntilLoaded(*project, watch));
                duplicateCpu.push_back(watch.longestCpu());
                project->close();
                QCoreApplication::processEvents();
                if (folder.contains(QLatin1String("duplicate")))
                    QDir(folder).removeRecursively();
            } else {
                auto opened = openOnce(large, watch);
                if (!opened) {
                    state.SkipWithError("the package did not open whole");
                    return;
                }
                watch.start();
                opened->document->revertToContentsOfUrl(large.path, QString::fromLatin1(ProjectDocument::typeName));
                revert.push_back(longestTurnUntilLoaded(*opened->document, watch));
                revertCpu.push_back(watch.longestCpu());
                opened->close();
            }
        }
        first = (first + 1) % 3;
    }
    const double menuTurn = *std::max_element(menu.begin(), menu.end());
    const double duplicateTurn = *std::max_element(duplicate.begin(), duplicate.end());
    const double revertTurn = *std::max_element(revert.begin(), revert.end());
    state.counters["menu_open_longest_turn_ms"] = menuTurn;
    state.counters["duplicate_longest_turn_ms"] = duplicateTurn;
    state.counters["revert_longest_turn_ms"] = revertTurn;
    state.counters["menu_open_busiest_turn_cpu_ms"] = *std::max_element(menuCpu.begin(), menuCpu.end());
    state.counters["duplicate_busiest_turn_cpu_ms"] = *std::max_element(duplicateCpu.begin(), duplicateCpu.end());
    state.counters["revert_busiest_turn_cpu_ms"] = *std::max_element(revertCpu.begin(), revertCpu.end());
    const std::string highlights = std::to_string(size / 1000) + ",000 highlights";
    // The duplicate's turn in CPU time: on a loaded machine its wall time is mostly the wait for a core.
    reportGoal(state, "Duplicating a project of " + highlights + ": busiest main-loop turn, CPU time",
        "the menu's open, CPU time",
        state.counters["duplicate_busiest_turn_cpu_ms"] / state.counters["menu_open_busiest_turn_cpu_ms"], 1.5);
    reportGoal(state, "Reverting a project of " + highlights + ": longest main-loop turn", "the menu's open",
        revertTurn / menuTurn, 1.5);
}
BENCHMARK(BM_DuplicateAndRevertAgainstMenuOpen)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

void BM_BareJsonParse(benchmark::State& state)
{
    const QByteArray& bytes = package(static_cast<int>(state.range(0))).timelineBytes;
    for (auto _ : state) {
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(parsed.isObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareJsonParse)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
