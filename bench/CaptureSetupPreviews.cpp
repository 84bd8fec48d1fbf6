// Four 1080p30 network cameras (an ffmpeg each, sending over SRT from 127.0.0.1 on a port the system chose) previewed
// in four tiles of the capture setup for QUORLANE_BENCH_SECONDS (60 unless set): the frames each tile shows a second
// (goal at least 25), the most frames waiting for the main thread at any sample (goal: no more than one per engine),
// and the process's CPU time against the ffmpeg program decoding the same four streams into pictures of the tiles'
// size, side by side on the same cores, in the same run (goal at most 1.5 times).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkWait.h"
#include "bench/common/SrtSender.h"
#include "capture/CapturePresetSources.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "services/CoreDataController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int cameraCount = 4;

double runSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUORLANE_BENCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void spinFor(double seconds, const std::function<void()>& sample)
{
    // A real event loop, so that the main thread's CPU time is the work of the pictures, not a polling loop.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(100);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    return waitForCondition(condition, timeoutMs, 10);
}

// Four cameras: an ffmpeg each sending the same 1080p30 stream in real time over SRT from 127.0.0.1, looping it.
std::vector<std::unique_ptr<SrtSender>> startCameras(const QString& file)
{
    std::vector<std::unique_ptr<SrtSender>> senders;
    for (int index = 0; index < cameraCount; ++index)
        senders.push_back(std::make_unique<SrtSender>(file, true));
    // Until each listens.
    QThread::msleep(500);
    return senders;
}

void BM_FourLiveTiles(benchmark::State& state)
{
    const QString file = encoded1080p30BenchStream();
    if (file.isEmpty()) {
        state.SkipWithError("ffmpeg could not encode the stream");
        return;
    }
    const double seconds = runSeconds();
    for (auto _ : state) {
        QTemporaryDir documents;
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 2000));
        double tilesCpu = 0;
        double tilesMainCpu = 0;
        double minimumTileRate = 1e9;
        std::size_t mostWaiting = 0;
        QSize shown;
        {
            const auto senders = startCameras(file);
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* split = new QSplitter(&window);
            auto* outline = new CaptureDeviceSelectionMenuViewController(split);
            auto* setup = new CaptureDeviceSelectionMainViewController(split);
            layout->addWidget(split);
            window.resize(1600, 900);
            // The cameras as the network form stores them, in the default preset and in a preset of their own, which
            // the analyst then selects in the outline.
            outline->reloadPresets();
            std::vector<std::shared_ptr<CameraConnection>> cameras;
            for (int index = 0; index < cameraCount; ++index) {
                cameras.push_back(std::make_shared<NetworkCameraConnection>(
                    QStringLiteral("Camera %1").arg(index + 1), senders[std::size_t(index)]->url, std::nullopt));
            }
            outline->defaultPreset->cameraConnections = cameras;
            outline->defaultPreset->store();
            auto preset = CapturePresetSources::create(QStringLiteral("Four cameras"));
            preset->cameraConnections = cameras;
            preset->store();
            outline->reloadPresets();
            window.show();
            outline->reloadDataSet();
            waitFor([&] { return false; }, 200);
            outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
            const auto view = [&](int index) -> SampleBufferPreviewView* {
                auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, index);
                return tile && tile->videoPreviewView ? tile->videoPreviewView->views().front() : nullptr;
            };
            const auto tileFrames = [&](int index) {
                auto* shownBy = view(index);
                return shownBy ? shownBy->framesShown() : 0;
            };
            if (!waitFor([&] {
                    for (int index = 0; index < cameraCount; ++index) {
                        if (tileFrames(index) == 0)
                            return false;
                    }
                    return true;
                })) {
                state.SkipWithError("the tiles showed no pictures");
                return;
            }
            std::vector<int> before;
            for (int index = 0; index < cameraCount; ++index)
                before.push_back(tileFrames(index));
            const double cpu = cpuSeconds(RUSAGE_SELF);
            const double mainCpu = threadCpuSeconds();
            spinFor(seconds, [&] { mostWaiting = std::max(mostWaiting, setup->waitingFrames()); });
            tilesMainCpu = threadCpuSeconds() - mainCpu;
            tilesCpu = cpuSeconds(RUSAGE_SELF) - cpu;
            for (int index = 0; index < cameraCount; ++index)
                minimumTileRate = std::min(minimumTileRate, (tileFrames(index) - before[std::size_t(index)]) / seconds);
            shown = view(0)->size() * view(0)->devicePixelRatioF();
            setup->releasePreviews(true);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreDataController::setShared(nullptr);

        // The baseline: ffmpeg decoding the same four streams into pictures of the tiles' size, side by side on the
        // same cores, for as many pictures as the tiles were timed over. The senders run on, so only the decoders
        // are reaped and counted.
        const auto senders = startCameras(file);
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        std::vector<std::unique_ptr<QProcess>> decoders;
        for (const auto& sender : senders) {
            decoders.push_back(std::make_unique<QProcess>());
            decoders.back()->start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-i", sender->url, "-frames:v", QString::number(int(seconds * 30)), "-vf",
                    QStringLiteral("scale=%1:%2").arg(shown.width()).arg(shown.height()), "-pix_fmt", "bgra", "-f",
                    "null", "-" });
        }
        for (const auto& decoder : decoders) {
            if (!decoder->waitForFinished(-1) || decoder->exitCode() != 0) {
                state.SkipWithError("ffmpeg failed to decode a camera");
                return;
            }
        }
        const double ffmpegCpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;

        state.counters["tile_min_fps"] = minimumTileRate;
        state.counters["waiting_frames_max"] = double(mostWaiting);
        state.counters["tiles_cpu_s"] = tilesCpu;
        state.counters["tiles_main_cpu_s"] = tilesMainCpu;
        state.counters["ffmpeg_cpu_s"] = ffmpegCpu;
        state.counters["tile_width"] = shown.width();
        reportGoal(state, "Capture setup, four live 1080p30 tiles: CPU seconds",
            "ffmpeg decoding the same four streams to the tiles' size", ffmpegCpu > 0 ? tilesCpu / ffmpegCpu : 1e9,
            1.5);
        reportGoal(state, "Capture setup, four live tiles: 25 frames a second over the slowest tile's rate",
            "25 frames a second", minimumTileRate > 0 ? 25 / minimumTileRate : 1e9, 1);
        reportGoal(state, "Capture setup, four live tiles: most frames waiting for the main thread, per engine",
            "one per engine", double(mostWaiting) / cameraCount, 1);
    }
}
BENCHMARK(BM_FourLiveTiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
