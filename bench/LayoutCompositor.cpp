// The layout compositor against a libavfilter graph doing the same placement (scale + hstack) on the same decoded
// frames: two 1080p angles side by side into 3840 x 1080 (no scaling) and fitted into 1920 x 1080 (each halved).
#ifndef __STDC_CONSTANT_MACROS
#define __STDC_CONSTANT_MACROS
#endif
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "media/CompositionRequest.h"
#include "media/FrameGrabber.h"
#include "media/RenderContext.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayoutVideoCompositor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Both benchmarks take their pictures from angleFrames, which decodes on first use and keeps the
// images in static storage, and both stop with an error unless the two angles gave the same number
// of frames. The benchmark argument goes through outputSize on both sides, so results with equal
// arguments are comparable. One side hands the images to the compositor in a request and waits for
// the outcome; the other pushes AVFrame copies of them into a filter graph and pulls the placed
// frame from its sink. Each iteration records its own wall time, and reportP95 gets the whole list
// after the loop.
constexpr int framesPerAngle = 30;

// Decoded once: the first second of two different 1080p videos.
const std::vector<QImage>& angleFrames(int angle)
{
    static std::vector<QImage> frames[2];
    // The vectors are static, so the returned reference stays valid and later calls skip the
    // decoding. A failed open leaves the vector empty, so the next call tries again.
    if (!frames[angle].empty())
        return frames[angle];
    // At 30 frames a second, angle 1 starts at 15/30 = 0.5 s and its 30 frames end at 1.5 s,
    // within the 2 s asked for.
    const QString path = realBenchmarkVideo(RealVideo::HighProfile1080p, 2);
    auto grabber = FrameGrabber::open(path);
    if (!grabber)
        return frames[angle];
    // The second angle starts half a second later, so the two pictures differ.
    auto frame = (*grabber)->frameAt(MediaTime(angle * 15, 30));
    // Decoding ends early when no frame comes back, so a vector may hold fewer than framesPerAngle
    // images; callers go by its size.
    for (int i = 0; frame && i < framesPerAngle; ++i) {
        frames[angle].push_back(frame->image);
        frame = (*grabber)->nextFrame();
    }
    return frames[angle];
}

QSize outputSize(int64_t kind)
{
    return kind == 0 ? QSize(3840, 1080) : QSize(1920, 1080);
}

void BM_LayoutCompositor(benchmark::State& state)
{
    const auto& a = angleFrames(0);
    const auto& b = angleFrames(1);
    if (a.empty() || b.size() != a.size()) {
        state.SkipWithError("no test video");
        return;
    }
    const QSize output = outputSize(state.range(0));
    auto layout = std::make_shared<AngleLayout>();
    layout->videoSize = QSize(1920, 1080);
    layout->width = 2;
    layout->positions = { AnglePosition(1), AnglePosition(2) };
    // Half of the 3840-wide layout is 1920, where the first picture ends, which matches what
    // hstack does in the filter graph.
    layout->positions[1].x = 0.5;
    auto instruction
        = std::make_shared<AngleLayoutCompositionInstruction>(TimeRange(MediaTime::zero(), MediaTime(10, 1)), layout,
            true, StillFrameList {}, 0, QSizeF(output), QSizeF(3840, 1080), QSizeF(2, 1));
    auto compositor = AngleLayoutVideoCompositor::create();
    // The render context is set once, before the loop, so preparing for the output size stays out
    // of the recorded times.
    compositor->renderContextChanged(std::make_shared<RenderContext>(output));
    std::vector<double> times;
    size_t index = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The keys 1 and 2 are the same numbers the layout's positions were made with. Building
        // the request falls inside the timed span.
        auto request = std::make_shared<CompositionRequest>(MediaTime::zero(), instruction,
            std::map<std::int32_t, CompositionRequest::SourceFrame> {
                { 1, { a[index], {} } }, { 2, { b[index], {} } } });
        compositor->startRequest(request);
        // Blocks until the request has its outcome, so the time covers the whole composition and
        // not just handing it over.
        auto outcome = request->waitForOutcome();
        benchmark::DoNotOptimize(outcome);
        times.push_back(millisecondsSince(start));
        index = (index + 1) % a.size();
    }
    reportP95(state, times);
}
BENCHMARK(BM_LayoutCompositor)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("output_3840_or_1920")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The same two pictures through buffer sources, scale and hstack into a buffer sink.
struct FilterGraph {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* sources[2] = {};
    AVFilterContext* sink = nullptr;
    // The graph owns the filter contexts created in it, so this one call also releases the sources
    // and the sink, even after a build that stopped halfway.
    ~FilterGraph() { avfilter_graph_free(&graph); }

    bool build(const QSize& output)
    {
        // These values must describe the frames that wrap makes: 1920 x 1080 in BGRA. With a time
        // base of 1/30, a pts step of 1 is one frame.
        const char* args = "video_size=1920x1080:pix_fmt=bgra:time_base=1/30:pixel_aspect=1/1";
        for (int i = 0; i < 2; ++i)
            if (avfilter_graph_create_filter(
                    &sources[i], avfilter_get_by_name("buffer"), i ? "b" : "a", args, nullptr, graph)
                < 0)
                return false;
        if (avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph) < 0)
            return false;
        // In the smaller output each picture becomes 960 x 540, the stacked pair is 1920 x 540,
        // and pad centres it with (1080 - 540) / 2 = 270 rows above and below.
        const std::string description = output.width() == 3840
            ? "[a][b]hstack=inputs=2[out]"
            : "[a]scale=960:540:flags=bilinear[x];[b]scale=960:540:flags=bilinear[y];[x][y]hstack=inputs=2,"
              "pad=1920:1080:0:270[out]";
        AVFilterInOut* inputs = avfilter_inout_alloc();
        AVFilterInOut* outputs = nullptr;
        AVFilterInOut* second = avfilter_inout_alloc();
        outputs = avfilter_inout_alloc();
        // The lists are named from the existing filters' side: "outputs" holds the sources' open
        // ends, which feed [a] and [b], and "inputs" holds the sink's, which takes [out]. The
        // names must equal the labels in the description, and they are duplicated because
        // avfilter_inout_free frees them.
        outputs->name = av_strdup("a");
        outputs->filter_ctx = sources[0];
        outputs->next = second;
        second->name = av_strdup("b");
        second->filter_ctx = sources[1];
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        // The parser changes both pointers to whatever it left unlinked, so the lists are freed
        // through them afterwards, whether or not parsing succeeded.
        const int parsed = avfilter_graph_parse_ptr(graph, description.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        return parsed >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
    }
};

AVFrame* wrap(const QImage& image, int64_t pts)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = image.width();
    frame->height = image.height();
    frame->pts = pts;
    // Format, width and height must be set before this call, which derives the buffer size from
    // them; 0 lets the library choose the alignment.
    av_frame_get_buffer(frame, 0);
    // Rows are copied one at a time because alignment can make linesize larger than the 1920 * 4 =
    // 7680 bytes of a row's pixels.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame->data[0] + y * frame->linesize[0], image.constScanLine(y), size_t(image.width()) * 4);
    return frame;
}

void BM_FilterGraphPlacement(benchmark::State& state)
{
    const auto& a = angleFrames(0);
    const auto& b = angleFrames(1);
    if (a.empty() || b.size() != a.size()) {
        state.SkipWithError("no test video");
        return;
    }
    FilterGraph graph;
    if (!graph.build(outputSize(state.range(0)))) {
        state.SkipWithError("filter graph");
        return;
    }
    // The decoded frames as the graph takes them; copying them in is not timed (the compositor reads them in place).
    std::vector<AVFrame*> framesA, framesB;
    for (size_t i = 0; i < a.size(); ++i) {
        framesA.push_back(wrap(a[i], 0));
        framesB.push_back(wrap(b[i], 0));
    }
    AVFrame* out = av_frame_alloc();
    std::vector<double> times;
    int64_t pts = 0;
    size_t index = 0;
    for (auto _ : state) {
        // A clone is a new reference to the same pixels, so it can carry its own pts while the
        // stored frame is reused on later rounds. Both inputs get the same, steadily rising pts,
        // because hstack pairs its inputs by timestamp.
        AVFrame* inA = av_frame_clone(framesA[index]);
        AVFrame* inB = av_frame_clone(framesB[index]);
        inA->pts = inB->pts = pts++;
        const auto start = std::chrono::steady_clock::now();
        // With KEEP_REF the graph takes its own reference and leaves ours alone, which is why both
        // clones are freed below.
        const bool added = av_buffersrc_add_frame_flags(graph.sources[0], inA, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0
            && av_buffersrc_add_frame_flags(graph.sources[1], inB, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
        const int got = added ? av_buffersink_get_frame(graph.sink, out) : -1;
        times.push_back(millisecondsSince(start));
        // Drops the graph's picture so that the same AVFrame can receive the next one.
        if (got >= 0)
            av_frame_unref(out);
        av_frame_free(&inA);
        av_frame_free(&inB);
        index = (index + 1) % a.size();
    }
    av_frame_free(&out);
    for (size_t i = 0; i < framesA.size(); ++i) {
        av_frame_free(&framesA[i]);
        av_frame_free(&framesB[i]);
    }
    reportP95(state, times);
}
BENCHMARK(BM_FilterGraphPlacement)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("output_3840_or_1920")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
