#pragma once

#include "bench/common/BenchmarkGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The p50, an upper quantile (`upper`, named `upperName`) and the worst of single runs, in milliseconds, as
// counters of the benchmark (their names after `prefix`).
inline void reportQuantiles(benchmark::State& state, std::vector<double>& milliseconds, double upper,
    const std::string& upperName, const std::string& prefix)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at
        = [&](double q) { return milliseconds[static_cast<std::size_t>(q * double(milliseconds.size() - 1))]; };
    state.counters[prefix + "p50_ms"] = at(0.5);
    state.counters[prefix + upperName] = at(upper);
    state.counters[prefix + "max_ms"] = milliseconds.back();
}

// The p50, p99 and worst of single runs.
inline void reportPercentiles(
    benchmark::State& state, std::vector<double>& milliseconds, const std::string& prefix = {})
{
    reportQuantiles(state, milliseconds, 0.99, "p99_ms", prefix);
}

// The p50, p95 and worst of single runs.
inline void reportP95(benchmark::State& state, std::vector<double>& milliseconds, const std::string& prefix = {})
{
    reportQuantiles(state, milliseconds, 0.95, "p95_ms", prefix);
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Wall seconds of a job and of its baseline (each negative when it failed) in both orders within one run (baseline,
// job, job, baseline), so that neither gains from going second; the ratio of each order, or nothing when a run failed.
struct BothOrders {
    double baselineFirst = 0;
    double oursSecond = 0;
    double oursFirst = 0;
    double baselineSecond = 0;
    double oursMean() const { return (oursFirst + oursSecond) / 2; }
    double baselineMean() const { return (baselineFirst + baselineSecond) / 2; }
    double ratioBaselineFirst() const { return oursSecond / baselineFirst; }
    double ratioOursFirst() const { return oursFirst / baselineSecond; }
    double worseRatio() const { return std::max(ratioBaselineFirst(), ratioOursFirst()); }
};

inline std::optional<BothOrders> runBothOrders(const std::function<double()>& ours, const std::function<double()>& baseline)
{
    BothOrders runs;
    runs.baselineFirst = baseline();
    runs.oursSecond = ours();
    runs.oursFirst = ours();
    runs.baselineSecond = baseline();
    if (runs.baselineFirst <= 0 || runs.oursSecond < 0 || runs.oursFirst < 0 || runs.baselineSecond <= 0)
        return std::nullopt;
    return runs;
}

// A job run without and with a feature in both orders (above): both orders' ratios as counters, and the worse of
// them held against `goal` (the feature's metric, against the same job without it).
inline void reportWithAgainstWithout(benchmark::State& state, const std::function<double(bool with)>& run,
    const std::string& metric, double goal)
{
    for (auto _ : state) {
        const auto runs = runBothOrders([&] { return run(true); }, [&] { return run(false); });
        if (!runs) {
            state.SkipWithError("a run failed");
            return;
        }
        state.counters["with_s"] = runs->oursMean();
        state.counters["without_s"] = runs->baselineMean();
        state.counters["ratio_without_first"] = runs->ratioBaselineFirst();
        state.counters["ratio_with_first"] = runs->ratioOursFirst();
        reportGoal(state, metric, "the same job without it", runs->worseRatio(), goal);
    }
}

// The value at quantile `q` (0 to 1) of single runs; 0 for none.
inline double quantileOf(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * double(values.size() - 1))];
}

// Single runs (milliseconds) of a job and of its baseline timed in turn, one each every iteration of the benchmark,
// which goes first swapping from one iteration to the next so that both meet the same load and neither gains from
// going second. Their p50 and p99 are the benchmark's counters.
struct AlternatedRuns {
    std::vector<double> ours;
    std::vector<double> baseline;
    double p50Ratio() const { return median(baseline) > 0 ? median(ours) / median(baseline) : 0; }
    double p99Ratio() const
    {
        const double theirs = quantileOf(baseline, 0.99);
        return theirs > 0 ? quantileOf(ours, 0.99) / theirs : 0;
    }
};

inline AlternatedRuns runAlternated(
    benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& baseline)
{
    AlternatedRuns runs;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool mine = (side == 0) == oursFirst;
            const auto start = std::chrono::steady_clock::now();
            (mine ? ours : baseline)();
            (mine ? runs.ours : runs.baseline).push_back(millisecondsSince(start));
        }
        oursFirst = !oursFirst;
    }
    state.counters["p50_ms"] = median(runs.ours);
    state.counters["p99_ms"] = quantileOf(runs.ours, 0.99);
    state.counters["baseline_p50_ms"] = median(runs.baseline);
    state.counters["baseline_p99_ms"] = quantileOf(runs.baseline, 0.99);
    return runs;
}
