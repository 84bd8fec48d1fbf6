#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <random>
#include <memory>
#include <vector>

// Painting the visible part of the timeline canvas of a 90-minute match with 40 rows, all of them in view: a sweep
// of zoom levels from the whole match down to one minute at 10,000, 50,000 and 200,000 highlights, and a resize
// drag of one highlight. Reports p50, p99 and the worst of single paints. Also what the hover popover finds under
// the pointer against the hit test of a click at the same places. Every highlight has two events (every fourth
// timed) and every fifth a comment. Goals, measured by BM_PaintZoomsInTurns: the whole match at 200,000 at most 1.3
// times that at 50,000, and every zoom at 50,000 within 3 times the fastest.
namespace {

constexpr double matchLength = 90 * 60;
constexpr int rowCount = 40;

struct Pane {
    explicit Pane(int highlightCount)
    {
        pane = std::make_unique<TimelineViewController>(&document);
        // Tall enough for every row: a paint covers all of them.
        pane->resize(1600, rowCount * 30 + 200);
        pane->show();
        QApplication::processEvents();
        const int perRow = highlightCount / rowCount;
        const double slot = matchLength / perRow;
        for (int r = 0; r < rowCount; ++r) {
            auto row
                = document.timeline()->addRow(QStringLiteral("Row %1").arg(r), QColor::fromHsv(r * 9, 200, 220), false);
            auto& list = row->mutableHighlights();
            list.reserve(static_cast<std::size_t>(perRow));
            for (int i = 0; i < perRow; ++i) {
                const double start = i * slot + (r % 7) * slot * 0.05;
                auto highlight = std::make_shared<Highlight>(row, start, start + slot * 0.6);
                // As a tagged match has them: two events a highlight, every fourth timed, and a comment on every
                // fifth highlight.
                const int serial = r * perRow + i;
                for (int e = 0; e < 2; ++e) {
                    const QString name = QStringLiteral("Event %1").arg((serial + e) % 12);
                    if ((serial * 2 + e) % 4 == 0)
                        highlight->addTimedEvent(name, std::nullopt, start + slot * 0.3);
                    else
                        highlight->addEvent(name);
                }
                if (serial % 5 == 0)
                    highlight->storeComment(QStringLiteral("Pressed high, lost on the second ball"));
                list.push_back(std::move(highlight));
            }
        }
        document.mainVideo()->setMaxVideoTime(matchLength);
        pane->setTimelineExtent(matchLength, matchLength);
        view()->adjustFrame();
        QApplication::processEvents();
    }

    TimelineView* view() const { return pane->timelineView(); }

    void zoomTo(double zoom, double centreSeconds)
    {
        document.setZoom(zoom);
        view()->adjustFrame();
        QApplication::processEvents();
        auto* bar = pane->timelineViewScroll()->horizontalScrollBar();
        bar->setValue(
            static_cast<int>(view()->xForTime(centreSeconds)) - pane->timelineViewScroll()->viewport()->width() / 2);
    }

    // What the window would paint: the visible part of the canvas.
    QRect visibleRect() const { return view()->visibleRegion().boundingRect(); }

    ProjectDocument document;
    std::unique_ptr<TimelineViewController> pane;
};

// Paints the visible part of the pane, the whole match's rows; with `milliseconds`, timed.
void renderVisible(Pane& pane, QImage& image, std::vector<double>* milliseconds = nullptr)
{
    const QRect visible = pane.visibleRect();
    if (image.size() != visible.size())
        image = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
    const auto begin = std::chrono::steady_clock::now();
    pane.view()->render(&image, QPoint(), QRegion(visible));
    if (milliseconds)
        milliseconds->push_back(millisecondsSince(begin));
}

void paintVisible(benchmark::State& state, int highlights, double zoom)
{
    Pane pane(highlights);
    pane.zoomTo(zoom, matchLength / 2);
    if (pane.visibleRect().height() < rowCount * 30)
        state.SkipWithError("not every row is in view");
    QImage image;
    std::vector<double> milliseconds;
    for (auto _ : state)
        renderVisible(pane, image, &milliseconds);
    reportPercentiles(state, milliseconds);
}

// One zoom, for a profile of it. Arguments: highlights, then the minutes in view (90 is the whole match, zoom 1).
void BM_PaintMinutesInView(benchmark::State& state)
{
    const double minutes = double(state.range(1));
    paintVisible(state, static_cast<int>(state.range(0)), matchLength / (minutes * 60));
    state.counters["rows_painted"] = rowCount;
}

// The goals' figures: every zoom at 50,000 highlights and the whole match at 200,000, measured in turns in one
// process, so that no zoom pays for the process's first paints or meets a quieter machine than the others. Each
// turn sets the zoom, paints once untimed (what a zoom's first paint builds, the rows' placed times, is not what a
// pan pays) and times a few paints; the order of the turns moves round and reverses from one iteration to the next,
// so that every zoom comes after every other. p50 of each as a counter, "m<minutes>" at 50,000 and "whole_200000".
void BM_PaintZoomsInTurns(benchmark::State& state)
{
    constexpr int paintsPerTurn = 4;
    const std::vector<int> minutesInView { 90, 45, 20, 10, 5, 2, 1 };
    Pane fifty(50000);
    Pane twoHundred(200000);
    struct Turn {
        Pane* pane;
        int minutes;
        std::vector<double> milliseconds;
    };
    std::vector<Turn> turns;
    for (const int minutes : minutesInView)
        turns.push_back({ &fifty, minutes, {} });
    turns.push_back({ &twoHundred, 90, {} });
    for (const Turn& turn : turns) {
        turn.pane->zoomTo(matchLength / (turn.minutes * 60.0), matchLength / 2);
        if (turn.pane->visibleRect().height() < rowCount * 30) {
            state.SkipWithError("not every row is in view");
            return;
        }
    }
    QImage image;
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t step = 0; step < turns.size(); ++step) {
            const std::size_t at = (round + step) % turns.size();
            Turn& turn = turns[round % 2 == 0 ? at : turns.size() - 1 - at];
            turn.pane->zoomTo(matchLength / (turn.minutes * 60.0), matchLength / 2);
            renderVisible(*turn.pane, image);
            for (int paint = 0; paint < paintsPerTurn; ++paint)
                renderVisible(*turn.pane, image, &turn.milliseconds);
        }
        ++round;
    }
    double best = 1e300;
    double worst = 0;
    for (const Turn& turn : turns) {
        const double p50 = median(turn.milliseconds);
        if (turn.pane == &fifty) {
            state.counters["m" + std::to_string(turn.minutes)] = p50;
            best = std::min(best, p50);
            worst = std::max(worst, p50);
        } else {
            state.counters["whole_200000"] = p50;
        }
    }
    const double whole50000 = median(turns.front().milliseconds);
    const double whole200000 = median(turns.back().milliseconds);
    reportGoal(state, "Timeline paint, whole match: 200,000 highlights", "the same at 50,000",
        whole200000 / whole50000, 1.3);
    reportGoal(state, "Timeline paint at 50,000: slowest zoom", "the fastest zoom", worst / best, 3);
    // reportGoal's counters hold the last goal; the first one's ratio stays readable.
    state.counters["whole_ratio"] = whole200000 / whole50000;
}

// One step of a resize drag of the end of a highlight among 10,000, with the repaint it asks for (the window
// paints only the band of the bar, and the play-head strips).
void BM_ResizeDragStep(benchmark::State& state)
{
    Pane pane(10000);
    pane.zoomTo(matchLength / 600, matchLength / 2);
    const QRect visible = pane.visibleRect();
    QImage image(visible.size(), QImage::Format_ARGB32_Premultiplied);
    pane.view()->render(&image, QPoint(), QRegion(visible));
    const auto& row = pane.document.timeline()->storedRows()[0];
    const auto target = *std::find_if(
        row->highlights().begin(), row->highlights().end(), [](const auto& h) { return h->start() > matchLength / 2; });
    const double y = 15;
    const QPointF at(pane.view()->xForTime(target->end() - 0.5), y);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, pane.view()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    QApplication::sendEvent(pane.view(), &press);
    std::vector<double> milliseconds;
    bool outward = true;
    for (auto _ : state) {
        const QPointF to(pane.view()->xForTime(target->end() + (outward ? -1.0 : 1.0) * 0.5), y);
        outward = !outward;
        const auto begin = std::chrono::steady_clock::now();
        QMouseEvent move(
            QEvent::MouseMove, to, pane.view()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
        QApplication::sendEvent(pane.view(), &move);
        // The window paints what the step marked dirty.
        QApplication::processEvents();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    reportPercentiles(state, milliseconds);
}

// The hover popover's look-up against the hit test of a click at the same place, among 200,000 highlights with
// markers, the pointer at 1,000 places over the whole canvas (on bars, between them, on the markers' row). Both are
// measured in the same run; the ratio of their p99 is the figure to watch.
void BM_HoverLookupAgainstClickHitTest(benchmark::State& state)
{
    Pane pane(200000);
    for (int m = 0; m < 20; ++m)
        pane.document.timeline()->addGlobalMarker(QStringLiteral("Marker %1").arg(m), m * matchLength / 20);
    TimelineView* view = pane.view();
    view->adjustFrame();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&image);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, view->width());
    std::uniform_real_distribution<double> y(0, (rowCount + 1) * 30);
    std::vector<QPointF> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(x(random), y(random));

    std::vector<double> hover;
    std::vector<double> click;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const QPointF& point : points) {
            auto begin = std::chrono::steady_clock::now();
            found += view->hitsAt(point).size();
            click.push_back(millisecondsSince(begin));
            begin = std::chrono::steady_clock::now();
            found += static_cast<std::size_t>(view->hoverText(point, {}).size());
            hover.push_back(millisecondsSince(begin));
        }
    }
    benchmark::DoNotOptimize(found);
    reportPercentiles(state, click, "click_");
    reportPercentiles(state, hover, "hover_");
    state.counters["p99_ratio"] = double(state.counters["hover_p99_ms"]) / double(state.counters["click_p99_ms"]);
}

} // namespace

BENCHMARK(BM_PaintMinutesInView)
    ->ArgsProduct({ { 10000, 50000, 200000 }, { 90, 45, 20, 10, 5, 2, 1 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintZoomsInTurns)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ResizeDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverLookupAgainstClickHitTest)->Unit(benchmark::kMillisecond)->Iterations(3);
