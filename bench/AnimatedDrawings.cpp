#include "bench/common/BenchmarkReport.h"
#include "bench/common/JsonRoundTrip.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerRenderer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// A highlight of 100 animated lines of 20 keyframes each (one second apiece, end to end): played at 60 steps a
// second, each step the tool's refresh at the new time plus the render of its 1920 × 1080 overlay; the re-timing
// of the drawing when both ends of the highlight are cut; its stored form written and read, with a bare
// QJsonDocument round trip of the same JSON as the baseline. Reports p50 and p99 of single runs.
namespace {

constexpr int objectCount = 100;
constexpr int keyframeCount = 20;

// Every other object in 3D when asked (a shadow, an arc and a gradient each).
std::shared_ptr<AnimatedDrawing> benchDrawing(bool someInThreeD = false)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    for (int object = 0; object < objectCount; ++object) {
        const QUuid identity = QUuid::createUuid();
        const double x = 0.05 + (object % 10) * 0.09;
        const double y = 0.1 + (object / 10) * 0.08;
        std::vector<std::shared_ptr<DrawingObject>> keyframes;
        for (int index = 0; index < keyframeCount; ++index) {
            const double dx = 0.01 * (index % 5);
            auto line = DrawingObjectLine::make(QColor::fromHsv((object * 37) % 360, 200, 240), 0.9, 0.004, false,
                someInThreeD && object % 2 == 0, DrawingObjectLineArrowType::end, QPointF(x + dx, y),
                QPointF(x + dx + 0.06, y + 0.04), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
            line->uniqueID = identity;
            line->start = index;
            line->end = index + 1 - (index + 1 < keyframeCount ? AnimatedDrawingObject::keyframeGap : 0);
            keyframes.push_back(line);
        }
        drawing->objects.push_back(std::make_shared<AnimatedDrawingObject>(keyframes));
    }
    return drawing;
}

// A tool on the full-HD canvas showing the drawing, as a presentation does, without entry animations.
std::shared_ptr<DrawingTool> playingTool(bool someInThreeD)
{
    auto tool = DrawingTool::make();
    tool->holdInAnimation = true;
    tool->setVideoRect(QRectF(0, 0, 1920, 1080));
    tool->presentationAnimatedDrawing = benchDrawing(someInThreeD);
    return tool;
}

// The next step at 60 a second, round the drawing's 20 seconds.
void playStep(DrawingTool& tool, long& step)
{
    tool.currentTime = (step++ % (keyframeCount * 60)) / 60.0;
    tool.refreshBackground();
}

void BM_PlayStepRefreshAndRender(benchmark::State& state)
{
    const auto tool = playingTool(state.range(0) != 0);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds;
    long step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        playStep(*tool, step);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LayerRenderer::render(painter, *tool->layer(), 0, 1080);
        painter.end();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image.constBits());
    }
    if (tool->objects().size() != objectCount)
        state.SkipWithError("not every object is shown");
    reportPercentiles(state, milliseconds);
    state.SetLabel(state.range(0) ? "100 objects of 20 keyframes, half in 3D, one step at 60 steps a second"
                                  : "100 flat objects of 20 keyframes, one step at 60 steps a second");
}
BENCHMARK(BM_PlayStepRefreshAndRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The refresh alone: looking the objects up and bringing the listed copies to the time.
void BM_PlayStepRefreshOnly(benchmark::State& state)
{
    const auto tool = playingTool(false);
    std::vector<double> milliseconds;
    long step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        playStep(*tool, step);
        milliseconds.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("the refresh of the same step");
}
BENCHMARK(BM_PlayStepRefreshOnly)->Unit(benchmark::kMillisecond);

void BM_RetimeBothEndsCut(benchmark::State& state)
{
    const QVariantList stored = *benchDrawing()->dictionaries();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = AnimatedDrawing::fromDictionaries(stored);
        StillFrameList frames;
        for (const double at : { 0.5, 7.25, 19.5 }) {
            auto frame = std::make_shared<StillFrameTimeRange>();
            frame->start = MediaTime::fromSeconds(at, StillFrameTimeRange::timescale);
            frame->duration = MediaTime(1, 1);
            frames.push_back(frame);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto kept = drawing->retime(frames, -1.5, 2.5, 20);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(kept);
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("2,000 keyframes and 3 still frames, 1.5 s off the start and 2.5 s off the end");
}
BENCHMARK(BM_RetimeBothEndsCut)->Unit(benchmark::kMillisecond);

void BM_StoredFormWrittenAndRead(benchmark::State& state)
{
    const auto drawing = benchDrawing();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray text
            = QJsonDocument(QJsonArray::fromVariantList(*drawing->dictionaries())).toJson(QJsonDocument::Compact);
        const auto read = AnimatedDrawing::fromDictionaries(QJsonDocument::fromJson(text).array().toVariantList());
        milliseconds.push_back(millisecondsSince(start));
        if (!read || read->objects.size() != objectCount)
            state.SkipWithError("the drawing was not read back");
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("100 objects of 20 keyframes to JSON text and back");
}
BENCHMARK(BM_StoredFormWrittenAndRead)->Unit(benchmark::kMillisecond);

// The baseline: the same JSON written and parsed, nothing made of it.
void BM_BareJsonRoundTripSameForm(benchmark::State& state)
{
    measureBareJsonRoundTrip(state, QJsonArray::fromVariantList(*benchDrawing()->dictionaries()));
    state.SetLabel("the same JSON, QJsonDocument alone");
}
BENCHMARK(BM_BareJsonRoundTripSameForm)->Unit(benchmark::kMillisecond);

} // namespace
