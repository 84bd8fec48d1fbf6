#include "bench/common/BenchmarkReport.h"
#include "bench/common/TaggingBoardFixture.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The tagging board beside the video: painting a board of 60 buttons (names, hot keys, some turned, some running
// with their countdown bar) into an image of the board's size, and one tag by mouse on a board whose project has
// 10,000 highlights in the button's row: the press that opens, the press that closes and adds the highlight (one
// undo step), and the repaint request of the button. The undo that keeps the row at its size is not timed.
// Reports p50 and p99 of single runs.
namespace {

using namespace taggingboard;

void BM_PaintBoard(benchmark::State& state)
{
    Board board;
    QImage image(board.board->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board.board->render(&image);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("60 buttons, 1600 x 320");
}
BENCHMARK(BM_PaintBoard)->Unit(benchmark::kMillisecond);

// `paint`: the requested rectangle is also painted, as the next frame would.
void clickToHighlight(benchmark::State& state, bool paint)
{
    Board board;
    auto row = board.document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
    for (int index = 0; index < rowSize; ++index) {
        const double start = index * spacing;
        row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
    }
    board.document.undoManager()->removeAllActions();
    MainVideo* video = board.document.mainVideo();
    video->showPlaying();
    const QPointF target = board.shot->rect().center();
    QImage image(board.board->size(), QImage::Format_ARGB32_Premultiplied);
    const QRect dirty = board.board->dirtyRect(*board.shot).toAlignedRect();

    std::vector<double> milliseconds;
    long long counter = 0;
    for (auto _ : state) {
        // Into a gap between two highlights somewhere in the row.
        const double start = ((counter++ * 7919) % rowSize) * spacing + 6.5;
        video->setCurrentTime(start, true);
        const auto begin = std::chrono::steady_clock::now();
        clickOn(board.board, target);
        video->setCurrentTime(start + 2.5, true);
        clickOn(board.board, target);
        if (paint)
            board.board->render(&image, dirty.topLeft(), QRegion(dirty));
        milliseconds.push_back(millisecondsSince(begin));

        state.PauseTiming();
        if (row->highlights().size() != rowSize + 1)
            state.SkipWithError("the click made no highlight");
        board.document.undoManager()->undo();
        if (counter % 200 == 0)
            QApplication::processEvents();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel(paint ? "10,000 highlights, dirty rectangle painted" : "10,000 highlights");
}

void BM_ClickToHighlight(benchmark::State& state)
{
    clickToHighlight(state, false);
}
BENCHMARK(BM_ClickToHighlight)->Unit(benchmark::kMicrosecond);

void BM_ClickToHighlightAndPaint(benchmark::State& state)
{
    clickToHighlight(state, true);
}
BENCHMARK(BM_ClickToHighlightAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
