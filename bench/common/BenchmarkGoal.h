#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

// The goals a benchmark program states: each one's ratio against its baseline measured in the same run and the
// bound it must keep. The program's main prints them as its last lines, one a goal, in the form scripts/bench-report
// reads: "GOAL | metric | baseline | ratio | goal | met".
struct BenchmarkGoal {
    std::string baseline;
    double ratio = 0;
    double goal = 0;
};

inline std::map<std::string, BenchmarkGoal>& benchmarkGoals()
{
    static std::map<std::string, BenchmarkGoal> goals;
    return goals;
}

// Records (the last run of a metric holds) and shows the ratio and the goal as counters of the benchmark.
inline void reportGoal(
    benchmark::State& state, const std::string& metric, const std::string& baseline, double ratio, double goal)
{
    benchmarkGoals()[metric] = { baseline, ratio, goal };
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
}

inline void printBenchmarkGoals()
{
    std::fflush(stdout);
    for (const auto& [metric, goal] : benchmarkGoals()) {
        std::printf("GOAL | %s | %s | %.3g | %.3g | %s\n", metric.c_str(), goal.baseline.c_str(), goal.ratio, goal.goal,
            goal.ratio <= goal.goal ? "met" : "not met");
    }
    std::fflush(stdout);
}
