/*
 * Checks how the capture window's outline turns attached cameras, stored presets and preferences
 * into rows, and how a device keeps its identity and settings across unplugging, reloading and
 * renaming. Most tests go through one fixture: attach() or an edit of `cameras` changes what
 * discovery reports, an outline call or a device event makes the outline take it in, and the
 * assertions read the rows, the item model and the default preset. Editing `cameras` alone changes
 * no row. Rows stand for what is attached now, while the default preset also keeps the connections
 * of cameras that are gone, so the two counts can differ.
 */
#include "capture/CaptureDeviceRecords.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "platform/DeviceMonitor.h"
#include "capture/CaptureSelectionRow.h"
#include "capture/DeckLinkDeviceBrowser.h"
#include "capture/NetworkCameraConnection.h"
#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "tests/capture/FakeDeckLink.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QStandardItemModel>

namespace {

using CaptureSourceOutline = CaptureSetupFixture;

// Its size and rate repeat the 320, 240 and 30 passed to filterGraphCamera() beside it.
const QString pattern = QStringLiteral("testsrc2=size=320x240:rate=30");

// Reduces the rows to their types, in order, so that one comparison covers both the number of rows
// and their sequence.
std::vector<CaptureSelectionRowType> kinds(const CaptureDeviceSelectionMenuViewController::Rows& rows)
{
    std::vector<CaptureSelectionRowType> result;
    for (const auto& row : rows)
        result.push_back(row->type);
    return result;
}

// Looks through CapturePresetSources::all() instead of asking the outline for its default preset.
// The first connection with the ID wins, and null means that no default preset holds it.
std::shared_ptr<CameraConnection> storedDefaultSource(const QString& uniqueID)
{
    for (const auto& preset : CapturePresetSources::all()) {
        if (!preset->record.isDefault)
            continue;
        for (const auto& connection : preset->cameraConnections) {
            if (connection->uniqueID == uniqueID)
                return connection;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(CaptureSourceOutline, nothingAttachedGivesNoVideoTheHeadersAndNoPreset)
{
    using Type = CaptureSelectionRowType;
    // Row 0 is "No video", rows 1 to 3 are headers and row 4 is the default preset. A single
    // camera goes in below the first header, which is why later tests look for it at item(2).
    EXPECT_EQ(kinds(outline->dataSet()), (std::vector<Type> { Type::None, Type::Header, Type::Header, Type::Header, Type::Preset }));
    EXPECT_EQ(outline->model->rowCount(), 5);
    EXPECT_EQ(outline->model->item(0)->text(), QStringLiteral("No video"));
    EXPECT_EQ(outline->model->item(4)->text(), QStringLiteral("No preset"));
    EXPECT_FALSE(outline->model->item(1)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(outline->model->item(4)->flags() & Qt::ItemIsEditable);
    ASSERT_EQ(CapturePresetSources::all().size(), 1u);
    EXPECT_TRUE(CapturePresetSources::all().front()->record.isDefault);
    // The default preset's record has an empty name although its row reads "No preset", so that
    // text must not be taken for a stored name.
    EXPECT_TRUE(CapturePresetSources::all().front()->record.name.isEmpty());
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
}

TEST_F(CaptureSourceOutline, aCameraJoinsTheDefaultPresetAndKeepsItsSettingsWhileUnplugged)
{
    auto camera = attach(QStringLiteral("Tribune"), pattern);
    ASSERT_TRUE(camera);
    ASSERT_EQ(outline->hardware().size(), 1u);
    EXPECT_EQ(outline->hardware().front()->cameraConnection, camera);
    database->save();
    // The store is read only once hasChanges() has cleared; asking for the connection straight
    // after save() could come too early.
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    EXPECT_TRUE(storedDefaultSource(camera->uniqueID));

    // Changed and written while the camera is still attached. This value is what the checks after
    // the unplugging and after the reload look for.
    camera->videoFormat = QStringLiteral("Chosen");
    outline->saveCurrentAndDefaultPreset();
    const auto device = camera->captureDevice();
    cameras.clear();
    outline->updateHardware();
    // Unplugging removes the row and the connection's device, but the default preset still holds
    // the connection. That is where the format survives.
    EXPECT_TRUE(outline->hardware().empty());
    EXPECT_EQ(camera->captureDevice(), nullptr);
    ASSERT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);

    auto back = attach(QStringLiteral("Tribune"), pattern);
    // The same name and graph lead back to the very same connection object, not to an equal second
    // one.
    EXPECT_EQ(back, camera);
    EXPECT_EQ(back->videoFormat, QStringLiteral("Chosen"));
    EXPECT_TRUE(back->captureDevice());
    // Also when the window opens again and reads it from the store.
    outline->reloadPresets();
    // The reload may have put another object behind the row, so the setting is compared here and
    // not the pointer.
    const auto reread = std::dynamic_pointer_cast<HardwareCameraConnection>(outline->hardware().front()->cameraConnection);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->videoFormat, QStringLiteral("Chosen"));
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);
}

TEST_F(CaptureSourceOutline, aDeckLinkInputStoredUnderItsPersistentIDAloneTakesItsCurrentIdentity)
{
    auto card = std::make_shared<FakeDeckLinkInput>();
    auto browser = std::make_shared<FakeDeckLinkBrowser>();
    // The factory has to be in place before the new controller loads, as its reloadPresets() is
    // what looks for the input. It is reset right after, so that no later test meets this card.
    browser->inputs = { card };
    DeckLinkDeviceBrowser::setFactory([browser] { return browser; });
    // Made from the live input, then stripped of its device and given the bare ID, so that the
    // stored connection has to be matched to the card again: "1751" in the store becomes "2-1751"
    // with the format kept.
    auto old = HardwareCameraConnection::initWithDevice(CaptureDevice::initWithDeckLink(card->modelName(), card));
    old->videoFormat = QStringLiteral("1080p25");
    old->setCaptureDevice(nullptr);
    old->uniqueID = QStringLiteral("1751");
    outline->defaultPreset->cameraConnections = { old };
    outline->defaultPreset->store();
    microphones = { microphone(QStringLiteral("Blackmagic Audio"), QStringLiteral("pulse:card")) };
    // A second controller has to read the connection from the store, since the fixture's outline
    // already holds the `old` object itself.
    CaptureDeviceSelectionMenuViewController fresh;
    fresh.reloadPresets();
    DeckLinkDeviceBrowser::setFactory({});
    ASSERT_EQ(fresh.hardware().size(), 1u);
    const auto connection = std::dynamic_pointer_cast<HardwareCameraConnection>(fresh.hardware().front()->cameraConnection);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->uniqueID, QStringLiteral("2-1751"));
    EXPECT_EQ(connection->videoFormat, QStringLiteral("1080p25"));
    // Still one connection: the stored one took the new ID, and none was added beside it.
    EXPECT_EQ(fresh.defaultPreset->cameraConnections.size(), 1u);

    // Its form: the input's modes, no frame rates, the card's sound with two channels.
    setup->showHardwareConnection(connection);
    const auto* form = setup->hardwareView;
    EXPECT_EQ(form->videoFormat->count(), 2);
    EXPECT_EQ(form->videoFormat->currentText(), QStringLiteral("1080p25"));
    EXPECT_EQ(form->videoFramerate->count(), 0);
    EXPECT_EQ(form->audioDevice->currentText(), QStringLiteral("Blackmagic Audio"));
    EXPECT_EQ(form->audioChannels->currentData().toInt(), 2);
    setup->showHardwareConnection(nullptr);
}

TEST_F(CaptureSourceOutline, theLegacyNetworkListMovesIntoTheDefaultPresetOnce)
{
    const QString key = QString::fromLatin1(PreferenceIdentifier::Capture::ipCaptureConnections);
    auto camera = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Gantry"), QStringLiteral("rtsp://127.0.0.1:8554/gantry"), std::nullopt);
    // The list is written in the archived form that listNetwork() reads back from the preferences.
    Preferences::set(key, CapturePresetSources::archiveConnections({ camera }));
    outline->listNetwork();
    ASSERT_EQ(outline->network().size(), 1u);
    EXPECT_EQ(outline->network().front()->name, QStringLiteral("Gantry"));
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);
    // The old list ends up empty, so the second call has nothing left to move and both counts stay
    // at 1.
    EXPECT_TRUE(Preferences::get(key, {}).toList().isEmpty());
    outline->listNetwork();
    EXPECT_EQ(outline->network().size(), 1u);
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);
    Preferences::remove(key);
}

TEST_F(CaptureSourceOutline, presetRowsSortAfterTheDefaultAndSelectThePresetTab)
{
    // Created as "b" and then "A", so the expected order cannot come from the order of creation.
    makePreset(QStringLiteral("b"), {});
    auto first = makePreset(QStringLiteral("A"), {});
    outline->reloadDataSet();
    std::vector<QString> shown;
    for (int row = 0; row < outline->model->rowCount(); ++row)
        shown.push_back(outline->model->item(row)->text());
    // With no camera attached, "No video" and the three headers come first, so the last three rows
    // are the presets.
    EXPECT_EQ(std::vector<QString>(shown.end() - 3, shown.end()), (std::vector<QString> { "No preset", "A", "b" }));
    choose(first);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::presetTab);
    EXPECT_EQ(outline->currentPreset, first);
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), {}),
        CaptureDeviceSelectionMenuViewController::identity(first->record.uuid));
}

TEST(CaptureSelectionRows, identityRules)
{
    // The raw values 0 to 4 map to a type; a number outside them, on either side, gives no type
    // instead of an invalid enum value.
    EXPECT_EQ(captureSelectionRowType(0), CaptureSelectionRowType::Header);
    EXPECT_EQ(captureSelectionRowType(4), CaptureSelectionRowType::None);
    EXPECT_EQ(captureSelectionRowType(5), std::nullopt);
    EXPECT_EQ(captureSelectionRowType(-1), std::nullopt);

    const auto description = CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Tribune"), pattern, 320, 240, 30);
    const auto device = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    const auto made = CaptureSelectionRow::make(device, nullptr);
    // The row has the device's ID although its own captureDevice stays null.
    EXPECT_EQ(made->uniqueID(), device->uniqueID());
    EXPECT_EQ(made->captureDevice, nullptr);
    auto stored = HardwareCameraConnection::initWithDevice(device);
    stored->uniqueID = QStringLiteral("stale");
    // A connection passed in with an outdated ID does not pass it on: the row answers with the
    // device's ID, not "stale".
    EXPECT_EQ(CaptureSelectionRow::make(device, stored)->uniqueID(), device->uniqueID());

    CaptureSelectionRow empty(QStringLiteral("x"), CaptureSelectionRowType::Hardware);
    empty.cameraConnection = stored;
    // The row shares `stored`, so this clears the ID of both; the make() check above has to come
    // first. An empty ID is still a value, unlike the nullopt of a row that has no ID.
    empty.cameraConnection->uniqueID.clear();
    empty.captureDevice = device;
    EXPECT_EQ(empty.uniqueID(), QString()) << "a connection's empty ID wins over the device";
    CaptureSelectionRow preset(QStringLiteral("p"), CaptureSelectionRowType::Preset);
    preset.capturePreset = std::make_shared<CapturePresetSources>();
    // Until its record has a UUID, a preset row has no ID. With one, the ID is the UUID in upper
    // case and without braces.
    EXPECT_EQ(preset.uniqueID(), std::nullopt);
    preset.capturePreset->record.uuid = QUuid(QStringLiteral("{0f3c2b1a-0000-4000-8000-00000000abcd}"));
    EXPECT_EQ(preset.uniqueID(), QStringLiteral("0F3C2B1A-0000-4000-8000-00000000ABCD"));
    EXPECT_EQ(CaptureSelectionRow(QStringLiteral("h"), CaptureSelectionRowType::Header).uniqueID(), std::nullopt);
}

TEST_F(CaptureSourceOutline, namesAndOffsetsKeepOneRecordPerDevice)
{
    // The quote in this ID would end a string early if it were pasted into a statement. It has to
    // be stored and found again as plain text.
    const QString id = QStringLiteral("usb'; DROP TABLE CaptureDeviceNames; --");
    EXPECT_TRUE(CaptureDeviceRecords::rename(id, QStringLiteral("Left")));
    EXPECT_TRUE(CaptureDeviceRecords::rename(id, QStringLiteral("Right")));
    const auto names = database->fetch<CaptureDeviceNames>();
    ASSERT_TRUE(names);
    // The second rename replaced the first name in the same record; two records would leave it
    // open which name counts.
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(CaptureDeviceRecords::storedName(id), QStringLiteral("Right"));
    EXPECT_EQ(CaptureDeviceRecords::storedName(QStringLiteral("other")), std::nullopt);

    EXPECT_TRUE(CaptureDeviceRecords::storeOffset(id, 0.05));
    // The call reports success for 0.05, yet the offset reads back as 0, while 0.25 reads back
    // unchanged. The return value therefore does not tell whether the number was kept.
    EXPECT_EQ(CaptureDeviceRecords::storedOffset(id), 0);
    EXPECT_TRUE(CaptureDeviceRecords::storeOffset(id, 0.25));
    EXPECT_EQ(CaptureDeviceRecords::storedOffset(id), 0.25);
    EXPECT_EQ(database->fetch<CaptureDeviceOffsets>()->size(), 1u);

    // A stored name is what the outline shows for the camera.
    auto camera = attach(QStringLiteral("Tribune"), pattern);
    CaptureDeviceRecords::rename(camera->uniqueID, QStringLiteral("Main stand"));
    outline->reloadDataSet();
    EXPECT_EQ(outline->model->item(2)->text(), QStringLiteral("Main stand"));
}

// A relist of the same devices keeps its rows; a change of the set or of a binding lists anew.
TEST_F(CaptureSourceOutline, aRelistKeepsItsRowsOnlyWhileNothingChanged)
{
    ASSERT_TRUE(attach(QStringLiteral("Tribune"), pattern));
    // A copy of the list of row pointers. Comparing it later tests for the same row objects, not
    // for rows that merely look alike.
    const auto rows = outline->hardware();
    outline->listHardware();
    EXPECT_EQ(outline->hardware(), rows);

    // As many cameras as before, but another one.
    cameras = { CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Gantry"), QStringLiteral("testsrc=size=320x240"), 320, 240, 30) };
    outline->listHardware();
    ASSERT_EQ(outline->hardware().size(), 1u);
    EXPECT_EQ(outline->hardware().front()->name, QStringLiteral("Gantry"));
    // "Tribune" is no longer listed but stays in the preset beside "Gantry": two connections for
    // one row.
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 2u);

    const auto connection = outline->hardware().front()->cameraConnection;
    // The camera list is the same as before and just the binding is gone. A relist that compared
    // IDs alone would leave the connection without a device.
    connection->setCaptureDevice(nullptr);
    outline->listHardware();
    EXPECT_TRUE(connection->captureDevice());
}

TEST_F(CaptureSourceOutline, aReplayedDeviceEventAddsAndRemovesACamera)
{
    // The event does not describe the camera; it makes the outline ask discovery again. The list
    // therefore has to change before the event is delivered.
    cameras.push_back(CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Gantry"), pattern, 320, 240, 30));
    outline->deviceMonitor->deliver({ QStringLiteral("add"), QStringLiteral("video4linux"), QStringLiteral("/dev/video7") });
    ASSERT_EQ(outline->hardware().size(), 1u);
    EXPECT_EQ(outline->model->item(2)->text(), QStringLiteral("Gantry"));
    // Discovery already reports no camera from here on, so a relist by either of the next two
    // events would empty the outline. The row that remains shows that neither caused one.
    cameras.clear();
    // Only arrivals and departures of the watched kinds relist.
    outline->deviceMonitor->deliver({ QStringLiteral("change"), QStringLiteral("video4linux"), QStringLiteral("/dev/video7") });
    outline->deviceMonitor->deliver({ QStringLiteral("remove"), QStringLiteral("usb"), QStringLiteral("/dev/bus/usb/001/004") });
    EXPECT_EQ(outline->hardware().size(), 1u);
    outline->deviceMonitor->deliver({ QStringLiteral("remove"), QStringLiteral("video4linux"), QStringLiteral("/dev/video7") });
    EXPECT_TRUE(outline->hardware().empty());
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);
}
