// Four 1080p30 stand-in cameras (lavfi) previewed in four tiles of the capture setup for QUORLANE_BENCH_SECONDS
// (60 unless set): the frames each tile shows a second (goal at least 25), the most frames waiting for the main
// thread at any sample (goal: no more than one per engine, never growing), and the main thread's CPU time against
// a bare loop in the same run that paints the same cameras' frames, scaled to the tiles' size, into four plain
// widgets (goal at most 1.5 times).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkWait.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSample.h"
#include "platform/Dispatch.h"
#include "services/CoreDataController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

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

std::shared_ptr<HardwareCameraConnection> camera(int index)
{
    // Each graph's text differs, so each camera has an identity of its own.
    const QString graph = QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(36000 + index);
    const auto description
        = CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Camera %1").arg(index + 1), graph, 1920, 1080, 30);
    return HardwareCameraConnection::initWithDevice(
        CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)));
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

bool waitFor(const std::function<bool()>& condition)
{
    return waitForCondition(condition, 60000, 10);
}

// The baseline: the newest frame of each engine handed to the main thread and painted into a plain widget.
class PlainPicture final : public QWidget {
public:
    PlainPicture() { setFixedSize(PreviewCollectionViewitem::previewWidth, PreviewCollectionViewitem::previewHeight); }
    void show(const QImage& image)
    {
        m_image = image;
        ++frames;
        update();
    }
    int frames = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_image.isNull())
            painter.drawImage(QRectF(rect()), m_image, QRectF(m_image.rect()));
    }

private:
    QImage m_image;
};

struct PlainDelegate final : CameraEngineDelegate, std::enable_shared_from_this<PlainDelegate> {
    std::map<CameraEngine*, PlainPicture*> pictures;
    std::mutex mutex;
    std::map<CameraEngine*, QImage> waiting;

    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample& sample) override
    {
        {
            std::lock_guard lock(mutex);
            const bool posted = waiting.count(&engine) > 0;
            waiting[&engine] = sample.image;
            if (posted)
                return;
        }
        std::weak_ptr<PlainDelegate> weak = weak_from_this();
        CameraEngine* key = &engine;
        runOnMain([weak, key] {
            const auto self = weak.lock();
            if (!self)
                return;
            QImage image;
            {
                std::lock_guard lock(self->mutex);
                image = std::move(self->waiting[key]);
                self->waiting.erase(key);
            }
            const auto found = self->pictures.find(key);
            if (found != self->pictures.end())
                found->second->show(image);
        });
    }
};

void BM_FourLiveTiles(benchmark::State& state)
{
    CaptureDeviceDiscovery::registerInputFormats();
    const double seconds = runSeconds();
    for (auto _ : state) {
        QTemporaryDir documents;
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 2000));
        double tilesCpu = 0;
        double minimumTileRate = 1e9;
        std::size_t mostWaiting = 0;
        {
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* split = new QSplitter(&window);
            auto* outline = new CaptureDeviceSelectionMenuViewController(split);
            auto* setup = new CaptureDeviceSelectionMainViewController(split);
            layout->addWidget(split);
            window.resize(1600, 900);
            window.show();
            outline->reloadPresets();
            std::vector<std::shared_ptr<CameraConnection>> cameras;
            for (int index = 0; index < cameraCount; ++index)
                cameras.push_back(camera(index));
            auto preset = CapturePresetSources::create(QStringLiteral("Four cameras"));
            preset->cameraConnections = cameras;
            preset->store();
            outline->defaultPreset->cameraConnections = cameras;
            outline->currentPreset = preset;
            setup->showPreset(preset);
            const auto tileFrames = [&](int index) {
                auto* tile = setup->tile(1, index);
                return tile && tile->videoPreviewView ? tile->videoPreviewView->views().front()->framesShown() : 0;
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
            const double cpu = threadCpuSeconds();
            spinFor(seconds, [&] { mostWaiting = std::max(mostWaiting, setup->waitingFrames()); });
            tilesCpu = threadCpuSeconds() - cpu;
            for (int index = 0; index < cameraCount; ++index)
                minimumTileRate = std::min(minimumTileRate, (tileFrames(index) - before[std::size_t(index)]) / seconds);
        }

        double plainCpu = 0;
        double minimumPlainRate = 1e9;
        {
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto delegate = std::make_shared<PlainDelegate>();
            std::vector<std::shared_ptr<HardwareCameraConnection>> cameras;
            std::vector<PlainPicture*> pictures;
            for (int index = 0; index < cameraCount; ++index) {
                cameras.push_back(camera(index));
                pictures.push_back(new PlainPicture);
                layout->addWidget(pictures.back());
                bool started = false;
                cameras.back()->startCameraEngine(delegate, [&](const std::optional<QString>&) { started = true; });
                if (!waitFor([&] { return started && cameras.back()->cameraEngine(); })) {
                    state.SkipWithError("a baseline camera did not start");
                    return;
                }
                delegate->pictures[cameras.back()->cameraEngine().get()] = pictures.back();
            }
            window.show();
            if (!waitFor([&] {
                    return std::all_of(
                        pictures.begin(), pictures.end(), [](auto* picture) { return picture->frames > 0; });
                })) {
                state.SkipWithError("the baseline showed no pictures");
                return;
            }
            std::vector<int> before;
            for (auto* picture : pictures)
                before.push_back(picture->frames);
            const double cpu = threadCpuSeconds();
            spinFor(seconds, [] {});
            plainCpu = threadCpuSeconds() - cpu;
            for (int index = 0; index < cameraCount; ++index)
                minimumPlainRate = std::min(
                    minimumPlainRate, (pictures[std::size_t(index)]->frames - before[std::size_t(index)]) / seconds);
            for (const auto& connection : cameras)
                connection->stopCameraEngine();
        }
        CoreDataController::setShared(nullptr);

        state.counters["tile_min_fps"] = minimumTileRate;
        state.counters["waiting_frames_max"] = double(mostWaiting);
        state.counters["tiles_main_cpu_s"] = tilesCpu;
        state.counters["plain_min_fps"] = minimumPlainRate;
        state.counters["plain_main_cpu_s"] = plainCpu;
        state.counters["cpu_ratio"] = plainCpu > 0 ? tilesCpu / plainCpu : 0;
        reportGoal(state, "Capture setup, four live tiles: main-thread CPU", "the same frames painted into plain widgets",
            plainCpu > 0 ? tilesCpu / plainCpu : 1e9, 1.5);
        reportGoal(state, "Capture setup, four live tiles: 25 frames a second over the slowest tile's rate",
            "25 frames a second", minimumTileRate > 0 ? 25 / minimumTileRate : 1e9, 1);
        reportGoal(state, "Capture setup, four live tiles: most frames waiting for the main thread, per engine",
            "one per engine", double(mostWaiting) / cameraCount, 1);
    }
}
BENCHMARK(BM_FourLiveTiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
