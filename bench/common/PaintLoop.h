#pragma once

#include "bench/common/BenchmarkReport.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <functional>
#include <vector>

// Paint and hit-test loops of the drawing benchmarks.

// Each run paints into a cleared 1920 × 1080 picture; reports p50, p99 and the worst of single runs.
inline void measureFullHdPaints(benchmark::State& state, const std::function<void(QPainter&)>& paint)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter);
        painter.end();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
}

// Each run hit-tests one point against every object of the tool, topmost first, as a click does.
inline void measureHitTests(benchmark::State& state, const DrawingTool& tool, const QPointF& point)
{
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int hits = 0;
        for (auto object = tool.objects().rbegin(); object != tool.objects().rend(); ++object)
            hits += (*object)->contains(point) ? 1 : 0;
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(hits);
    }
    reportPercentiles(state, milliseconds);
}
