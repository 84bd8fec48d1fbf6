// 60 s of a 1080p30 stand-in camera recorded by the engine with "HD 1080" (H.264, no reordering, 5 s fragments),
// against the ffmpeg program encoding the same source at its rate with the same settings into the same kind of
// file in the same run, with the same key frame each second (-g 30), in both orders: frames dropped on the way to
// the file (goal 0 on 2 cores, where ffmpeg keeps real time) and CPU seconds of each over both runs (goal ours <= 1.2x
// theirs).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <string>
#include <utility>

namespace {

constexpr double benchSeconds = 60;

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the frames the camera delivered once the file was begun.
struct RecordingDelegate final : CameraEngineDelegate {
    std::atomic<bool> started { false };
    std::atomic<std::int64_t> firstSequence { -1 };
    std::atomic<std::int64_t> lastSequence { -1 };
    std::atomic<bool> stopped { false };
    void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>&) override { started = true; }
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample& sample) override
    {
        if (!started.load() || stopped.load())
            return;
        std::int64_t unset = -1;
        firstSequence.compare_exchange_strong(unset, sample.sequence);
        lastSequence = sample.sequence;
    }
};

int videoPackets(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_streams", "-of", "json", path });
    probe.waitForFinished(-1);
    const auto streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    return streams.isEmpty() ? 0 : streams[0].toObject().value("nb_read_packets").toString().toInt();
}

struct EngineRun {
    double cpuSeconds = 0;
    std::int64_t delivered = 0;
    int written = 0;
};

EngineRun recordWithEngine(const QTemporaryDir& project)
{
    const QString path = project.filePath(QStringLiteral("videos/capture-1.mov"));
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=1920x1080:rate=30"), 1920, 1080, 30);
    auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto settings = OutputFormats::find(QStringLiteral("HD 1080"))->videoSettings(*OutputCodecs::all()[0]);

    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    auto engine = CameraEngine::create(
        QStringLiteral("Bench"), camera, nullptr, settings, std::nullopt, delegate, nullptr, false);
    engine->startSession();
    engine->prepareRecording(path);
    while (engine->captureDuration().seconds() < benchSeconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    delegate->stopped = true;
    std::atomic<bool> finished { false };
    engine->stopRecording([&] { finished = true; });
    while (!finished.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    engine->stopSession();
    engine.reset();
    EngineRun run;
    run.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    run.delivered = delegate->lastSequence.load() - delegate->firstSequence.load() + 1;
    run.written = videoPackets(path);
    return run;
}

// ffmpeg's CPU seconds and wall seconds; negative when it failed. A key frame each second, as the engine writes.
std::pair<double, double> recordWithFfmpeg(const QTemporaryDir& project)
{
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-re", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "60", "-c:v",
            "libx264", "-profile:v", "high", "-b:v", "8000k", "-bf", "0", "-g", "30", "-movflags",
            "frag_keyframe+empty_moov", "-frag_duration", "5000000", project.filePath(QStringLiteral("out.mov")) });
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return { -1, -1 };
    return { cpuSeconds(RUSAGE_CHILDREN) - childrenBefore, double(wall.elapsed()) / 1000 };
}

void BM_Recording1080p30(benchmark::State& state)
{
    double ours = 0;
    double theirs = 0;
    int iteration = 0;
    for (auto _ : state) {
        QTemporaryDir project;
        // Both orders: the engine first, then ffmpeg first.
        const bool engineFirst = iteration++ % 2 == 0;
        std::pair<double, double> baseline;
        if (!engineFirst)
            baseline = recordWithFfmpeg(project);
        const EngineRun run = recordWithEngine(project);
        if (engineFirst)
            baseline = recordWithFfmpeg(project);
        if (baseline.first < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        ours += run.cpuSeconds;
        theirs += baseline.first;
        const char* const order = engineFirst ? "engine_first_" : "ffmpeg_first_";
        state.counters[std::string(order) + "delivered"] = double(run.delivered);
        state.counters[std::string(order) + "dropped"] = double(run.delivered - run.written);
        state.counters[std::string(order) + "cpu_s"] = run.cpuSeconds;
        state.counters[std::string(order) + "ffmpeg_cpu_s"] = baseline.first;
        // Above 60 s the baseline itself did not keep real time: the no-drop goal does not apply to that run.
        state.counters[std::string(order) + "ffmpeg_wall_s"] = baseline.second;
    }
    state.counters["ratio"] = ours / theirs;
    reportGoal(state, "Recording: CPU seconds", "ffmpeg recording the same device (-g 30)", ours / theirs, 1.2);
}
BENCHMARK(BM_Recording1080p30)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
