// A 1080p30 stand-in camera through the capture session and engine to a delegate for 60 s, against the ffmpeg
// program reading the same source at its rate and converting it to BGRA (-re ... -pix_fmt bgra -f null -) in the
// same run: frames dropped (goal 0 on 2 cores) and CPU seconds of each (goal ours <= 1.2x theirs).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

#include <atomic>

namespace {

// Runs 60 s of a generated 1080p30 picture through the capture engine, then through ffmpeg, and
// reports the CPU time of the first over that of the second. The engine hands samples to a
// delegate while the main thread pumps events until the last wanted sequence number has been seen.
// The delegate's counters then give the drops. The engine's cost is read from this process's
// usage, ffmpeg's from that of ended children, so the two never mix.
constexpr int benchFrames = 60 * 30;

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    // User and system time together: 2 s + 1 s and 700000 + 500000 microseconds make 3 + 1.2 = 4.2
    // s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct LastFrameDelegate final : CameraEngineDelegate {
    // -1 means no frame yet, as numbering from 0 is assumed. Atomic because the main thread polls
    // it while samples may arrive on another thread.
    std::atomic<std::int64_t> lastSequence { -1 };
    std::atomic<std::int64_t> delivered { 0 };
    std::atomic<std::uint32_t> checksum { 0 };
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample& sample) override
    {
        // Read the picture, as a preview would.
        checksum += sample.image.constBits()[sample.image.sizeInBytes() / 2];
        lastSequence = sample.sequence;
        ++delivered;
    }
};

void BM_CaptureSession1080p30(benchmark::State& state)
{
    for (auto _ : state) {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(
            QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=1920x1080:rate=30"), 1920, 1080, 30);
        auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
        auto delegate = std::make_shared<LastFrameDelegate>();
        const auto settings = OutputFormats::find(QStringLiteral("HD 1080"))->videoSettings(*OutputCodecs::all()[0]);

        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        auto engine = CameraEngine::create(QStringLiteral("Bench"), camera, nullptr, settings, std::nullopt, delegate,
            nullptr, false);
        engine->startSession();
        // Waits for the sequence number, not the delivered count, so a dropped frame does not
        // lengthen the run: 1799 ends it. The sleep matters because RUSAGE_SELF covers every
        // thread, this waiting one included.
        while (delegate->lastSequence.load() < benchFrames - 1) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        engine->stopSession();
        engine.reset();
        const double ours = cpuSeconds(RUSAGE_SELF) - cpuBefore;

        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess process;
        process.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-re", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "60", "-pix_fmt",
                "bgra", "-f", "null", "-" });
        // A child enters RUSAGE_CHILDREN only once it has ended and been waited for, so the second
        // reading must follow this.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        state.counters["delivered"] = double(delegate->delivered.load());
        // Gaps in the numbering are the drops: last 1799 with 1795 delivered gives 1800 - 1795 =
        // 5.
        state.counters["dropped"] = double(delegate->lastSequence.load() + 1 - delegate->delivered.load());
        state.counters["cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
        reportGoal(state, "Capture session: CPU seconds", "ffmpeg reading the same device", ours / theirs, 1.2);
    }
}
BENCHMARK(BM_CaptureSession1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
