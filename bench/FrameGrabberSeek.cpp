// Exact-seek and frame-step latency of FrameGrabber on a 1080p30 H.264 file with a key frame every
// 2 s, against the plain loop (seek to the key frame before, decode up to the target), and exact seeks on
// files as cameras make them (12 Mbit/s High-profile 1080p with grain, 4K). The files are made with the
// ffmpeg program in a temporary folder. Latencies are reported as p50/p95/p99/max counters.
#include "media/FFmpegPointers.h"
#include "media/FrameGrabber.h"

#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkVideo.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int frameRate = 30;
constexpr int seconds = 30;
constexpr int frameCount = frameRate * seconds;

const QString& benchmarkFile()
{
    static const QString path = benchmarkVideo(QStringLiteral("1080p30.mp4"), frameRate, seconds);
    return path;
}

// The same random targets for every benchmark: a frame index and a point inside that frame.
std::vector<MediaTime> randomTargets(size_t count)
{
    std::mt19937 random(2024);
    std::vector<MediaTime> targets;
    for (size_t i = 0; i < count; ++i) {
        int64_t frame = random() % frameCount;
        targets.push_back(MediaTime(frame * 1000 + random() % 1000, frameRate * 1000));
    }
    return targets;
}

class Latencies {
public:
    // Times `work`; with a state, it is also the iteration's time.
    template <typename Work> void measure(benchmark::State* state, Work&& work)
    {
        auto begin = std::chrono::steady_clock::now();
        work();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (state)
            state->SetIterationTime(elapsed);
        m_milliseconds.push_back(elapsed * 1000);
    }
    double percentile(double fraction)
    {
        if (m_milliseconds.empty())
            return 0;
        std::sort(m_milliseconds.begin(), m_milliseconds.end());
        return m_milliseconds[std::min(m_milliseconds.size() - 1, size_t(fraction * m_milliseconds.size()))];
    }
    double mean() const
    {
        double sum = 0;
        for (double ms : m_milliseconds)
            sum += ms;
        return m_milliseconds.empty() ? 0 : sum / double(m_milliseconds.size());
    }
    void report(benchmark::State& state, const std::string& prefix)
    {
        state.counters[prefix + "mean_ms"] = mean();
        state.counters[prefix + "p50_ms"] = percentile(0.50);
        state.counters[prefix + "p95_ms"] = percentile(0.95);
        state.counters[prefix + "p99_ms"] = percentile(0.99);
        state.counters[prefix + "max_ms"] = percentile(1.0);
        state.counters[prefix + "over_50ms"]
            = double(std::count_if(m_milliseconds.begin(), m_milliseconds.end(), [](double ms) { return ms > 50; }));
    }

private:
    std::vector<double> m_milliseconds;
};

// 0: the fast synthetic encode, 1: 12 Mbit/s High-profile 1080p with grain, 2: 4K.
QString sourceFile(int source)
{
    if (source == 0)
        return benchmarkFile();
    return realBenchmarkVideo(source == 1 ? RealVideo::HighProfile1080p : RealVideo::UltraHd4K, seconds);
}

std::unique_ptr<FrameGrabber> openGrabber(benchmark::State& state, const FrameGrabber::Options& options = {})
{
    if (benchmarkFile().isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return nullptr;
    }
    auto grabber = FrameGrabber::open(benchmarkFile(), options);
    if (!grabber) {
        state.SkipWithError(grabber.error().what());
        return nullptr;
    }
    return std::move(grabber).value();
}

// The plain loop: seek back to the key frame, decode until the frame that holds the target,
// convert that frame. With FFmpeg's default of one decoder thread, or as many as the grabber uses.
class NaiveSeeker {
public:
    bool open(const QString& path, int threads)
    {
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            return false;
        m_format.reset(raw);
        if (avformat_find_stream_info(m_format.get(), nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        m_index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (m_index < 0)
            return false;
        m_stream = m_format->streams[m_index];
        m_codec.reset(avcodec_alloc_context3(decoder));
        avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar);
        m_codec->thread_count = threads;
        m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        return avcodec_open2(m_codec.get(), decoder, nullptr) >= 0;
    }

    void grab(const MediaTime& time)
    {
        int64_t target = time.ticksInTimeBase(
            m_stream->time_base.num, m_stream->time_base.den, MediaTime::Rounding::TowardNegativeInfinity);
        av_seek_frame(m_format.get(), m_index, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_codec.get());
        bool found = false, flushed = false;
        while (!found) {
            int result = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (result == 0) {
                found = m_frame->best_effort_timestamp + m_frame->pkt_duration > target;
                if (!found)
                    av_frame_unref(m_frame.get());
                continue;
            }
            if (result == AVERROR_EOF || flushed)
                break;
            if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
                avcodec_send_packet(m_codec.get(), nullptr);
                flushed = true;
                continue;
            }
            if (m_packet->stream_index == m_index)
                avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
        if (!found)
            return;
        m_scaler.reset(
            sws_getCachedContext(m_scaler.release(), m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                m_frame->width, m_frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
        QImage image(m_frame->width, m_frame->height, QImage::Format_RGB32);
        uint8_t* planes[4] = { image.bits() };
        int strides[4] = { int(image.bytesPerLine()) };
        sws_scale(m_scaler.get(), m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        benchmark::DoNotOptimize(image.bits());
        av_frame_unref(m_frame.get());
    }

private:
    FormatContextPointer m_format;
    AVStream* m_stream = nullptr;
    int m_index = -1;
    CodecContextPointer m_codec;
    PacketPointer m_packet;
    FramePointer m_frame;
    ScaleContextPointer m_scaler;
};

// Both ways over the same targets, alternating, so that load on the machine hits both alike: what the grabber
// adds to the plain loop (its kept frames, its conversion) against what decoding itself costs.
// The reported time is the grabber's; the counters give both and their p95 ratio.
void BM_ExactSeekVersusNaiveLoop(benchmark::State& state)
{
    const QString file = sourceFile(int(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    auto opened = FrameGrabber::open(file);
    if (!opened) {
        state.SkipWithError(opened.error().what());
        return;
    }
    auto grabber = std::move(opened).value();
    NaiveSeeker naive;
    if (!naive.open(file, int(state.range(1)))) {
        if (grabber)
            state.SkipWithError("the plain loop cannot open the file");
        return;
    }
    auto targets = randomTargets(400);
    size_t next = 0;
    Latencies exact, plain;
    benchmark::State* none = nullptr;
    for (auto _ : state) {
        const MediaTime& target = targets[next++ % targets.size()];
        plain.measure(none, [&] { naive.grab(target); });
        exact.measure(&state, [&] { benchmark::DoNotOptimize(grabber->frameAt(target).value().image.bits()); });
    }
    exact.report(state, "");
    plain.report(state, "naive_");
    state.counters["p95_ratio"] = exact.percentile(0.95) / plain.percentile(0.95);
    // The goal on the camera's file against a plain loop with as many decoder threads: what an analyst scrubbing a
    // match waits for at its worst.
    if (state.range(0) == 1 && state.range(1) == 0)
        reportGoal(state, "Exact seek on a 1080p camera file (key frames 2 s apart), p95",
            "the plain libav seek-and-decode loop", exact.percentile(0.95) / plain.percentile(0.95), 0.7);
}

void BM_StepForward(benchmark::State& state)
{
    auto grabber = openGrabber(state);
    if (!grabber)
        return;
    auto targets = randomTargets(40);
    size_t next = 0, steps = 0;
    Latencies latencies;
    grabber->frameAt(targets[0]).value();
    for (auto _ : state) {
        if (++steps % 60 == 0) { // jump elsewhere now and then, outside the timing
            state.PauseTiming();
            grabber->frameAt(targets[++next % targets.size()]).value();
            state.ResumeTiming();
        }
        latencies.measure(&state, [&] { benchmark::DoNotOptimize(grabber->nextFrame().value().image.bits()); });
    }
    latencies.report(state, "");
}

// Arguments: whether the frames before the ring are decoded ahead, and the pause between steps in
// milliseconds (0: steps back to back; 33: a held arrow key at about 30 steps a second).
void BM_StepBackward(benchmark::State& state)
{
    FrameGrabber::Options options;
    options.prefetchesBackward = state.range(0) != 0;
    auto grabber = openGrabber(state, options);
    if (!grabber)
        return;
    const auto pause = std::chrono::milliseconds(state.range(1));
    auto targets = randomTargets(40);
    size_t next = 0, steps = 0;
    Latencies latencies;
    grabber->frameAt(targets[0]).value();
    for (auto _ : state) {
        if (++steps % 150 == 0) { // jump elsewhere now and then, outside the timing
            state.PauseTiming();
            grabber->frameAt(targets[++next % targets.size()]).value();
            state.ResumeTiming();
        }
        latencies.measure(&state, [&] { benchmark::DoNotOptimize(grabber->previousFrame().value().image.bits()); });
        if (pause.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
    }
    latencies.report(state, "");
}

// The steps back right after a jump, where the ring holds only what the seek kept: each iteration jumps
// to a new target (outside the timing) and times the first step back; the next steps, at a held
// arrow key's pace, are reported as "later_". Argument: whether the frames before the ring are
// decoded ahead.
void BM_StepBackwardAfterJump(benchmark::State& state)
{
    FrameGrabber::Options options;
    options.prefetchesBackward = state.range(0) != 0;
    auto grabber = openGrabber(state, options);
    if (!grabber)
        return;
    constexpr int laterSteps = 20;
    auto targets = randomTargets(400);
    size_t next = 0;
    Latencies first, later;
    for (auto _ : state) {
        state.PauseTiming();
        grabber->frameAt(targets[next++ % targets.size()]).value();
        state.ResumeTiming();
        first.measure(&state, [&] { benchmark::DoNotOptimize(grabber->previousFrame().value().image.bits()); });
        state.PauseTiming();
        for (int step = 0; step < laterSteps; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            later.measure(nullptr, [&] { benchmark::DoNotOptimize(grabber->previousFrame().value().image.bits()); });
        }
        state.ResumeTiming();
    }
    first.report(state, "");
    later.report(state, "later_");
}

// Exact seeks to random frames. Arguments: the file (0: the fast synthetic encode, 1: 12 Mbit/s
// High-profile 1080p with grain, 2: 4K) and the largest picture asked for (0: full size; else a pane of that
// width, as the player asks).
void BM_ExactSeek(benchmark::State& state)
{
    const QString file = sourceFile(int(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    FrameGrabber::Options options;
    if (state.range(1) > 0)
        options.maximumSize = QSize(int(state.range(1)), int(state.range(1)) * 9 / 16);
    auto grabber = FrameGrabber::open(file, options);
    if (!grabber) {
        state.SkipWithError(grabber.error().what());
        return;
    }
    auto targets = randomTargets(400);
    size_t next = 0;
    Latencies latencies;
    for (auto _ : state) {
        const MediaTime& target = targets[next++ % targets.size()];
        latencies.measure(&state, [&] { benchmark::DoNotOptimize((*grabber)->frameAt(target).value().image.bits()); });
    }
    latencies.report(state, "");
}

} // namespace

BENCHMARK(BM_ExactSeek)
    ->ArgNames({ "file", "pane" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1280 })
    ->Args({ 2, 0 })
    ->Args({ 2, 1280 })
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// Arguments: the file (as for BM_ExactSeek) and the plain loop's decoder threads (1: FFmpeg's default; 0: one
// per core, like the grabber).
BENCHMARK(BM_ExactSeekVersusNaiveLoop)
    ->ArgNames({ "file", "naive_threads" })
    ->Args({ 0, 1 })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 2, 0 })
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepForward)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBackward)
    ->ArgNames({ "prefetch", "pause_ms" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 0, 33 })
    ->Args({ 1, 33 })
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBackwardAfterJump)
    ->ArgName("prefetch")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
