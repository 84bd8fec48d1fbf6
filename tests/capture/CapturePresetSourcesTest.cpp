/*
 * Checks that capture presets and their camera connections survive the trip through the database,
 * and that unreadable connection data costs a preset its sources but not its existence. Presets
 * are created and listed through the shared CoreDataController, which the fixture replaces with
 * one on a temporary folder. Tests change a preset, wait for the save where the file itself
 * matters, and then fetch the preset again by its UUID. The last test feeds raw bytes to the
 * archive reader without a database.
 */
#include "capture/CapturePresetSources.h"
#include "capture/CaptureDevice.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "platform/KeyedArchiver.h"
#include "services/CoreDataController.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A database of its own in a temporary Documents folder, saving at once.
class CapturePresetSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        database = std::make_shared<CoreDataController>(documents.path(), 0);
        ASSERT_TRUE(database->isStoreLoaded());
        // Presets are created and listed without naming a database, so the shared one must be in
        // place before a test body runs.
        CoreDataController::setShared(database);
    }
    void TearDown() override { CoreDataController::setShared(nullptr); }

    // Searches the full list of presets anew, so the result reflects what the database returns and
    // not the object the test is holding. Gives null when the UUID is not found.
    std::shared_ptr<CapturePresetSources> fetched(const QUuid& uuid)
    {
        for (auto& preset : CapturePresetSources::all()) {
            if (preset->record.uuid == uuid)
                return preset;
        }
        return nullptr;
    }
    // Waits for the delayed save to reach the file.
    void waitForSave(int before)
    {
        ASSERT_TRUE(waitUntil([&] { return database->saveCount() > before; }));
    }

    // Members are destroyed in reverse order, so the fixture lets go of the database before the
    // folder under it is removed.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
};

std::shared_ptr<HardwareCameraConnection> camera()
{
    auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=25"), 320, 240, 25);
    auto connection = HardwareCameraConnection::initWithDevice(
        CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)));
    // The rate is given in hundredths: 2500 means 25 fps, which reads back as a frame duration of
    // 1/25 second.
    connection->applyFormat(connection->uniqueID, QStringLiteral("Tribune"), QStringLiteral("YUYV 4:2:2, 320x240"),
        2500, QStringLiteral("Mic"), QStringLiteral("PCM"), 2);
    return connection;
}

} // namespace

TEST_F(CapturePresetSourcesTest, aNewPresetReadsBackWithItsDefaults)
{
    auto preset = CapturePresetSources::create(QStringLiteral("Match"));
    ASSERT_TRUE(preset);
    const auto read = fetched(preset->record.uuid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.name, QStringLiteral("Match"));
    EXPECT_FALSE(read->record.isDefault);
    EXPECT_FALSE(read->record.startRemoteServer);
    EXPECT_FALSE(read->record.startWebHook);
    EXPECT_EQ(read->remoteLiveOutput(), QStringLiteral("[SAME]"));
    EXPECT_EQ(read->remoteLiveCodec(), QStringLiteral("[SAME]"));
    EXPECT_TRUE(read->cameraConnections.empty());
    // Emptying the field shows that the accessor itself supplies the default, so a record with no
    // value reads the same as a new one.
    read->record.remoteLiveOutput.clear();
    EXPECT_EQ(read->remoteLiveOutput(), QStringLiteral("[SAME]"));
}

TEST_F(CapturePresetSourcesTest, sourcesRoundTripInOrderAndRenamingNeedsTheOwnUuid)
{
    auto preset = CapturePresetSources::create(QStringLiteral("Match"));
    ASSERT_TRUE(preset);
    auto network = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Goal"), QStringLiteral("srt://10.0.0.6:9000"), 50.0);
    network->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("HD 1080")));
    int saves = database->saveCount();
    preset->addConnection(camera());
    preset->addConnection(network);
    waitForSave(saves);

    // A save under a foreign UUID must change nothing, so the stored name stays "Match".
    preset->save(QUuid::createUuid(), QStringLiteral("Other"));
    EXPECT_EQ(fetched(preset->record.uuid)->record.name, QStringLiteral("Match"));
    // Dropping the network camera before the rename shows that one save writes both the name and
    // the current list of connections.
    preset->cameraConnections.pop_back();
    saves = database->saveCount();
    preset->save(preset->record.uuid, QStringLiteral("Final"));
    waitForSave(saves);

    // A second database on the same file sees what was committed.
    CoreDataController::setShared(nullptr);
    database.reset();
    database = std::make_shared<CoreDataController>(documents.path(), 0);
    CoreDataController::setShared(database);
    const auto read = fetched(preset->record.uuid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.name, QStringLiteral("Final"));
    ASSERT_EQ(read->cameraConnections.size(), 1u);
    const auto hardware = std::dynamic_pointer_cast<HardwareCameraConnection>(read->cameraConnections[0]);
    ASSERT_TRUE(hardware);
    EXPECT_EQ(hardware->name, QStringLiteral("Tribune"));
    EXPECT_EQ(hardware->videoFrameRate, MediaTime(1, 25));
    EXPECT_EQ(hardware->audioChannels, 2);

    // The archive alone is tried with both kinds of connection, because the stored preset now
    // holds just the hardware one. Order, concrete type and the network camera's own ID must all
    // survive.
    const auto both
        = CapturePresetSources::unarchiveConnections(CapturePresetSources::archiveConnections({ camera(), network }));
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<HardwareCameraConnection>((*both)[0]));
    const auto goal = std::dynamic_pointer_cast<NetworkCameraConnection>((*both)[1]);
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->uniqueID, network->uniqueID);
    EXPECT_EQ(goal->fps, 50.0);
    EXPECT_EQ(goal->selectedOutputFormat()->name, QStringLiteral("HD 1080"));
}

TEST_F(CapturePresetSourcesTest, anArchiveThatIsNotAListOfConnectionsGivesNoSources)
{
    // A keyed object of a class the archive may not hold.
    struct Stranger final : KeyedCoding {
        QString keyedClassName() const override { return QStringLiteral("Quorlane.Stranger"); }
        void encodeWithCoder(KeyedArchiver& coder) const override { coder.encode(QStringLiteral("x"), qint64(1)); }
    };
    const QByteArray stranger
        = KeyedArchiver::archivedData(QVariant(QVariantList { KeyedCoding::toVariant(std::make_shared<Stranger>()) }))
              .value();
    const QByteArray texts = KeyedArchiver::archivedData(QVariant(QVariantList { QStringLiteral("camera") })).value();
    // A valid connection, but not inside a list, so the outer type is what makes it unacceptable.
    const QByteArray lone = KeyedArchiver::archivedData(camera()).value();
    const QByteArray damaged = CapturePresetSources::archiveConnections({ camera() }).left(40);
    // The five cases are no data, a list with a foreign class, a list of plain text, a bare
    // connection and an archive cut to 40 bytes. The data is put straight into the record, since
    // saving through the preset would write a well-formed archive.
    for (const QByteArray& data : { QByteArray(), stranger, texts, lone, damaged }) {
        auto preset = CapturePresetSources::create(QStringLiteral("Broken"));
        ASSERT_TRUE(preset);
        preset->record.connections = data;
        ASSERT_TRUE(database->update(preset->record));
        const auto read = fetched(preset->record.uuid);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->cameraConnections.empty());
    }
    // One preset per case is still listed, so bad connection data does not hide the preset that
    // holds it.
    EXPECT_EQ(CapturePresetSources::all().size(), 5u);
}

TEST_F(CapturePresetSourcesTest, aNetworkCameraPasswordNeverReachesTheDatabaseFile)
{
    const QByteArray password = "Pa55-w0rd!";
    auto preset = CapturePresetSources::create(QStringLiteral("Away"));
    ASSERT_TRUE(preset);
    const int saves = database->saveCount();
    preset->addConnection(std::make_shared<NetworkCameraConnection>(QStringLiteral("Roof"),
        QStringLiteral("rtsp://admin:") + QString::fromLatin1(password) + QStringLiteral("@10.0.0.5/live"),
        std::nullopt));
    waitForSave(saves);

    const QDir folder(QFileInfo(database->storePath()).path());
    int searched = 0;
    // The whole folder of the store is searched, not just the main file, because a database may
    // keep recent changes in files beside it.
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(password)) << name.toStdString();
        ++searched;
    }
    // Without this, an empty folder would pass the search without a single file having been read.
    EXPECT_GE(searched, 1);
    const auto read = fetched(preset->record.uuid);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->cameraConnections.size(), 1u);
    const auto roof = std::dynamic_pointer_cast<NetworkCameraConnection>(read->cameraConnections[0]);
    ASSERT_TRUE(roof);
    // The address comes back complete with its password, so the password is kept outside these
    // files and put back when the preset is read.
    EXPECT_EQ(
        roof->url, QStringLiteral("rtsp://admin:") + QString::fromLatin1(password) + QStringLiteral("@10.0.0.5/live"));
}

TEST(CapturePresetConnectionsReplayTest, seedsAndReproducers)
{
    // The callback tells whether the bytes were accepted as connections. Accepted input is
    // archived again, so that odd but readable connections also run through the encoder.
    replayFuzzInputs("capture-preset-connections", [](const QByteArray& bytes) {
        const auto connections = CapturePresetSources::unarchiveConnections(bytes);
        if (!connections)
            return false;
        CapturePresetSources::archiveConnections(*connections);
        return true;
    });
}
