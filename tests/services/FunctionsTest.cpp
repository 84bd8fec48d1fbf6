#include "platform/Alerts.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

namespace {
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Points the user's temporary directory at a folder of the test's own.
struct ScratchFolders : ::testing::Test {
    QTemporaryDir temporary;
    QByteArray savedTemporary = qgetenv("TMPDIR");
    void SetUp() override { qputenv("TMPDIR", temporary.path().toLocal8Bit()); }
    void TearDown() override { qputenv("TMPDIR", savedTemporary); }
};
} // namespace

TEST(Functions, uniqueFileURLNumbersTakenNames)
{
    QTemporaryDir folder;
    const QString path = folder.path();
    EXPECT_EQ(Functions::uniqueFileURL(path, "a.mov"), path + "/a.mov");
    touch(path + "/a.mov");
    touch(path + "/a-1.mov");
    EXPECT_EQ(Functions::uniqueFileURL(path, "a.mov"), path + "/a-2.mov");
    for (int n = 2; n <= 99; ++n)
        touch(path + QString("/a-%1.mov").arg(n));
    const QString random = QFileInfo(Functions::uniqueFileURL(path, "a.mov")).fileName();
    EXPECT_EQ(random.size(), QString("a-xxxx.mov").size()) << random.toStdString();
    EXPECT_TRUE(random.startsWith("a-") && random.endsWith(".mov")) << random.toStdString();
    for (QChar c : random.mid(2, 4))
        EXPECT_TRUE(QString(Functions::randomAlphabet).contains(c));

    // Without an extension the numbered names end in a full stop; the base keeps inner dots.
    touch(path + "/clip");
    EXPECT_EQ(Functions::uniqueFileURL(path, "clip"), path + "/clip-1.");
    touch(path + "/v.1.mp4");
    EXPECT_EQ(Functions::uniqueFileURL(path, "v.1.mp4", 1), path + "/v.1-1.mp4");
    // A name never leads out of the folder.
    EXPECT_EQ(Functions::uniqueFileURL(path, "../../etc/x.mov"), path + "/x.mov");
    EXPECT_EQ(Functions::uniqueFileURL(path, ".."), path + "/file");
}

// To the nearest millisecond of the double, a rounding up carrying into the second, minute and hour.
TEST(Functions, timeString)
{
    const std::vector<std::pair<double, const char*>> cases = {
        { 3723.5, "01:02:03.500" },
        { -1.25, "-00:00:01.250" },
        { 0.0999, "00:00:00.100" },
        { 0.0, "00:00:00.000" },
        { -0.0004, "00:00:00.000" },
        { 2.3, "00:00:02.300" },
        { 3600.2, "01:00:00.200" },
        { 3599.9996, "01:00:00.000" },
        { 59.9996, "00:01:00.000" },
        { 86399.999, "23:59:59.999" },
        { 360000.0, "100:00:00.000" },
        { 1e15, "277777777777:46:40.000" },
        { std::numeric_limits<double>::max(), nullptr },
        { std::numeric_limits<double>::infinity(), "00:00:00.000" },
        { -std::numeric_limits<double>::infinity(), "00:00:00.000" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00:00.000" },
    };
    for (const auto& [seconds, text] : cases) {
        if (!text) {
            EXPECT_TRUE(Functions::timeString(seconds).endsWith(QStringLiteral(".000"))) << seconds;
            continue;
        }
        EXPECT_EQ(Functions::timeString(seconds), text) << seconds;
    }
    // Milliseconds across the first two hours, where a single-precision time is written 1 ms early half the time.
    for (int milliseconds = 0; milliseconds < 2 * 3600 * 1000; milliseconds += 37) {
        const QString text = Functions::timeString(milliseconds / 1000.0);
        const QString expected = QString::asprintf("%02d:%02d:%02d.%03d", milliseconds / 3'600'000,
            milliseconds / 60'000 % 60, milliseconds / 1000 % 60, milliseconds % 1000);
        if (text != expected) {
            ADD_FAILURE() << milliseconds << " ms written " << text.toStdString();
            break;
        }
    }
}

TEST(Functions, randomStringDrawsFromTheAlphabet)
{
    EXPECT_EQ(Functions::randomString(0), "");
    const QString drawn = Functions::randomString(32);
    EXPECT_EQ(drawn.size(), 32);
    for (QChar c : drawn)
        EXPECT_TRUE(QString(Functions::randomAlphabet).contains(c));
    EXPECT_NE(Functions::randomString(32), drawn);
    // Every character of a small alphabet turns up: no index is out of reach.
    const QString few = Functions::randomString(400, "ab\u00e9");
    EXPECT_TRUE(few.contains('a') && few.contains('b') && few.contains(QChar(0xe9)));
}

TEST_F(ScratchFolders, foldersAreCreatedOnDemandAndRemovedByClean)
{
    // This run's own folder in the user's private scratch folder, not the shared temporary folder.
    const QString root = Functions::temporaryItemsURL();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_FALSE(root.startsWith(temporary.path()));
    EXPECT_TRUE(QFileInfo(root).fileName().startsWith(QStringLiteral("TemporaryItems-%1-").arg(getpid())));
    EXPECT_EQ(QFileInfo(root).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString sub = Functions::temporaryItemsURL("Thumbnails");
    EXPECT_EQ(sub, root + "/Thumbnails");
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_EQ(Functions::temporaryItemsURL("../Out"), root + "/Out") << "a sub-folder stays inside";
    const QString cache = Functions::cacheItemsURL();
    EXPECT_EQ(QFileInfo(cache).fileName(), "com.Quorlane.CacheItems");
    EXPECT_TRUE(QFileInfo(cache).isDir());
    touch(sub + "/frame.png");
    touch(cache + "/thumb.png");

    bool called = false;
    Functions::clean([&] { called = true; });
    EXPECT_FALSE(called); // later, on the main thread
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_FALSE(QFileInfo::exists(cache));
    // The next use makes a new folder.
    const QString next = Functions::temporaryItemsURL();
    EXPECT_TRUE(QFileInfo(next).isDir());
    EXPECT_NE(next, root);

    // Nothing to remove: the callback still comes.
    called = false;
    Functions::clean([&] { called = true; });
    EXPECT_TRUE(waitUntil([&] { return called; }));
}

// What another user of the computer may put at the old fixed name in the shared temporary folder: a link to a
// folder of ours, or (where the test may give it away) a folder of theirs. Nothing is written through either, and
// the clean-up follows neither.
TEST_F(ScratchFolders, nothingIsWrittenThroughWhatIsPlantedAtTheOldSharedName)
{
    const QString planted = temporary.path() + "/com.Quorlane.TemporaryItems";
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath("precious.txt"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
    const QString sub = Functions::temporaryItemsURL("QorlWebServer");
    ASSERT_FALSE(sub.isEmpty());
    touch(sub + "/movie.mov");
    EXPECT_FALSE(QFileInfo(sub).canonicalFilePath().startsWith(QFileInfo(elsewhere.path()).canonicalFilePath()));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "precious.txt" });
    bool called = false;
    Functions::clean([&] { called = true; });
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("precious.txt")));
    EXPECT_TRUE(QFileInfo(planted).isSymLink());

    if (geteuid() != 0)
        return; // only the superuser can give a folder away
    ASSERT_TRUE(QFile::remove(planted));
    ASSERT_TRUE(QDir().mkdir(planted));
    ASSERT_EQ(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    touch(Functions::temporaryItemsURL() + "/update.deb");
    EXPECT_TRUE(QDir(planted).isEmpty());
    called = false;
    Functions::clean([&] { called = true; });
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_TRUE(QFileInfo(planted).isDir()) << "another user's folder is left alone";
}

// A program without windows has nobody to ask: questions count as declined, input as cancelled, and
// every completion still runs.
TEST(Functions, alertsWithoutWindowsEndWithoutAButton)
{
    Alerts::install(nullptr);
    QWidget* noWindow = nullptr;
    EXPECT_EQ(Functions::runModalAlert("Keep?", { "Keep", "Delete" }, AlertStyle::critical), ModalResponse::stop);
    EXPECT_FALSE(Functions::confirm("Delete the row?"));
    std::optional<bool> yes;
    Functions::confirmAsync("Replace?", noWindow, [&](bool answer) { yes = answer; });
    EXPECT_EQ(yes, false);
    std::optional<int> answer;
    Functions::showAlertWithButtons("Hot key", { "Use", "Leave" }, AlertStyle::warning, noWindow,
        [&](int chosen) { answer = chosen; });
    EXPECT_EQ(answer, ModalResponse::stop);
    bool shown = false;
    Functions::showMessage("Saved", AlertStyle::informational, noWindow, [&] { shown = true; });
    EXPECT_TRUE(shown);
    std::optional<std::optional<QString>> text;
    Functions::askTextOkCancel("Name?", "Row", false, noWindow, [&](std::optional<QString> given) { text = given; });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, std::nullopt);
    Alerts::install(std::make_unique<SkinnedAlerts>());
}
