#include "services/CoreDataController.h"
#include "services/AngleLayoutPreset.h"
#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "services/CapturePreset.h"
#include "services/PlaylistTitleSlide.h"
#include "services/QorlLogging.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "services/WebHookWhiteBlackListItem.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {

// A second, independent connection: sees only what has really been written to the file.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    qint64 integer(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }
    bool execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
};

struct Alert {
    QString message;
    AlertStyle style;
};

class CoreDataControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        // Log lines of the database itself land in a store of this test, not the user's.
        logStore = std::make_shared<CoreDataController>(documents.filePath("log"), 100);
        CoreDataController::setShared(logStore);
        CoreDataController::setAlertPresenter(
            [alerts = alerts](const QString& message, AlertStyle style) {
                alerts->push_back({ message, style });
            });
    }
    void TearDown() override
    {
        CoreDataController::setAlertPresenter({});
        CoreDataController::setShared(nullptr);
    }

    std::unique_ptr<CoreDataController> open(int saveDelayMs = 100)
    {
        return std::make_unique<CoreDataController>(documents.path(), saveDelayMs);
    }
    QString storePath() const { return documents.filePath("Quorlane Data/Quorlane.sqlite"); }

    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> logStore;
    // Shared: an alert queued for the main thread may arrive after the test.
    std::shared_ptr<std::vector<Alert>> alerts = std::make_shared<std::vector<Alert>>();
};

TEST_F(CoreDataControllerTest, EveryEntityIsStoredAndReadBackAfterReopening)
{
    auto database = open();
    ASSERT_TRUE(database->isStoreLoaded());
    EXPECT_EQ(database->storePath(), storePath());

    QorlLogging logEntry { 0, QDateTime::fromMSecsSinceEpoch(1700000000123), "system", "a :: b" };
    AngleLayoutPreset layout;
    layout.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    layout.title = "Two up";
    layout.hotkey = HotKey(QString("⌘1"), quint16(18), quint64(0x100000));
    layout.color = QColor(255, 128, 0, 200);
    AnglePositionPreset left { 0, 1, true, QRectF(0, 0, 0.5, 1), 0.25f, 0.5f, 1.5f, 2, 0 };
    AnglePositionPreset right { 0, 2, false, std::nullopt, 0.75f, 0.5f, 1, 1, 0 };
    layout.positions = { left, right };
    CapturePreset capture { 0, true, QUuid::createUuid(), "Stadium", QByteArray("bplist00\x00\x01\xff", 11), true,
        false, "hls", "h264" };
    CaptureDeviceNames deviceName { 0, "Left camera", "usb-0001" };
    CaptureDeviceOffsets deviceOffset { 0, -0.125, "usb-0001" };
    PlaylistTitleSlide slide;
    slide.name = "Opening";
    PlaylistTitleSlideConfiguration configuration;
    configuration.backgroundColor = QColor(0, 0, 0);
    configuration.titleColor = QColor(255, 255, 255, 128);
    configuration.backgroundImage = QByteArray("\x89PNG", 4);
    configuration.logo = QByteArray(""); // empty but present
    configuration.font = "DejaVu Sans";
    configuration.marginLeft = 12.5f;
    configuration.marginBottom = 3;
    configuration.textFontSize = "24";
    configuration.logoPosition = "topRight";
    slide.configuration = configuration;
    RemoteServerWhiteBlackListItem remote { 0, "Coach's iPad", "device-1", "full", true };
    WebHookWhiteBlackListItem hook { 0, "Receiver", "hook-1", false };

    ASSERT_TRUE(database->insert(logEntry));
    ASSERT_TRUE(database->insert(layout));
    ASSERT_TRUE(database->insert(capture));
    ASSERT_TRUE(database->insert(deviceName));
    ASSERT_TRUE(database->insert(deviceOffset));
    ASSERT_TRUE(database->insert(slide));
    ASSERT_TRUE(database->insert(remote));
    ASSERT_TRUE(database->insert(hook));
    EXPECT_GT(layout.id, 0);
    EXPECT_GT(layout.positions[1].id, 0);
    EXPECT_EQ(layout.positions[0].layout, layout.id);
    EXPECT_GT(slide.configuration->id, 0);

    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    database.reset();

    auto reopened = open();
    ASSERT_TRUE(reopened->isStoreLoaded());
    EXPECT_EQ(reopened->fetch<QorlLogging>(), std::vector { logEntry });
    EXPECT_EQ(reopened->fetch<AngleLayoutPreset>(), std::vector { layout });
    EXPECT_EQ(reopened->fetch<CapturePreset>(), std::vector { capture });
    EXPECT_EQ(reopened->fetch<CaptureDeviceNames>(), std::vector { deviceName });
    EXPECT_EQ(reopened->fetch<CaptureDeviceOffsets>(), std::vector { deviceOffset });
    EXPECT_EQ(reopened->fetch<PlaylistTitleSlide>(), std::vector { slide });
    EXPECT_EQ(reopened->fetch<RemoteServerWhiteBlackListItem>(), std::vector { remote });
    EXPECT_EQ(reopened->fetch<WebHookWhiteBlackListItem>(), std::vector { hook });

    // Fetches by attribute match the stored form of the value.
    EXPECT_EQ(reopened->fetch<CapturePreset>("uuid", capture.uuid)->size(), 1u);
    EXPECT_EQ(reopened->fetch<AngleLayoutPreset>("uuid", layout.uuid)->size(), 1u);
    EXPECT_EQ(reopened->fetch<CaptureDeviceOffsets>("uniqueID", "usb-0002")->size(), 0u);
    EXPECT_EQ(reopened->fetch<RemoteServerWhiteBlackListItem>("white", true)->size(), 1u);
}

TEST_F(CoreDataControllerTest, ManySaveRequestsMakeOneWriteAfterTheDelay)
{
    auto database = open(300);
    RawConnection file(storePath());
    for (int i = 0; i < 25; ++i) {
        CaptureDeviceNames record { 0, QString("camera %1").arg(i), QString("id-%1").arg(i) };
        ASSERT_TRUE(database->insert(record));
        database->save();
    }
    // Nothing reaches the file before the save.
    EXPECT_EQ(file.integer("SELECT count(*) FROM CaptureDeviceNames"), 0);
    EXPECT_TRUE(database->hasChanges());
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), 25u);

    ASSERT_TRUE(waitUntil([&] { return database->saveCount() > 0; }));
    spinEventLoop(600);
    EXPECT_EQ(database->saveCount(), 1);
    EXPECT_FALSE(database->hasChanges());
    EXPECT_EQ(file.integer("SELECT count(*) FROM CaptureDeviceNames"), 25);
}

TEST_F(CoreDataControllerTest, ALaterRequestPostponesThePendingSave)
{
    using Clock = std::chrono::steady_clock;
    const int delayMs = scaledMs(1000);
    auto database = open(delayMs);
    CaptureDeviceOffsets record { 0, 1.5, "cam" };
    ASSERT_TRUE(database->insert(record));
    const auto first = Clock::now();
    database->save();
    spinEventLoop(delayMs / 2);
    database->save();
    const auto second = Clock::now();
    spinEventLoop(delayMs * 7 / 10);
    const int saves = database->saveCount();
    const auto looked = Clock::now();
    // The first request would have saved by now, the second not yet; a busy machine may have kept the test
    // from asking in between, and then the count tells nothing.
    const std::chrono::milliseconds delay(delayMs);
    if (second - first < delay && looked - second < delay) {
        EXPECT_EQ(saves, 0);
    }
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
}

TEST_F(CoreDataControllerTest, AStreamOfRequestsStillSaves)
{
    auto database = open(200);
    QorlLogging entry { 0, QDateTime::currentDateTime(), "internal", "tick" };
    for (int i = 0; i < 30; ++i) { // one request every 50 ms, well inside the delay
        entry.id = 0;
        ASSERT_TRUE(database->insert(entry));
        database->save();
        spinEventLoop(50);
    }
    // A save postponed by every request would make one save, after the stream: two mean one came during it. A
    // busy machine may run the timers late, so the count is waited for.
    EXPECT_TRUE(waitUntil([&] { return database->saveCount() >= 2; })) << database->saveCount();
}

TEST_F(CoreDataControllerTest, ClosingWritesWhatIsPending)
{
    {
        auto database = open(60000);
        WebHookWhiteBlackListItem item { 0, "Receiver", "hook", true };
        ASSERT_TRUE(database->insert(item));
        database->save();
    }
    EXPECT_EQ(open()->fetch<WebHookWhiteBlackListItem>()->size(), 1u);
}

TEST_F(CoreDataControllerTest, UpdatesAndRemovalsCarryTheOwnedRecords)
{
    auto database = open();
    AngleLayoutPreset layout;
    layout.title = "Quad";
    for (qint16 angle = 1; angle <= 3; ++angle) {
        layout.positions.emplace_back();
        layout.positions.back().angle = angle;
    }
    ASSERT_TRUE(database->insert(layout));
    layout.title = "Pair";
    layout.positions.pop_back();
    layout.hotkey = HotKey(std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(database->update(layout));
    EXPECT_EQ(database->fetch<AngleLayoutPreset>(), std::vector { layout });
    EXPECT_EQ(database->fetch<AnglePositionPreset>()->size(), 2u);
    ASSERT_TRUE(database->remove(layout));
    EXPECT_TRUE(database->fetch<AngleLayoutPreset>()->empty());
    EXPECT_TRUE(database->fetch<AnglePositionPreset>()->empty());

    PlaylistTitleSlide slide { 0, "Half time", PlaylistTitleSlideConfiguration {} };
    ASSERT_TRUE(database->insert(slide));
    slide.configuration = PlaylistTitleSlideConfiguration {};
    slide.configuration->font = "Serif";
    ASSERT_TRUE(database->update(slide)); // a new configuration replaces the stored one
    EXPECT_EQ(database->fetch<PlaylistTitleSlideConfiguration>()->size(), 1u);
    EXPECT_EQ(database->fetch<PlaylistTitleSlide>(), std::vector { slide });
    slide.configuration->font = "Sans";
    ASSERT_TRUE(database->update(slide)); // the same configuration is changed in place
    EXPECT_EQ(database->fetch<PlaylistTitleSlideConfiguration>(), std::vector { *slide.configuration });
    ASSERT_TRUE(database->remove(slide));
    EXPECT_TRUE(database->fetch<PlaylistTitleSlideConfiguration>()->empty());

    // A record that was never stored cannot be updated, and a failed change leaves no trace.
    CaptureDeviceNames stranger { 0, "x", "y" };
    EXPECT_FALSE(database->update(stranger));
    AnglePositionPreset orphan;
    orphan.layout = 4711; // no such layout
    EXPECT_FALSE(database->insert(orphan));
    EXPECT_EQ(orphan.id, 0);
    EXPECT_TRUE(database->fetch<AnglePositionPreset>()->empty());
}

TEST_F(CoreDataControllerTest, StoredValuesThatDoNotDecodeReadAsNothing)
{
    auto database = open();
    AngleLayoutPreset layout;
    layout.color = QColor(1, 2, 3);
    layout.hotkey = HotKey(QString("a"), quint16(0), 0);
    layout.positions.emplace_back();
    layout.positions[0].rect = QRectF(1, 2, 3, 4);
    ASSERT_TRUE(database->insert(layout));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    {
        RawConnection file(storePath());
        ASSERT_TRUE(file.execute("UPDATE AngleLayoutPreset SET color = 'GG0000', hotkey = x'00ff';"
                                 "UPDATE AnglePositionPreset SET rect = '[1, 2]';"));
    }
    const auto fetched = database->fetch<AngleLayoutPreset>();
    ASSERT_TRUE(fetched && fetched->size() == 1);
    EXPECT_FALSE(fetched->front().color);
    EXPECT_FALSE(fetched->front().hotkey);
    EXPECT_FALSE(fetched->front().positions.at(0).rect);
}

TEST_F(CoreDataControllerTest, ValuesAreBoundNeverSpliced)
{
    auto database = open();
    const QStringList hostile { "O'Brien", "Robert'); DROP TABLE \"CaptureDeviceNames\";--", "\" OR 1=1 --",
        "x' OR 'a'='a", "%@ :: %s %n", "Tor 😀 ☃", QString("nul") + QChar(0) + "byte", "" };
    for (const QString& text : hostile) {
        CaptureDeviceNames record { 0, text, text };
        ASSERT_TRUE(database->insert(record)) << text.toStdString();
    }
    ASSERT_EQ(database->fetch<CaptureDeviceNames>()->size(), size_t(hostile.size()));
    for (const QString& text : hostile) {
        const auto found = database->fetch<CaptureDeviceNames>("uniqueID", text);
        ASSERT_TRUE(found) << text.toStdString();
        ASSERT_EQ(found->size(), 1u) << text.toStdString();
        EXPECT_EQ(found->front().name, text);
    }
    // Attribute names are checked against the entity, never passed through.
    EXPECT_FALSE(database->fetch<CaptureDeviceNames>("name\" OR 1=1 --", "x"));
    EXPECT_FALSE(database->batchDelete<CaptureDeviceNames>(
        "uniqueID\" IS NOT NULL OR \"uniqueID", CoreDataController::Comparison::equal, "x"));
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), size_t(hostile.size()));
}

TEST_F(CoreDataControllerTest, AStoreThatCannotOpenLeavesTheFileAndRunsInMemory)
{
    struct Case {
        const char* name;
        std::function<QString(const QString&)> prepare; // returns the documents folder
        DatabaseError error;
        const char* message;
    };
    const QByteArray garbage("This is not a database, but the user's file all the same.\n");
    const std::vector<Case> cases {
        { "no documents folder", [](const QString&) { return QString(); }, DatabaseError::documentsFolderMissing,
            "unable to find your Documents folder" },
        { "folder blocked by a file",
            [](const QString& root) {
                QFile file(root + "/Documents");
                file.open(QIODevice::WriteOnly);
                return root + "/Documents";
            },
            DatabaseError::storeFolderNotCreated, "unable to create a folder" },
        { "damaged store",
            [&](const QString& root) {
                QDir(root).mkpath("Documents/Quorlane Data");
                QFile file(root + "/Documents/Quorlane Data/Quorlane.sqlite");
                file.open(QIODevice::WriteOnly);
                file.write(garbage.repeated(200));
                return root + "/Documents";
            },
            DatabaseError::storeNotAdded, "unable to write to your Documents folder" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir root;
        alerts->clear();
        const QString folder = testCase.prepare(root.path());
        auto database = std::make_unique<CoreDataController>(folder, 50);
        EXPECT_FALSE(database->isStoreLoaded());
        ASSERT_TRUE(database->storeError());
        EXPECT_EQ(database->storeError()->code(), testCase.error);
        EXPECT_TRUE(database->storeError()->localizedDescription().contains(testCase.message));

        // Records still work for this run; saves are dropped.
        CaptureDeviceOffsets record { 0, 2, "cam" };
        EXPECT_TRUE(database->insert(record));
        EXPECT_EQ(database->fetch<CaptureDeviceOffsets>()->size(), 1u);
        database->save();
        ASSERT_TRUE(waitUntil([&] { return !alerts->empty(); }));
        spinEventLoop(150);
        EXPECT_EQ(database->saveCount(), 0);
        ASSERT_EQ(alerts->size(), 1u);
        EXPECT_EQ((*alerts)[0].style, AlertStyle::critical);
        EXPECT_EQ((*alerts)[0].message, database->storeError()->localizedDescription());
        database.reset();

        if (testCase.error == DatabaseError::storeNotAdded) {
            QFile file(root.path() + "/Documents/Quorlane Data/Quorlane.sqlite");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), garbage.repeated(200));
        }
    }
}

TEST_F(CoreDataControllerTest, AnExistingFolderAndAVersionZeroStoreAreTakenOver)
{
    QDir(documents.path()).mkpath("Quorlane Data");
    QFile marker(documents.filePath("Quorlane Data/keep.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    {
        // A database of version 0 with a table of its own.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(storePath()), &db);
        sqlite3_exec(
            db, "CREATE TABLE Notes (text TEXT); INSERT INTO Notes VALUES ('kept');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto database = open();
    ASSERT_TRUE(database->isStoreLoaded());
    EXPECT_TRUE(marker.exists());
    RawConnection file(storePath());
    EXPECT_EQ(file.integer("PRAGMA user_version"), CoreDataController::schemaVersion);
    EXPECT_EQ(file.integer("SELECT count(*) FROM Notes"), 1);
    CaptureDeviceNames record { 0, "n", "u" };
    EXPECT_TRUE(database->insert(record));
}

TEST_F(CoreDataControllerTest, ANewStoreAndItsFolderAreTheUsersOnly)
{
    auto database = open();
    ASSERT_TRUE(database->isStoreLoaded());
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(storePath()) & ~userBits, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(QFileInfo(storePath()).path()) & ~userBits,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CoreDataControllerTest, AFailedSaveIsShownOnceAndKeepsTheChanges)
{
    auto database = open(50);
    RawConnection reader(storePath());
    CaptureDeviceNames first { 0, "first", "1" };
    ASSERT_TRUE(database->insert(first));
    // An open read elsewhere keeps the file from being written.
    ASSERT_TRUE(reader.execute("BEGIN; SELECT count(*) FROM CaptureDeviceNames;"));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return alerts->size() == 1; }));
    EXPECT_TRUE(database->errorShown());
    EXPECT_EQ((*alerts)[0].style, AlertStyle::informational);
    EXPECT_TRUE((*alerts)[0].message.startsWith("Error saving Core Data: "));

    CaptureDeviceNames second { 0, "second", "2" };
    ASSERT_TRUE(database->insert(second));
    database->save();
    spinEventLoop(1500); // the second attempt fails too, silently
    EXPECT_EQ(alerts->size(), 1u);
    EXPECT_EQ(database->saveCount(), 0);

    ASSERT_TRUE(reader.execute("COMMIT"));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    EXPECT_EQ(reader.integer("SELECT count(*) FROM CaptureDeviceNames"), 2);
}

} // namespace
