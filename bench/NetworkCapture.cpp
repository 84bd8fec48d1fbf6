// A 1080p30 H.264 stream sent over SRT by an ffmpeg on 127.0.0.1 (encoded beforehand, sent with -re -c copy), read
// and decoded by the network camera reader into BGRA pictures for 60 s, against the ffmpeg program decoding the
// same stream to BGRA (-i srt://... -pix_fmt bgra -f null -) in the same run: pictures dropped (goal 0 on 2 cores)
// and CPU seconds of each (goal ours <= 1.2x theirs). Run it under `taskset -c 2-3` for the two cores.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/SrtSender.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include <sys/resource.h>

#include <atomic>

namespace {

constexpr int benchSeconds = 60;
constexpr int benchFrames = benchSeconds * 30;

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using Sender = SrtSender;

struct CountingDelegate final : IPCaptureDelegate {
    std::atomic<std::int64_t> lastSequence { -1 };
    std::atomic<std::int64_t> delivered { 0 };
    std::atomic<std::int64_t> dropped { 0 };
    std::atomic<std::uint32_t> checksum { 0 };
    std::atomic<bool> stopped { false };
    void ipCaptureVideo(const CaptureVideoSample& sample) override
    {
        // Read the picture, as a preview would.
        checksum += sample.image.constBits()[sample.image.sizeInBytes() / 2];
        lastSequence = sample.sequence;
        ++delivered;
    }
    void ipCaptureAudio(const CaptureAudioSample&) override { }
    void logMessage(const QString&) override { }
    void networkFrameDropped() override { ++dropped; }
    void networkConnectionLost(bool) override { }
    void networkReconnected() override { }
    void networkCaptureStopped() override { stopped = true; }
    // Shown as the recording view's tile is: the display copy at its size.
    QSize previewPictureSize() const override { return { 640, 360 }; }
};

void BM_NetworkCapture1080p30(benchmark::State& state)
{
    const QString file = encoded1080p30BenchStream();
    if (file.isEmpty()) {
        state.SkipWithError("ffmpeg could not encode the stream");
        return;
    }
    for (auto _ : state) {
        auto delegate = std::make_shared<CountingDelegate>();
        double ours = 0;
        {
            Sender sender(file);
            std::shared_ptr<IPCaptureReader> reader;
            for (int attempt = 0; attempt < 50 && !reader; ++attempt) {
                auto made = IPCaptureReader::initWithConnection(
                    std::make_shared<NetworkCameraConnection>(QStringLiteral("Bench"), sender.url, std::nullopt));
                if (made)
                    reader = made.value();
                else
                    QThread::msleep(100);
            }
            if (!reader) {
                state.SkipWithError("the stream could not be opened");
                return;
            }
            reader->setDelegate(delegate);
            const double cpuBefore = cpuSeconds(RUSAGE_SELF);
            reader->startCapture();
            while (delegate->lastSequence.load() < benchFrames && reader->isRunning()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(10);
            }
            reader->requestStop();
            while (!delegate->stopped.load())
                QThread::msleep(5);
            ours = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        }

        Sender sender(file);
        QThread::msleep(500);
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess process;
        // The same count of pictures; the sender keeps running, so only the decoder is reaped here.
        process.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-i", sender.url, "-frames:v", QString::number(benchFrames), "-pix_fmt", "bgra", "-f",
                "null", "-" });
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        state.counters["delivered"] = double(delegate->delivered.load());
        state.counters["dropped"] = double(delegate->dropped.load());
        // Packets that gave no picture: the decoder's delay at the start.
        state.counters["gaps"] = double(delegate->lastSequence.load() - delegate->delivered.load());
        state.counters["cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
        reportGoal(state, "Network capture: CPU seconds", "ffmpeg decoding the same stream", ours / theirs, 1.2);
    }
}
BENCHMARK(BM_NetworkCapture1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
