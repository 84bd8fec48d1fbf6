// The capture source outline relisting eight stand-in cameras against a default preset of 20 stored connections
// and filling itself (goal: at most twice the baseline). The baseline, in the same run: the device provider's
// listing alone plus filling a plain QStandardItemModel with the same rows.
#include "bench/common/BenchmarkReport.h"
#include "capture/CameraConnection.h"
#include "capture/CaptureDevice.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "services/CoreDataController.h"

#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int attachedCameras = 8;
constexpr int storedConnections = 20;

std::vector<CaptureDeviceDescription> standIns()
{
    std::vector<CaptureDeviceDescription> cameras;
    for (int index = 0; index < attachedCameras; ++index) {
        cameras.push_back(CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Camera %1").arg(index),
            QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(100 + index), 1280, 720, 30));
    }
    return cameras;
}

struct OutlineSample {
    OutlineSample()
    {
        database = std::make_shared<CoreDataController>(folder.path(), 60000);
        CoreDataController::setShared(database);
        const auto cameras = standIns();
        // The provider keeps its own copy of the list, since it is called long after this
        // constructor's local is gone. Media types other than video get an empty list.
        CaptureDeviceDiscovery::setProvider([cameras](CaptureMediaType type) {
            return type == CaptureMediaType::video ? cameras : std::vector<CaptureDeviceDescription> {};
        });
        // Comes after both shared slots are set, so that the presets are loaded from the temporary
        // database and not from whatever was there before.
        outline.reloadPresets();
        // Eight known cameras and twelve that are not plugged in.
        auto& known = outline.defaultPreset->cameraConnections;
        // Indexes 8 to 19 add the twelve connections, which with the eight attached cameras make
        // 20.
        for (int index = attachedCameras; index < storedConnections; ++index) {
            auto description = CaptureDeviceDiscovery::filterGraphCamera(
                QStringLiteral("Gone %1").arg(index), QStringLiteral("nullsrc=duration=%1").arg(index), 640, 360, 25);
            auto connection = HardwareCameraConnection::initWithDevice(
                CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)));
            // The device was needed only to create the connection. Without it the entry stands for
            // a camera that is known but absent.
            connection->setCaptureDevice(nullptr);
            known.push_back(connection);
        }
        outline.defaultPreset->store();
    }
    ~OutlineSample()
    {
        // Runs before the members are destroyed, so the slots are emptied while the outline and
        // the database still exist.
        CaptureDeviceDiscovery::setProvider({});
        CoreDataController::setShared(nullptr);
    }

    // The order matters: members go in reverse, so the outline is destroyed first, then this
    // reference to the database, and the folder holding its files last.
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    CaptureDeviceSelectionMenuViewController outline;
};

void BM_OutlineListsAndFills(benchmark::State& state)
{
    OutlineSample sample;
    for (auto _ : state) {
        // Listing comes before filling, so each pass pays for a fresh look at the devices as well
        // as for the rows.
        sample.outline.listHardware();
        sample.outline.reloadDataSet();
        benchmark::DoNotOptimize(sample.outline.model->rowCount());
    }
}
BENCHMARK(BM_OutlineListsAndFills)->Unit(benchmark::kMicrosecond);

// The baseline: the provider's listing alone and a plain model filled with the same rows.
void captureOutlineBaselineFill(QStandardItemModel& model)
{
    const auto devices = CaptureDeviceDiscovery::devices(CaptureMediaType::video);
    // Drops the previous pass's rows, so each pass ends with the same 13: five fixed ones and
    // eight cameras.
    model.clear();
    model.appendRow(new QStandardItem(QStringLiteral("No video")));
    model.appendRow(new QStandardItem(QStringLiteral("Hardware devices")));
    for (const auto& device : devices)
        model.appendRow(new QStandardItem(device->localizedName()));
    model.appendRow(new QStandardItem(QStringLiteral("Network devices")));
    model.appendRow(new QStandardItem(QStringLiteral("Presets")));
    model.appendRow(new QStandardItem(QStringLiteral("No preset")));
    benchmark::DoNotOptimize(model.rowCount());
}

void BM_BaselineListingAndPlainModel(benchmark::State& state)
{
    // Not used by name below, but its provider is what the baseline lists, so it must live through
    // the loop.
    OutlineSample sample;
    QStandardItemModel model;
    for (auto _ : state)
        captureOutlineBaselineFill(model);
}
BENCHMARK(BM_BaselineListingAndPlainModel)->Unit(benchmark::kMicrosecond);

// The two above in turn in one benchmark, so that both meet the same load.
void BM_OutlineAgainstBaseline(benchmark::State& state)
{
    OutlineSample sample;
    QStandardItemModel model;
    const auto runs = runAlternated(
        state,
        [&] {
            sample.outline.listHardware();
            sample.outline.reloadDataSet();
            benchmark::DoNotOptimize(sample.outline.model->rowCount());
        },
        [&] { captureOutlineBaselineFill(model); });
    // The ratio is the outline's time over the baseline's: 300 against 200 microseconds would give
    // 1.5, within the goal of 2.
    reportGoal(state, "Capture source outline: relisting 8 cameras against 20 stored connections, p50",
        "the listing alone and a plain model of the same rows", runs.p50Ratio(), 2);
}
BENCHMARK(BM_OutlineAgainstBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
