/*
 * Measures how long a report takes to compute its results and sets that against plain loops and
 * copies over the same kind of timeline. A synthetic timeline and an item with a small block graph
 * feed the benchmarks, which time the snapshot and graph, the executor and the whole generation
 * separately. Whole generations are asked for on an item or a report and end when the report's
 * redraw notice has been counted by an observer that turns the event loop. The last part repeats
 * this over ten projects and checks ratios against goals, keeping medians between runs with
 * different arguments.
 */
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportProject.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

// The result of Timeline → Highlights ("Goal") → end point ("Count", "Duration average") over 10,000 highlights in
// 40 rows, against a plain loop counting and averaging that row; its main-thread share (the snapshot) against
// copying the same highlights' times, names and events into plain vectors; fifty items at once against fifty
// single generations; and a report over ten such projects.
namespace {

constexpr int rowCount = 40;
constexpr int highlightsPerRow = 250;

// Only row 0 is named "Goal", and its highlights are all 4 long, so with the default size the
// right answers are a count of 250 and an average of 4. Highlights start 10 apart and last 4 to 6,
// so those of one row never overlap.
std::shared_ptr<Timeline> matchTimeline(int perRow = highlightsPerRow)
{
    auto timeline = Timeline::create(nullptr);
    Timeline::RowList rows;
    for (int rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
        // The hue steps by 9 and reaches 351 at row 39. A 41st row would ask for 360, outside the
        // 0 to 359 that QColor takes.
        auto row = Row::create(rowIndex == 0 ? QStringLiteral("Goal") : QStringLiteral("Row %1").arg(rowIndex),
            QColor::fromHsv(rowIndex * 9, 200, 200));
        row->setTimeline(timeline);
        Row::HighlightList highlights;
        for (int index = 0; index < perRow; ++index) {
            auto highlight = std::make_shared<Highlight>(row, index * 10.0, index * 10.0 + 4 + rowIndex % 3);
            highlight->addEvent(QStringLiteral("Pass"));
            highlights.push_back(std::move(highlight));
        }
        row->setHighlights(std::move(highlights));
        rows.push_back(std::move(row));
    }
    timeline->setRows(std::move(rows));
    return timeline;
}

// Turns the item's two initial blocks into a graph that forks: the first block feeds the "Goal"
// filter, and the filter feeds both end points. Each link is set as an output on one side and an
// input on the other. The Count block stands before the average in the outputs and in the block
// list, and the checks in the benchmarks expect the first end point entry to hold the count.
std::shared_ptr<ReportItemLabel> goalItem()
{
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    const auto blocks = item->vpBlocks();
    auto goals = std::make_shared<ReportItemVPBlock>(item, VPType::Highlights, std::nullopt);
    goals->setParams({ { QStringLiteral("name"), QStringLiteral("Goal") } });
    auto average = std::make_shared<ReportItemVPBlock>(item, VPType::EndPoint, VPEndPointType::Background);
    average->setParams({ { QStringLiteral("filter"), QStringLiteral("Duration average") } });
    blocks[1]->setParams({ { QStringLiteral("filter"), QStringLiteral("Count") } });
    blocks[0]->setOutputs({ goals });
    goals->setInputs({ blocks[0] });
    goals->setOutputs({ blocks[1], average });
    blocks[1]->setInputs({ goals });
    average->setInputs({ goals });
    item->setVpBlocks({ blocks[0], goals, blocks[1], average });
    return item;
}

// Counts the report's "reportNeedsRedraw" and turns the event loop until `count` have come.
class Deliveries {
public:
    // Passing the report as the sender keeps the notices of other reports out of the count. The
    // observer captures this, so the object must stay at its address while it is registered. The
    // count is a plain int, so the observer has to run on the thread that calls await.
    explicit Deliveries(const Report& report)
        : m_token(
            NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::reportNeedsRedraw),
                &report, [this](const Notification&) { ++m_count; }))
    {
    }
    ~Deliveries() { NotificationCenter::defaultCenter().removeObserver(m_token); }
    void await(int count)
    {
        // There is no time limit: if fewer notices come than asked for, the loop goes on. Setting
        // the count back to 0 drops any surplus, so each wait begins anew, but a surplus notice
        // that comes after the reset counts towards the next wait. Callers therefore ask for
        // exactly as many notices as the results they have requested.
        while (m_count < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_count = 0;
    }

private:
    ObserverToken m_token;
    int m_count = 0;
};

// The plain loop: the count and the total duration of the highlights of the first "Goal" row, added to `count`
// and `total`.
void addGoalRow(Timeline& timeline, int& count, double& total)
{
    for (const auto& row : timeline.rows()) {
        if (row->name() != QLatin1String("Goal"))
            continue;
        for (const auto& highlight : row->highlights()) {
            total += highlight->end() - highlight->start();
            ++count;
        }
        // Stops at the first match. In these timelines "Goal" is row 0, so the loop compares one
        // name and reads one row of the 40, which makes it a demanding baseline.
        return;
    }
}

void BM_PlainRowCountAndAverage(benchmark::State& state)
{
    const auto timeline = matchTimeline();
    for (auto _ : state) {
        double total = 0;
        int count = 0;
        addGoalRow(*timeline, count, total);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(total / count);
    }
}

// The snapshot and the graph are taken once before the loop, so the time is that of building the
// executor and running it, with no event loop or notice in it.
void BM_ExecutorRun(benchmark::State& state)
{
    const auto timeline = matchTimeline();
    const auto item = goalItem();
    const auto report = Report::create(nullptr);
    report->appendItem(item);
    const auto source = ReportTimeline::withTimeline(timeline)->snapshot();
    const VPGraph graph = VPGraph::of(*item);
    for (auto _ : state)
        benchmark::DoNotOptimize(VPExecute(source, graph).run());
}

void BM_WholeGeneration(benchmark::State& state)
{
    const auto timeline = matchTimeline();
    const auto item = goalItem();
    const auto report = Report::create(nullptr);
    report->appendItem(item);
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    // Registered after the item and the timeline are in place, so a notice posted before this line
    // does not count towards the first wait.
    Deliveries deliveries(*report);
    for (auto _ : state) {
        item->generateResult();
        deliveries.await(1);
    }
    // Checked once after the loop, outside the timing, and so on the last result only. Missing end
    // point data is tested first, which keeps the reads behind it from touching an empty result.
    if (!item->vpEndPointData() || item->vpEndPointData()->front()->data.front()->value != highlightsPerRow)
        state.SkipWithError("wrong result");
}

void BM_PlainCopyOfTheHighlights(benchmark::State& state)
{
    struct Plain {
        double start, end;
        QString name;
        std::vector<QString> events;
    };
    const auto timeline = matchTimeline();
    for (auto _ : state) {
        // Begins empty in every iteration and reserves nothing, so the time includes the vector's
        // growth to 10,000 entries. The QString copies share their characters and cost a reference
        // count each.
        std::vector<Plain> copy;
        for (const auto& row : timeline->rows()) {
            for (const auto& highlight : row->highlights()) {
                Plain plain { highlight->start(), highlight->end(), row->name(), {} };
                for (const auto& event : highlight->events())
                    plain.events.push_back(event->name());
                copy.push_back(std::move(plain));
            }
        }
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_MainThreadSnapshot(benchmark::State& state)
{
    const auto timeline = matchTimeline();
    const auto item = goalItem();
    const auto report = Report::create(nullptr);
    report->appendItem(item);
    const auto source = ReportTimeline::withTimeline(timeline);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->snapshot());
        // The graph is timed together with the snapshot because the executor needs both before it
        // can run.
        benchmark::DoNotOptimize(VPGraph::of(*item));
    }
}

constexpr int itemCount = 50;

// The members' initialisers run before the constructor's body, so the timeline and the report
// exist when the items are added. All fifty items ask the same question of the same timeline.
struct FiftyItems {
    FiftyItems()
    {
        for (int index = 0; index < itemCount; ++index)
            report->appendItem(goalItem());
        report->setTimeline(ReportTimeline::withTimeline(timeline));
    }
    std::shared_ptr<Timeline> timeline = matchTimeline();
    std::shared_ptr<Report> report = Report::create(nullptr);
};

void BM_GenerateResults50(benchmark::State& state)
{
    FiftyItems fifty;
    Deliveries deliveries(*fifty.report);
    for (auto _ : state) {
        fifty.report->generateResults();
        // One request for the whole report has to bring one notice from each of the 50 items
        // before the next round starts.
        deliveries.await(itemCount);
    }
}

void BM_FiftySingleGenerations(benchmark::State& state)
{
    FiftyItems fifty;
    Deliveries deliveries(*fifty.report);
    for (auto _ : state) {
        for (const auto& item : fifty.report->reportItems()) {
            item->generateResult();
            // Waiting inside the inner loop keeps one generation in flight at a time, which is the
            // difference from the single request for all fifty.
            deliveries.await(1);
        }
    }
}

// A project whose timeline is already in memory, so no loading enters the measured time. It has no
// variables, and wrap returns the highlight itself, so wrapping adds no object of its own. The
// timeline is public so that a plain loop can read the very rows the report reads.
class BenchProject : public ReportProject {
public:
    explicit BenchProject(int perRow = highlightsPerRow)
        : timeline(matchTimeline(perRow))
    {
    }
    bool isEnabled() const override { return true; }
    std::shared_ptr<Timeline> loadedTimeline() const override { return timeline; }
    QHash<QString, QString> variables() const override { return {}; }
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override
    {
        return highlight;
    }
    std::shared_ptr<Timeline> timeline;
};

void BM_TenProjects(benchmark::State& state)
{
    std::vector<std::shared_ptr<ReportProject>> projects;
    for (int index = 0; index < 10; ++index)
        projects.push_back(std::make_shared<BenchProject>());
    const auto item = goalItem();
    const auto report = Report::create(nullptr);
    report->appendItem(item);
    report->setTimeline(ReportTimeline::withProjects(projects));
    Deliveries deliveries(*report);
    for (auto _ : state) {
        item->generateResult();
        deliveries.await(1);
    }
    // Each project adds its own "Goal" row: 10 times 250 makes 2,500.
    if (!item->vpEndPointData() || item->vpEndPointData()->front()->data.front()->value != 10 * highlightsPerRow)
        state.SkipWithError("wrong result");
}

// The count and average of the "Goal" rows of ten projects (argument: highlights a project) as a report generates
// them, from the request to the stored result and its redraw notice, against a plain loop counting and averaging
// the same rows of the same already read timelines (what the blocks read), alternating in one run. Goals: at most 10 times
// the plain loop at 2,000 highlights a project, and at most 2.1 times as long for each doubling of the highlights.
std::map<int, double>& tenProjectMedians()
{
    // Static, so that the run for one argument can read the median stored by an earlier one. The
    // key is the number of highlights a project, the value the median generation in milliseconds.
    static std::map<int, double> medians;
    return medians;
}

void BM_TenProjectsAgainstPlainLoop(benchmark::State& state)
{
    const int perProject = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<ReportProject>> projects;
    std::vector<std::shared_ptr<Timeline>> timelines;
    for (int index = 0; index < 10; ++index) {
        // The argument is spread over 40 rows: 2,000 gives 50 a row, 8,000 gives 200. It should be
        // a multiple of 40, as the division drops the remainder and the project would hold fewer
        // highlights than its label says.
        auto project = std::make_shared<BenchProject>(perProject / rowCount);
        // The timeline has to be taken before the next line moves the project pointer away.
        timelines.push_back(project->timeline);
        projects.push_back(std::move(project));
    }
    const auto item = goalItem();
    const auto report = Report::create(nullptr);
    report->appendItem(item);
    report->setTimeline(ReportTimeline::withProjects(projects));
    Deliveries deliveries(*report);
    std::vector<double> generation, plain;
    const auto generate = [&] {
        const auto start = std::chrono::steady_clock::now();
        item->generateResult();
        deliveries.await(1);
        generation.push_back(millisecondsSince(start));
    };
    // The loop is far shorter than the clock's resolution wants: the mean of a batch.
    const auto plainLoop = [&] {
        constexpr int batch = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < batch; ++repeat) {
            // Count and total run on through all ten timelines, so the average is over the whole
            // set: with 2,000 highlights a project, 10 rows of 50 give a count of 500, a total of
            // 2,000 and an average of 4.
            double total = 0;
            int count = 0;
            for (const auto& timeline : timelines)
                addGoalRow(*timeline, count, total);
            benchmark::DoNotOptimize(total / count);
        }
        plain.push_back(millisecondsSince(start) / batch);
    };
    // Each goes first every other round.
    bool generationFirst = true;
    for (auto _ : state) {
        if (generationFirst) {
            generate();
            plainLoop();
        } else {
            plainLoop();
            generate();
        }
        generationFirst = !generationFirst;
    }
    if (!item->vpEndPointData() || item->vpEndPointData()->front()->data.front()->value != perProject / rowCount * 10)
        state.SkipWithError("wrong result");
    // The library's own time for this benchmark covers a generation and a batch of loops together,
    // so the two are told apart only by these counters.
    state.counters["generation_p50_ms"] = median(generation);
    state.counters["plain_loop_p50_ms"] = median(plain);
    auto& medians = tenProjectMedians();
    // The library may call the benchmark several times while it settles the number of iterations.
    // Each call overwrites the entry, so the last one stays.
    medians[perProject] = median(generation);
    if (perProject == 2000)
        reportGoal(state, "Report results, ten projects of 2,000 highlights", "a plain loop over the same timelines",
            median(generation) / median(plain), 10);
    // Needs the median at half the size: 4,000 looks up 2,000 and 8,000 looks up 4,000. For 2,000
    // there is no entry for 1,000, so no doubling is judged, and the same holds if a larger size
    // is run alone.
    if (medians.count(perProject / 2))
        reportGoal(state, "Report results, ten projects: " + std::to_string(perProject / 2) + " to "
                + std::to_string(perProject) + " highlights a project",
            "the same at half the highlights", medians[perProject] / medians[perProject / 2], 2.1);
}

// The counterpart of BM_TenProjects: the same 100,000 highlights, but as ten reports with a
// timeline each, generated one after the other.
void BM_TenSingleProjects(benchmark::State& state)
{
    std::vector<std::shared_ptr<Report>> reports;
    std::vector<std::shared_ptr<ReportItemLabel>> items;
    std::vector<std::unique_ptr<Deliveries>> deliveries;
    for (int index = 0; index < 10; ++index) {
        auto report = Report::create(nullptr);
        auto item = goalItem();
        report->appendItem(item);
        report->setTimeline(ReportTimeline::withTimeline(matchTimeline()));
        // Held by pointer, because the observer keeps the address of its Deliveries and a growing
        // vector would move the objects themselves. It is made while the local pointer still holds
        // the report, which the next line moves away.
        deliveries.push_back(std::make_unique<Deliveries>(*report));
        reports.push_back(std::move(report));
        items.push_back(std::move(item));
    }
    for (auto _ : state) {
        for (std::size_t index = 0; index < items.size(); ++index) {
            items[index]->generateResult();
            deliveries[index]->await(1);
        }
    }
}

} // namespace

BENCHMARK(BM_PlainRowCountAndAverage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExecutorRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeGeneration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopyOfTheHighlights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainThreadSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateResults50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftySingleGenerations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenProjects)->Unit(benchmark::kMillisecond);
// The arguments go upwards so that each size finds the median of its half already stored.
BENCHMARK(BM_TenProjectsAgainstPlainLoop)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenSingleProjects)->Unit(benchmark::kMillisecond);
