/*
 * Tests the record store against real SQLite files in a temporary documents folder. The controller
 * keeps changes in an open transaction and commits them some time after save(), so the tests run
 * the event loop until saveCount() moves and then look at the file through a RawConnection, which
 * sees committed data only. WatchedDisk slips a layer under SQLite to make log writes fail and to
 * note which thread syncs. The fixture gives each test its own folder, a separate store for log
 * lines and a list that collects the alerts.
 */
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

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The system's file layer with a log file that can fill up and a record of which thread synced which file:
// SQLite's default while a test holds it, for the connections opened meanwhile (which may outlive the test, so the
// layer itself stays registered and only passes calls on once the test is over).
class WatchedDisk {
public:
    // SQLite keeps the pointer to a registered layer, so the copy is filled in once per process
    // and lives in static storage. Registering it again for a later test only makes it the default
    // again. The old syncs are dropped before watching starts.
    WatchedDisk()
    {
        static std::once_flag registered;
        std::call_once(registered, [] {
            s_real = sqlite3_vfs_find(nullptr);
            s_vfs = *s_real;
            s_vfs.zName = "watched-disk";
            // SQLite allocates this many bytes for each file it opens. The block holds the File
            // struct first and the real layer's own file object straight after it, so both sizes
            // are needed.
            s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
            s_vfs.xOpen = &open;
        });
        sqlite3_vfs_register(&s_vfs, 1);
        s_logFull = false;
        forgetSyncs();
        s_watching = true;
    }
    // Connections opened during the test may go on using the layer, so it is not unregistered:
    // both switches go off, which leaves it passing calls through, and the real layer becomes the
    // default for connections opened from now on.
    ~WatchedDisk()
    {
        s_watching = false;
        s_logFull = false;
        sqlite3_vfs_register(s_real, 1);
    }

    void setLogFull(bool full) { s_logFull = full; }
    struct Sync {
        std::thread::id thread;
        // True for the write-ahead log, false for the database file.
        bool log;
    };
    // Syncs of database files and their logs, by the thread that made them.
    std::vector<Sync> syncs()
    {
        // Syncs may be recorded on another thread while a test looks, so the caller gets a copy
        // made under the lock rather than a reference.
        std::lock_guard lock(s_mutex);
        return s_syncs;
    }
    void forgetSyncs()
    {
        std::lock_guard lock(s_mutex);
        s_syncs.clear();
    }

private:
    struct File {
        // Must stay the first member: SQLite hands back a pointer to it, and real() and flags()
        // cast that pointer to the whole File.
        sqlite3_file base;
        sqlite3_file* real;
        int flags;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static int flags(sqlite3_file* file) { return reinterpret_cast<File*>(file)->flags; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* own = reinterpret_cast<File*>(file);
        // One File further on is where the real layer's object starts, in the extra room counted
        // into szOsFile.
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->flags = flags;
        const int result = s_real->xOpen(s_real, name, own->real, flags, outFlags);
        // SQLite calls xClose after a failed open if pMethods is set. Copying the null from the
        // real file keeps it from closing a file that was never opened.
        own->base.pMethods = own->real->pMethods ? &methods : nullptr;
        return result;
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
    {
        // Only writes to the log fail. The database file can still be written, so the failure
        // strikes when a save commits, not when the store is opened and set up.
        if (s_logFull && (flags(file) & SQLITE_OPEN_WAL))
            return SQLITE_FULL;
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    }
    static int sync(sqlite3_file* file, int syncFlags)
    {
        // Rollback journals and temporary files are passed on without a record. The lock ends with
        // this block, so it is not held during the real sync, which can be slow.
        if (s_watching && (flags(file) & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
            std::lock_guard lock(s_mutex);
            s_syncs.push_back({ std::this_thread::get_id(), (flags(file) & SQLITE_OPEN_WAL) != 0 });
        }
        return real(file)->pMethods->xSync(real(file), syncFlags);
    }

    // Everything else is passed on as it is.
    static inline const sqlite3_io_methods methods {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), d, n, o); },
        &write,
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        &sync,
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            // The shared memory calls have to reach the real layer as well: SQLite keeps the index
            // of the write-ahead log there, and the connections need it to share one log.
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int lockFlags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, lockFlags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), o, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
    };

    static inline sqlite3_vfs s_vfs {};
    static inline sqlite3_vfs* s_real = nullptr;
    // Atomic because the test's thread sets these switches while the store may read them from
    // another thread.
    static inline std::atomic<bool> s_logFull { false };
    static inline std::atomic<bool> s_watching { false };
    static inline std::mutex s_mutex;
    static inline std::vector<Sync> s_syncs;
};

// A second, independent connection: sees only what has really been written to the file.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
    {
        // Without the create flag a missing file is an error instead of a new empty database. No
        // busy timeout is set either, so a lock held elsewhere makes a statement fail at once
        // instead of waiting.
        sqlite3_open_v2(QFile::encodeName(path), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    // Gives the first column of the first row, or -1 when the statement fails or has no row. A
    // count of 0 therefore means an existing, empty table, while a missing table or a locked file
    // gives -1.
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
    // Runs several statements separated by semicolons and stops at the first that fails; what ran
    // before it stays done. Rows are discarded, which is enough for a SELECT that only has to
    // start a read.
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
        // A fatal failure here makes gtest skip the test body, so nothing is written to a folder
        // that could not be made.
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

    // Each call opens the same folder, so a second call after the first controller is gone reads
    // back what that one left. The delay is the time between a save request and the write.
    std::unique_ptr<CoreDataController> open(int saveDelayMs = 100)
    {
        return std::make_unique<CoreDataController>(documents.path(), saveDelayMs);
    }
    QString storePath() const { return documents.filePath("Quorlane Data/Quorlane.sqlite"); }

    // Declared before logStore and so destroyed after it: the fixture lets go of the log store
    // first, and the folder with its files is removed last.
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

    // The 123 milliseconds at the end are there to show that times are not cut to whole seconds.
    QorlLogging logEntry { 0, QDateTime::fromMSecsSinceEpoch(1700000000123), "system", "a :: b" };
    AngleLayoutPreset layout;
    layout.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    layout.title = "Two up";
    layout.hotkey = HotKey(QString("⌘1"), quint16(18), quint64(0x100000));
    layout.color = QColor(255, 128, 0, 200);
    AnglePositionPreset left { 0, 1, true, QRectF(0, 0, 0.5, 1), 0.25f, 0.5f, 1.5f, 2, 0 };
    AnglePositionPreset right { 0, 2, false, std::nullopt, 0.75f, 0.5f, 1, 1, 0 };
    layout.positions = { left, right };
    // The length is passed because the data contains a zero byte: 8 characters of text and 3 raw
    // bytes make 11. Without it the array would end after the text and the test would not cover
    // binary data.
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
    // insert() writes the new ids into the caller's records, down to the owned positions and the
    // configuration. The comparisons after reopening rely on this, since they include the ids.
    EXPECT_GT(layout.id, 0);
    EXPECT_GT(layout.positions[1].id, 0);
    EXPECT_EQ(layout.positions[0].layout, layout.id);
    EXPECT_GT(slide.configuration->id, 0);

    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    // Closing the first controller before the second opens means the records below can only come
    // from the disk.
    database.reset();

    auto reopened = open();
    ASSERT_TRUE(reopened->isStoreLoaded());
    // fetch() returns an optional list. Comparing it with a plain vector fails both when the fetch
    // failed and when the records differ.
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
    // A value that matches nothing gives an empty list, which is a successful fetch; only a failed
    // one gives no list at all.
    EXPECT_EQ(reopened->fetch<CaptureDeviceOffsets>("uniqueID", "usb-0002")->size(), 0u);
    EXPECT_EQ(reopened->fetch<RemoteServerWhiteBlackListItem>("white", true)->size(), 1u);
}

TEST_F(CoreDataControllerTest, ManySaveRequestsMakeOneWriteAfterTheDelay)
{
    auto database = open(300);
    RawConnection file(storePath());
    // The event loop does not run inside this loop, so no timer can fire between the requests
    // however long the inserts take.
    for (int i = 0; i < 25; ++i) {
        CaptureDeviceNames record { 0, QString("camera %1").arg(i), QString("id-%1").arg(i) };
        ASSERT_TRUE(database->insert(record));
        database->save();
    }
    // Nothing reaches the file before the save.
    EXPECT_EQ(file.integer("SELECT count(*) FROM CaptureDeviceNames"), 0);
    EXPECT_TRUE(database->hasChanges());
    // The controller sees its own uncommitted records, while the second connection above still
    // counts 0.
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), 25u);

    ASSERT_TRUE(waitUntil([&] { return database->saveCount() > 0; }));
    // Two more delays of 300 ms give a second, unwanted write time to happen before the count is
    // checked.
    spinEventLoop(600);
    EXPECT_EQ(database->saveCount(), 1);
    EXPECT_FALSE(database->hasChanges());
    EXPECT_EQ(file.integer("SELECT count(*) FROM CaptureDeviceNames"), 25);
}

TEST_F(CoreDataControllerTest, ALaterRequestPostponesThePendingSave)
{
    using Clock = std::chrono::steady_clock;
    // With a delay of 1000 ms the requests come at 0 and 500 and the look at about 1200: after
    // 1000, when the first request alone would have saved, and before 1500, when the second is
    // due.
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
    // The count is read before the clock. A pause between the two lines makes the look seem later
    // than it was, which can only skip the check below and not fail it wrongly.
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
        // The insert before has put its id into the entry. Back at 0, the entry is stored as a new
        // record.
        entry.id = 0;
        ASSERT_TRUE(database->insert(entry));
        database->save();
        spinEventLoop(50);
    }
    // A save postponed by every request would make one save, after the stream: two mean one came during it. A
    // busy machine may run the timers late, so the count is waited for.
    EXPECT_TRUE(waitUntil([&] { return database->saveCount() >= 2; })) << database->saveCount();
}

TEST_F(CoreDataControllerTest, ClosingWritesWhatIsPendingIntoTheFileItself)
{
    for (const char* id : { "hook-1", "hook-2" }) {
        // With a delay of a minute the timer cannot fire during the test, so the write has to come
        // from the destructor at the end of each round. The second round also shows that a store
        // with earlier records is added to and not replaced.
        auto database = open(60000);
        WebHookWhiteBlackListItem item { 0, "Receiver", id, true };
        ASSERT_TRUE(database->insert(item));
        database->save();
    }
    // The close copied the log into the file and removed it: the file alone holds both runs' records.
    EXPECT_FALSE(QFileInfo::exists(storePath() + "-wal"));
    QTemporaryDir moved;
    // Only the main file is copied. Records still sitting in the log would be absent from the
    // copy.
    ASSERT_TRUE(QFile::copy(storePath(), moved.filePath("Quorlane.sqlite")));
    EXPECT_EQ(RawConnection(moved.filePath("Quorlane.sqlite")).integer("SELECT count(*) FROM WebHookWhiteBlackListItem"), 2);
    EXPECT_EQ(open()->fetch<WebHookWhiteBlackListItem>()->size(), 2u);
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
    // Updating a layout stores its list of positions as it now is: the dropped third one is
    // deleted from its own table, so two rows remain below.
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
    // A fresh configuration has id 0, so it is stored as a new row and the old row must go, or the
    // table would hold two. The update also sets its id, which is why the next update finds the
    // same row and changes it.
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
    // The id stays 0 after a refused insert, so a caller can still tell that the record is not
    // stored.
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
    // Until the save commits, the controller's transaction holds the write lock and the rows are
    // not in the file, so the second connection could not change them.
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    {
        RawConnection file(storePath());
        // The color has letters that are not hex digits, the hotkey is two arbitrary bytes and the
        // rect has two numbers instead of four. Each must come back as an empty optional while the
        // records around them are still read.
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
        // Each text is looked up by the exact value it was stored with and must find one row. The
        // text with a zero character inside would be cut to its first three letters if it were
        // bound as a zero-terminated string.
        const auto found = database->fetch<CaptureDeviceNames>("uniqueID", text);
        ASSERT_TRUE(found) << text.toStdString();
        ASSERT_EQ(found->size(), 1u) << text.toStdString();
        EXPECT_EQ(found->front().name, text);
    }
    // Attribute names are checked against the entity, never passed through.
    EXPECT_FALSE(database->fetch<CaptureDeviceNames>("name\" OR 1=1 --", "x"));
    // Placed in the statement as it is, this name would read \"uniqueID\" IS NOT NULL OR
    // \"uniqueID\" = 'x' and delete each row that has an id. The call must fail, and the count
    // below shows that no row went.
    EXPECT_FALSE(database->batchDelete<CaptureDeviceNames>(
        "uniqueID\" IS NOT NULL OR \"uniqueID", CoreDataController::Comparison::equal, "x"));
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), size_t(hostile.size()));
}

TEST_F(CoreDataControllerTest, AStoreThatCannotOpenLeavesTheFileAndRunsInMemory)
{
    struct Case {
        const char* name;
        // Runs before the controller is made, on a fresh temporary folder, and puts the file
        // system into the state the case is about.
        std::function<QString(const QString&)> prepare; // returns the documents folder
        DatabaseError error;
        const char* message;
        AlertStyle style = AlertStyle::critical;
    };
    const QByteArray garbage("This is not a database, but the user's file all the same.\n");
    // A Quorlane stopped in the middle of making the store: it keeps its lock, which even bars reading.
    std::unique_ptr<RawConnection> holder;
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
                // Repeated 200 times, the text is far longer than the 100-byte header of an SQLite
                // file, so it is rejected for its content. It is compared with the file again
                // after the run.
                file.write(garbage.repeated(200));
                return root + "/Documents";
            },
            DatabaseError::storeNotAdded, "unable to write to your Documents folder" },
        { "store held by a stopped Quorlane",
            [&](const QString& root) {
                QDir(root).mkpath("Documents/Quorlane Data");
                QFile file(root + "/Documents/Quorlane Data/Quorlane.sqlite");
                file.open(QIODevice::WriteOnly);
                file.close();
                // The empty file is made first because RawConnection does not create one. The
                // holder outlives prepare(), so its exclusive transaction is still open when the
                // controller tries to open the store.
                holder = std::make_unique<RawConnection>(file.fileName());
                EXPECT_TRUE(holder->execute(
                    "BEGIN EXCLUSIVE; CREATE TABLE Notes (text TEXT); INSERT INTO Notes VALUES ('held');"));
                return root + "/Documents";
            },
            DatabaseError::storeInUse, "in use by another Quorlane that does not answer", AlertStyle::warning },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir root;
        // The list is shared by all cases, and the check below expects exactly one alert for each.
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
        // Three times the save delay of 50 ms: a save that was not dropped would have been counted
        // by then.
        spinEventLoop(150);
        EXPECT_EQ(database->saveCount(), 0);
        ASSERT_EQ(alerts->size(), 1u);
        EXPECT_EQ((*alerts)[0].style, testCase.style);
        EXPECT_EQ((*alerts)[0].message, database->storeError()->localizedDescription());
        // Closed before the files are examined, so the checks below also cover what closing might
        // write.
        database.reset();

        if (testCase.error == DatabaseError::storeNotAdded) {
            QFile file(root.path() + "/Documents/Quorlane Data/Quorlane.sqlite");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), garbage.repeated(200));
        }
        // Set by the last case alone; the others skip this block.
        if (holder) {
            // Nothing was written beside the holder's transaction, which still lands whole.
            ASSERT_TRUE(holder->execute("COMMIT"));
            holder.reset();
            RawConnection file(root.path() + "/Documents/Quorlane Data/Quorlane.sqlite");
            EXPECT_EQ(file.integer("SELECT count(*) FROM Notes"), 1);
            // The version was not raised, so the controller wrote no schema into the file it could
            // not lock.
            EXPECT_EQ(file.integer("PRAGMA user_version"), 0);
            EXPECT_EQ(file.integer("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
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
        // Plain SQLite leaves user_version at 0, so the controller meets a file that has content
        // but no schema of its own.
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
    // Succeeds only if the controller added its own tables beside the existing one.
    EXPECT_TRUE(database->insert(record));
}

TEST_F(CoreDataControllerTest, AVersionOneStoreKeepsItsDeviceListsAndGainsTheirAddresses)
{
    QDir(documents.path()).mkpath("Quorlane Data");
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(storePath()), &db);
        // The two lists as version 1 had them, without a column for addresses and with one row
        // each. The version is set last, so the controller takes the file for an older store and
        // upgrades it.
        sqlite3_exec(db,
            R"(CREATE TABLE "RemoteServerWhiteBlackListItem" ("id" INTEGER PRIMARY KEY, "displayName" TEXT,
                "deviceID" TEXT, "securityRaw" TEXT, "white" INTEGER);
            CREATE TABLE "WebHookWhiteBlackListItem" ("id" INTEGER PRIMARY KEY, "displayName" TEXT, "deviceID" TEXT,
                "white" INTEGER);
            INSERT INTO "RemoteServerWhiteBlackListItem" VALUES (1, 'iPad', 'ipad-1', 'View only', 1);
            INSERT INTO "WebHookWhiteBlackListItem" VALUES (1, 'Mac', 'mac-1', 1);
            PRAGMA user_version = 1;)",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto database = open();
    ASSERT_TRUE(database->isStoreLoaded());
    auto devices = database->fetch<RemoteServerWhiteBlackListItem>();
    ASSERT_TRUE(devices && devices->size() == 1u);
    EXPECT_EQ(devices->front().deviceID, "ipad-1");
    EXPECT_TRUE(devices->front().acceptedAddresses.isEmpty()) << "an entry from before is asked about once";
    devices->front().acceptedAddresses = { "192.168.1.20", "fe80::1" };
    // Writing the list and reading it back in the same order shows that the added column is really
    // used, not just present.
    ASSERT_TRUE(database->update(devices->front()));
    EXPECT_EQ(database->fetch<RemoteServerWhiteBlackListItem>()->front().acceptedAddresses,
        (QStringList { "192.168.1.20", "fe80::1" }));
    const auto macs = database->fetch<WebHookWhiteBlackListItem>();
    ASSERT_TRUE(macs && macs->size() == 1u);
    EXPECT_TRUE(macs->front().acceptedAddresses.isEmpty());
}

TEST_F(CoreDataControllerTest, ANewStoreAndItsFolderAreTheUsersOnly)
{
    auto database = open();
    ASSERT_TRUE(database->isStoreLoaded());
    // Qt reports the access of the current user in bits separate from those of the owner. They are
    // masked out so that the comparison covers owner, group and others, and a bit for group or
    // others fails it.
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(storePath()) & ~userBits, QFile::ReadOwner | QFile::WriteOwner);
    // So are its log and the log's index, made by the first save.
    ASSERT_TRUE(database->usesWriteAheadLog());
    CaptureDeviceNames record { 0, "n", "u" };
    ASSERT_TRUE(database->insert(record));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    // Checked while the store is open, since the last connection to close removes both files.
    for (const char* suffix : { "-wal", "-shm" }) {
        ASSERT_TRUE(QFileInfo::exists(storePath() + suffix)) << suffix;
        EXPECT_EQ(QFile::permissions(storePath() + suffix) & ~userBits, QFile::ReadOwner | QFile::WriteOwner) << suffix;
    }
    // The folder needs the execute bit as well: without it the owner could not reach the files
    // inside.
    EXPECT_EQ(QFile::permissions(QFileInfo(storePath()).path()) & ~userBits,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CoreDataControllerTest, AFailedSaveIsShownOnceAndTheStoreGoesOn)
{
    // Made before the database, because a connection takes the layer that is the default when it
    // opens, and destroyed after it, so the store also closes while the disk is still being
    // watched.
    WatchedDisk disk;
    auto database = open(50);
    CaptureDeviceNames first { 0, "first", "1" };
    ASSERT_TRUE(database->insert(first));
    // The disk fills up only after the insert. The change waits in the open transaction, so the
    // first write to the log, and with it the failure, comes with the save.
    disk.setLogFull(true);
    database->save();
    ASSERT_TRUE(waitUntil([&] { return alerts->size() == 1; }));
    EXPECT_TRUE(database->errorShown());
    EXPECT_EQ((*alerts)[0].style, AlertStyle::informational);
    EXPECT_TRUE((*alerts)[0].message.startsWith("Error saving Core Data: "));
    // A full disk ends the transaction: the alert says so rather than pretend the changes wait.
    EXPECT_TRUE((*alerts)[0].message.contains("changes not yet saved were lost")) << (*alerts)[0].message.toStdString();

    CaptureDeviceNames second { 0, "second", "2" };
    ASSERT_TRUE(database->insert(second));
    database->save();
    // Many times the delay of 50 ms, enough for the attempt to run and fail. The error has been
    // shown once already, so no second alert may follow.
    spinEventLoop(1500); // the second attempt fails too, silently
    EXPECT_EQ(alerts->size(), 1u);
    EXPECT_EQ(database->saveCount(), 0);

    disk.setLogFull(false);
    CaptureDeviceNames third { 0, "third", "3" };
    ASSERT_TRUE(database->insert(third));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    // Only the third record is asked for: the point is that the store takes and commits new
    // changes again after the failures, without being reopened.
    const auto stored = RawConnection(storePath()).integer("SELECT count(*) FROM CaptureDeviceNames WHERE name = 'third'");
    EXPECT_EQ(stored, 1);
}

TEST_F(CoreDataControllerTest, ASaveNeverSyncsTheDiskOnTheMainThread)
{
    // The log store was opened in SetUp, before this layer became the default, so its syncs are
    // not recorded here.
    WatchedDisk disk;
    auto database = open(50);
    ASSERT_TRUE(database->usesWriteAheadLog());
    // Opening and setting up the store may sync on the calling thread. Those syncs are dropped,
    // and only what the saves cause is judged.
    disk.forgetSyncs();
    CaptureDeviceNames record { 0, "left", "usb-1" };
    ASSERT_TRUE(database->insert(record));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    // The first commit into the log syncs its header.
    ASSERT_TRUE(waitUntil([&] { return !disk.syncs().empty(); }));

    // A log grown past its checkpoint size is copied into the file, which is synced.
    CapturePreset large { 0, true, QUuid::createUuid(), "Stadium", QByteArray(6 << 20, 'x'), true, false, "hls", "h264" };
    // The settings of 6 << 20 bytes, or 6 MiB, push the log past the size at which it is copied
    // into the database file, which a small record would not do.
    ASSERT_TRUE(database->insert(large));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 2; }));
    const auto fileSynced = [&] {
        const auto all = disk.syncs();
        return std::any_of(all.begin(), all.end(), [](const auto& sync) { return !sync.log; });
    };
    ASSERT_TRUE(waitUntil(fileSynced));
    // The two waits above have shown at least one sync of the log and one of the file, so this
    // loop cannot pass on an empty list.
    for (const auto& sync : disk.syncs())
        EXPECT_NE(sync.thread, std::this_thread::get_id());
    EXPECT_EQ(RawConnection(storePath()).integer("SELECT count(*) FROM CaptureDeviceNames"), 1);
}

// Another Quorlane stopped with the write lock of the log in hand: reads go on, a change is refused after a bounded
// wait rather than pretend, and once the lock is free changes are taken and saved again.
TEST_F(CoreDataControllerTest, AWriterStoppedWithTheLockHoldsUpChangesOnlyForABoundedWait)
{
    auto database = open(50);
    ASSERT_TRUE(database->usesWriteAheadLog());
    CaptureDeviceNames kept { 0, "left", "usb-1" };
    ASSERT_TRUE(database->insert(kept));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));

    RawConnection stopped(storePath());
    // BEGIN IMMEDIATE takes the write lock at once. The deletion is never committed, so readers
    // must go on seeing the record, as the fetch below checks.
    ASSERT_TRUE(stopped.execute("BEGIN IMMEDIATE; DELETE FROM CaptureDeviceNames;"));
    CaptureDeviceNames refused { 0, "right", "usb-2" };
    EXPECT_FALSE(database->insert(refused));
    EXPECT_EQ(refused.id, 0);
    // The refused insert must leave no half-open change behind, or a later save would count as
    // having something to write.
    EXPECT_FALSE(database->hasChanges());
    const auto read = database->fetch<CaptureDeviceNames>();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().name, "left");
    // The lock is known to be held: the changes queued behind (a start's log lines) fail at once rather than wait
    // a second each.
    EXPECT_TRUE(database->isLockedElsewhere());
    // At a second of waiting for each line, twenty of them would block the caller for twenty
    // seconds. The flag has to stay set through all the refusals for the short way out to hold.
    for (int line = 0; line < 20; ++line) {
        QorlLogging entry { 0, QDateTime::currentDateTime(), "internal", "line" };
        EXPECT_FALSE(database->insert(entry));
        EXPECT_TRUE(database->isLockedElsewhere());
    }

    ASSERT_TRUE(stopped.execute("ROLLBACK"));
    // The same record goes in now. The rollback brought back the deleted row, so the file ends
    // with 1 + 1 = 2.
    ASSERT_TRUE(database->insert(refused));
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 2; }));
    EXPECT_EQ(RawConnection(storePath()).integer("SELECT count(*) FROM CaptureDeviceNames"), 2);
    EXPECT_TRUE(alerts->empty());
}

// What a crash right after a save leaves: the database file and its log, the save in the log alone.
TEST_F(CoreDataControllerTest, AReaderElsewhereDoesNotHoldUpASaveAndACrashAfterItKeepsIt)
{
    auto database = open(50);
    // In SQLite a plain BEGIN takes no snapshot yet; the SELECT after it does, and keeps it until
    // the COMMIT further down.
    RawConnection reader(storePath());
    // The reader's snapshot also keeps the checkpoint from copying the save into the file.
    ASSERT_TRUE(reader.execute("BEGIN; SELECT count(*) FROM CaptureDeviceNames;"));
    for (const char* name : { "left", "right" }) {
        CaptureDeviceNames record { 0, name, name };
        ASSERT_TRUE(database->insert(record));
    }
    database->save();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
    EXPECT_TRUE(alerts->empty());

    QTemporaryDir crashed;
    const QString copy = crashed.filePath("Quorlane.sqlite");
    ASSERT_TRUE(QFile::copy(storePath(), copy));
    // The log is copied as well, but not its index, which SQLite rebuilds from the log when the
    // copy is opened. Both copies are made before the reader commits, while its snapshot still
    // keeps the save out of the main file.
    ASSERT_TRUE(QFile::copy(storePath() + "-wal", copy + "-wal"));
    ASSERT_TRUE(reader.execute("COMMIT"));
    RawConnection afterCrash(copy);
    // Both records come out of the copied log, which SQLite replays on opening, just as it would
    // after a real crash.
    EXPECT_EQ(afterCrash.integer("SELECT count(*) FROM CaptureDeviceNames"), 2);
    EXPECT_EQ(afterCrash.integer("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}

} // namespace
