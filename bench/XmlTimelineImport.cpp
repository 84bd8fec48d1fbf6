/*
 * Builds one timeline in memory, encodes it once as XML and once as JSON, and times two ways of
 * reading those bytes back. The encoded pair is shared read-only by both sides, so encoding never
 * enters a measurement. Each pass of the loop runs the import and then the baseline, adding to two
 * running sums from which the ratio is taken. Both timed functions fill a fresh timeline and abort
 * the process if its row count is wrong, so a failed read cannot pass as a fast one.
 */
#include "bench/common/BenchmarkGoal.h"
#include "imports/TimelineXMLParser.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineXMLInstances.h"

#include <QJsonDocument>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

// Reading an XML timeline of 20,000 instances (three labels each, 60 rows) and merging it into a timeline, against
// what any reader pays: a bare QXmlStreamReader pass over the same bytes plus the JSON reader on the equivalent
// timeline file (parse and read into a model), in the same run, alternating. Goal: the ratio at most 3.
namespace {

constexpr int xmlBenchRows = 60;
constexpr int xmlBenchInstances = 20000;

struct XmlBenchFiles {
    XmlBenchFiles()
    {
        auto timeline = Timeline::create(nullptr);
        std::vector<std::shared_ptr<Row>> rows;
        for (int index = 0; index < xmlBenchRows; ++index)
            rows.push_back(timeline->addRow(
                QStringLiteral("Row %1").arg(index), QColor::fromHsv(index * 6, 200, 220), false));
        for (int index = 0; index < xmlBenchInstances; ++index) {
            const auto& row = rows[static_cast<std::size_t>(index % xmlBenchRows)];
            // The remainder deals the instances to the rows in turn, and the integer quotient
            // moves the start on by 12 s after each full round: instance 125 goes to row 5 and
            // runs from 24 to 30.5 s. Highlights of one row therefore never overlap.
            const double start = (index / xmlBenchRows) * 12.0;
            auto highlight = std::make_shared<Highlight>(row, start, start + 6.5);
            for (const char* name : { "Left", "Right" })
                highlight->mutableEvents().push_back(std::make_shared<Event>(QString::fromLatin1(name), highlight));
            highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Pass"), start + 2, highlight));
            row->mutableHighlights().push_back(highlight);
        }
        xml = TimelineXMLInstances::exportXML(*timeline, false);
        json = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));
    }
    QByteArray xml;
    QByteArray json;
};

const XmlBenchFiles& xmlBenchFiles()
{
    // Built on the first call and kept, since the library may run the benchmark function several
    // times while it settles the iteration count.
    static const XmlBenchFiles files;
    return files;
}

double xmlBenchMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double readAndMerge(const QByteArray& xml)
{
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = TimelineXMLParser::read(xml);
    auto timeline = Timeline::create(nullptr);
    TimelineXMLInstances::importXML(*timeline, outcome.result, true, true, 0);
    // The clock stops before the check and before the outcome and the timeline are destroyed, so
    // neither is counted.
    const double milliseconds = xmlBenchMilliseconds(start);
    if (outcome.error || timeline->storedRows().size() != xmlBenchRows)
        std::abort();
    return milliseconds;
}

double baseline(const XmlBenchFiles& files)
{
    const auto start = std::chrono::steady_clock::now();
    QXmlStreamReader reader(files.xml);
    long long tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    // Using the count keeps the compiler from dropping the token loop's result.
    benchmark::DoNotOptimize(tokens);
    const auto document = TimelineJsonFile::parse(files.json);
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, document.value(), {});
    const double milliseconds = xmlBenchMilliseconds(start);
    if (timeline->storedRows().size() != xmlBenchRows)
        std::abort();
    return milliseconds;
}

void BM_XmlTimelineReadAndMergeVersusBaseline(benchmark::State& state)
{
    const XmlBenchFiles& files = xmlBenchFiles();
    double importMs = 0;
    double baselineMs = 0;
    for (auto _ : state) {
        importMs += readAndMerge(files.xml);
        baselineMs += baseline(files);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["import_ms"] = importMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    // A quotient of sums, so slow passes weigh more: imports of 30 and 50 ms over baselines of 10
    // and 30 ms give 80 / 40 = 2.
    state.counters["ratio"] = importMs / baselineMs;
    reportGoal(state, "XML timeline import", "reading the same timeline file", importMs / baselineMs, 3);
    state.counters["megabytes"] = static_cast<double>(files.xml.size()) / 1e6;
}
BENCHMARK(BM_XmlTimelineReadAndMergeVersusBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
