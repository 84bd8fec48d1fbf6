/*
 * Drives UserDefaults through its public calls, mostly against a file in a temporary folder, and
 * checks both the answers in memory and what a second store reads from the same path. A read meets
 * two layers: stored values first, then registered defaults, plain or made on demand, which are
 * not saved. Saving happens by synchronize(), in the background or when the store is destroyed, so
 * a test that reopens a file first does one of these or waits. Damaged files are put together by
 * small QDataStream helpers. Observers hear of changes in the value a read would give, whichever
 * layer caused them.
 */
#include "platform/UserDefaults.h"
#include "platform/UserDefaultsFile.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// googletest makes a new fixture for each test, so the folder starts empty and goes away with it.
// Within one test path() stays the same, which lets a second store read what the first one saved.
struct UserDefaultsTest : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath("Quorlane.defaults"); }
};
} // namespace

TEST_F(UserDefaultsTest, registeredDefaultsAnswerUntilSetAndAreNeverWritten)
{
    {
        // The inner block destroys this store before the file is opened again below.
        UserDefaults defaults(path());
        defaults.registerDefaults({ { "skin", "Dark" }, { "crashCounter", qint64(0) }, { "autoUpdates", true } });
        EXPECT_EQ(defaults.stringForKey("skin"), "Dark");
        EXPECT_FALSE(defaults.hasStoredValue("skin"));
        EXPECT_FALSE(defaults.objectForKey("unknown").isValid());
        EXPECT_EQ(defaults.stringForKey("unknown"), std::nullopt);

        defaults.set("skin", "Light");
        defaults.set("crashCounter", 3);
        EXPECT_EQ(defaults.stringForKey("skin"), "Light");
        EXPECT_EQ(defaults.integerForKey("crashCounter"), 3);

        // Both layers merged, the stored value winning: skin and crashCounter come from set(),
        // autoUpdates from the registration, which makes three keys.
        const QVariantMap all = defaults.dictionaryRepresentation();
        EXPECT_EQ(all.value("skin"), "Light");
        EXPECT_EQ(all.value("autoUpdates"), true);
        EXPECT_EQ(all.size(), 3);

        // Removes the stored value alone; the registered "Dark" underneath shows through again.
        defaults.removeObject("skin");
        EXPECT_EQ(defaults.stringForKey("skin"), "Dark");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(path());
    // Nothing is registered with this store, so its map shows purely what the file held: skin was
    // removed and autoUpdates never set, which leaves crashCounter.
    EXPECT_EQ(reopened.dictionaryRepresentation(), (QVariantMap { { "crashCounter", qint64(3) } }));
}

TEST_F(UserDefaultsTest, deferredDefaultsAreMadeOnceWhenOneOfTheirKeysIsFirstRead)
{
    UserDefaults defaults(path());
    // Stored before the deferred registration of the same key, so reading hotKey below is answered
    // without running the maker.
    defaults.set("hotKey", QByteArray("stored"));
    defaults.registerDefaults({ { "skin", "Dark" } });
    // Atomic because the maker runs on whichever reader thread gets there first.
    std::atomic<int> made { 0 };
    // The maker calls back into the store, so it would hang if it were run under a lock that the
    // same thread cannot take twice.
    defaults.registerDeferredDefaults({ "colour", "hotKey" }, [&] {
        ++made;
        // The maker may read the store it is made for.
        EXPECT_EQ(defaults.stringForKey("skin"), "Dark");
        // "other" is a key the registration did not name; it has to be dropped from the result.
        return QVariantMap { { "colour", QByteArray("orange") }, { "hotKey", QByteArray("tab") }, { "other", 1 } };
    });
    EXPECT_EQ(defaults.stringForKey("skin"), "Dark");
    EXPECT_EQ(defaults.dataForKey("hotKey"), QByteArray("stored"));
    EXPECT_EQ(made, 0) << "made although no read needed it";

    // Four threads race for the first read of colour. Each must get the made value, also those
    // that arrive while another thread is still making it, and the count must end at 1.
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] { EXPECT_EQ(defaults.dataForKey("colour"), QByteArray("orange")); });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(made, 1);
    // Only the keys it was registered for.
    EXPECT_EQ(defaults.registeredDefaults(),
        (QVariantMap { { "skin", "Dark" }, { "colour", QByteArray("orange") }, { "hotKey", QByteArray("tab") } }));
    // With the stored bytes gone, hotKey falls back to "tab". That value was made together with
    // colour, so the maker does not run a second time.
    defaults.removeObject("hotKey");
    EXPECT_EQ(defaults.dataForKey("hotKey"), QByteArray("tab"));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(UserDefaults(path()).dictionaryRepresentation().isEmpty()) << "registered values were written";
}

TEST_F(UserDefaultsTest, theLatestRegistrationOfAKeyWinsAndObserversHearOfDeferredOnes)
{
    UserDefaults defaults(path());
    int made = 0;
    // Builds makers that share one counter. The values are copied into the returned function
    // because the parameter is gone by the time the store calls it.
    auto maker = [&made](QVariantMap values) {
        return [&made, values] {
            ++made;
            return values;
        };
    };
    // A plain registration replaces an earlier one of the same key, in any key order.
    defaults.registerDefaults({ { "b", "first" }, { "c", "first" } });
    // Registrations merge key by key: b is in both and takes "second", c is missing here and keeps
    // "first".
    defaults.registerDefaults({ { "a", "second" }, { "b", "second" }, { "d", "second" } });
    EXPECT_EQ(defaults.registeredDefaults(),
        (QVariantMap { { "a", "second" }, { "b", "second" }, { "c", "first" }, { "d", "second" } }));
    // A plain registration after a deferred one replaces it; one before it is replaced.
    defaults.registerDefaults({ { "before", "plain" } });
    // One deferred registration covers both orders: before already has a plain value and loses it,
    // after gets a plain value on the next line and keeps that.
    defaults.registerDeferredDefaults({ "before", "after" }, maker({ { "before", "made" }, { "after", "made" } }));
    defaults.registerDefaults({ { "after", "plain" } });
    // The plain value answers alone, so the maker has not run although it also names this key.
    EXPECT_EQ(defaults.stringForKey("after"), "plain");
    EXPECT_EQ(made, 0);
    EXPECT_EQ(defaults.stringForKey("before"), "made");
    // A deferred registration whose keys were all registered again is never made.
    defaults.registerDeferredDefaults({ "gone" }, maker({ { "gone", "made" } }));
    defaults.registerDeferredDefaults({ "gone" }, maker({ { "gone", "again" } }));
    EXPECT_EQ(defaults.stringForKey("gone"), "again");
    // One run for "before" and one for the second "gone"; a run of the replaced maker would make
    // it 3.
    EXPECT_EQ(made, 2);

    // Observed before or after its registration, a key's deferred default is made then, so changes can be told.
    std::vector<QVariant> heard;
    // The observer comes first here, so the registration itself makes the value and reports
    // "made", a change from no value at all.
    defaults.observe("early", [&heard](const QVariant& value) { heard.push_back(value); });
    defaults.registerDeferredDefaults({ "early" }, maker({ { "early", "made" } }));
    EXPECT_EQ(made, 3);
    defaults.registerDeferredDefaults({ "late" }, maker({ { "late", "made" } }));
    // Here the observer comes second: the value is made now but not reported, since nothing
    // changed. It is needed as the old value for the set and the removal that follow.
    defaults.observe("late", [&heard](const QVariant& value) { heard.push_back(value); });
    EXPECT_EQ(made, 4);
    defaults.set("late", "mine");
    defaults.removeObject("late");
    EXPECT_EQ(heard, (std::vector<QVariant> { "made", "mine", "made" }));
}

TEST_F(UserDefaultsTest, convertsLikeThePlatform)
{
    UserDefaults defaults(path());
    // One stored value and what each getter must turn it into. No string at all (nullopt) is
    // expected for data, lists and dates, which differs from the empty string that "" gives.
    struct Case {
        QVariant value;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        std::optional<QString> asString;
    };
    // Text is read as far as it is a number: "  007 bonds" skips the spaces and gives 7,
    // "-12.5e1x" gives the integer -12, stopping at the point, but the double -125, using the
    // exponent. Integers too large are clamped to the qint64 maximum instead of wrapping. A number
    // is true when it is not zero before truncation, so -0.5 is true with integer 0. A float keeps
    // its short text "0.8" although its double value is slightly more.
    const std::vector<Case> cases = {
        { true, true, 1, 1.0, "1" },
        { false, false, 0, 0.0, "0" },
        { qint64(42), true, 42, 42.0, "42" },
        { qint64(0), false, 0, 0.0, "0" },
        { -7, true, -7, -7.0, "-7" },
        { 2.75, true, 2, 2.75, "2.75" },
        { 5.0, true, 5, 5.0, "5" },
        { -0.5, true, 0, -0.5, "-0.5" },
        { 0.8f, true, 0, double(0.8f), "0.8" },
        { "YES", true, 0, 0.0, "YES" },
        { "yes", true, 0, 0.0, "yes" },
        { "true", true, 0, 0.0, "true" },
        { "1", true, 1, 1.0, "1" },
        { "NO", false, 0, 0.0, "NO" },
        { "false", false, 0, 0.0, "false" },
        { "0", false, 0, 0.0, "0" },
        { "  007 bonds", true, 7, 7.0, "  007 bonds" },
        { "-12.5e1x", true, -12, -125.0, "-12.5e1x" },
        { "99999999999999999999", true, std::numeric_limits<qint64>::max(), 1e20, "99999999999999999999" },
        { "", false, 0, 0.0, "" },
        { QByteArray("\x01\x02"), false, 0, 0.0, std::nullopt },
        { QVariantList { 1, 2 }, false, 0, 0.0, std::nullopt },
        { QDateTime::currentDateTimeUtc(), false, 0, 0.0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " of type " + c.value.typeName());
        // The same key is used for all rows, so each value also has to replace one of another
        // type.
        ASSERT_TRUE(defaults.set("key", c.value));
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble);
        EXPECT_EQ(defaults.stringForKey("key"), c.asString);
    }

    // Typed getters answer only their own kind, and nothing for a missing key.
    defaults.set("key", "text");
    // The key holds text, which these getters do not convert: they answer nullopt, unlike the
    // number getters, which fall back to zero or false.
    EXPECT_EQ(defaults.dataForKey("key"), std::nullopt);
    EXPECT_EQ(defaults.arrayForKey("key"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("key"), std::nullopt);
    EXPECT_EQ(defaults.dateForKey("key"), std::nullopt);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.floatForKey("missing"), 0.0f);
}

TEST_F(UserDefaultsTest, refusesValuesThatAreNoPropertyList)
{
    UserDefaults defaults(path());
    defaults.set("key", "kept");
    EXPECT_FALSE(defaults.set("key", QVariant::fromValue(QPoint(1, 2))));
    // The check goes into containers: one element that cannot be stored refuses the whole list,
    // not just that element.
    EXPECT_FALSE(defaults.set("key", QVariantList { QStringLiteral("fine"), QVariant::fromValue(QPoint(1, 2)) }));
    EXPECT_FALSE(defaults.set("", "no key"));
    // A refused set() leaves the earlier value in place.
    EXPECT_EQ(defaults.stringForKey("key"), "kept");
    // An invalid value removes the key, as storing nothing does.
    EXPECT_TRUE(defaults.set("key", QVariant()));
    EXPECT_FALSE(defaults.hasStoredValue("key"));
}

TEST_F(UserDefaultsTest, valuesSurviveReopeningWithTheirTypes)
{
    // Has milliseconds (535), so a format that rounds to seconds would fail the comparison.
    const QDateTime launch(QDate(2026, 3, 14), QTime(15, 9, 26, 535), Qt::UTC);
    // The length is given because the data has a zero byte in it: 8 letters and 3 bytes make 11,
    // where a plain C string would end after 8.
    const QByteArray archive("bplist00\x00\xff\x10", 11);
    // Picked for what a text-based format tends to lose: the text "12" against a number, float
    // against double, a value beyond 32 bits (1 << 40), empty text, dates with different time
    // zones, and a key with a slash, which QSettings would split into a group.
    const QVariantMap values = {
        { "bool", true },
        { "integer", qint64(1) << 40 },
        { "smallInteger", qint64(7) },
        { "double", 0.1 },
        { "float", 0.8f },
        { "string", "Show highlights in colour" },
        { "numberText", "12" },
        { "empty", "" },
        { "data", archive },
        { "date", launch },
        { "localDate", QDateTime(QDate(2026, 3, 14), QTime(15, 9)) },
        { "offsetDate", QDateTime(QDate(2026, 3, 14), QTime(15, 9), QTimeZone(3600)) },
        { "zonedDate", QDateTime(QDate(2026, 3, 14), QTime(15, 9), QTimeZone("Europe/Paris")) },
        { "list", QVariantList { archive, "a", qint64(2) } },
        { "dictionary", QVariantMap { { "nested", QVariantList { false, 2.5 } } } },
        { "with/slash", "grouped" },
    };
    {
        // There is no synchronize() in this block; the destructor has to bring the values to the
        // file.
        UserDefaults defaults(path());
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(defaults.set(it.key(), it.value())) << it.key().toStdString();
        defaults.set("legacyInt", 5); // an int is kept as a 64-bit integer
    }
    UserDefaults reopened(path());
    const QVariantMap read = reopened.dictionaryRepresentation();
    for (auto it = values.begin(); it != values.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Compared on its own because QVariant equality converts between number types: an int 5
        // equals a qint64 5, so a changed type would go unnoticed.
        EXPECT_EQ(read.value(it.key()).metaType(), it.value().metaType());
        EXPECT_EQ(read.value(it.key()), it.value());
    }
    EXPECT_EQ(read.value("legacyInt").typeId(), QMetaType::LongLong);
    // QDateTime equality compares the moment and not the time zone it is given in, so the UTC mark
    // needs its own check.
    EXPECT_EQ(reopened.dateForKey("date")->timeSpec(), Qt::UTC);
    EXPECT_EQ(reopened.dataForKey("data"), archive);
    EXPECT_EQ(reopened.floatForKey("float"), 0.8f);
}

TEST_F(UserDefaultsTest, writesReachTheFileWithoutAnExplicitSave)
{
    UserDefaults defaults(path());
    defaults.set("userName", "Coach");
    // Written off the main thread, replaced whole: the file has content only once it is written.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path()).size() > 0; }));
    // The first store is still alive, so this value cannot come from a save in its destructor.
    EXPECT_EQ(UserDefaults(path()).stringForKey("userName"), "Coach");
}

TEST_F(UserDefaultsTest, changesMadeWhileTheFileIsWrittenInTheBackgroundAreAllKept)
{
    {
        UserDefaults defaults(path());
        for (int i = 0; i < 200; ++i) {
            defaults.set(QStringLiteral("key%1").arg(i), i);
            // Lets saves start between the writes, at i = 0, 10, 20 and so on, so that later
            // changes arrive while a save may be under way.
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        // Destroyed while saves may still be queued: the last state is written before it goes.
    }
    UserDefaults reopened(path());
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(reopened.integerForKey(QStringLiteral("key%1").arg(i)), i) << i;
}

namespace {
// Gives empty bytes for a file that cannot be opened, so a missing file and an empty one look
// alike here; QFile::exists tells them apart.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // In a helper this assertion leaves just the helper: the test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A value in the file's own layout, written by hand where the writer would refuse it.
QByteArray variantHeader(quint32 type)
{
    // QDataStream starts a QVariant with its type as four bytes and a null flag as one; the
    // value's own bytes have to follow.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << type << qint8(0);
    return bytes;
}

// Four bytes, big-endian, QDataStream's default. The same form serves as the number of entries,
// the length of a list and the byte length of a string.
QByteArray count(quint32 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

QByteArray defaultsFile(const QByteArray& entries, quint32 entryCount = 1)
{
    // The first 8 bytes come from a real empty file, so the start is accepted and the reader gets
    // as far as the damaged entries. The entry count is written separately so that it can be made
    // to lie.
    return UserDefaultsFile::toBytes({}).left(8) + count(entryCount) + entries;
}

QByteArray key(const char* name)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A string is its length in bytes and then UTF-16, so key("skin") takes 4 + 8 = 12 bytes.
    out.setVersion(QDataStream::Qt_6_0);
    out << QString::fromLatin1(name);
    return bytes;
}

const QVariantMap nineSettings = {
    { "skin", "Dark" },
    { "userName", "Coach" },
    { "volumeMainVideo", 0.75 },
    { "crashCounter", qint64(2) },
    { "autoUpdates", true },
    { "recentDocuments", QVariantList { "/home/coach/a.qorl", "/home/coach/b.qorl" } },
    { "window", QVariantMap { { "x", qint64(10) }, { "y", qint64(20) } } },
    { "lastLaunch", QDateTime(QDate(2026, 3, 14), QTime(15, 9), Qt::UTC) },
    { "layout", QByteArray("\x01\x02\x03") },
};
} // namespace

TEST_F(UserDefaultsTest, aDamagedFileIsKeptAsideAndTheDefaultsAreUsed)
{
    // Each level is a list with one element, 9 bytes long, and a single bool sits at the bottom. A
    // reader that calls itself per level without a limit would run out of stack.
    QByteArray deepList;
    for (int i = 0; i < 100000; ++i)
        deepList += variantHeader(QMetaType::QVariantList) + count(1);
    deepList += variantHeader(QMetaType::Bool) + QByteArray(1, '\1');
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Most rows claim far more than they contain, so a reader that reserves memory by the claimed
    // length fails here: 0x0fffffff entries, for instance, with 12 bytes behind them. The point is
    // complete and readable, but of a type the store does not keep. The last two are a good file
    // with one byte too many and with three too few.
    const std::vector<Case> cases = {
        { "text", QByteArray("skin=Dark\n") },
        { "a string longer than the file", defaultsFile(key("skin") + variantHeader(QMetaType::QString) + count(0x7ffffff0)) },
        { "a key longer than the file", defaultsFile(count(0xfffffff0)) },
        { "more entries than bytes", defaultsFile(key("skin"), 0x0fffffff) },
        { "a huge list", defaultsFile(key("list") + variantHeader(QMetaType::QVariantList) + count(0x7fffffff)) },
        { "lists 100,000 deep", defaultsFile(key("deep") + deepList) },
        { "a bit array", defaultsFile(key("bits") + variantHeader(QMetaType::QBitArray) + count(0x7fffffff)) },
        { "an invalid value", defaultsFile(key("none") + variantHeader(QMetaType::UnknownType)) },
        { "a point", defaultsFile(key("point") + variantHeader(QMetaType::QPoint) + count(1) + count(2)) },
        { "bytes after the end", UserDefaultsFile::toBytes(nineSettings) + "x" },
        { "cut short", UserDefaultsFile::toBytes(nineSettings).chopped(3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the name ending in .damaged is still free when the file
        // is put aside.
        QTemporaryDir scratch;
        const QString file = scratch.filePath("Quorlane.defaults");
        writeBytes(file, c.bytes);
        UserDefaults defaults(file);
        defaults.registerDefaults({ { "skin", "Dark" } });
        // One broken entry discards the whole file: no stored value is taken over and the
        // registered default answers.
        EXPECT_EQ(defaults.dictionaryRepresentation(), (QVariantMap { { "skin", "Dark" } }));
        ASSERT_TRUE(defaults.loadProblem());
        EXPECT_TRUE(defaults.loadProblem()->contains("Quorlane.defaults.damaged")) << defaults.loadProblem()->toStdString();
        EXPECT_EQ(fileBytes(file + ".damaged"), c.bytes);
        // The file was moved, not copied, so the next save starts with a free path.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(UserDefaultsTest, oneDamagedByteKeepsTheOldSettingsAndIsNotWrittenOver)
{
    const QByteArray whole = UserDefaultsFile::toBytes(nineSettings);
    // A failed read turns into an empty map here, so it shows up as a mismatch.
    ASSERT_EQ(UserDefaultsFile::read(whole).valueOr({}), nineSettings);
    // Every truncation and every byte turned to 0xff: no crash, and what is read is either a map of the
    // types the store keeps or a damaged file kept aside.
    for (qsizetype at = 0; at < whole.size(); ++at) {
        // Two inputs per position: the file cut off there, and a copy with that one byte replaced.
        // The copy keeps whole unchanged for the next round.
        for (const QByteArray& damaged : { whole.left(at), QByteArray(whole).replace(at, 1, "\xff") }) {
            auto read = UserDefaultsFile::read(damaged);
            if (read) {
                // A damaged byte inside a value may still read as some other value, which is
                // allowed. A map with fewer than the nine entries is not, except for the cut at 0,
                // where the input is empty.
                EXPECT_EQ(read->size(), at == 0 ? 0 : nineSettings.size()) << at;
            }
        }
    }

    QByteArray damaged = whole;
    // Offset 12 follows the 8 bytes of the file's start and the 4 of the entry count. It is the
    // top byte of a big-endian length, which now claims over two billion bytes.
    damaged[12] = char(0x7f); // the first key's length
    writeBytes(path(), damaged);
    {
        UserDefaults defaults(path());
        EXPECT_TRUE(defaults.loadProblem());
        defaults.set("skin", "Light");
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(fileBytes(path() + ".damaged"), damaged);
    EXPECT_EQ(UserDefaults(path()).dictionaryRepresentation(), (QVariantMap { { "skin", "Light" } }));

    // A second damaged file does not replace the first one kept.
    writeBytes(path(), damaged.left(20));
    // Opening is enough to put the file aside; as .damaged is taken, the name gets "-2".
    UserDefaults again(path());
    EXPECT_EQ(fileBytes(path() + ".damaged"), damaged);
    EXPECT_EQ(fileBytes(path() + ".damaged-2"), damaged.left(20));
    // A file that does not exist yet is the normal first start and not a load problem.
    EXPECT_FALSE(UserDefaults(folder.filePath("fresh.defaults")).loadProblem());
}

TEST_F(UserDefaultsTest, theFileAndItsFoldersAreTheUsersOnly)
{
    // Neither config nor Quorlane exists yet, so the store has to create both, with the right
    // permissions.
    const QString nested = folder.filePath("config/Quorlane/Quorlane.defaults");
    {
        UserDefaults defaults(nested);
        defaults.set("userName", "Coach");
        ASSERT_TRUE(defaults.synchronize());
        defaults.set("userName", "Analyst");
        ASSERT_TRUE(defaults.synchronize()); // a replaced file keeps them
    }
    const auto userOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Qt reports the rights of the current user next to those of the owner, so the user bits are
    // masked out. Any bit for group or others makes the comparison fail.
    EXPECT_EQ(QFile::permissions(nested) & ~(QFile::ReadUser | QFile::WriteUser), userOnly);
    for (const char* created : { "config", "config/Quorlane" }) {
        SCOPED_TRACE(created);
        // A folder also needs the execute bit, without which its owner could not reach the files
        // in it.
        EXPECT_EQ(QFile::permissions(folder.filePath(created)) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            userOnly | QFile::ExeOwner);
    }
}

TEST_F(UserDefaultsTest, observersFireOncePerChangeOfTheEffectiveValue)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({ { "skin", "Dark" } });
    std::vector<QVariant> seen;
    int otherKey = 0;
    const auto token = defaults.observe("skin", [&](const QVariant& value) { seen.push_back(value); });
    defaults.observe("other", [&](const QVariant&) { ++otherKey; });

    defaults.set("skin", "Dark"); // stored now, but the value seen is the same
    defaults.set("skin", "Light");
    defaults.set("skin", "Light");
    defaults.removeObject("skin"); // back to the registered default
    defaults.removeObject("skin");
    defaults.set("skin", true); // another type is another value
    defaults.removeObject("skin");
    defaults.registerDefaults({ { "skin", "Blue" } });
    // Eight calls, five reports: storing "Dark" over the same default, repeating "Light" and
    // removing twice are silent, while the new registration is heard because no stored value hides
    // it.
    EXPECT_EQ(seen, (std::vector<QVariant> { "Light", "Dark", true, "Dark", "Blue" }));
    EXPECT_EQ(otherKey, 0);

    defaults.removeObserver(token);
    defaults.set("skin", "Green");
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(UserDefaultsTest, observersOfWritesFromOtherThreadsRunOnTheMainThread)
{
    UserDefaults defaults(path());
    std::vector<QVariant> seen;
    bool allOnMain = true;
    const auto mainThread = std::this_thread::get_id();
    defaults.observe("counter", [&](const QVariant& value) {
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        seen.push_back(value);
    });
    std::thread writer([&] {
        for (qint64 i = 1; i <= 3; ++i)
            defaults.set("counter", i);
        // Repeats the last value; it must not be reported as a fourth change.
        defaults.set("counter", qint64(3));
    });
    // Observers run on the main thread, which is blocked here, so the three changes are delivered
    // later, each with the value it had and not just the latest. It is also why seen needs no
    // lock.
    writer.join();
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    // Gives an unwanted fourth call the time to arrive before the list is compared.
    spinEventLoop(20);
    EXPECT_EQ(seen, (std::vector<QVariant> { qint64(1), qint64(2), qint64(3) }));
    EXPECT_TRUE(allOnMain);
}

TEST_F(UserDefaultsTest, standardStoreCanBeReplacedInTests)
{
    auto replacement = std::make_shared<UserDefaults>(path());
    UserDefaults::setStandardForTesting(replacement);
    UserDefaults::standard().set("userEmail", "a@b.c");
    EXPECT_EQ(replacement->stringForKey("userEmail"), "a@b.c");
    // The replacement holds for the whole process; left in place, later tests would use a store
    // whose folder is gone.
    UserDefaults::setStandardForTesting(nullptr);
    EXPECT_NE(UserDefaults::standard().filePath(), path());
    EXPECT_TRUE(UserDefaults::standard().filePath().endsWith("QuorlaneTests/QuorlaneTests.defaults"));
}

// A write to the real standard store is saved when the application goes away; the
// process must not crash at exit (ctest runs this test in a process of its own).
TEST(UserDefaultsStandard, aPendingWriteIsSavedBeforeTheApplicationGoesAway)
{
    // The current time differs from what an earlier run saved, so there is a change to save each
    // time.
    UserDefaults::standard().set("lastExitCheck", QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(UserDefaults::standard().objectForKey("lastExitCheck").isValid());
}

TEST_F(UserDefaultsTest, removingTheDomainForgetsEveryStoredValueAndTellsWhatChanged)
{
    {
        UserDefaults defaults(path());
        defaults.registerDefaults({ { "skin", "Dark" }, { "crashCounter", qint64(0) } });
        defaults.set("skin", "Light");
        // The int is stored as a 64-bit integer and so equals the registered qint64(0); with its
        // own type it would count as another value.
        defaults.set("crashCounter", 0); // stored, but the same as the default
        defaults.set("UUID", "abc");
        std::vector<QVariant> skins;
        int counters = 0;
        defaults.observe("skin", [&](const QVariant& value) { skins.push_back(value); });
        defaults.observe("crashCounter", [&](const QVariant&) { ++counters; });

        defaults.removePersistentDomain();
        // Of the three stored keys only skin changes what a read gives, from "Light" to "Dark";
        // crashCounter stays 0 and is not reported.
        EXPECT_EQ(skins, (std::vector<QVariant> { "Dark" }));
        EXPECT_EQ(counters, 0);
        EXPECT_FALSE(defaults.hasStoredValue("UUID"));
        EXPECT_EQ(defaults.stringForKey("skin"), "Dark");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(path());
    EXPECT_TRUE(reopened.dictionaryRepresentation().isEmpty());
}
