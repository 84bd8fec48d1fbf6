// A running preview of a 1280x720 stand-in camera (lavfi) restarted by a format change, from the change to the first
// frame of the new engine, against stopping the same input read and paced to its frames' times on a thread (as the
// capture session paces a filter graph), closing it and opening it again through libavdevice to its first decoded
// frame converted to a 32-bit picture (what a preview shows), in the same run: p50 of each and their ratio (goal at
// most 1.5). The main thread waits blocked in its event loop, as the application's does, woken by the first frame.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkWait.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/HardwareCameraConnection.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/FFmpegPointers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int restarts = 20;
const char* const graph = "testsrc2=size=1280x720:rate=30";

struct FirstFrameDelegate final : CameraEngineDelegate {
    std::atomic<CameraEngine*> lastEngine { nullptr };
    // The loop waiting for a frame of another engine than `waitedPast`; quit from the delivering thread.
    std::atomic<QEventLoop*> waiting { nullptr };
    std::atomic<CameraEngine*> waitedPast { nullptr };
    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample&) override
    {
        lastEngine = &engine;
        if (&engine == waitedPast.load())
            return;
        if (QEventLoop* loop = waiting.exchange(nullptr))
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
};

// Blocks in the event loop until the delegate has a frame of an engine other than `old` (or 10 s have passed).
void waitForFrameOfAnotherEngine(FirstFrameDelegate& delegate, CameraEngine* old)
{
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    delegate.waitedPast = old;
    delegate.waiting = &loop;
    CameraEngine* last = delegate.lastEngine.load();
    if (!last || last == old)
        loop.exec();
    delegate.waiting = nullptr;
}

// Opens the filter graph as the capture session does and decodes up to its first frame.
bool openToFirstFrame()
{
    const AVInputFormat* lavfi = av_find_input_format("lavfi");
    AVFormatContext* raw = nullptr;
    if (!lavfi || avformat_open_input(&raw, graph, lavfi, nullptr) < 0)
        return false;
    FormatContextPointer format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0)
        return false;
    CodecContextPointer codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    PacketPointer packet(av_packet_alloc());
    FramePointer frame(av_frame_alloc());
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        if (ours && avcodec_send_packet(codec.get(), packet.get()) < 0)
            return false;
        av_packet_unref(packet.get());
        if (ours && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            QImage picture(frame->width, frame->height, QImage::Format_ARGB32);
            SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!scaler)
                return false;
            uint8_t* planes[1] = { picture.bits() };
            const int strides[1] = { int(picture.bytesPerLine()) };
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(scaler);
            return true;
        }
    }
    return false;
}

// The baseline's running input: read, decoded and held to each frame's time on a thread, as the capture session
// paces a filter graph, until stopped.
class PacedInput {
public:
    PacedInput()
    {
        m_reader = std::thread([this] {
            const AVInputFormat* lavfi = av_find_input_format("lavfi");
            AVFormatContext* raw = nullptr;
            if (!lavfi || avformat_open_input(&raw, graph, lavfi, nullptr) < 0)
                return;
            FormatContextPointer format(raw);
            const AVCodec* decoder = nullptr;
            const int index = avformat_find_stream_info(format.get(), nullptr) < 0
                ? -1
                : av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
            if (index < 0)
                return;
            CodecContextPointer codec(avcodec_alloc_context3(decoder));
            avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar);
            if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
                return;
            const AVRational timeBase = format->streams[index]->time_base;
            PacketPointer packet(av_packet_alloc());
            FramePointer frame(av_frame_alloc());
            std::optional<std::int64_t> firstPts;
            const auto started = std::chrono::steady_clock::now();
            while (!m_stopping && av_read_frame(format.get(), packet.get()) >= 0) {
                const bool ours = packet->stream_index == index;
                if (ours)
                    avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                while (ours && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
                    if (!firstPts)
                        firstPts = frame->pts;
                    const auto due = started
                        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(double(frame->pts - *firstPts) * av_q2d(timeBase)));
                    std::unique_lock lock(m_mutex);
                    m_frames += 1;
                    m_wake.notify_all();
                    m_wake.wait_until(lock, due, [this] { return m_stopping.load(); });
                }
            }
        });
        // Running, as the old engine is when its format changes.
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_frames >= 3; });
    }

    // Stops the reader and closes the input.
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_reader.joinable())
            m_reader.join();
    }

    ~PacedInput() { close(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping { false };
    int m_frames = 0;
    std::thread m_reader;
};

void BM_PreviewRestartAfterFormatChange(benchmark::State& state)
{
    CaptureDeviceDiscovery::registerInputFormats();
    for (auto _ : state) {
        auto description = CaptureDeviceDiscovery::filterGraphCamera(
            QStringLiteral("Test pattern"), QString::fromLatin1(graph), 1280, 720, 30);
        description.formats[0].frameRateRanges = { { 5, 30 } };
        auto connection = HardwareCameraConnection::initWithDevice(
            CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)));
        auto delegate = std::make_shared<FirstFrameDelegate>();
        bool started = false;
        connection->startCameraEngine(delegate, [&](const std::optional<QString>&) { started = true; });
        if (!waitForCondition([&] { return started && delegate->lastEngine.load(); })) {
            state.SkipWithError("the preview did not start");
            return;
        }

        std::vector<double> ours;
        for (int run = 0; run < restarts; ++run) {
            // Held, so that the new engine cannot take the old one's address.
            const auto old = connection->cameraEngine();
            const auto start = std::chrono::steady_clock::now();
            connection->applyFormat(
                connection->uniqueID, connection->name, QString(), run % 2 ? 3000 : 2500, QString(), QString(), 0);
            waitForFrameOfAnotherEngine(*delegate, old.get());
            CameraEngine* current = delegate->lastEngine.load();
            if (!current || current == old.get() || current != connection->cameraEngine().get()) {
                state.SkipWithError("no frame after the restart");
                return;
            }
            ours.push_back(millisecondsSince(start));
        }
        connection->stopCameraEngine();

        std::vector<double> theirs;
        for (int run = 0; run < restarts; ++run) {
            PacedInput running;
            const auto start = std::chrono::steady_clock::now();
            running.close();
            if (!openToFirstFrame()) {
                state.SkipWithError("libavdevice could not open the filter graph");
                return;
            }
            theirs.push_back(millisecondsSince(start));
        }
        reportP95(state, ours, "restart_");
        reportP95(state, theirs, "reopen_");
        state.counters["ratio_p50"] = state.counters["restart_p50_ms"] / state.counters["reopen_p50_ms"];
        benchmarkGoals()["Preview restart after a format change, p50"]
            = { "reopening the input with libavdevice", state.counters["ratio_p50"], 1.5 };
    }
}
BENCHMARK(BM_PreviewRestartAfterFormatChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
