/*
 * Closes projects built in a temporary folder and checks which files of the package survive. The
 * fixture makes a one-second clip with ffmpeg, and a helper imports it into a saved package and
 * reopens that package, so each test that needs an angle with a video starts from files on disk.
 * The tests then put extra files beside the used video, close the document and look at the folder,
 * the Trash, the banner text or the posted notification. Alerts are answered by a responder
 * installed for the length of a test.
 */
#include "tests/project/ProjectPackageSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "services/CoreDataController.h"
#include "services/TrashFiles.h"
#include "services/UserNotifications.h"
#include "tests/common/TestSupport.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

struct ProjectClosing : ::testing::Test {
    // Declared before the database because members are destroyed in reverse order: the fixture
    // lets go of the database first, and the folder holding its files is removed last.
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    QString clip;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        registerProjectType();
        database = std::make_shared<CoreDataController>(folder.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
        // Presses the first button of an alert from the event loop, after the responder has
        // returned. With the alert as the timer's context, the press is dropped if the alert is
        // destroyed first.
        SkinnedAlert::setTestResponder(
            [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); }); });
        clip = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=24", "-c:v", "libx264",
                "-pix_fmt", "yuv420p", clip });
        // A skip here keeps the test body from running, but TearDown still runs, so the shared
        // state set above is reset either way.
        if (!ffmpeg.waitForFinished(scaledMs(30000)) || ffmpeg.exitCode() != 0)
            GTEST_SKIP() << "the ffmpeg program could not make a video";
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        CoreDataController::setShared(nullptr);
    }

    // A saved package whose one angle plays the clip, reopened as the user opens it.
    Opened packageWithOneVideo(const QString& name)
    {
        const QString package = folder.filePath(name);
        {
            // The inner scope destroys this document before the package is opened again, so the
            // returned one is built from what was saved.
            ProjectDocument document;
            populate(document, 2);
            EXPECT_FALSE(saveAs(document, package).has_value());
            // The import may move its file into the package; the clip stays for the test's own copies.
            const QString imported = folder.filePath(QStringLiteral("import.mp4"));
            EXPECT_TRUE(QFile::copy(clip, imported));
            // The callback writes to this local by reference, so the wait below must see it set
            // before the scope ends. Saving after the wait puts the new angle into the package.
            bool done = false;
            const auto failure = AddVideoFiles::importVideoFile(document, imported, AddVideoFiles::Mode::newAngle,
                [&](bool, const std::optional<DocumentFailure>&) { done = true; });
            EXPECT_FALSE(failure.has_value());
            EXPECT_TRUE(waitUntil([&] { return done; }));
            EXPECT_FALSE(save(document).has_value());
            document.close();
        }
        return open(package);
    }

    // Whether a file of that name went to a Trash: the user's own, or the one at the top of the temporary
    // folder's file system.
    static bool isInTrash(const QString& fileName)
    {
        // Compares by prefix, without the last extension, because a Trash may rename a file whose
        // name is already taken: "stray.mp4" is looked for as "stray". The iterator does not
        // descend, so a file inside a trashed folder is not found by its own name.
        const QStringList trashes { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/Trash/files"),
            QStorageInfo(QDir::tempPath()).rootPath() + QStringLiteral("/.Trash-%1/files").arg(::getuid()) };
        for (const QString& trash : trashes) {
            QDirIterator entries(trash, QDir::AllEntries | QDir::NoDotAndDotDot);
            while (entries.hasNext())
                if (QFileInfo(entries.next()).fileName().startsWith(QFileInfo(fileName).completeBaseName()))
                    return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ProjectClosing, UnusedVideosGoToTheTrashAndUsedOnesStay)
{
    Opened opened = packageWithOneVideo(QStringLiteral("Clean.Qorlproject"));
    ASSERT_TRUE(opened.document);
    ProjectDocument& document = *opened.document;
    ASSERT_EQ(document.angles()->videoURLs().size(), 1);
    const QString used = document.angles()->videoURLs().front();
    const QString videos = document.videosFolder();
    // The random id keeps the prefix search from matching a file that an earlier run left in the
    // Trash.
    const QString stray = videos + QStringLiteral("/stray-take-%1.mp4").arg(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QFile::copy(clip, stray));
    QDir().mkpath(videos + QStringLiteral("/leftovers"));
    ASSERT_TRUE(QFile::copy(clip, videos + QStringLiteral("/leftovers/inner.mp4")));
    QDir().mkpath(document.fileUrl() + QStringLiteral("/segmentationData"));

    // The notice of the first project's close comes a second after it: a timer due later fires after it.
    bool firstNoticeDone = false;
    QTimer::singleShot(1500, [&] { firstNoticeDone = true; });
    ASSERT_TRUE(waitUntil([&] { return firstNoticeDone; }));
    // Counting starts after the helper's own close has posted its notice, so the count of 1
    // expected below belongs to this document alone.
    int openDocumentsChanges = 0;
    const auto token
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::openDocumentsChanges),
            nullptr, [&](const Notification&) { ++openDocumentsChanges; });
    document.close();
    // The second call checks that closing again is harmless: the notice must still come once.
    document.close();
    EXPECT_TRUE(document.isClosing());
    EXPECT_TRUE(QFileInfo(used).isFile()) << "a video an angle uses stays";
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_TRUE(isInTrash(stray)) << "moved to the Trash, not deleted";
    EXPECT_FALSE(QFileInfo::exists(videos + QStringLiteral("/leftovers"))) << "a folder goes as a whole";
    EXPECT_FALSE(QFileInfo::exists(document.fileUrl() + QStringLiteral("/segmentationData")));
    EXPECT_TRUE(QFileInfo(document.fileUrl() + QStringLiteral("/project.plist")).isFile());
    EXPECT_TRUE(waitUntil([&] { return openDocumentsChanges == 1; })) << "posted once, a second later";
    // Waits longer than the one-second delay, so a second notice from the repeated close would
    // arrive in time to be counted.
    spinEventLoop(1200);
    EXPECT_EQ(openDocumentsChanges, 1);
    // The observer refers to a local counter, so it must be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

// Where the Trash cannot take a file (shared and removable folders often have none), the clean-up keeps it where
// it is and the banner says where it stays.
TEST_F(ProjectClosing, WithoutATrashAnUnusedVideoStaysAndTheBannerSaysWhere)
{
    Opened opened = packageWithOneVideo(QStringLiteral("NoTrash.Qorlproject"));
    ASSERT_TRUE(opened.document);
    ProjectDocument& document = *opened.document;
    const QString videos = document.videosFolder();
    const QString stray = videos + QStringLiteral("/stray.mp4");
    ASSERT_TRUE(QFile::copy(clip, stray));
    // The refusal outlives the document, so it is switched off right after the close. No assertion
    // stands between the two calls that could return early and leave it on for later tests.
    refuseTrashForTesting(true);
    document.close();
    refuseTrashForTesting(false);
    EXPECT_TRUE(QFileInfo(stray).isFile()) << "kept, not deleted";
    EXPECT_TRUE(QFileInfo(document.angles()->videoURLs().front()).isFile());
    EXPECT_EQ(UserNotifications::lastTitle(), QStringLiteral("Unused videos were kept"));
    EXPECT_EQ(UserNotifications::lastBody(),
        QStringLiteral("1 videos that no angle uses could not be moved to the Trash. They stay in %1.")
            .arg(QDir(videos).absolutePath()));
}

TEST_F(ProjectClosing, AProjectWithAMissingVideoKeepsEveryFileOfItsFolder)
{
    Opened first = packageWithOneVideo(QStringLiteral("Missing.Qorlproject"));
    ASSERT_TRUE(first.document);
    const QString package = first.document->fileUrl();
    const QString used = first.document->angles()->videoURLs().front();
    first.document->close();
    QFile::remove(used);
    // Copied in after the first close, which would itself have moved an unused video to the Trash.
    // The close under test is the one after reopening, when the angle's own file is gone.
    const QString other = package + QStringLiteral("/videos/other.mp4");
    ASSERT_TRUE(QFile::copy(clip, other));

    Opened reopened = open(package);
    ASSERT_TRUE(reopened.document);
    // Confirms that the project noticed the removed file; otherwise the surviving video would
    // prove nothing about this case.
    EXPECT_GT(reopened.document->projectAngles().missingFilesCount(), 0);
    reopened.document->close();
    EXPECT_TRUE(QFileInfo(other).isFile());
}

TEST_F(ProjectClosing, AProjectThatWasNeverSavedClosesWithoutTouchingAnyFolder)
{
    ProjectDocument document;
    populate(document, 1);
    document.close();
    EXPECT_TRUE(document.isClosed());
    // Lists plain files at the top level, so the database's folder does not count and the clip
    // from SetUp is the one expected entry.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "clip.mp4" });
}
