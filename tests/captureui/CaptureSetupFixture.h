/*
 * Gives each test a working capture setup window whose cameras, microphones and database are its
 * own. Tests change the device vectors or call the helpers; the discovery provider reads those
 * vectors whenever it is asked, and the outline must then list the hardware again to notice a
 * change. Presets go through the real store, so a helper can compare what the window holds with
 * what was saved. SetUp puts process-wide objects in place and TearDown takes them out again,
 * after the window is gone.
 */
#pragma once

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceSelection.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A capture-setup window as the application will lay it out (the outline beside the setup view) over a database
// of its own in a temporary Documents folder, with lavfi test patterns as the attached cameras.
class CaptureSetupFixture : public ::testing::Test {
protected:
    static constexpr int saveDelayMs = 50;

    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a window that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        database = std::make_shared<CoreDataController>(documents.path(), saveDelayMs);
        ASSERT_TRUE(database->isStoreLoaded());
        // Comes before the views are built, because presets are created and listed through static
        // calls that take no database.
        CoreDataController::setShared(database);
        // Clears the remembered preset, so that a choice made in an earlier test does not carry
        // over.
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), QString());
        // Captures the fixture and returns a copy of the current vector on each call, so later
        // edits to the vectors count. TearDown must replace it before the fixture is destroyed.
        CaptureDeviceDiscovery::setProvider([this](CaptureMediaType type) {
            return type == CaptureMediaType::video ? cameras : microphones;
        });
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        auto* split = new QSplitter(window.get());
        outline = new CaptureDeviceSelectionMenuViewController(split);
        setup = new CaptureDeviceSelectionMainViewController(split);
        split->addWidget(outline);
        split->addWidget(setup);
        layout->addWidget(split);
        split->setSizes({ 260, 940 });
        window->resize(1200, 800);
        window->show();
        setup->loadViewIfNeeded();
        outline->reloadPresets();
        // attach() and makePreset() use the default preset without checking it for null.
        ASSERT_TRUE(outline->defaultPreset);
    }

    void TearDown() override
    {
        // Goes first, so the views are destroyed while the provider and the shared database are
        // still in place. The outline and setup pointers dangle from here on.
        window.reset();
        CaptureDeviceDiscovery::setProvider({});
        CaptureDeviceSelection::setAudioDevices({});
        CoreDataController::setShared(nullptr);
    }

    // A test pattern plugged in as a camera: the outline lists it and the default preset holds its connection.
    std::shared_ptr<HardwareCameraConnection> attach(
        const QString& name, const QString& graph, int width = 320, int height = 240)
    {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(name, graph, width, height, 30);
        // Attaching a camera with an ID already listed replaces the old description, so it can
        // change its size or pattern without appearing twice.
        std::erase_if(cameras, [&](const auto& camera) { return camera.uniqueID == description.uniqueID; });
        cameras.push_back(description);
        outline->listHardware();
        outline->reloadDataSet();
        for (const auto& connection : outline->defaultPreset->cameraConnections) {
            // Matched by the ID discovery gave the description, since the name is only what the
            // caller passed in.
            if (connection->uniqueID == description.uniqueID)
                return std::dynamic_pointer_cast<HardwareCameraConnection>(connection);
        }
        // The failure does not stop the test, so the caller still has to check for null.
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return nullptr;
    }

    // A stored preset holding copies of `sources`, as a preset read back from the store holds them.
    std::shared_ptr<CapturePresetSources> makePreset(
        const QString& name, const std::vector<std::shared_ptr<CameraConnection>>& sources)
    {
        auto created = CapturePresetSources::create(name);
        EXPECT_TRUE(created);
        if (!created)
            return nullptr;
        if (!sources.empty()) {
            // The round trip through the archive yields separate connection objects, so changing a
            // preset's camera leaves the caller's source object alone.
            auto copies = CapturePresetSources::unarchiveConnections(CapturePresetSources::archiveConnections(sources));
            EXPECT_TRUE(copies);
            // An archive that cannot be read back records a failure and leaves the preset without
            // sources.
            created->cameraConnections = copies.value_or(std::vector<std::shared_ptr<CameraConnection>> {});
        }
        created->store();
        // Kept over the reload and put back after it, so the default preset goes on holding the
        // same connection objects that attach() returned.
        const auto known = outline->defaultPreset->cameraConnections;
        outline->reloadPresets();
        outline->defaultPreset->cameraConnections = known;
        outline->listHardware();
        outline->reloadDataSet();
        for (const auto& preset : outline->presets()) {
            // Returns the outline's own object for the stored record, not the one created above,
            // so a test works on the preset the window uses. Null, without a failure added, when
            // the outline does not list it.
            if (preset->record.uuid == created->record.uuid)
                return preset;
        }
        return nullptr;
    }

    void choose(const std::shared_ptr<CapturePresetSources>& preset)
    {
        // The preset is used unchecked, so a null result from makePreset() must not be passed on.
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    }

    // The preset's sources as the store holds them now.
    std::vector<QString> storedSources(const QUuid& uuid)
    {
        // Reads every preset from the store again instead of asking the outline, so edits that
        // exist only in the window do not show up.
        for (const auto& preset : CapturePresetSources::all()) {
            if (preset->record.uuid == uuid) {
                std::vector<QString> ids;
                for (const auto& connection : preset->cameraConnections)
                    ids.push_back(connection->uniqueID);
                return ids;
            }
        }
        // An unknown preset and a stored one without sources both give an empty list.
        return {};
    }

    // A microphone as the sound server lists it, with one format of `channels`.
    static CaptureDeviceDescription microphone(const QString& name, const QString& uniqueID, int channels = 2)
    {
        // Only builds the description; it is listed once a test adds it to the microphones vector.
        CaptureDeviceDescription description;
        description.mediaType = CaptureMediaType::audio;
        description.inputFormat = QStringLiteral("pulse");
        description.name = name;
        description.uniqueID = uniqueID;
        CaptureDeviceFormat format;
        format.mediaType = CaptureMediaType::audio;
        format.formatName = QStringLiteral("PCM");
        format.channels = channels;
        format.sampleRate = 48000;
        description.formats = { format };
        return description;
    }

    static std::vector<QString> ids(const std::vector<std::shared_ptr<CameraConnection>>& connections)
    {
        std::vector<QString> result;
        for (const auto& connection : connections)
            result.push_back(connection->uniqueID);
        return result;
    }

    // False while the tile is absent, shows a warning, has no preview or has had no frame yet, so
    // it can be polled until a picture arrives.
    bool showsPicture(int section, int item)
    {
        auto* tile = setup->tile(section, item);
        return tile && !tile->isShowingWarning() && tile->videoPreviewView
            && !tile->videoPreviewView->views().front()->currentImage().isNull();
    }

    // What the device provider lists.
    std::vector<CaptureDeviceDescription> cameras;
    std::vector<CaptureDeviceDescription> microphones;
    // Declared before the database, so it is destroyed after it and the folder outlives the
    // fixture's hold on the store.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::unique_ptr<QWidget> window;
    // Both views are owned by the splitter inside the window and must not be deleted here.
    CaptureDeviceSelectionMenuViewController* outline = nullptr;
    CaptureDeviceSelectionMainViewController* setup = nullptr;
};
