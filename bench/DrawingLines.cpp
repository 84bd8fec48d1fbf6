#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/JsonRoundTrip.h"
#include "bench/common/PaintLoop.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "platform/GradientLayer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Drawings over a 1920 × 1080 picture: 50 lines in 3D with both heads, dashed, with the glare, rendered through
// their layer tree, with QPainter drawing the same paths directly as the baseline; the stored dictionaries of
// 10,000 lines written and read, with QJsonDocument writing and parsing the same JSON as the baseline; one hit
// test of a point against 200 lines. Reports p50 and p99 of single runs.
namespace {

std::shared_ptr<DrawingObjectLine> benchLine(int index, bool threeD)
{
    const double x = 0.05 + (index % 10) * 0.09;
    const double y = 0.1 + (index / 10) * 0.17;
    return DrawingObjectLine::make(QColor::fromHsv((index * 37) % 360, 200, 240), 0.9, 0.004, true, threeD,
        DrawingObjectLineArrowType::both, QPointF(x, y), QPointF(x + 0.07, y + 0.05), std::nullopt,
        DrawingObjectLineType::dashed, std::nullopt);
}

struct Scene {
    explicit Scene(int count, bool threeD = true)
    {
        tool->setVideoRect(QRectF(0, 0, 1920, 1080));
        for (int index = 0; index < count; ++index) {
            lines.push_back(benchLine(index, threeD));
            tool->add(lines.back());
        }
    }
    std::shared_ptr<DrawingTool> tool = DrawingTool::make();
    std::vector<std::shared_ptr<DrawingObjectLine>> lines;
};

void BM_RenderFiftyLines(benchmark::State& state)
{
    Scene scene(50);
    measureFullHdPaints(state,
        [&](QPainter& painter) { LayerRenderer::render(painter, *scene.tool->layer(), currentMediaTime(), 1080); });
    state.SetLabel("50 lines: 3D, both heads, dashed, glare");
}
BENCHMARK(BM_RenderFiftyLines)->Unit(benchmark::kMillisecond);

// The baseline: the same shadows, chords, arcs, heads and glare strokes painted straight onto the picture.
void BM_DirectPaintSameLines(benchmark::State& state)
{
    Scene scene(50);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, 1080);
        painter.scale(1, -1);
        for (const auto& line : scene.lines) {
            const double lw = line->lineLayerDirect()->lineWidth;
            QPen dashed(Qt::black, lw, Qt::SolidLine, Qt::RoundCap);
            dashed.setDashPattern({ 1, 2 });
            painter.setOpacity(0.18);
            painter.fillPath(line->shadowLayer()->path, Qt::black);
            painter.strokePath(line->lineLayer()->path, dashed);
            painter.setOpacity(0.9);
            const QRectF box = line->lineGradientLayer()->bounds();
            QRadialGradient gradient(box.center(), box.width() / 2);
            gradient.setColorAt(0, line->color.lighter(140));
            gradient.setColorAt(1, line->color);
            dashed.setBrush(gradient);
            painter.strokePath(line->lineLayerDirect()->path, dashed);
            painter.fillPath(line->arrowStart()->path, line->color);
            painter.fillPath(line->arrowEnd()->path, line->color);
            dashed.setBrush(line->color);
            painter.strokePath(ShapeLayer::trimmed(line->lineLayerDirect()->path, 0.3, 0.6), dashed);
        }
        painter.end();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("the same 50 lines, QPainter directly");
}
BENCHMARK(BM_DirectPaintSameLines)->Unit(benchmark::kMillisecond);

// Writes every line's dictionary and reads a line back from it; false when one was not read back.
bool roundTripDictionaries(const std::vector<std::shared_ptr<DrawingObjectLine>>& lines)
{
    std::size_t read = 0;
    for (const auto& line : lines)
        read += DrawingObject::make(line->dictionary()) ? 1 : 0;
    return read == lines.size();
}

void BM_DictionaryRoundTripTenThousandLines(benchmark::State& state)
{
    std::vector<std::shared_ptr<DrawingObjectLine>> lines;
    for (int index = 0; index < 10000; ++index)
        lines.push_back(benchLine(index % 50, index % 2 == 0));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool allRead = roundTripDictionaries(lines);
        milliseconds.push_back(millisecondsSince(start));
        if (!allRead)
            state.SkipWithError("a line was not read back");
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("10,000 lines written and read");
}
BENCHMARK(BM_DictionaryRoundTripTenThousandLines)->Unit(benchmark::kMillisecond);

// The baseline: the same dictionaries as JSON, written and parsed.
void BM_JsonRoundTripSameDictionaries(benchmark::State& state)
{
    QJsonArray stored;
    for (int index = 0; index < 10000; ++index)
        stored.append(QJsonObject::fromVariantMap(benchLine(index % 50, index % 2 == 0)->dictionary()));
    measureBareJsonRoundTrip(state, stored);
    state.SetLabel("the same 10,000 dictionaries as JSON");
}
BENCHMARK(BM_JsonRoundTripSameDictionaries)->Unit(benchmark::kMillisecond);

// The two above alternating in one benchmark, so that both meet the same load: the stored form's round trip
// against the JSON one of the same dictionaries, as the ratio of their p50. Goal: at most 2×.
void BM_DictionaryAgainstJsonRoundTrip(benchmark::State& state)
{
    std::vector<std::shared_ptr<DrawingObjectLine>> lines;
    QJsonArray stored;
    for (int index = 0; index < 10000; ++index) {
        lines.push_back(benchLine(index % 50, index % 2 == 0));
        stored.append(QJsonObject::fromVariantMap(lines.back()->dictionary()));
    }
    std::vector<double> dictionary, json;
    bool dictionaryFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const auto start = std::chrono::steady_clock::now();
            if ((side == 0) == dictionaryFirst) {
                const bool allRead = roundTripDictionaries(lines);
                dictionary.push_back(millisecondsSince(start));
                if (!allRead)
                    state.SkipWithError("a line was not read back");
            } else {
                const QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
                const QJsonDocument parsed = QJsonDocument::fromJson(text);
                benchmark::DoNotOptimize(parsed.array().size());
                json.push_back(millisecondsSince(start));
            }
        }
        dictionaryFirst = !dictionaryFirst;
    }
    state.counters["dictionary_p50_ms"] = median(dictionary);
    state.counters["json_p50_ms"] = median(json);
    reportGoal(state, "Drawings' stored form: 10,000 lines written and read", "the same dictionaries as JSON",
        median(dictionary) / median(json), 2);
}
BENCHMARK(BM_DictionaryAgainstJsonRoundTrip)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_HitTestTwoHundredLines(benchmark::State& state)
{
    Scene scene(200, false);
    measureHitTests(state, *scene.tool, QPointF(960, 500));
    state.SetLabel("one point against 200 lines");
}
BENCHMARK(BM_HitTestTwoHundredLines)->Unit(benchmark::kMicrosecond);

} // namespace
