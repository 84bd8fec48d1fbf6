#include "bench/common/BenchmarkReport.h"
#include "widgets/ColorWheel.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// Dragging the marker over the 200 × 200 colour wheel: each run moves the marker and repaints disc and marker into
// a picture of the widget's size, against a plain copy of a QImage of that size, in the same run. Reports the
// p50 of each and their ratio (goal: at most 2).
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
    std::vector<double> repaints;
    std::vector<double> copies;
    int step = 0;
    for (auto _ : state) {
        const double angle = (step++ % 360) * 3.14159265 / 180;
        const auto start = std::chrono::steady_clock::now();
        wheel.colorAtPoint(QPointF(100 + 70 * std::cos(angle), 100 - 70 * std::sin(angle)));
        {
            QPainter painter(&target);
            wheel.paint(painter);
        }
        repaints.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(target.constBits());

        const auto copyStart = std::chrono::steady_clock::now();
        QImage copy = source.copy();
        benchmark::DoNotOptimize(copy.constBits());
        copies.push_back(millisecondsSince(copyStart));
    }
    reportPercentiles(state, repaints, "repaint_");
    reportPercentiles(state, copies, "copy_");
    const double copyP50 = state.counters["copy_p50_ms"];
    if (copyP50 > 0)
        state.counters["ratio_p50"] = state.counters["repaint_p50_ms"] / copyP50;
}
BENCHMARK(BM_WheelRepaintAgainstImageCopy)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
