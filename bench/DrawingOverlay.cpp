/*
 * Measures the drawing view as a widget without showing it in a window: frames are rendered into
 * an image, and mouse input is sent as synthetic events. Each benchmark builds its own `Overlay`,
 * which sets up a view, gives its tool a highlight and adds 50 lines. Single runs are timed into a
 * list, from which the percentiles are reported. The frame benchmark and the bare one use the same
 * lines and image format, so their difference shows the cost beyond layer rendering.
 */
#include "bench/common/BenchmarkReport.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ui/DrawingView.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// The drawing overlay of a sub-video window at 1080p: a displayed frame's overlay work (the tool brought to the
// frame's time, then the view painted) with 50 lines, against the layer engine rendering the same 50 lines alone;
// and one drag step of a line's end handle through the view's mouse handling. Reports p50 and p99 of single runs.
namespace {

// A highlight kept in memory with one drawing, whatever the angle. It counts as the same highlight
// only as itself, compared by address.
class BenchHighlight : public DrawingToolHighlight {
public:
    std::shared_ptr<AnimatedDrawing> drawing = std::make_shared<AnimatedDrawing>();
    std::shared_ptr<AnimatedDrawing> animatedDrawingInCurrentAngle() const override { return drawing; }
    void setAnimatedDrawingInCurrentAngle(const std::shared_ptr<AnimatedDrawing>& value) override { drawing = value; }
    double durationIncludingStillFrames() const override { return 60; }
    bool isSameDrawingHighlight(const DrawingToolHighlight& other) const override { return &other == this; }
};

// Lays the lines out ten to a row, in fractions of the picture. Index 13 is column 3 of row 1 and
// starts at (0.32, 0.27); with 50 lines the last row ends at y = 0.83, inside the picture.
std::shared_ptr<DrawingObjectLine> overlayLine(int index)
{
    const double x = 0.05 + (index % 10) * 0.09;
    const double y = 0.1 + (index / 10) * 0.17;
    return DrawingObjectLine::make(QColor::fromHsv((index * 37) % 360, 200, 240), 0.9, 0.004, false, false,
        DrawingObjectLineArrowType::both, QPointF(x, y), QPointF(x + 0.07, y + 0.05), std::nullopt,
        DrawingObjectLineType::solid, std::nullopt);
}

// Sets the view, video and angle to the same size before updating the video rectangle. `highlight`
// is declared below the constructor but is already initialized when its body runs.
struct Overlay {
    Overlay()
    {
        view.resize(1920, 1080);
        view.setVideoSize(QSizeF(1920, 1080));
        view.setAngleSize(QSizeF(1920, 1080));
        view.updateVideoRect();
        tool().setCurrentHighlight(highlight);
        for (int index = 0; index < 50; ++index) {
            lines.push_back(overlayLine(index));
            tool().add(lines.back(), false);
        }
    }
    // The tool is reached through the view, so the reference must not be used after the overlay is
    // gone.
    DrawingTool& tool() { return *view.drawingTool(); }

    DrawingView view;
    std::shared_ptr<BenchHighlight> highlight = std::make_shared<BenchHighlight>();
    std::vector<std::shared_ptr<DrawingObjectLine>> lines;
};

void BM_OverlayFrameFiftyLines(benchmark::State& state)
{
    Overlay overlay;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    double time = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The tool gets its new time before the refresh and the painting, in the order of a
        // displayed frame.
        overlay.tool().currentTime = time;
        overlay.tool().refreshBackground();
        image.fill(Qt::transparent);
        overlay.view.render(&image);
        milliseconds.push_back(millisecondsSince(start));
        // One frame further at 30 frames per second: 1, 1.033, 1.067 and so on.
        time += 1.0 / 30;
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("50 flat lines, both heads, the tool refreshed per frame");
}
BENCHMARK(BM_OverlayFrameFiftyLines)->Unit(benchmark::kMillisecond);

// The baseline: the layer engine rendering the same tree into the same picture.
void BM_BareRenderFiftyLines(benchmark::State& state)
{
    Overlay overlay;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LayerRenderer::render(painter, *overlay.tool().layer(), currentMediaTime(), 1080);
        // Ends the painting before the clock is read, so all of its work is counted.
        painter.end();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_BareRenderFiftyLines)->Unit(benchmark::kMillisecond);

void BM_LineHandleDragStep(benchmark::State& state)
{
    Overlay overlay;
    auto& line = *overlay.lines.front();
    line.isSelected = true;
    // The line is marked as selected first; the handles are read from `boundingBoxes` only after
    // this update.
    overlay.tool().updateSelection(false);
    // The first box is the fallback if none is anchored at the end point.
    BoundingBox handle = overlay.tool().boundingBoxes.front();
    for (const auto& box : overlay.tool().boundingBoxes)
        if (box.anchor == BoundingBoxAnchor::endPoint)
            handle = box;
    const QPointF grab = handle.bounds.boundingRect().center();
    // Converts tool coordinates, where y points up, to view coordinates, where it points down, and
    // adds two units to the right and two downwards. A tool point (100, 500) becomes (102, 582).
    const auto viewPoint
        = [&](const QPointF& toolPoint) { return QPointF(toolPoint.x() + 2, 1080 - (toolPoint.y() - 2)); };
    // Pressed once, outside the timing, and not released: each later move continues this same
    // drag.
    QMouseEvent press(QEvent::MouseButtonPress, viewPoint(grab), viewPoint(grab), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&overlay.view, &press);
    std::vector<double> milliseconds;
    int step = 0;
    for (auto _ : state) {
        // The target changes from one step to the next, repeating after 200 steps. Step 150 is 150
        // to the right and 25 up from the grab point.
        const QPointF to = viewPoint(grab + QPointF(step % 200, (step % 100) / 2.0));
        // A move names no button as its cause, but lists the left one as held, which is how Qt
        // describes a drag.
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, {});
        const auto start = std::chrono::steady_clock::now();
        // `sendEvent` returns after the view has handled the event, so the measured time covers
        // the whole handler.
        QApplication::sendEvent(&overlay.view, &move);
        milliseconds.push_back(millisecondsSince(start));
        ++step;
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_LineHandleDragStep)->Unit(benchmark::kMillisecond);

} // namespace
