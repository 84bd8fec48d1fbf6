// Selecting the rows of the capture source outline in turn: 20 presets, each holding two of eight stand-in cameras
// (lavfi test patterns), chosen one after the other, twice round. A selection
// counts from the click to every live tile of the page showing its first picture. The baseline, in the same run:
// the same sources' engines stopped and started directly with a bare delegate, to their first frames (goal: p50 of
// the selections at most 1.5 times the baseline's). Also counted: engines of the previous page still running once
// the next page's engines were started (goal 0). Both sides wait in the main event loop, as the application does:
// a polling wait would keep one of the two cores busy while the engines start.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkWait.h"
#include "capture/CameraEngine.h"
#include "capture/CameraEngineDelegate.h"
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
#include "services/CoreDataController.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

constexpr int cameraCount = 8;
constexpr int presetCount = 20;
// Twice round the presets.
constexpr int rounds = 2 * presetCount;

std::vector<CaptureDeviceDescription> standIns()
{
    std::vector<CaptureDeviceDescription> cameras;
    for (int index = 0; index < cameraCount; ++index) {
        cameras.push_back(CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Camera %1").arg(index),
            QStringLiteral("testsrc2=size=640x360:rate=30:duration=%1").arg(3600 + index), 640, 360, 30));
    }
    return cameras;
}

// The cameras of preset `index`.
std::pair<int, int> sourcesOf(int index)
{
    return { index % cameraCount, (index + 3) % cameraCount };
}

struct FirstFrames final : CameraEngineDelegate {
    std::mutex mutex;
    std::set<const CameraEngine*> seen;
    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample&) override
    {
        std::lock_guard lock(mutex);
        // The main thread waits in its event loop: a first picture wakes it.
        if (seen.insert(&engine).second)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }
    bool hasSeen(const CameraEngine* engine)
    {
        std::lock_guard lock(mutex);
        return seen.count(engine) > 0;
    }
    // An engine stopped and freed leaves its address to the next one made: each round counts afresh, or a new
    // engine at an old address would count as delivering before its first frame.
    void forget()
    {
        std::lock_guard lock(mutex);
        seen.clear();
    }
};

void BM_SelectingRowsInTurn(benchmark::State& state)
{
    CaptureDeviceDiscovery::registerInputFormats();
    for (auto _ : state) {
        QTemporaryDir documents;
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 60000));
        const auto cameras = standIns();
        CaptureDeviceDiscovery::setProvider([cameras](CaptureMediaType type) {
            return type == CaptureMediaType::video ? cameras : std::vector<CaptureDeviceDescription> {};
        });
        std::vector<double> selections;
        std::vector<double> direct;
        std::vector<double> calls; // the selection's own work, before the engines deliver
        int stillRunning = 0;
        {
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* split = new QSplitter(&window);
            auto* outline = new CaptureDeviceSelectionMenuViewController(split);
            auto* setup = new CaptureDeviceSelectionMainViewController(split);
            layout->addWidget(split);
            window.resize(1400, 900);
            window.show();
            setup->loadViewIfNeeded();
            outline->reloadPresets();
            const auto registry = outline->defaultPreset->cameraConnections;
            if (registry.size() != std::size_t(cameraCount)) {
                state.SkipWithError("the stand-in cameras were not listed");
                return;
            }
            for (int index = 0; index < presetCount; ++index) {
                auto preset = CapturePresetSources::create(QStringLiteral("Preset %1").arg(index, 2, 10, QLatin1Char('0')));
                const auto [first, second] = sourcesOf(index);
                preset->cameraConnections = CapturePresetSources::unarchiveConnections(
                    CapturePresetSources::archiveConnections({ registry[std::size_t(first)], registry[std::size_t(second)] }))
                                                .value();
                preset->store();
            }
            outline->reloadPresets();
            outline->listNetwork();
            outline->reloadDataSet();

            const auto pageShown = [&] {
                const auto preset = outline->currentPreset;
                for (std::size_t item = 0; item < preset->cameraConnections.size(); ++item) {
                    auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, int(item));
                    if (!tile || !tile->videoPreviewView || tile->videoPreviewView->views().front()->framesShown() == 0)
                        return false;
                }
                return true;
            };
            const auto select = [&](const QString& uniqueID) {
                std::vector<std::shared_ptr<CameraEngine>> previous;
                for (const auto& connection : setup->previewConnections()) {
                    if (auto engine = connection->cameraEngine())
                        previous.push_back(engine);
                }
                const auto start = std::chrono::steady_clock::now();
                outline->selectItem(uniqueID);
                calls.push_back(millisecondsSince(start));
                for (const auto& engine : previous) {
                    const bool kept = std::any_of(setup->previewConnections().begin(), setup->previewConnections().end(),
                        [&](const auto& connection) { return connection->cameraEngine() == engine; });
                    if (!kept && engine->isSessionRunning())
                        ++stillRunning;
                }
                if (!waitInEventLoop(pageShown))
                    return false;
                selections.push_back(millisecondsSince(start));
                return true;
            };
            for (int round = 0; round < rounds; ++round) {
                const auto& preset = outline->presets()[std::size_t(round % presetCount) + 1];
                if (!select(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid))) {
                    state.SkipWithError("a preset's tiles showed no pictures");
                    return;
                }
            }
            setup->releasePreviews(true);
        }

        // The same engines driven directly: the previous pair stopped, the next pair started to first frames.
        {
            std::vector<std::shared_ptr<HardwareCameraConnection>> sources;
            for (const auto& description : cameras) {
                sources.push_back(HardwareCameraConnection::initWithDevice(
                    CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description))));
            }
            auto delegate = std::make_shared<FirstFrames>();
            std::vector<std::shared_ptr<HardwareCameraConnection>> running;
            for (int round = 0; round < rounds; ++round) {
                const auto [first, second] = sourcesOf(round % presetCount);
                const auto start = std::chrono::steady_clock::now();
                for (const auto& connection : running)
                    connection->stopCameraEngine();
                delegate->forget();
                running = { sources[std::size_t(first)], sources[std::size_t(second)] };
                int started = 0;
                for (const auto& connection : running)
                    connection->startCameraEngine(delegate, [&](const std::optional<QString>&) { ++started; });
                if (!waitInEventLoop([&] {
                        return started == 2 && std::all_of(running.begin(), running.end(), [&](const auto& connection) {
                            const auto engine = connection->cameraEngine();
                            return engine && delegate->hasSeen(engine.get());
                        });
                    })) {
                    state.SkipWithError("a directly started engine showed no frame");
                    return;
                }
                direct.push_back(millisecondsSince(start));
            }
            for (const auto& connection : running)
                connection->stopCameraEngine();
        }
        CaptureDeviceDiscovery::setProvider({});
        CoreDataController::setShared(nullptr);

        std::vector<double> sortedSelections = selections;
        std::vector<double> sortedDirect = direct;
        reportP95(state, sortedSelections, "selection_");
        reportP95(state, sortedDirect, "direct_");
        reportP95(state, calls, "select_call_");
        const double selectionP50 = state.counters["selection_p50_ms"];
        const double directP50 = state.counters["direct_p50_ms"];
        state.counters["ratio_p50"] = directP50 > 0 ? selectionP50 / directP50 : 0;
        state.counters["previous_still_running"] = stillRunning;
        reportGoal(state, "Capture source outline: a row selected to its tiles' first pictures, p50",
            "the same engines stopped and started directly", directP50 > 0 ? selectionP50 / directP50 : 1e9, 1.5);
        reportGoal(state, "Capture source outline: engines of the previous page still running (count)", "none",
            double(stillRunning), 0);
    }
}
BENCHMARK(BM_SelectingRowsInTurn)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
