/*
 * Runs a project's angles on real video files: loading them from the settings, importing files,
 * taking in recordings and writing an editor's changes back. The fixture makes a package folder
 * with a document on it, puts a database and defaults from a temporary folder in place of the
 * shared ones, and answers alerts through `answer`. Imports and recordings finish later on the
 * event loop, so the tests wait for a callback or a change in the model before they look. Many
 * then compare the "angles" and "videos" settings with the model, because a project is loaded from
 * these.
 */
#include "capture/fMP4SegmentationData.h"
#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/playlist/PlaylistTestSupport.h"
#include "video/Angle.h"
#include "video/AngleEditorSession.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "webserver/HLSLive.h"
#include "webserver/StreamStores.h"
#include "widgets/SkinnedAlert.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A project whose package is a real folder with real videos, and whose alerts are answered by `answer`.
struct ProjectAnglesTest : ::testing::Test {
    // Declared first and so destroyed last: the database and the defaults, whose files lie in this
    // folder, are gone before it is deleted.
    QTemporaryDir root;
    QString package;
    QString videos;
    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<UserDefaults> preferences;
    QString source; // a scratch copy of the indexed video, outside the package
    // When empty, the responder presses button 0 of every alert.
    std::function<void(SkinnedAlert&)> answer;
    QStringList alerts;

    void SetUp() override
    {
        // Skipping returns from SetUp() and leaves out the test body, but gtest still calls
        // TearDown(), which therefore has to cope with a null document.
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        ASSERT_TRUE(root.isValid());
        database = std::make_shared<CoreDataController>(root.filePath("Documents"), 0);
        CoreDataController::setShared(database);
        // Becomes the standard defaults before anything is registered or set, so that the values
        // below do not land in the user's own.
        preferences = std::make_shared<UserDefaults>(root.filePath("Quorlane.defaults"));
        UserDefaults::setStandardForTesting(preferences);
        Preferences::registerDefaults();
        // Copying leaves `source` in place, so one test can import it several times. The test for
        // moving sets the other value itself.
        Preferences::set(PreferenceIdentifier::General::moveOrCopyVideo, QStringLiteral("Copy video to project"));
        ASSERT_TRUE(QDir().mkpath(root.filePath("chosen")));
        source = root.filePath("chosen/indexed.mp4");
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), source));
        package = root.filePath("Match.Qorlproject");
        videos = package + "/videos";
        ASSERT_TRUE(QDir().mkpath(videos));
        document = std::make_unique<ProjectDocument>();
        document->setFileUrl(package);
        // The responder holds `this`, so TearDown() has to take it away before the fixture object
        // is gone.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
            else
                alert.pressButton(0);
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        // The document goes while the shared database and defaults are still in place, in case its
        // end needs them.
        document.reset();
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }

    ProjectAngles& projectAngles() { return document->projectAngles(); }
    // Asks the current document on each call, so it stays right in tests that replace `document`.
    // A reference kept across such a change would dangle.
    Angles& angles() { return *projectAngles().angles(); }
    // Puts a file into the package without telling the document, as if it had been there before.
    // The parameter hides the member `source`. QFile::copy() does not overwrite, so a name used
    // twice fails the expectation.
    QString addFile(const QString& source, const QString& name)
    {
        const QString target = QDir(videos).filePath(name);
        EXPECT_TRUE(QFile::copy(source, target));
        return target;
    }
    static QVariantMap entry(const QString& name, double start) { return { { "filename", name }, { "start", start } }; }
    static QVariantMap angleEntry(const QString& uuid, QVariantList videos)
    {
        return { { "uuid", uuid }, { "title", "Cam" }, { "videos", videos }, { "rotateAngle", 0.0 } };
    }
    static QStringList names(const QVariant& list)
    {
        QStringList result;
        for (const QVariant& item : list.toList())
            result.append(item.toString());
        return result;
    }
    // Adds `source` and waits for the copy to report.
    std::optional<DocumentFailure> import(const QString& source, AddVideoFiles::Mode mode)
    {
        bool done = false;
        std::optional<DocumentFailure> failure;
        auto immediate = AddVideoFiles::importVideoFile(
            *document, source, mode, [&](bool, const std::optional<DocumentFailure>& error) {
                failure = error;
                done = true;
            });
        // A failure found at the start is returned directly and ends the import here. Otherwise
        // the outcome comes through the callback.
        if (immediate)
            return immediate;
        // `done` and `failure` live in this stack frame and the callback writes to them, so the
        // wait has to come before the return.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return failure;
    }
};

TEST_F(ProjectAnglesTest, AnOlderProjectsFileListBecomesTheAngleMain)
{
    addFile(MediaFixtures::indexedMp4(), "one.mp4");
    addFile(MediaFixtures::indexedMp4(), "two.mp4");
    // The list holds one file that exists, one that is lost and one with a path in front.
    // "lost.mp4" becomes the one missing file, and "../two.mp4" is looked up as "two.mp4" in the
    // videos folder.
    document->setSetting("videos", QStringList { "one.mp4", "lost.mp4", "../two.mp4" });
    projectAngles().loadAngles();

    ASSERT_EQ(angles().items.size(), 1u);
    const auto& angle = angles().items.front();
    EXPECT_EQ(angle->title, "Main");
    ASSERT_EQ(angle->videos().size(), 2u);
    EXPECT_EQ(angle->videos()[1]->fileName(), "two.mp4"); // only the last component of a stored name counts
    // The older list has no times, so the files are laid end to end: the second starts where the
    // first ends.
    EXPECT_NEAR(angle->videos()[1]->start, angle->videos()[0]->end(), 1e-9);
    EXPECT_EQ(projectAngles().missingFilesCount(), 1);
    // loadAngles() got no function to ask with here, and a missing file then does not stop the
    // loading.
    EXPECT_FALSE(projectAngles().cancelledLoadingDueToMissingFiles());
    // Converted to the "angles" form at once; the older list follows the first angle.
    EXPECT_EQ(document->setting("angles").toList().size(), 1);
    EXPECT_EQ(names(document->setting("videos")), (QStringList { "one.mp4", "two.mp4" }));
    ASSERT_NE(document->currentAngleLayout(), nullptr);
    EXPECT_EQ(document->currentAngleLayout()->title, "Main");
}

TEST_F(ProjectAnglesTest, MissingFilesAreCountedOncePerAngleWhateverTheAnswer)
{
    addFile(MediaFixtures::indexedMp4(), "one.mp4");
    // The first angle is complete and the second lacks both of its videos. That still makes one
    // question and a count of 1, not 2.
    const QVariantList stored { angleEntry("6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11", { entry("one.mp4", 0) }),
        angleEntry("7A2C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E12", { entry("a.mp4", 0), entry("b.mp4", 5) }) };
    for (bool goOn : { true, false }) {
        SCOPED_TRACE(goOn);
        // A new document for each answer, so the second round does not start from the angles and
        // settings of the first.
        document = std::make_unique<ProjectDocument>();
        document->setFileUrl(package);
        document->setSetting("angles", stored);
        document->setSetting("currentAngleLayout", "00000009-0001-0000-0000-000000000009");
        int questions = 0;
        projectAngles().loadAngles([&](const QString&) {
            ++questions;
            return goOn;
        });
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(projectAngles().missingFilesCount(), 1);
        EXPECT_EQ(projectAngles().cancelledLoadingDueToMissingFiles(), !goOn);
        // A yes keeps the angle without files as well; a no leaves only the complete one.
        EXPECT_EQ(angles().items.size(), goOn ? 2u : 1u);
        // A stored layout that no longer exists gives way to the first one, whose identity is stored.
        ASSERT_NE(document->currentAngleLayout(), nullptr);
        EXPECT_EQ(document->currentAngleLayout(), angles().layouts()->firstLayout());
        EXPECT_EQ(document->setting("currentAngleLayout").toString(), "00000001-0001-0000-0000-000000000001");
    }
    // Storing writes the missing videos back unchanged.
    projectAngles().storeAngles();
}

TEST_F(ProjectAnglesTest, TheAnglesSettingRoundTripsThroughThePackageWithMissingVideosKept)
{
    addFile(MediaFixtures::indexedMp4(), "one.mp4");
    // Has a "trimStart", which entry() does not write, to show that the whole stored map survives
    // and not just its name and start.
    const QVariantMap missing { { "filename", "gone.mp4" }, { "start", 30.0 }, { "trimStart", 2.0 } };
    document->setSetting("angles",
        QVariantList { angleEntry("6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11", { entry("one.mp4", 0), missing }) });
    document->setSetting("currentAngleLayout", "00000001-0001-0000-0000-000000000001");
    projectAngles().loadAngles([](const QString&) { return true; });
    EXPECT_EQ(angles().missingVideos, QVariantList { missing });
    projectAngles().storeAngles();

    const QString settings = package + "/project.plist";
    // writeFile() returns a failure or nothing, so nullopt means the file was written.
    ASSERT_EQ(PropertyList::writeFile(settings, document->settings()), std::nullopt);
    auto reopened = std::make_unique<ProjectDocument>();
    reopened->setFileUrl(package);
    // Only "angles" is handed over, read back from disk, so the comparison below covers the
    // property list format as well as the model.
    reopened->setSetting("angles", PropertyList::readFile(settings)->toMap().value("angles"));
    reopened->projectAngles().loadAngles([](const QString&) { return true; });
    const QVariantList written = reopened->projectAngles().angles()->dictionaryRepresentation();
    EXPECT_EQ(written, document->setting("angles").toList());
    EXPECT_EQ(written.front().toMap().value("videos").toList().last().toMap(), missing);
    EXPECT_EQ(reopened->projectAngles().missingFilesCount(), 1);
}

TEST_F(ProjectAnglesTest, StoringListsTheFirstAnglesFilesByStart)
{
    document->setSetting("videos", QStringList { "old.mp4" });
    // With no angle to take names from, storing must not replace the older list with an empty one.
    projectAngles().storeAngles();
    EXPECT_EQ(names(document->setting("videos")), QStringList { "old.mp4" }); // no angle: kept

    // The starts are given as 30, 0 and 10, but the angle keeps its videos sorted, so index 0 is
    // the one at 0 and gets a.mov below. Had the given order been kept, the stored names would
    // come out as b, c, a.
    auto angle = Angle::create(videos, "A", QUuid::createUuid(),
        { AngleVideo::placeholder(30, 5, 0, 0), AngleVideo::placeholder(0, 5, 0, 0),
            AngleVideo::placeholder(10, 5, 0, 0) });
    const QStringList files { "c.mov", "a.mov", "b.mov" };
    angle->videos()[0]->url = videos + "/a.mov";
    angle->videos()[1]->url = videos + "/b.mov";
    angle->videos()[2]->url = videos + "/c.mov";
    angles().append(angle);
    projectAngles().storeAngles();
    EXPECT_EQ(names(document->setting("videos")), (QStringList { "a.mov", "b.mov", "c.mov" }));
}

TEST_F(ProjectAnglesTest, AddingVideosCopiesThemIntoThePackageAndBuildsTheAngles)
{
    // Both names are taken in advance, so the first import has to go on to "indexed-2.mp4".
    addFile(source, "indexed.mp4");
    addFile(source, "indexed-1.mp4");

    // The first file of a project without angles: "Angle 1", under a free name, its layout current.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    ASSERT_EQ(angles().items.size(), 1u);
    EXPECT_EQ(angles().items[0]->title, "Angle 1");
    ASSERT_EQ(angles().items[0]->videos().size(), 1u);
    EXPECT_EQ(angles().items[0]->videos()[0]->fileName(), "indexed-2.mp4");
    EXPECT_TRUE(QFile::exists(videos + "/indexed-2.mp4"));
    EXPECT_TRUE(QFile::exists(source)); // copied, not moved
    ASSERT_NE(document->currentAngleLayout(), nullptr);
    EXPECT_EQ(document->currentAngleLayout()->uuid, angles().layouts()->firstLayout()->uuid);

    // Append: after the end of the first angle's last video.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::append), std::nullopt);
    ASSERT_EQ(angles().items[0]->videos().size(), 2u);
    EXPECT_NEAR(angles().items[0]->videos()[1]->start, angles().items[0]->videos()[0]->end(), 1e-9);
    ASSERT_EQ(import(source, AddVideoFiles::Mode::append), std::nullopt);
    EXPECT_EQ(angles().items[0]->videos().size(), 3u);

    // Replace: the new file alone, at 0; the replaced files stay in the folder.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::replace), std::nullopt);
    ASSERT_EQ(angles().items[0]->videos().size(), 1u);
    EXPECT_EQ(angles().items[0]->videos()[0]->start, 0);
    // The numbers count on over all files in the folder: 2 for the first import, 3 and 4 for the
    // two appends, 5 for this one. Because replaced files stay, their names are not used again.
    EXPECT_EQ(angles().items[0]->videos()[0]->fileName(), "indexed-5.mp4");
    EXPECT_TRUE(QFile::exists(videos + "/indexed-3.mp4"));

    // A second angle is "Angle 2"; the stored settings follow every change.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    ASSERT_EQ(angles().items.size(), 2u);
    EXPECT_EQ(angles().items[1]->title, "Angle 2");
    EXPECT_EQ(document->setting("angles").toList().size(), 2);
    EXPECT_EQ(angles().layouts()->items.size(), 4u);
}

TEST_F(ProjectAnglesTest, AVideosFolderThatLeadsOutOfThePackageTakesNoCopy)
{
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir(videos).removeRecursively());
    // The folder's place is taken by a symbolic link of the same name. Its path still lies in the
    // package, but what is written there would end up in `outside`.
    ASSERT_TRUE(QFile::link(outside, videos));
    const auto refused = import(source, AddVideoFiles::Mode::newAngle);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->localizedDescription().contains("link out of the package"))
        << refused->localizedDescription().toStdString();
    // Hidden entries are listed too, so a temporary file left by a copy that was begun would also
    // show.
    EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(angles().items.empty());
}

TEST_F(ProjectAnglesTest, WithOneAngleTheUserChoosesHowTheVideoIsAdded)
{
    // There has to be one angle before the question has a point: replacing and appending both need
    // something to work on.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    QStringList buttons;
    answer = [&](SkinnedAlert& alert) {
        // The texts are collected before a button is pressed, while the alert is still there.
        // pressButton() goes by position, so the order checked below also gives the numbers 1 and
        // 3 used here their meaning.
        for (QAbstractButton* button : alert.findChild<QDialogButtonBox*>()->buttons())
            buttons.append(button->text());
        alert.pressButton(1); // "Append"
    };
    bool done = false;
    AddVideoFiles::addVideoChoice(*document, source, [&](bool success, const std::optional<DocumentFailure>&) {
        EXPECT_TRUE(success);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(buttons, (QStringList { "Replace", "Append", "Add as new angle", "Cancel" }));
    EXPECT_EQ(angles().items.size(), 1u);
    EXPECT_EQ(angles().items[0]->videos().size(), 2u);

    // "Cancel" adds nothing and is no error.
    answer = [](SkinnedAlert& alert) { alert.pressButton(3); };
    done = false;
    AddVideoFiles::addVideoChoice(*document, source, [&](bool success, const std::optional<DocumentFailure>& error) {
        EXPECT_TRUE(success);
        EXPECT_EQ(error, std::nullopt);
        done = true;
    });
    // Checked without a wait: on "Cancel" the callback has run before addVideoChoice() returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(angles().items[0]->videos().size(), 2u);
}

TEST_F(ProjectAnglesTest, AFileThatIsNoVideoIsRefusedWithTheDocumentError)
{
    // With a first angle in place a refused file leads to one alert. In a project without angles
    // that has unsaved edits, a second one follows about the project itself.
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    // Once, naming the file and the reader's reason: a cut-short video says where its data ends.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        { MediaFixtures::unreadableFile(), "damaged" },
        { MediaFixtures::cutShortMp4(), "of 2.0 s" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_FALSE(c.path.isEmpty());
        // Emptied for each case, so the count of 1 below belongs to this file alone.
        alerts.clear();
        auto failure = import(c.path, AddVideoFiles::Mode::newAngle);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), DocumentError::VideoFileNotValid);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().contains(localizedDescription(DocumentError::VideoFileNotValid)));
        EXPECT_TRUE(alerts.front().contains(QFileInfo(c.path).fileName()));
        EXPECT_TRUE(alerts.front().contains(c.reason)) << alerts.front().toStdString();
        // Goes with the single alert counted above: the failure carries the note that the user has
        // seen it.
        EXPECT_TRUE(failure->wasShown());
        EXPECT_EQ(angles().items.size(), 1u);
        // The copying state has to be off again after a refusal as well, not just after a success.
        EXPECT_FALSE(projectAngles().isCopyingOrMoveing());
    }

    // A project without a package has nowhere to put the file.
    ProjectDocument untitled;
    auto immediate
        = AddVideoFiles::importVideoFile(untitled, MediaFixtures::indexedMp4(), AddVideoFiles::Mode::newAngle);
    ASSERT_TRUE(immediate.has_value());
    EXPECT_EQ(immediate->code(), DocumentError::FileDoesNotExists);
}

TEST_F(ProjectAnglesTest, MovingTakesTheChosenFileIntoThePackage)
{
    Preferences::set(PreferenceIdentifier::General::moveOrCopyVideo, QStringLiteral("Move video to project"));
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    EXPECT_FALSE(QFile::exists(source));
    // The folder was empty, so the file keeps its own name and gets no number.
    EXPECT_TRUE(QFile::exists(videos + "/indexed.mp4"));
    // The ".partial" name must not be left behind beside the finished file.
    EXPECT_FALSE(QFile::exists(videos + "/indexed.mp4.partial"));
}

TEST_F(ProjectAnglesTest, RecordingsJoinTheirEngineAngleOrMakeANewOne)
{
    addFile(MediaFixtures::indexedMp4(), "capture-1.mov");
    addFile(MediaFixtures::indexedMp4(), "capture-2.mov");
    addFile(MediaFixtures::indexedMp4(), "capture-3.mov");
    // After the file's name in the videos folder come an optional title for a new angle, the index
    // of the angle the recording belongs to, and the offset that becomes trimStart. A fifth
    // argument, used further down, is the start time.
    projectAngles().appendAngleAsync("capture-1.mov", std::nullopt, 0, 0);
    // The first angle has to exist before the next two calls, because capture-3 is to join it at
    // index 0.
    ASSERT_TRUE(waitUntil([&] { return angles().items.size() == 1; }));
    EXPECT_EQ(angles().items[0]->title, "Angle 1");
    projectAngles().appendAngleAsync("capture-2.mov", QStringLiteral("Tribune"), 1, 0);
    projectAngles().appendAngleAsync("capture-3.mov", std::nullopt, 0, 0.5);
    ASSERT_TRUE(waitUntil([&] { return angles().items.size() == 2 && angles().items[0]->videos().size() == 2; }));
    EXPECT_EQ(angles().items[1]->title, "Tribune");
    const auto& joined = angles().items[0]->videos()[1];
    EXPECT_EQ(joined->trimStart, 0.5); // the camera's offset
    EXPECT_NEAR(joined->start, 2.0, 0.05); // at the end of the longest angle when it was added
    EXPECT_EQ(document->setting("angles").toList().size(), 2);

    // An unfinished recording leaves every angle that has it at once, and the stored project with it.
    ASSERT_TRUE(names(document->setting("videos")).contains("capture-3.mov"));
    // The extra "/./" shows that paths are compared in their cleaned form: this one still finds
    // videos/capture-3.mov.
    projectAngles().removeAngleVideos(videos + "/./capture-3.mov");
    EXPECT_EQ(angles().items[0]->videos().size(), 1u);
    EXPECT_FALSE(names(document->setting("videos")).contains("capture-3.mov"));
    projectAngles().removeAngleVideos(videos + "/nothing.mov");
    // Removing an unknown file must change nothing, so the event loop gets a moment in which a
    // late change would show.
    spinEventLoop(50);
    EXPECT_EQ(angles().allVideos().size(), 2u);
}

// A camera that came after the recording started: its file lies where its first picture belongs on the clock, also
// as its angle's first video, and moves where the recording places it again, whether its append has landed or not.
TEST_F(ProjectAnglesTest, ALateRecordingLiesWhereTheRecordingPlacesIt)
{
    addFile(MediaFixtures::indexedMp4(), "capture-1.mov");
    addFile(MediaFixtures::indexedMp4(), "capture-2.mov");
    // An angle without videos is there already, so the recording becomes its first video. Its
    // start must come from the last argument, 7.5, and not from the angle's end.
    angles().append(Angle::create(videos, QStringLiteral("Tribune"), QUuid::createUuid()), false);
    projectAngles().appendAngleAsync("capture-1.mov", std::nullopt, 0, 0, 7.5);
    ASSERT_TRUE(waitUntil([&] { return angles().items[0]->videos().size() == 1; }));
    EXPECT_DOUBLE_EQ(angles().items[0]->videos()[0]->start, 7.5);
    projectAngles().placeRecording(videos + "/capture-1.mov", 0, 8.0);
    // Read straight after the call: a video that is already in its angle moves at once.
    EXPECT_DOUBLE_EQ(angles().items[0]->videos()[0]->start, 8.0);
    // Placed again while its append is on its way: it lands where it was placed last.
    projectAngles().appendAngleAsync("capture-2.mov", std::nullopt, 0, 0, 20.0);
    projectAngles().placeRecording(videos + "/capture-2.mov", 0, 21.0);
    ASSERT_TRUE(waitUntil([&] { return angles().items[0]->videos().size() == 2; }));
    EXPECT_DOUBLE_EQ(angles().items[0]->videos()[1]->start, 21.0);
    // The settings must have the corrected start too, not the 20.0 that the append was queued
    // with. A missing entry would read as 0 here and fail the check instead of crashing.
    const QVariantList stored = document->setting("angles").toList().value(0).toMap().value("videos").toList();
    EXPECT_DOUBLE_EQ(stored.value(1).toMap().value("start").toDouble(), 21.0);
}

// A recording discarded right after it started, while its append still waits to probe the file, leaves no video
// in any angle; a recording after it is added as before.
TEST_F(ProjectAnglesTest, ARecordingDiscardedBeforeItsAppendLandsLeavesNoVideo)
{
    addFile(MediaFixtures::indexedMp4(), "capture-1.mov");
    addFile(MediaFixtures::indexedMp4(), "capture-2.mov");
    addFile(MediaFixtures::indexedMp4(), "capture-3.mov");
    projectAngles().appendAngleAsync("capture-1.mov", std::nullopt, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return angles().items.size() == 1; }));
    // No event loop runs between the two calls, so the removal comes while the append has not yet
    // reached the angles.
    for (const char* name : { "capture-2.mov", "capture-3.mov" }) {
        projectAngles().appendAngleAsync(QString::fromLatin1(name), std::nullopt, 0, 0);
        projectAngles().removeAngleVideos(videos + "/" + name);
    }
    // The same file is added again after it was discarded. The removal must cancel only the append
    // queued before it, not every later one for that path.
    projectAngles().appendAngleAsync("capture-3.mov", QStringLiteral("Later"), 1, 0);
    ASSERT_TRUE(waitUntil([&] { return angles().items.size() == 2; }));
    // Gives a discarded append the time to land wrongly, which the counts below would then show.
    spinEventLoop(50);
    EXPECT_EQ(angles().items[0]->videos().size(), 1u);
    ASSERT_EQ(angles().items[1]->videos().size(), 1u);
    EXPECT_EQ(angles().items[1]->videos()[0]->url, videos + "/capture-3.mov");
}

} // namespace

namespace {

TEST_F(ProjectAnglesTest, AFailedFirstVideoDoesNotSilentlyDropAProjectWithUnsavedEdits)
{
    // The unsaved change is what makes the project ask before it goes; without one there would be
    // nothing for the user to lose.
    document->updateChangeCount(Document::ChangeType::changeDone);
    int shown = 0;
    answer = [&](SkinnedAlert& alert) {
        ++shown;
        alert.pressButton(shown == 1 ? 0 : 1); // "Ok" to the error, "No" to removing the project
    };
    auto failure = import(MediaFixtures::unreadableFile(), AddVideoFiles::Mode::newAngle);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), DocumentError::VideoFileNotValid);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[1].contains("not saved"));
    EXPECT_FALSE(document->isClosed());
    // "No" keeps both the open document and its folder on disk.
    EXPECT_TRUE(QFileInfo(package).isDir());
}

TEST_F(ProjectAnglesTest, AMovedPackageTakesItsVideosAlong)
{
    ASSERT_EQ(import(source, AddVideoFiles::Mode::newAngle), std::nullopt);
    const QString moved = root.filePath("Moved.Qorlproject");
    // The save the import asked for is written first: moved away under it, it would fail, and its alert would
    // come in whichever test runs by then. The document then follows its package, as when the file is moved under
    // an open project.
    document->waitForPendingWrites();
    ASSERT_TRUE(QDir().rename(package, moved));
    document->setFileUrl(moved);
    // Takes the package folder, not the videos folder: the angle's own folder and each video's
    // path are built from it again.
    angles().relocateVideos(moved);
    const auto& video = angles().items[0]->videos()[0];
    EXPECT_EQ(video->url, moved + "/videos/indexed.mp4");
    EXPECT_EQ(angles().items[0]->url, moved + "/videos");
    // The new path alone is not enough. The asset, duration and size show that the file can be
    // read at its new place.
    ASSERT_NE(video->asset, nullptr);
    EXPECT_NEAR(video->originalDuration, 2.0, 0.05);
    EXPECT_GT(video->filesize, 0);
}

} // namespace

namespace {

// A recording's part store joins the video of its file once the recording's append placed it; only while a remote
// server runs does the angle get a live stream.
TEST_F(ProjectAnglesTest, ALivePartStoreJoinsItsRecordingAndStreamsWithARemoteServer)
{
    addFile(MediaFixtures::indexedMp4(), "capture-1.mov");
    const QString recording = videos + "/capture-1.mov";
    const auto store = fMP4SegmentationData::initWithURL(QByteArray(8, 'i'), recording);
    const auto stores = StreamStores::create();
    projectAngles().appendAngleAsync("capture-1.mov", std::nullopt, 0, 0);
    // Two layers, because two things have to be told apart: an empty optional means the callback
    // has not run, and a null pointer inside it means it ran and there is no stream.
    std::optional<std::shared_ptr<HLSLive>> stream;
    document->segmentationDataCreated(
        store, recording, [&](std::shared_ptr<HLSLive> made) { stream = made; }, stores);
    ASSERT_TRUE(waitUntil([&] { return stream.has_value(); }));
    EXPECT_FALSE(*stream);
    ASSERT_EQ(angles().items.size(), 1u);
    // The part store joins the video even when no server runs; only the stream is left out.
    EXPECT_EQ(angles().items[0]->videos().back()->segmentationData, store);
    EXPECT_TRUE(stores->hlsLive.isEmpty());

    const auto server = std::make_shared<RecordingServer>();
    document->remoteDispatch()->setRemoteServer(server);
    // Emptied before each new report, or the wait below would end at once on the earlier answer.
    stream.reset();
    // The same store is reported a second time. It already belongs to the video, and now that a
    // server is set it gets its stream.
    document->segmentationDataCreated(
        store, recording, [&](std::shared_ptr<HLSLive> made) { stream = made; }, stores);
    ASSERT_TRUE(waitUntil([&] { return stream.has_value(); }));
    ASSERT_TRUE(*stream);
    EXPECT_EQ((*stream)->segmentationData(), store);
    // Streams are kept under a key made from the document's uuid.
    EXPECT_TRUE(stores->hlsLive.get(StreamStores::key(document->uuid())));
    // The companion apps are told to reload their live feed.
    EXPECT_EQ(server->log, QStringList { QStringLiteral("broadcast 904") });

    // A store reported before its recording's append was queued waits for the append, then streams.
    addFile(MediaFixtures::indexedMp4(), "capture-2.mov");
    const QString second = videos + "/capture-2.mov";
    const auto early = fMP4SegmentationData::initWithURL(QByteArray(8, 'i'), second);
    stream.reset();
    document->segmentationDataCreated(
        early, second, [&](std::shared_ptr<HLSLive> made) { stream = made; }, stores);
    // The attach has looked for the video: its turn on the queue and then on the main thread are over.
    projectAngles().appendAngleQueue().sync([] { });
    bool looked = false;
    runOnMain([&] { looked = true; });
    ASSERT_TRUE(waitUntil([&] { return looked; }));
    // No answer at all, in contrast to the null stream given without a server: the request is
    // still waiting for its video.
    EXPECT_FALSE(stream.has_value());
    projectAngles().appendAngleAsync("capture-2.mov", std::nullopt, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return stream.has_value(); }));
    ASSERT_TRUE(*stream);
    EXPECT_EQ(angles().items[0]->videos().back()->segmentationData, early);
    // The server is a local of this test, so the document lets go of it before the test ends.
    document->remoteDispatch()->setRemoteServer(nullptr);
}

TEST_F(ProjectAnglesTest, TheAngleEditorsWriteBackIsOneUndoStep)
{
    addFile(MediaFixtures::indexedMp4(), "one.mp4");
    addFile(MediaFixtures::indexedMp4(), "two.mp4");
    auto first = angleEntry("6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11", { entry("one.mp4", 0) });
    auto second = angleEntry("0B7A4F52-1E9B-4F6A-8D7E-3C2B1A0F9E88", { entry("two.mp4", 1) });
    second.insert("title", "Wide");
    document->setSetting("angles", QVariantList { first, second });
    projectAngles().loadAngles([](const QString&) { return true; });
    ASSERT_EQ(angles().items.size(), 2u);
    const auto projectAnglesObject = projectAngles().angles();

    AngleEditorSession editor(angles(), videos);
    // The indexes below are those after this move: "Wide" is 0 and "Cam" is 1. So the renaming
    // turns "Cam" into "Tribune", and the nudge takes the start of two.mp4 from 1 to 1.5.
    editor.moveAngle(1, 0);
    editor.renameAngle(1, "Tribune");
    editor.nudgeVideo(editor.angle(0)->videos()[0], 0.5);
    // Earlier steps are cleared, so that canUndo() further down can prove that the write-back made
    // exactly one.
    document->undoManager()->removeAllActions();
    projectAngles().replaceAngles(editor.dictionaries());

    // The same model object, with the edited angles, stored and settled.
    ASSERT_EQ(projectAngles().angles(), projectAnglesObject);
    ASSERT_EQ(angles().items.size(), 2u);
    EXPECT_EQ(angles().items[0]->title, "Wide");
    EXPECT_EQ(angles().items[1]->title, "Tribune");
    EXPECT_DOUBLE_EQ(angles().items[0]->videos()[0]->start, 1.5);
    // The new angles have to point back to the model that now owns them.
    EXPECT_EQ(angles().items[0]->angles.lock(), projectAnglesObject);
    // The nudged video starts at 1.5 and lasts about 2 seconds, which puts the end at 3.5.
    EXPECT_DOUBLE_EQ(angles().duration(), 3.5);
    EXPECT_EQ(document->setting("angles").toList(), angles().dictionaryRepresentation());
    ASSERT_NE(document->currentAngleLayout(), nullptr);
    // The angles were built anew, so the current layout must be one that they still list.
    EXPECT_NE(angles().layouts()->layout(document->currentAngleLayout()->uuid), nullptr);

    ASSERT_TRUE(document->undoManager()->canUndo());
    document->undoManager()->undo();
    // One undo takes back the move, the new title and the nudge together, in the settings and in
    // the model: "Cam" is first again and two.mp4 starts at 1.
    EXPECT_EQ(document->setting("angles").toList().value(0).toMap().value("title"), "Cam");
    EXPECT_EQ(angles().items[0]->title, "Cam");
    EXPECT_DOUBLE_EQ(angles().items[1]->videos()[0]->start, 1);
    EXPECT_FALSE(document->undoManager()->canUndo());
    document->undoManager()->redo();
    EXPECT_EQ(angles().items[1]->title, "Tribune");
}

} // namespace
