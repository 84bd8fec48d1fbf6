// Zoom lenses: a 1080p frame with two lenses (blur radius 10, darken 0.5, level 2) rendered by the drawing tool,
// against the bare OpenCV calls doing the same work on the same frame in the same iteration; and a 1280-px overlay
// paint with one lens against the same paint without it.
#include "bench/common/BenchmarkReport.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Wall time of one call, including the destruction of whatever the work creates inside itself.
double millisecondsOf(const auto& work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// A noisy picture, so nothing compresses or repeats.
QImage noisyFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same picture each time the program runs, so the timings of separate
    // runs stay comparable.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        // Red and blue are random, while green is a diagonal ramp that wraps at 256: at x 200, y
        // 100 it is 300 & 255 = 44.
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(value(random), (x + y) & 0xff, value(random));
    }
    return frame;
}

// The rectangle is in fractions of the video, with y pointing up. Shape 0 gives the oval and any
// other value the rectangle.
std::shared_ptr<DrawingObjectZoom> lens(const QRectF& rect, int shape)
{
    auto zoom = DrawingObjectZoom::make();
    zoom->setRect(rect);
    zoom->setZoomShape(shape == 0 ? DrawingObjectZoomShape::oval : DrawingObjectZoomShape::rect);
    zoom->setZoomLevel(2);
    zoom->setBlur(0.1);
    zoom->setDarken(0.5);
    zoom->finishInitialization();
    return zoom;
}

const QRectF leftLens(0.1, 0.3, 0.25, 0.35);
const QRectF rightLens(0.6, 0.2, 0.2, 0.4);

// The inner rectangle of a lens (border 0.005 of the width) in pixels, y down.
cv::Rect innerPixels(const QRectF& rect, int width, int height)
{
    // The border is taken off all four sides, and y is flipped because images count rows from the
    // top. For the left lens at 1920x1080 the inset is 9.6, so x is 192 + 9.6, rounded to 202, y
    // is 378 + 9.6, rounded to 388, and the size is 461x359.
    const double inset = 0.005 * width;
    const double x = rect.x() * width + inset;
    const double y = (1 - rect.y() - rect.height()) * height + inset;
    return cv::Rect(int(std::lround(x)), int(std::lround(y)), int(std::lround(rect.width() * width - 2 * inset)),
        int(std::lround(rect.height() * height - 2 * inset)));
}

void BM_TwoLensesAgainstBareOpenCv(benchmark::State& state)
{
    constexpr int width = 1920;
    constexpr int height = 1080;
    const QImage frame = noisyFrame(width, height);
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, width, height));
    tool->presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    tool->presentationAnimatedDrawing->add(lens(leftLens, 0), 0, 10);
    tool->presentationAnimatedDrawing->add(lens(rightLens, 1), 0, 10);
    tool->currentTime = 1;
    tool->refreshBackground();

    // The baseline's fixed parts: the exposure table and the lens masks.
    cv::Mat table(1, 256, CV_8UC4);
    for (int v = 0; v < 256; ++v) {
        // Halves the light in linear space, with a gamma of 2.2, rather than halving the stored
        // value: 255 becomes 186 and 128 becomes 93.
        const double linear = std::pow(v / 255.0, 2.2) * 0.5;
        const auto level = uchar(std::lround(std::pow(linear, 1 / 2.2) * 255));
        // The fourth channel maps to itself, so the lookup leaves it unchanged. The three colours
        // share one level, so their order in the pixel does not matter.
        table.at<cv::Vec4b>(0, v) = cv::Vec4b(level, level, level, uchar(v));
    }
    const std::vector<cv::Rect> lenses { innerPixels(leftLens, width, height), innerPixels(rightLens, width, height) };
    std::vector<cv::Mat> masks;
    for (const auto& area : lenses) {
        // The mask must have exactly the size of its area for the masked copy below. Where it
        // stays zero, the blurred and darkened picture remains.
        cv::Mat mask = cv::Mat::zeros(area.size(), CV_8UC1);
        cv::ellipse(mask, cv::Point(area.width / 2, area.height / 2), cv::Size(area.width / 2, area.height / 2), 0, 0,
            360, cv::Scalar(255), cv::FILLED);
        masks.push_back(mask);
    }

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state) {
        ours.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(tool->updateBackgroundFilters(frame)); }));
        bare.push_back(millisecondsOf([&] {
            // Wraps the frame's pixels without copying them, so the frame must outlive this
            // matrix. The cast is there only because the constructor takes a non-const pointer;
            // the calls below just read from it.
            const cv::Mat source(
                height, width, CV_8UC4, const_cast<uchar*>(frame.constBits()), size_t(frame.bytesPerLine()));
            cv::Mat result;
            // A radius of 10 makes a box of 2 * 10 + 1 = 21 pixels. Replicating the border keeps
            // the edges from mixing with black.
            cv::boxFilter(source, result, -1, cv::Size(21, 21), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
            cv::LUT(result, table, result);
            for (std::size_t index = 0; index < lenses.size(); ++index) {
                const cv::Rect& area = lenses[index];
                // Level 2 means the middle half of the area, in each direction, is enlarged to
                // fill it: for the left lens, 230x179 pixels from (317, 477) become 461x359. They
                // come from the source, not the result, so the lens content is neither blurred nor
                // darkened.
                const cv::Rect from(area.x + area.width / 4, area.y + area.height / 4, area.width / 2, area.height / 2);
                cv::Mat enlarged;
                cv::resize(source(from), enlarged, area.size(), 0, 0, cv::INTER_CUBIC);
                // The area of the result is a view into its pixels, so the copy writes straight
                // into the picture. Size and type already match, hence no new buffer is allocated
                // for the view.
                enlarged.copyTo(result(area), masks[index]);
            }
            benchmark::DoNotOptimize(result.data);
        }));
    }
    // Medians keep a few disturbed iterations from shifting the figures.
    state.counters["ours_ms"] = median(ours);
    state.counters["opencv_ms"] = median(bare);
    state.counters["ratio"] = median(ours) / median(bare);
}
BENCHMARK(BM_TwoLensesAgainstBareOpenCv)->Unit(benchmark::kMillisecond)->Iterations(200);

std::shared_ptr<DrawingTool> overlayTool(bool withLens)
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1280, 720));
    tool->presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    for (int index = 0; index < 10; ++index) {
        // The lines sit at heights from 0.1 to 0.82. The lens below spans 0.3 to 0.7, so five of
        // them, from 0.34 to 0.66, run through it and the paint has drawings to cut.
        const double y = 0.1 + index * 0.08;
        auto line = DrawingObjectLine::make(QColor(Qt::red), 0.9, 0.004, false, false, DrawingObjectLineArrowType::end,
            QPointF(0.1, y), QPointF(0.9, y), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
        tool->presentationAnimatedDrawing->add(line, 0, 10);
    }
    if (withLens)
        tool->presentationAnimatedDrawing->add(lens(QRectF(0.35, 0.3, 0.3, 0.4), 0), 0, 10);
    tool->holdInAnimation = true;
    tool->currentTime = 1;
    tool->refreshBackground();
    // The lenses cut the drawing layers open as they would on screen.
    tool->updateBackgroundFilters(noisyFrame(1280, 720));
    // The filters have run once by now, outside any timing, so the benchmark measures only the
    // painting of the layers.
    return tool;
}

void BM_OverlayPaintWithOneLensAgainstWithout(benchmark::State& state)
{
    const auto withLens = overlayTool(true);
    const auto without = overlayTool(false);
    // One picture serves both paints, which keeps its allocation out of the timing. Each paint
    // clears it first, so nothing builds up, and that cost falls on both sides alike.
    QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const DrawingTool& tool) {
        return millisecondsOf([&] {
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            LayerRenderer::render(painter, *tool.layer(), currentMediaTime(), 720);
        });
    };
    std::vector<double> lensed;
    std::vector<double> plain;
    for (auto _ : state) {
        lensed.push_back(paint(*withLens));
        plain.push_back(paint(*without));
    }
    state.counters["lens_ms"] = median(lensed);
    state.counters["plain_ms"] = median(plain);
    // A ratio of 1 would mean that the lens adds nothing to the paint.
    state.counters["ratio"] = median(lensed) / median(plain);
}
BENCHMARK(BM_OverlayPaintWithOneLensAgainstWithout)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
