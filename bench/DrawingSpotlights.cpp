#include "bench/common/BenchmarkReport.h"
#include "bench/common/PaintLoop.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

// 20 spotlights with beam, pillar, glints and a flag of three lines, joined by 10 connectors with their pulse,
// rendered into 1920 × 1080 one second in (the entry animations done, glints, pillars, pulses and the flags' light
// mid-run); the baseline is the same count (30) of the line
// kind (3D, both heads, dashed, glare) in the same run. Goal: at most 3 times the lines and under 8 ms. Reports p50,
// p99 and the worst of single runs.
namespace {

constexpr int spotlightCount = 20;
constexpr int connectorCount = 10;

struct SpotlightScene {
    SpotlightScene()
    {
        tool->setVideoRect(QRectF(0, 0, 1920, 1080));
        for (int index = 0; index < spotlightCount; ++index) {
            DrawingObjectSpotlight::Values values;
            values.color = QColor::fromHsv((index * 37) % 360, 200, 240);
            values.rect = QRectF(0.03 + (index % 10) * 0.095, 0.1 + (index / 10) * 0.4, 0.06, 0.046);
            values.pillar = true;
            values.animate = true;
            values.flag = true;
            values.flagInfo = QStringList { QStringLiteral("Player %1").arg(index), QString::number(index + 1),
                QStringLiteral("Press") };
            values.text = QString::number(index + 1);
            auto spotlight = DrawingObjectSpotlight::make(values);
            spotlight->setLineWidthFraction(0.005);
            tool->add(spotlight);
            spotlight->addInAnimation(false);
            spotlights.push_back(spotlight);
        }
        for (int index = 0; index < connectorCount; ++index) {
            auto connector = DrawingObjectSpotlightConnector::make(tool, spotlights[index], spotlights[index + 10]);
            connector->animate = true;
            connector->resetLayers();
            tool->add(connector);
            connector->addInAnimation(false);
        }
    }
    std::shared_ptr<DrawingTool> tool = DrawingTool::make();
    std::vector<std::shared_ptr<DrawingObjectSpotlight>> spotlights;
};

void BM_RenderTwentySpotlightsAndTenConnectors(benchmark::State& state)
{
    SpotlightScene scene;
    const double time = currentMediaTime() + 1.0;
    measureFullHdPaints(
        state, [&](QPainter& painter) { LayerRenderer::render(painter, *scene.tool->layer(), time, 1080); });
    state.SetLabel("20 spotlights (beam, pillar, glints, flag) and 10 connectors, 1 s in");
}
BENCHMARK(BM_RenderTwentySpotlightsAndTenConnectors)->Unit(benchmark::kMillisecond);

// The baseline's scene: 30 lines (3D, both heads, dashed, glare).
std::shared_ptr<DrawingTool> spotlightBaselineLines()
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1920, 1080));
    for (int index = 0; index < spotlightCount + connectorCount; ++index) {
        const double x = 0.05 + (index % 10) * 0.09;
        const double y = 0.1 + (index / 10) * 0.25;
        auto line = DrawingObjectLine::make(QColor::fromHsv((index * 37) % 360, 200, 240), 0.9, 0.004, true, true,
            DrawingObjectLineArrowType::both, QPointF(x, y), QPointF(x + 0.07, y + 0.05), std::nullopt,
            DrawingObjectLineType::dashed, std::nullopt);
        tool->add(line);
        line->addInAnimation(false);
    }
    return tool;
}

void BM_RenderThirtyLines(benchmark::State& state)
{
    const auto tool = spotlightBaselineLines();
    const double time = currentMediaTime() + 1.0;
    measureFullHdPaints(state, [&](QPainter& painter) { LayerRenderer::render(painter, *tool->layer(), time, 1080); });
    state.SetLabel("baseline: 30 lines (3D, both heads, dashed, glare), 1 s in");
}
BENCHMARK(BM_RenderThirtyLines)->Unit(benchmark::kMillisecond);

// The two above in turn in one benchmark, each into a cleared 1920 x 1080 picture.
void BM_SpotlightsAgainstLines(benchmark::State& state)
{
    SpotlightScene scene;
    const auto lines = spotlightBaselineLines();
    const double time = currentMediaTime() + 1.0;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&](DrawingTool& tool) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LayerRenderer::render(painter, *tool.layer(), time, 1080);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    };
    const auto runs = runAlternated(state, [&] { render(*scene.tool); }, [&] { render(*lines); });
    reportGoal(state, "20 spotlights and 10 connectors rendered at 1920 x 1080, p50", "30 lines of the line kind",
        runs.p50Ratio(), 3);
    reportGoal(state, "20 spotlights and 10 connectors rendered at 1920 x 1080, p50 (ms over 8 ms)", "8 ms",
        median(runs.ours) / 8, 1);
}
BENCHMARK(BM_SpotlightsAgainstLines)->Unit(benchmark::kMillisecond);

} // namespace
