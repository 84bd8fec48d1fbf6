/*
 * Builds one playlist of grouped clips in a temporary project, shows it in an offscreen-sized
 * controller and times three steps on it. The sample is made on first use and shared by later
 * calls, so building it stays out of the measured steps. Each iteration attaches the playlist,
 * sorts it, sets and clears a filter, then detaches it, and the order matters because sort and
 * filter work on the playlist attached first. The times are collected per step and reported as
 * percentiles, with the longest one held against the goal.
 */
#include "bench/common/BenchmarkReport.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistPredicate.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The stand-alone playlist's outline over 5,000 items in 100 expanded groups, painted offscreen at 500 x 800: the
// items shown (the open), a sort by name and an event filter set and cleared, each one main-thread turn. Goal: no
// turn over 50 ms (the counters give each step's p50, p99 and worst).
namespace {

constexpr int standaloneGroups = 100;
constexpr int standaloneClipsPerGroup = 50;

struct StandaloneSample {
    StandaloneSample()
    {
        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        project.setShouldSave(false);
        playlist = Playlist::initWithDocument("Bench.Qorlplaylist", "Bench", &project);
        Playlist::ItemList top;
        int number = 0;
        for (int group = 0; group < standaloneGroups; ++group) {
            auto header = PlaylistHighlight::initHeader(QStringLiteral("Group %1").arg(group), 1, Qt::blue, playlist);
            for (int index = 0; index < standaloneClipsPerGroup; ++index, ++number) {
                // 7919 shares no factor with 5000, so the products modulo 5000 give each number
                // from 0 to 4999 once, in scattered order: 0, 2919, 838 and so on. Names and
                // starts are thus unique and unsorted, and clip 1 starts at 2919 * 6.5 = 18973.5.
                const double start = (number * 7919 % 5000) * 6.5;
                auto clip = PlaylistHighlight::initHighlight(QStringLiteral("Clip %1").arg(number * 7919 % 5000),
                    QColor::fromHsv(number % 360, 200, 220), std::nullopt, nullptr, start, start + 4.25, &project,
                    nullptr, playlist);
                // Numbers divisible by 3 get "Goal", which makes 1,667 of the 5,000 clips match
                // the filter below.
                clip->addEventNamed(number % 3 ? QStringLiteral("Left") : QStringLiteral("Goal"));
                clip->setParent(header);
                const_cast<Playlist::ItemList&>(header->children()).push_back(clip);
            }
            top.push_back(header);
        }
        playlist->setHighlights(std::move(top));
        controller.resize(500, 800);
        controller.loadViewIfNeeded();
        controller.show();
    }

    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Playlist> playlist;
    StandalonePlaylistViewController controller;
};

StandaloneSample& standaloneSample()
{
    // Never destroyed: its windows and document must not outlive the application, which main ends first.
    static auto* shared = new StandaloneSample;
    return *shared;
}

void BM_StandaloneOpenSortFilter(benchmark::State& state)
{
    auto& sample = standaloneSample();
    PlaylistPredicate goals;
    goals.conditions.push_back({ PlaylistPredicate::Key::events, PlaylistPredicate::Operator::equals, QStringLiteral("Goal") });
    std::vector<double> open, sort, filter;
    // Negated before each sort, so the first iteration passes 1, the next -1, and no sort repeats
    // the direction of the one before it.
    int order = -1;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        sample.controller.setPlaylist(sample.playlist);
        sample.controller.reloadNow();
        // repaint() paints before it returns, where update() would leave the painting outside the
        // timed span.
        sample.controller.outlineView()->repaint();
        open.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        sample.controller.sortPlaylist(QStringLiteral("name"), order = -order);
        // Runs the events already queued, so work the sort deferred to the event loop counts in
        // its time.
        QApplication::processEvents();
        sample.controller.outlineView()->repaint();
        sort.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        sample.controller.setPredicate(goals);
        QApplication::processEvents();
        sample.controller.outlineView()->repaint();
        // Clearing belongs to the same sample: one filter time covers both changes.
        sample.controller.setPredicate(std::nullopt);
        QApplication::processEvents();
        filter.push_back(millisecondsSince(start));

        // Detached after the last sample is taken, so the next open starts without a playlist.
        sample.controller.setPlaylist(nullptr);
    }
    double longest = 0;
    for (const auto* turns : { &open, &sort, &filter }) {
        for (const double turn : *turns)
            longest = std::max(longest, turn);
    }
    // The goal is a ratio: a longest turn of 40 ms reports 0.8 and meets the limit of 1, while 60
    // ms reports 1.2.
    reportGoal(state, "Stand-alone playlist of 5,000 items: longest turn of the open, a sort and a filter (ms over 50)",
        "50 ms", longest / 50, 1);
    reportPercentiles(state, open, "open_");
    reportPercentiles(state, sort, "sort_");
    reportPercentiles(state, filter, "filter_");
    state.SetLabel("5,000 items in 100 groups, 500 x 800");
}
BENCHMARK(BM_StandaloneOpenSortFilter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
