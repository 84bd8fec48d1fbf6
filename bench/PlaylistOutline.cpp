/*
 * Runs the outline's reload, filter, drop and edit work on one shared sample, built on the first
 * call to sample() and kept until the process ends. The benchmarks follow one another on that
 * state, so the filter is cleared and dropped items are cut out again after use, while the colours
 * and speeds set by the edit stay. Painting goes through repaint(), which paints at once, so its
 * cost falls inside the measured span and not in a later event. The baseline builds its own model
 * and view and touches none of this.
 */
#include "platform/DragType.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

// The playlist tab's outline over a 5,000-item playlist in 100 groups (all expanded), painted offscreen at 500 x 800:
// a full reload that keeps ten selected items selected, one quick-filter keystroke, and a drop of 200 highlights
// dragged from the timeline (the timeline's own drag data), and a menu edit of 1,000 items. The baseline is a
// QTreeView over a QStandardItemModel with the same rows, rebuilt, expanded and reselected in the same run.
namespace {

constexpr int groupCount = 100;
constexpr int clipsPerGroup = 50;
constexpr int droppedHighlights = 200;

// The folder is declared first and so destroyed last, after the project, playlist and controller
// that were given paths or pointers into this sample.
struct OutlineSample {
    OutlineSample()
    {
        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        project.setShouldSave(false);
        playlist = Playlist::initWithDocument("Bench.Qorlplaylist", "Bench", &project);
        Playlist::ItemList top;
        // Runs on across the groups, so clip names and times never repeat: group 2, index 3 is
        // "Clip 103", from 669.5 to 673.75 s.
        int number = 0;
        for (int group = 0; group < groupCount; ++group) {
            auto header = PlaylistHighlight::initHeader(QStringLiteral("Group %1").arg(group), 1, Qt::blue, playlist);
            for (int index = 0; index < clipsPerGroup; ++index, ++number) {
                const double start = number * 6.5;
                auto clip = PlaylistHighlight::initHighlight(QStringLiteral("Clip %1").arg(number),
                    QColor::fromHsv(number % 360, 200, 220), std::nullopt, nullptr, start, start + 4.25, &project,
                    nullptr, playlist);
                clip->addEventNamed(QStringLiteral("Left"));
                clip->setParent(header);
                // The clip goes straight into the header's own list, so its parent has to be set
                // by hand on the line before.
                const_cast<Playlist::ItemList&>(header->children()).push_back(clip);
            }
            top.push_back(header);
        }
        playlist->setHighlights(std::move(top));

        controller.resize(500, 800);
        controller.loadViewIfNeeded();
        controller.show();
        controller.setPlaylist(playlist);
        // The rows must exist before the selection below can ask the model for their indexes.
        controller.reloadNow();
        QApplication::processEvents();
        auto& outline = *controller.outlineView();
        // Picks the fourth clip of groups 0, 10, up to 90, which are clips 3, 503, up to 4503.
        // Select without a clearing flag adds each row to those already chosen.
        for (int group = 0; group < 10; ++group) {
            const QModelIndex index = outline.model()->index(3, 0, outline.model()->index(group * 10, 0));
            outline.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }

        // The drag data is a 32-bit count followed by one archived dictionary per highlight, and
        // the count has to agree with the entries written. A highlight that fails to archive still
        // writes an empty array, which keeps the two in step. Each lasts 2 s and starts 3 s after
        // the one before, so the last runs from 597 to 599 s.
        auto row = project.timeline()->addRow(QStringLiteral("Press"), Qt::green, false);
        QDataStream stream(&drag, QIODevice::WriteOnly);
        stream << quint32(droppedHighlights);
        for (int index = 0; index < droppedHighlights; ++index) {
            auto highlight = row->addHighlight(std::make_shared<Highlight>(row, index * 3.0, index * 3.0 + 2));
            stream << KeyedArchiver::archivedData(QVariant(highlight->toDictionary())).valueOr(QByteArray());
        }
    }

    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Playlist> playlist;
    ToolViewPlaylistViewController controller;
    QByteArray drag;
};

// Called ahead of the timed loops, so the building is not measured, and a benchmark that the
// library runs several times to settle its iteration count finds the sample ready. It creates
// widgets, so the QApplication must exist by the first call.
OutlineSample& sample()
{
    static OutlineSample shared;
    return shared;
}

void BM_OutlineReloadWithReselection(benchmark::State& state)
{
    auto& outline = sample();
    for (auto _ : state) {
        outline.controller.reloadNow();
        outline.controller.outlineView()->repaint();
    }
    // Read after the last reload, so a count below the ten rows picked in the sample shows that a
    // reload lost part of the selection.
    state.counters["selected"] = double(outline.controller.outlineView()->selectedItems()->size());
}
BENCHMARK(BM_OutlineReloadWithReselection)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StandardItemModelBaseline(benchmark::State& state)
{
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(500, 800);
    view.show();
    for (auto _ : state) {
        // Clearing deletes the old items, which the model owns, and takes expansion and selection
        // with them. Both are therefore made again in every iteration, expansion first as new rows
        // start collapsed.
        model.clear();
        int number = 0;
        for (int group = 0; group < groupCount; ++group) {
            auto* header = new QStandardItem(QStringLiteral("Group %1").arg(group));
            for (int index = 0; index < clipsPerGroup; ++index, ++number)
                header->appendRow(new QStandardItem(QStringLiteral("Clip %1").arg(number)));
            model.appendRow(header);
        }
        view.expandAll();
        for (int group = 0; group < 10; ++group) {
            const QModelIndex index = model.index(3, 0, model.index(group * 10, 0));
            view.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        view.repaint();
    }
}
BENCHMARK(BM_StandardItemModelBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QuickFilterKeystroke(benchmark::State& state)
{
    auto& outline = sample();
    // Alternates the text so that no iteration sets the filter it already has: "clip 1" first,
    // then "clip 12", then "clip 1" again, like a character typed and deleted.
    bool longer = false;
    for (auto _ : state) {
        outline.controller.setQuickFilter(longer ? QStringLiteral("clip 12") : QStringLiteral("clip 1"));
        outline.controller.reloadNow();
        outline.controller.outlineView()->repaint();
        longer = !longer;
    }
    // Later benchmarks share this controller and expect the whole playlist in the outline.
    outline.controller.setQuickFilter(std::nullopt);
    outline.controller.reloadNow();
}
BENCHMARK(BM_QuickFilterKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Drop200TimelineHighlights(benchmark::State& state)
{
    auto& outline = sample();
    QMimeData data;
    data.setData(QString::fromLatin1(DragType::timelineHighlight), outline.drag);
    for (auto _ : state) {
        outline.controller.acceptDrop(data, nullptr, nullptr, 0, false);
        outline.controller.reloadNow();
        outline.controller.outlineView()->repaint();
        state.PauseTiming();
        // Counts top-level entries, not clips: 100 groups and 200 dropped highlights make 300.
        state.counters["items"] = double(outline.playlist->highlights().size());
        auto items = outline.playlist->highlights();
        // Relies on the dropped highlights lying at the front of the top level, ahead of the
        // groups. Cutting them off restores the 100 groups, so each iteration drops into a
        // playlist of the same size.
        items.erase(items.begin(), items.begin() + droppedHighlights);
        outline.playlist->setHighlights(std::move(items));
        // Emptied each time so that undo steps do not pile up from one drop to the next. The
        // events are then run while the clock is paused, to keep their work out of the next drop.
        outline.project.undoManager()->removeAllActions();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Drop200TimelineHighlights)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

namespace {

// A colour and a speed change from the context menu on 1,000 selected items (20 whole groups), each with its
// redraw and the queued save, against a full reload of the same playlist timed in the same run.
void BM_EditOf1000SelectedItems(benchmark::State& state)
{
    auto& outline = sample();
    // Collected once, before the loop: 20 groups of 50 clips, without their headers.
    Playlist::ItemList items;
    for (int group = 0; group < 20; ++group) {
        const auto& children = outline.playlist->highlights()[size_t(group)]->children();
        items.insert(items.end(), children.begin(), children.end());
    }
    PlaylistOutlineView& view = *outline.controller.outlineView();
    double editMs = 0;
    double reloadMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Colour and speed switch with every round, cyan and 1.5 then yellow and 2.0, so an edit
        // never sets the value left by the round before.
        view.applyColour(items, rounds % 2 ? Qt::yellow : Qt::cyan);
        view.setSpeed(items, rounds % 2 ? 2.0f : 1.5f);
        QApplication::processEvents();
        view.repaint();
        // Halved because the span holds two edits: 30 ms for both counts as 15 ms for one.
        editMs += double(timer.nsecsElapsed()) / 1e6 / 2;
        // The reload is timed by hand while the library's clock stands still, so the benchmark's
        // own time covers the edits alone.
        state.PauseTiming();
        timer.restart();
        outline.controller.reloadNow();
        view.repaint();
        reloadMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        ++rounds;
    }
    state.counters["edit_ms"] = editMs / rounds;
    state.counters["reload_ms"] = reloadMs / rounds;
    // Below 1 when an edit is cheaper than a reload: 15 ms against 60 ms gives 0.25.
    state.counters["edit_per_reload"] = reloadMs > 0 ? editMs / reloadMs : 0;
    outline.project.undoManager()->removeAllActions();
}
BENCHMARK(BM_EditOf1000SelectedItems)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
