/*
 * Sends lines through the log functions and checks both ends they reach: Qt's message handler and
 * the store behind QorlLogging. The fixture opens a CoreDataController on a temporary folder,
 * makes it the shared one and installs a handler that records what it is given; TearDown undoes
 * both. The handler sees a line during the call itself, but the stored entry arrives later through
 * the event loop, so tests that log poll with waitUntil before they read the store. Tests that
 * call QorlLogging::insert can read back at once.
 */
#include "services/Logging.h"
#include "services/CoreDataController.h"
#include "services/QorlLogging.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct Line {
    QtMsgType level;
    QString category;
    QString message;
};

// Guards capturedLines, because Qt runs the handler on the thread that logs and one test logs from
// four threads at once.
std::mutex linesMutex;
std::vector<Line> capturedLines;

void captureLine(QtMsgType level, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard lock(linesMutex);
    capturedLines.push_back({ level, QString::fromUtf8(context.category), message });
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        // Lines that earlier tests logged are still queued for the store; they go to theirs.
        QCoreApplication::processEvents();
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        // Emptied before the handler goes in, so nothing appends meanwhile and each test counts
        // its lines from zero.
        capturedLines.clear();
        previousHandler = qInstallMessageHandler(captureLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        CoreDataController::setShared(nullptr);
    }

    static QStringList messages(const std::vector<QorlLogging>& entries)
    {
        QStringList texts;
        for (const auto& entry : entries)
            texts.append(entry.message);
        return texts;
    }

    // Declared before the database, so it is destroyed after it: the folder must still exist while
    // the store closes.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(LoggingTest, ALineGoesToTheSystemLogAndIntoTheStore)
{
    const QDateTime before = QDateTime::currentDateTime();
    logInternal("alpha", "beta");
    {
        // The lock ends with this block. Held into waitUntil, it would deadlock as soon as a
        // message logged there on this thread reached captureLine, which takes the same
        // non-recursive mutex.
        std::lock_guard lock(linesMutex);
        ASSERT_EQ(capturedLines.size(), 1u);
        EXPECT_EQ(capturedLines[0].level, QtInfoMsg);
        EXPECT_EQ(capturedLines[0].category, "internal");
        EXPECT_EQ(capturedLines[0].message, "alpha :: beta");
    }
    ASSERT_TRUE(waitUntil([] { return QorlLogging::fetch("internal").size() == 1; }));
    const QorlLogging entry = QorlLogging::fetch("internal").front();
    EXPECT_EQ(entry.type, "internal");
    EXPECT_EQ(entry.message, "alpha :: beta");
    // One millisecond of slack lets a date that comes back rounded down still pass.
    EXPECT_GE(entry.date, before.addMSecs(-1));
    EXPECT_LE(entry.date, QDateTime::currentDateTime());
    EXPECT_TRUE(QorlLogging::fetch("system").empty());

    // The entry is saved like any other change.
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() == 1; }));
}

TEST_F(LoggingTest, PartsJoinIntoTheFirstPart)
{
    // A missing part leaves no gap and no extra separator, giving "x :: y :: f". An empty list
    // still gets its separator, giving " :: g".
    logInternalParts({ QString("x"), std::nullopt, QString("y") }, "f");
    logInternalParts({}, "g");
    logSystem("PowerManager", "Unable to enable system sleep");
    ASSERT_TRUE(waitUntil([] { return QorlLogging::fetch("internal").size() == 2; }));
    QStringList internal = messages(QorlLogging::fetch("internal"));
    // The two entries may carry the same or different milliseconds, so sorting takes the fetch
    // order out of the comparison.
    internal.sort();
    EXPECT_EQ(internal, QStringList({ " :: g", "x :: y :: f" }));
    ASSERT_TRUE(waitUntil([] { return QorlLogging::fetch("system").size() == 1; }));
    EXPECT_EQ(QorlLogging::fetch("system").front().message, "PowerManager :: Unable to enable system sleep");
    std::lock_guard lock(linesMutex);
    ASSERT_EQ(capturedLines.size(), 3u);
    EXPECT_EQ(capturedLines[2].category, "system");
}

TEST_F(LoggingTest, LinesFromOtherThreadsAreAllStored)
{
    // A reader on its own thread meanwhile; fetches may come from anywhere.
    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done)
            QorlLogging::fetch("system");
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                logSystem(QString("worker %1").arg(t), QString("line %1").arg(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Kept in a variable instead of asserted here: a failed ASSERT would return before
    // reader.join(), and destroying a joinable std::thread ends the process.
    const bool allStored = waitUntil([] { return QorlLogging::fetch("system").size() == 100; });
    done = true;
    reader.join();
    ASSERT_TRUE(allStored);
    const QStringList stored = messages(QorlLogging::fetch("system"));
    EXPECT_TRUE(stored.contains("worker 3 :: line 24"));
    // The 4 × 25 texts all differ, so a set of 100 rules out one line stored twice in place of a
    // lost one.
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), 100);
}

TEST_F(LoggingTest, FetchTakesOneChannelNewestFirst)
{
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
    ASSERT_TRUE(QorlLogging::insert(base, "system", "old"));
    ASSERT_TRUE(QorlLogging::insert(base.addSecs(5), "internal", "other channel"));
    ASSERT_TRUE(QorlLogging::insert(base.addSecs(9), "system", "newest, first written"));
    ASSERT_TRUE(QorlLogging::insert(base.addSecs(9), "system", "newest, second written"));
    ASSERT_TRUE(QorlLogging::insert(base.addSecs(2), "system", "middle"));

    // Dates decide first, at +9, +2 and 0 seconds. The two entries at +9 tie and stay in the order
    // they were written.
    EXPECT_EQ(messages(QorlLogging::fetch("system")),
        QStringList({ "newest, first written", "newest, second written", "middle", "old" }));
    EXPECT_TRUE(QorlLogging::fetch("never used").empty());
}

TEST_F(LoggingTest, PurgeRemovesOnlyEarlierEntriesAndIsSaved)
{
    const QDateTime cut = QDateTime::currentDateTime();
    ASSERT_TRUE(QorlLogging::insert(cut.addSecs(-3600), "internal", "last run"));
    ASSERT_TRUE(QorlLogging::insert(cut.addMSecs(-1), "system", "just before"));
    ASSERT_TRUE(QorlLogging::insert(cut, "internal", "at the cut"));
    ASSERT_TRUE(QorlLogging::insert(cut.addSecs(1), "system", "after"));

    QorlLogging::purge(cut);
    EXPECT_EQ(messages(QorlLogging::fetch("internal")), QStringList({ "at the cut" }));
    EXPECT_EQ(messages(QorlLogging::fetch("system")), QStringList({ "after" }));

    // Saving happens later than the purge. Reopening before the changes are on disk would count
    // entries that are already gone.
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() >= 1 && !database->hasChanges(); }));
    // Both references, the shared one and the fixture's, are dropped before the same folder is
    // opened again.
    CoreDataController::setShared(nullptr);
    database.reset();
    CoreDataController reopened(documents.path());
    EXPECT_EQ(reopened.fetch<QorlLogging>()->size(), 2u);
}

TEST_F(LoggingTest, TheStoreKeepsTheNewestLinesEachCutToItsLength)
{
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
    const qint64 written = QorlLogging::maximumEntries + QorlLogging::trimInterval;
    database->perform([&] {
        for (qint64 line = 1; line <= written; ++line)
            ASSERT_TRUE(QorlLogging::insert(base.addMSecs(line), "internal", QString::number(line)));
    });
    const auto kept = QorlLogging::fetch("internal");
    ASSERT_EQ(qint64(kept.size()), QorlLogging::maximumEntries);
    EXPECT_EQ(kept.front().message, QString::number(written));
    // The oldest lines go first. With a maximum of 10 and an interval of 3, 13 lines would be
    // written and 4 to 13 kept, 4 being 13 - 10 + 1.
    EXPECT_EQ(kept.back().message, QString::number(written - QorlLogging::maximumEntries + 1));
    const auto long_ = QorlLogging::insert(base, "system", QString(QorlLogging::maximumMessageLength + 10, 'x'));
    ASSERT_TRUE(long_);
    // The ellipsis comes on top of the limit, so a cut message is one character longer than
    // maximumMessageLength.
    EXPECT_EQ(long_->message, QString(QorlLogging::maximumMessageLength, 'x') + QChar(0x2026));
}

// A peer's words stand in a line as one line of visible text, and not too much of it.
TEST(EscapedForLog, ControlAndLineBreakingCharactersAreEscapedAndLongTextIsCut)
{
    const struct {
        QString text;
        QString logged;
    } cases[] = {
        { "Bench iPad", "Bench iPad" },
        { "two\nlines\r", "two\\u000alines\\u000d" },
        { QString("bell") + QChar(7) + QChar(0x1b) + "[31m", "bell\\u0007\\u001b[31m" },
        { QString("a") + QChar(0x2028) + QChar(0x202e) + QChar(0x85), "a\\u2028\\u202e\\u0085" },
        { "back\\slash\\u000a", "back\\\\slash\\\\u000a" },
        { "\u00e9t\u00e9 \u6f22\u5b57", "\u00e9t\u00e9 \u6f22\u5b57" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapedForLog(c.text), c.logged) << c.text.toStdString();
    EXPECT_EQ(escapedForLog(QString(300, 'n'), 128), QString(128, 'n') + QChar(0x2026));
}

} // namespace
