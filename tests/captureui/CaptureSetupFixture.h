#pragma once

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

    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        database = std::make_shared<CoreDataController>(documents.path(), saveDelayMs);
        ASSERT_TRUE(database->isStoreLoaded());
        CoreDataController::setShared(database);
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), QString());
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
        ASSERT_TRUE(outline->defaultPreset);
    }

    void TearDown() override
    {
        window.reset();
        CoreDataController::setShared(nullptr);
    }

    // A test pattern attached as a camera, known to the setup (the default preset holds it).
    std::shared_ptr<HardwareCameraConnection> attach(
        const QString& name, const QString& graph, int width = 320, int height = 240)
    {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(name, graph, width, height, 30);
        auto connection = HardwareCameraConnection::initWithDevice(
            CaptureDevice::initWithAVDevice(name, std::make_shared<CaptureInputDevice>(description)));
        outline->defaultPreset->cameraConnections.push_back(connection);
        outline->reloadRows();
        return connection;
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
            auto copies = CapturePresetSources::unarchiveConnections(CapturePresetSources::archiveConnections(sources));
            EXPECT_TRUE(copies);
            created->cameraConnections = copies.value_or(std::vector<std::shared_ptr<CameraConnection>> {});
        }
        created->store();
        const auto known = outline->defaultPreset->cameraConnections;
        outline->reloadPresets();
        outline->defaultPreset->cameraConnections = known;
        outline->reloadRows();
        for (const auto& preset : outline->presets()) {
            if (preset->record.uuid == created->record.uuid)
                return preset;
        }
        return nullptr;
    }

    void choose(const std::shared_ptr<CapturePresetSources>& preset)
    {
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    }

    // The preset's sources as the store holds them now.
    std::vector<QString> storedSources(const QUuid& uuid)
    {
        for (const auto& preset : CapturePresetSources::all()) {
            if (preset->record.uuid == uuid) {
                std::vector<QString> ids;
                for (const auto& connection : preset->cameraConnections)
                    ids.push_back(connection->uniqueID);
                return ids;
            }
        }
        return {};
    }

    static std::vector<QString> ids(const std::vector<std::shared_ptr<CameraConnection>>& connections)
    {
        std::vector<QString> result;
        for (const auto& connection : connections)
            result.push_back(connection->uniqueID);
        return result;
    }

    bool showsPicture(int section, int item)
    {
        auto* tile = setup->tile(section, item);
        return tile && !tile->isShowingWarning() && tile->videoPreviewView
            && !tile->videoPreviewView->views().front()->currentImage().isNull();
    }

    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::unique_ptr<QWidget> window;
    CaptureDeviceSelectionMenuViewController* outline = nullptr;
    CaptureDeviceSelectionMainViewController* setup = nullptr;
};
