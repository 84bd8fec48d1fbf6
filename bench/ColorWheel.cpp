#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "widgets/ColorWheel.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// Dragging the marker over the 200 × 200 colour wheel: each run moves the marker and repaints what the move
// exposes, as the widget's paint event does (the rectangle around the marker's old and new places, which the
// painter's clip is held to, as the window system's clip is), against a plain copy of a QImage of that size,
// in the same run. Both write premultiplied pixels of the wheel's size. A whole repaint of disc and marker (the
// window repainted with the wheel as it stands, its kept picture up to date) is measured beside them; a resize or
// a brightness change renders the disc again and is not measured. Reports the p50 of each and their ratios
// (goal: the drag's repaint and the whole repaint each at most 2× the copy).
namespace {

void BM_WheelRepaintAgainstImageCopy(benchmark::State& state)
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    QImage source(200, 200, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkGray);
    // The disc is rendered once, before the drag.
    (void)wheel.disc();
    {
        QPainter painter(&target);
        wheel.paint(painter);
    }
    std::vector<double> repaints;
    std::vector<double> whole;
    std::vector<double> copies;
    int step = 0;
    for (auto _ : state) {
        const double angle = (step++ % 360) * 3.14159265 / 180;
        const QPointF place(100 + 70 * std::cos(angle), 100 - 70 * std::sin(angle));
        const auto start = std::chrono::steady_clock::now();
        const auto before = wheel.currentPosition();
        wheel.colorAtPoint(place);
        {
            QRect dirty = wheel.markerRect(place);
            if (before)
                dirty |= wheel.markerRect(*before);
            QPainter painter(&target);
            painter.setClipRect(dirty);
            wheel.paint(painter, dirty);
        }
        repaints.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(target.constBits());

        const auto wholeStart = std::chrono::steady_clock::now();
        {
            QPainter painter(&target);
            wheel.paint(painter);
        }
        whole.push_back(millisecondsSince(wholeStart));
        benchmark::DoNotOptimize(target.constBits());

        const auto copyStart = std::chrono::steady_clock::now();
        QImage copy = source.copy();
        benchmark::DoNotOptimize(copy.constBits());
        copies.push_back(millisecondsSince(copyStart));
    }
    reportPercentiles(state, repaints, "repaint_");
    reportPercentiles(state, whole, "whole_");
    reportPercentiles(state, copies, "copy_");
    const double copyP50 = state.counters["copy_p50_ms"];
    if (copyP50 > 0) {
        state.counters["ratio_p50"] = state.counters["repaint_p50_ms"] / copyP50;
        state.counters["whole_ratio_p50"] = state.counters["whole_p50_ms"] / copyP50;
        reportGoal(state, "Colour wheel: the drag's repaint", "copying an image of its size",
            state.counters["repaint_p50_ms"] / copyP50, 2);
        benchmarkGoals()["Colour wheel: a whole repaint"] = { "copying an image of its size",
            state.counters["whole_p50_ms"] / copyP50, 2 };
    }
}
BENCHMARK(BM_WheelRepaintAgainstImageCopy)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
