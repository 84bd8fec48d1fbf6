#include "bench/common/BenchmarkReport.h"
#include "bench/common/PaintLoop.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// Drawings of the framed, area, quadrant, pointer and freehand kinds over a 1920 × 1080 picture: 50 of them (half
// in 3D, the glare on) rendered through their layer trees halfway through their entry animations, with QPainter
// painting the same paths directly as the baseline; one point hit-tested against 200 of them, with the same 200
// bare path tests (fills by `contains`, strokes by the stroker's outline) as the baseline. Reports p50 and p99 of
// single runs.
namespace {

std::shared_ptr<DrawingObject> benchKind(const std::shared_ptr<DrawingTool>& tool, int index)
{
    const double x = 0.04 + (index % 10) * 0.095;
    const double y = 0.06 + ((index / 10) % 5) * 0.18;
    const QColor color = QColor::fromHsv((index * 37) % 360, 200, 240);
    const bool threeD = index % 2 == 0;
    const QRectF box(x, y, 0.07, 0.12);
    std::shared_ptr<DrawingObject> object;
    switch (index % 6) {
    case 0:
    case 1: {
        std::shared_ptr<DrawingObjectShapeFillStrokeOvalRect> shape;
        if (index % 6 == 0)
            shape = DrawingObjectOval::make();
        else
            shape = DrawingObjectRect::make();
        shape->color = color;
        shape->setRect(box);
        shape->threeD = threeD;
        shape->animate = true;
        shape->drawType = index % 4 == 1 ? DrawingObjectDrawType::crossHatched : DrawingObjectDrawType::stroke;
        shape->setText(index % 3 == 0 ? QStringLiteral("10") : QString());
        shape->finishInitialization();
        object = shape;
        break;
    }
    case 2:
        object = DrawingObjectArea::make(
            { { x, y }, { x + 0.07, y + 0.01 }, { x + 0.05, y + 0.12 }, { x + 0.02, y + 0.06 } }, color,
            DrawingObjectDrawType::crossHatched, true, 0.8, 0.0025);
        break;
    case 3:
        object = DrawingObjectQuadrant::make(color, true, { QColor(Qt::red), QColor(), QColor(Qt::blue), QColor() },
            { 0.8, 0, 0.5, 0 }, box, 0.8, 0.005, 1.3, 30);
        break;
    case 4:
        object = DrawingObjectPointer::make(
            static_cast<DrawingObjectPointerType>(index % 3), color, threeD, true, box, 0.005, 0.8, 1.3);
        break;
    default: {
        std::vector<QPointF> points;
        for (int step = 0; step < 40; ++step)
            points.emplace_back(x + step * 0.002, y + 0.05 * ((step % 8) / 8.0));
        object = DrawingObjectFreehand::make(points, color, 0.8, 0.0025);
        break;
    }
    }
    tool->add(object);
    object->addInAnimation(false);
    return object;
}

struct Scene {
    explicit Scene(int count)
    {
        tool->setVideoRect(QRectF(0, 0, 1920, 1080));
        for (int index = 0; index < count; ++index)
            objects.push_back(benchKind(tool, index));
    }
    std::shared_ptr<DrawingTool> tool = DrawingTool::make();
    std::vector<std::shared_ptr<DrawingObject>> objects;
};

// A shape layer with a path, the painter's transform of its bounds space and the outline of its mask, if any.
struct PaintedPath {
    const ShapeLayer* shape;
    QTransform space;
    QPainterPath clip;
};

// Every shape layer with a path under `layer`, clipped by the mask outline of its own layer.
void collectPaths(const Layer& layer, const QTransform& toParent, std::vector<PaintedPath>& into)
{
    const QRectF bounds = layer.bounds();
    const QTransform space = QTransform::fromTranslate(-bounds.center().x(), -bounds.center().y()) * layer.transform
        * QTransform::fromTranslate(layer.position().x(), layer.position().y()) * toParent;
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && !shape->path.isEmpty()) {
        const auto* mask = dynamic_cast<const ShapeLayer*>(layer.mask.get());
        into.push_back({ shape, space, mask ? mask->path : QPainterPath() });
    }
    for (const auto& sublayer : layer.sublayers())
        collectPaths(*sublayer, space, into);
}

void BM_RenderFiftyDrawingsOfTheSixKinds(benchmark::State& state)
{
    Scene scene(50);
    // Halfway through the entry animations.
    const double time = currentMediaTime() + 0.15;
    measureFullHdPaints(
        state, [&](QPainter& painter) { LayerRenderer::render(painter, *scene.tool->layer(), time, 1080); });
    state.SetLabel("50 drawings: ovals, rects, areas, quadrants, pointers, freehand; half 3D, glare");
}
BENCHMARK(BM_RenderFiftyDrawingsOfTheSixKinds)->Unit(benchmark::kMillisecond);

// The baseline: the same paths, filled and stroked straight onto the picture in their places, hatching clipped to
// its shape.
void BM_DirectPaintSamePaths(benchmark::State& state)
{
    Scene scene(50);
    std::vector<PaintedPath> paths;
    collectPaths(*scene.tool->layer(), QTransform(), paths);
    measureFullHdPaints(state, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QTransform flip = QTransform::fromScale(1, -1) * QTransform::fromTranslate(0, 1080);
        for (const auto& [shape, space, clip] : paths) {
            painter.setTransform(space * flip);
            painter.setClipPath(clip, clip.isEmpty() ? Qt::NoClip : Qt::ReplaceClip);
            painter.setOpacity(shape->opacity);
            if (shape->fillColor.isValid())
                painter.fillPath(shape->path, shape->fillColor);
            if (shape->strokeColor.isValid())
                painter.strokePath(shape->path, QPen(shape->strokeColor, shape->lineWidth));
        }
    });
    state.SetLabel("the same paths, QPainter directly");
}
BENCHMARK(BM_DirectPaintSamePaths)->Unit(benchmark::kMillisecond);

void BM_HitTestTwoHundredDrawings(benchmark::State& state)
{
    Scene scene(200);
    measureHitTests(state, *scene.tool, QPointF(960, 500));
    state.SetLabel("one point against 200 drawings of the six kinds");
}
BENCHMARK(BM_HitTestTwoHundredDrawings)->Unit(benchmark::kMicrosecond);

// The baseline: the same 200 tests on bare paths: a fill's `contains`, a stroke's outline by the stroker.
void BM_BarePathTestsOfTheSamePaths(benchmark::State& state)
{
    Scene scene(200);
    struct Bare {
        QPainterPath path;
        double strokeWidth;
    };
    std::vector<Bare> bare;
    for (const auto& object : scene.objects) {
        const auto* shape = dynamic_cast<const DrawingObjectShape*>(object.get());
        const bool stroked = dynamic_cast<const DrawingObjectFreehand*>(object.get()) != nullptr;
        QPainterPath path = shape->path;
        if (path.isEmpty())
            path.addRect(object->rectBounds());
        bare.push_back({ path, stroked ? shape->lineWidthInPoints() : 0 });
    }
    const QPointF point(960, 500);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int hits = 0;
        for (const Bare& entry : bare) {
            if (entry.strokeWidth > 0) {
                QPainterPathStroker stroker;
                stroker.setWidth(entry.strokeWidth);
                hits += stroker.createStroke(entry.path).contains(point) ? 1 : 0;
            } else {
                hits += entry.path.contains(point) ? 1 : 0;
            }
        }
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(hits);
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("the same 200 tests on bare paths");
}
BENCHMARK(BM_BarePathTestsOfTheSamePaths)->Unit(benchmark::kMicrosecond);

} // namespace
