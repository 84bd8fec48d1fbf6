/*
 * Two rows of generated highlights are built once, copied into block input data and shared by all
 * the benchmarks. Each block benchmark constructs its block and evaluates it inside the loop. Its
 * counterpart first flattens the same data with plain(), outside the loop, and then repeats only
 * the selection. The loops keep pointers into those flat vectors, which therefore must not change
 * while a selection is made.
 */
#include "reports/ReportTimeline.h"
#include "reports/VPLimit.h"
#include "reports/VPRange.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>

// The Exclusive block over two rows of 10,000 highlights, the Overlap block of one row against the other and the
// Limit block ordering one row by duration, each against a hand-written loop making the same selection over plain
// sorted vectors (an identity hash set, a sorted reference row, a stable sort of the durations).
namespace {

constexpr int highlightsPerRow = 10000;

// "Passes" of 2 to 6 s every 10 s; "Possessions" of 1 to 9 s every 10 s from 3 s on.
struct Rows {
    Rows()
    {
        Timeline::RowList rows;
        for (const char* name : { "Passes", "Possessions" }) {
            auto row = Row::create(QString::fromLatin1(name), Qt::red);
            row->setTimeline(timeline);
            // True only in the first round, so it marks "Passes"; it has to be read before the row
            // is added to the list.
            const bool passes = rows.empty();
            Row::HighlightList highlights;
            for (int index = 0; index < highlightsPerRow; ++index) {
                // Index 7 gives a pass from 70 to 74 and a possession from 73 to 81, which
                // overlap. Index 5 gives 50 to 52 and 53 to 59, which do not.
                const double start = index * 10.0 + (passes ? 0 : 3);
                const double length = passes ? 2 + index % 5 : 1 + index % 9;
                highlights.push_back(std::make_shared<Highlight>(row, start, start + length));
            }
            row->setHighlights(std::move(highlights));
            rows.push_back(std::move(row));
        }
        timeline->setRows(std::move(rows));
        snapshot = ReportTimeline::withTimeline(timeline)->snapshot();
        // The snapshot is passed as a plain pointer. The member keeps it alive, and being declared
        // before the two records it is destroyed after them.
        passes = VPData::copying(nullptr, *snapshot->rowHighlights("Passes"), snapshot.get(), false);
        possessions = VPData::copying(nullptr, *snapshot->rowHighlights("Possessions"), snapshot.get(), false);
    }

    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    std::shared_ptr<const ReportSourceSnapshot> snapshot;
    std::shared_ptr<VPData> passes;
    std::shared_ptr<VPData> possessions;
};

// Built at the first call and then reused, so the benchmarks must leave the data as it is.
const Rows& rows()
{
    static const Rows shared;
    return shared;
}

struct Plain {
    const void* identity;
    double start;
    double end;
};

std::vector<Plain> plain(const VPData& record)
{
    std::vector<Plain> highlights;
    for (const ReportHighlightRecord* highlight : *record.highlights)
        highlights.push_back({ highlight->identity, highlight->start, highlight->end });
    return highlights;
}

void BM_Exclusive(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VPExclusive({ rows().passes, rows().possessions }).evaluate());
}

void BM_ExclusiveLoop(benchmark::State& state)
{
    std::vector<Plain> all = plain(*rows().passes);
    const std::vector<Plain> other = plain(*rows().possessions);
    all.insert(all.end(), other.begin(), other.end());
    for (auto _ : state) {
        // Takes two passes, because whether a highlight occurs once is known only after both rows
        // are counted. The second pass keeps the input order.
        std::unordered_map<const void*, int> counts;
        for (const Plain& highlight : all)
            ++counts[highlight.identity];
        std::vector<const Plain*> kept;
        for (const Plain& highlight : all) {
            if (counts[highlight.identity] == 1)
                kept.push_back(&highlight);
        }
        benchmark::DoNotOptimize(kept.data());
    }
}

void BM_Overlap(benchmark::State& state)
{
    // Only the passes are handed over as input; the other row is given by name in the parameters.
    const QVariantMap params { { QStringLiteral("name"), QStringLiteral("Possessions") },
        { QStringLiteral("rangeType"), QStringLiteral("Intersect") } };
    for (auto _ : state)
        benchmark::DoNotOptimize(VPOverlap::make({ rows().passes }, params)->evaluate());
}

void BM_OverlapLoop(benchmark::State& state)
{
    const std::vector<Plain> candidates = plain(*rows().passes);
    std::vector<Plain> references = plain(*rows().possessions);
    for (auto _ : state) {
        // Sorts a fresh copy each time, so that no iteration starts from a vector already put in
        // order.
        std::vector<Plain> sorted = references;
        std::sort(sorted.begin(), sorted.end(), [](const Plain& a, const Plain& b) { return a.start < b.start; });
        std::vector<double> starts;
        std::vector<double> largestEnd;
        // largestEnd[i] is the latest end among references 0 to i. It is needed because an early
        // long reference can outlast those that start after it.
        double largest = -1;
        for (const Plain& reference : sorted) {
            largest = std::max(largest, reference.end);
            starts.push_back(reference.start);
            largestEnd.push_back(largest);
        }
        std::vector<const Plain*> kept;
        for (const Plain& candidate : candidates) {
            const auto after = std::upper_bound(starts.begin(), starts.end(), candidate.end);
            // Of the references starting no later than the candidate's end, one must end no
            // earlier than its start; touching counts. For the pass 50 to 52 the last such
            // reference starts at 43 and the largest end is 48, so it is dropped. For 0 to 2 there
            // is none, and the first test prevents reading index -1.
            if (after != starts.begin()
                && largestEnd[static_cast<std::size_t>(after - starts.begin() - 1)] >= candidate.start)
                kept.push_back(&candidate);
        }
        benchmark::DoNotOptimize(kept.data());
    }
}

void BM_LimitByDuration(benchmark::State& state)
{
    const QVariantMap params { { QStringLiteral("limitSortType"), QStringLiteral("Duration (desc)") },
        { QStringLiteral("limitValue"), 0 } };
    for (auto _ : state)
        benchmark::DoNotOptimize(VPLimit({ rows().passes }, params).evaluate());
}

void BM_LimitLoop(benchmark::State& state)
{
    const std::vector<Plain> highlights = plain(*rows().passes);
    for (auto _ : state) {
        std::vector<const Plain*> sorted;
        for (const Plain& highlight : highlights)
            sorted.push_back(&highlight);
        // The passes have only five lengths, 2,000 of each, so ties are common. The strict
        // comparison and the stable sort leave equal durations in row order.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const Plain* a, const Plain* b) { return a->end - a->start > b->end - b->start; });
        benchmark::DoNotOptimize(sorted.data());
    }
}

} // namespace

BENCHMARK(BM_Exclusive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExclusiveLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitByDuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitLoop)->Unit(benchmark::kMillisecond);
