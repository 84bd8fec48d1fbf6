#pragma once

#include "bench/common/BenchmarkReport.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <functional>
#include <vector>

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
