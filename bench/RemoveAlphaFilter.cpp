// The remove-alpha filter with four hue ranges over a 1920 × 1080 picture, against one pass of the colour-cube
// filter (a 64³ table, as field colours make) over the same picture, alternating in the same run. Goal: at most 1.5.
#include "bench/common/BenchmarkReport.h"
#include "drawing/ColorCubeFilter.h"
#include "drawing/RemoveAlphaFilter.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Every hue and grey in noise, so that no branch is always taken.
QImage removeAlphaBenchFrame()
{
    // The fixed seed makes repeated runs of one build filter the same picture. Alpha is 255
    // throughout, so the input is fully opaque.
    QImage frame(1920, 1080, QImage::Format_ARGB32);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            row[x] = qRgba(value(random), value(random), value(random), 255);
    }
    return frame;
}

// Red varies fastest, then green, then blue, so the entry for (r, g, b) starts at float 4 * (r + g
// * 64 + b * 64 * 64) when the dimension is 64. That size holds 1,048,576 floats, or 4 MiB. The
// dimension must be at least 2, because the components are divided by dimension - 1.
QByteArray removeAlphaBenchCube(int dimension)
{
    std::vector<float> table;
    table.reserve(size_t(dimension) * dimension * dimension * 4);
    for (int b = 0; b < dimension; ++b)
        for (int g = 0; g < dimension; ++g)
            for (int r = 0; r < dimension; ++r) {
                // Both comparisons are strict: (10, 20, 5) becomes transparent, while a grey such
                // as (20, 20, 20) stays opaque.
                const float alpha = (g > r && g > b) ? 0.0f : 1.0f; // green keyed out
                // Colours are stored multiplied by alpha, so a keyed-out entry is four zeros.
                for (float component : { r / float(dimension - 1), g / float(dimension - 1), b / float(dimension - 1) })
                    table.push_back(component * alpha);
                table.push_back(alpha);
            }
    // This constructor copies the bytes, so the result outlives the local table.
    return QByteArray(reinterpret_cast<const char*>(table.data()), qsizetype(table.size() * sizeof(float)));
}

double removeAlphaMilliseconds(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RemoveAlphaFourRangesAgainstOneColorCubePass(benchmark::State& state)
{
    const QImage frame = removeAlphaBenchFrame();
    RemoveAlphaFilter removeAlpha;
    removeAlpha.inputImage = frame;
    removeAlpha.setHueRanges(std::vector<QPointF> { { 0.05, 0.1 }, { 0.2, 0.4 }, { 0.55, 0.6 }, { 0.9, 0.02 } });
    ColorCubeFilter cube;
    cube.setInputImage(frame);
    cube.setInputCubeDimension(64);
    cube.setInputCubeData(removeAlphaBenchCube(64));
    std::vector<double> ours, baseline;
    for (auto _ : state) {
        // Each iteration adds one entry to both lists, so the order flips every time: over 30
        // iterations each filter goes first 15 times, and neither always gains from running
        // second.
        const bool oursFirst = ours.size() % 2 == 0;
        const auto runOurs = [&] {
            ours.push_back(removeAlphaMilliseconds([&] {
                // A null result stops the program, so a filter that produced nothing cannot pass
                // for a fast one.
                if (!removeAlpha.outputImage())
                    std::abort();
            }));
        };
        const auto runCube = [&] {
            baseline.push_back(removeAlphaMilliseconds([&] {
                if (!cube.outputImage())
                    std::abort();
            }));
        };
        if (oursFirst) {
            runOurs();
            runCube();
        } else {
            runCube();
            runOurs();
        }
    }
    // A median keeps a few slow iterations from shifting the result much.
    state.counters["removeAlpha_ms"] = median(ours);
    state.counters["colorCube_ms"] = median(baseline);
    // Medians of 6 ms and 4 ms would give exactly the limit of 1.5.
    reportGoal(state, "remove-alpha, four ranges, 1920x1080", "one ColorCubeFilter pass",
        median(ours) / median(baseline), 1.5);
}
// The time reported per iteration contains both filters; the counters separate them.
BENCHMARK(BM_RemoveAlphaFourRangesAgainstOneColorCubePass)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
