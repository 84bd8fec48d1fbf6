#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistSearchReplace.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The search of the playlist tab over 5,000 items in 100 groups (all expanded), painted offscreen at 500 x 800.
// Every item has a name, a comment, an untimed and a timed event; one in five holds "goal" in its comment and its
// untimed event. A Find (names, comments and events searched) with the outline's reload and paint is held against
// the quick filter of the same text over the same playlist, in both orders, and its longest main-thread turn
// against 50 ms. A replace touching the 1,000 matching items with the turn after it (its one save), and then its
// Undo with the turn after it, are each held against collecting the replacements alone; the outline's reload that
// follows each is reported on its own.
namespace {

constexpr int playlistSearchGroups = 100;
constexpr int playlistSearchClipsPerGroup = 50;

struct PlaylistSearchSample {
    PlaylistSearchSample()
    {
        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        project.setShouldSave(false);
        project.undoManager()->setGroupsByEvent(false);
        playlist = Playlist::initWithDocument("Bench.Qorlplaylist", "Bench", &project);
        Playlist::ItemList top;
        int number = 0;
        for (int group = 0; group < playlistSearchGroups; ++group) {
            auto header = PlaylistHighlight::initHeader(QStringLiteral("Group %1").arg(group), 1, Qt::blue, playlist);
            for (int index = 0; index < playlistSearchClipsPerGroup; ++index, ++number) {
                const bool match = number % 5 == 0;
                const double start = number * 6.5;
                auto clip = PlaylistHighlight::initHighlight(QStringLiteral("Clip %1").arg(number),
                    QColor::fromHsv(number % 360, 200, 220),
                    match ? QStringLiteral("A goal from the corner %1").arg(number)
                          : QStringLiteral("Build-up play %1").arg(number),
                    nullptr, start, start + 4.25, &project, nullptr, playlist);
                clip->addEventNamed(match ? QStringLiteral("Goal") : QStringLiteral("Pass"));
                clip->addEventAtTime(QStringLiteral("Cross"), start + 1);
                clip->setParent(header);
                const_cast<Playlist::ItemList&>(header->children()).push_back(clip);
            }
            top.push_back(header);
        }
        playlist->setHighlights(std::move(top));
        PlaylistSearchReplace& engine = search();
        engine.setIgnoreCase(true);
        engine.setFullWordMatch(false);
        engine.searchHighlightNames = true;
        engine.searchHighlightComments = true;
        engine.searchEvents = true;
        engine.searchTimedEvents = true;
        engine.searchGoupNames = true;

        controller.resize(500, 800);
        controller.loadViewIfNeeded();
        controller.show();
        controller.setPlaylist(playlist);
        controller.reloadNow();
        QApplication::processEvents();
    }

    PlaylistSearchReplace& search() { return *playlist->searchReplace(); }
    // The reload and paint that follow a change of what the outline shows, and the turn after them.
    double showAndSettle()
    {
        const auto begin = std::chrono::steady_clock::now();
        controller.reloadNow();
        controller.outlineView()->repaint();
        QApplication::processEvents();
        return millisecondsSince(begin);
    }

    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Playlist> playlist;
    ToolViewPlaylistViewController controller;
};

PlaylistSearchSample& playlistSearchSample()
{
    static PlaylistSearchSample shared;
    return shared;
}

void BM_FindAgainstQuickFilter(benchmark::State& state)
{
    auto& sample = playlistSearchSample();
    std::vector<double> finds, filters;
    double longestTurn = 0;
    const auto find = [&] {
        const auto begin = std::chrono::steady_clock::now();
        sample.search().search(QStringLiteral("goal"));
        const double call = millisecondsSince(begin);
        const double shown = sample.showAndSettle();
        longestTurn = std::max(longestTurn, call + shown);
        finds.push_back(call + shown);
        state.PauseTiming();
        sample.search().stop();
        sample.showAndSettle();
        state.ResumeTiming();
    };
    const auto filter = [&] {
        const auto begin = std::chrono::steady_clock::now();
        sample.controller.setQuickFilter(QStringLiteral("goal"));
        sample.showAndSettle();
        filters.push_back(millisecondsSince(begin));
        state.PauseTiming();
        sample.controller.setQuickFilter(std::nullopt);
        sample.showAndSettle();
        state.ResumeTiming();
    };
    bool findFirst = true;
    for (auto _ : state) {
        if (findFirst) {
            find();
            filter();
        } else {
            filter();
            find();
        }
        findFirst = !findFirst;
    }
    sample.search().setSearchString(QStringLiteral("goal"));
    state.counters["matches"] = double(sample.search().matchingItems(sample.playlist->storedHighlights()).size());
    sample.search().stop();
    reportP95(state, finds, "find_");
    reportP95(state, filters, "quick_filter_");
    reportGoal(state, "find_vs_quick_filter", "the quick filter of the same text, same run",
        median(finds) / median(filters), 1.5);
    reportGoal(state, "find_longest_turn", "50 ms", longestTurn / 50, 1.0);
}
BENCHMARK(BM_FindAgainstQuickFilter)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ReplaceAndUndoAgainstCollecting(benchmark::State& state)
{
    auto& sample = playlistSearchSample();
    UndoManager& undo = *sample.project.undoManager();
    std::vector<double> collects, replaces, undos, reloads;
    std::size_t touched = 0;
    for (auto _ : state) {
        sample.search().search(QStringLiteral("goal"));
        sample.showAndSettle();
        auto begin = std::chrono::steady_clock::now();
        const PlaylistReplacement found = sample.search().collectReplacements(*sample.playlist);
        collects.push_back(millisecondsSince(begin));
        touched = found.comments.size();

        begin = std::chrono::steady_clock::now();
        sample.search().applyReplacements(*sample.playlist, QStringLiteral("Score"), found);
        sample.search().stop();
        QApplication::processEvents();
        replaces.push_back(millisecondsSince(begin));

        // The outline's reload that the one save asks for comes on the turns after: shown on its own.
        reloads.push_back(sample.showAndSettle());

        begin = std::chrono::steady_clock::now();
        undo.undo();
        QApplication::processEvents();
        undos.push_back(millisecondsSince(begin));
        reloads.push_back(sample.showAndSettle());

        // The baseline again after the changes, so that neither side gains from going first.
        sample.search().search(QStringLiteral("goal"));
        begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sample.search().collectReplacements(*sample.playlist).comments.size());
        collects.push_back(millisecondsSince(begin));
        sample.search().stop();
        state.PauseTiming();
        undo.removeAllActions();
        sample.showAndSettle();
        state.ResumeTiming();
    }
    state.counters["touched_items"] = double(touched);
    reportP95(state, collects, "collect_");
    reportP95(state, replaces, "replace_");
    reportP95(state, undos, "undo_");
    reportP95(state, reloads, "reload_after_");
    reportGoal(
        state, "replace_vs_collect", "collectReplacements alone, same run", median(replaces) / median(collects), 3.0);
    reportGoal(state, "undo_vs_collect", "collectReplacements alone, same run", median(undos) / median(collects), 3.0);
}
BENCHMARK(BM_ReplaceAndUndoAgainstCollecting)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
