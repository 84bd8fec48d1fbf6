/*
 * Drives the video tool windows of a saved project through menu commands, clicks and drops, and
 * checks the result in the model, the stored settings, the alerts and the files on disk. Tests add
 * generated clips as angles, open a window and wait with waitUntil, because checks, repairs, scans
 * and exports end later in the event loop. The fixture's answer decides how the next alert is
 * answered, so it is set before the action that raises one, and the alerts list is counted across
 * a whole test. The health window tests share a second fixture that sorts the clips by file name
 * and runs real repairs, some with replaced file operations. Those operations are static and are
 * reset after each of its tests.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/VideoInformationWindowController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "export/ui/VideoStatesViewController.h"
#include "media/Player.h"
#include "project/AddVideoFiles.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/ColorExtensions.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/Angles.h"
#include "video/AssetChecks.h"
#include "video/ui/AngleVideoFieldColorsViewController.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoInformationMainViewController.h"
#include "video/ui/VideoInformationMenuViewController.h"
#include "video/ui/VideoViewController.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A clip of one flat colour, 160x90 at 25 frames a second. With a key frame at least every 12
// frames, 12 / 25 = 0.48 s, it stays within one key frame a second.
QString plainClip(const QString& name, const QString& color, int seconds)
{
    return MediaFixtures::generated(name,
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=160x90:r=25:d=%2").arg(color).arg(seconds), "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "12" });
}

// A saved project in its real window.
struct VideoToolWindows : SavedProjectWindow {
    // Finds a command by its object name, not its visible text; an unknown name gives nullptr.
    QAction* menuItem(const char* name) const { return window()->findChild<QAction*>(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(VideoToolWindows, videoInformationListsTheAnglesAndShowsTheSelectedVideo)
{
    addAngle(MediaFixtures::mp4WithAudio(), QStringLiteral("wide.mp4"));
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("tight.mp4"));
    QAction* open = menuItem("showVideoInformationWindow");
    ASSERT_NE(open, nullptr);
    open->trigger();
    auto* information = document->findChild<VideoInformationWindowController*>();
    ASSERT_NE(information, nullptr);
    QTreeWidget* outline = information->menuViewController()->outlineView();
    // The rows are waited for, since the outline need not be filled when the command returns.
    ASSERT_TRUE(waitUntil([&] { return outline->topLevelItemCount() == 2; }));
    EXPECT_EQ(outline->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(outline->topLevelItem(1)->childCount(), 1);

    // The first video is selected on opening and shown.
    VideoInformationMainViewController* panel = information->mainViewController();
    ASSERT_EQ(outline->currentItem(), outline->topLevelItem(0)->child(0));
    EXPECT_EQ(outline->currentItem()->text(0), videos().front()->fileName());
    EXPECT_EQ(panel->fieldText("videoCodec"), QStringLiteral("vide/avc1"));
    EXPECT_EQ(panel->fieldText("audioCodec"), QStringLiteral("soun/aac"));
    EXPECT_EQ(panel->fieldText("videoDisplaySize"), QStringLiteral("320x240"));
    screenshot(information->window(), "video-information.png");

    // An angle shows nothing; the other video its own facts.
    outline->setCurrentItem(outline->topLevelItem(1));
    EXPECT_TRUE(panel->fieldText("videoCodec").isEmpty());
    outline->setCurrentItem(outline->topLevelItem(1)->child(0));
    EXPECT_EQ(panel->fieldText("audioCodec"), QStringLiteral("No audio"));

    // Closed, the window lets go; the command builds a new one.
    information->window()->close();
    // Looked up again through the document until it is gone: the controller is the document's
    // child, and its deletion may come after close() has returned. The old pointer must not be
    // used from here on.
    ASSERT_TRUE(waitUntil([&] { return document->findChild<VideoInformationWindowController*>() == nullptr; }));
    open->trigger();
    EXPECT_NE(document->findChild<VideoInformationWindowController*>(), nullptr);
}

namespace {

// The three videos of the health window: one key frame in 30 s, 5 frames a second, and a healthy one.
struct VideoStatesWindow : VideoToolWindows {
    // The pointers are filled by openStates() from the file names. After openStates(false) just
    // the sparse video is set and the other two stay null.
    std::shared_ptr<AngleVideo> sparse;
    std::shared_ptr<AngleVideo> slow;
    std::shared_ptr<AngleVideo> healthy;
    VideoStatesWindowController* states = nullptr;

    void TearDown() override
    {
        // The replaced operations are static and would outlive a test that ended early on a failed
        // ASSERT, so they are reset here too.
        AngleVideoFix::setFileOperations({});
        VideoToolWindows::TearDown();
    }
    // Adds the clips, opens the window by its menu command and returns when each video has a check
    // result. Tests call it first, because the other helpers rely on sparse and states.
    void openStates(bool all = true)
    {
        addAngle(MediaFixtures::keyFramesMp4(30, 720), QStringLiteral("sparse.mp4"));
        if (all) {
            // Five frames a second with a group of 5 gives one key frame each second, so the low
            // frame rate is the single issue of this clip.
            addAngle(MediaFixtures::generated(QStringLiteral("five-fps-8s.mp4"),
                         { "-f", "lavfi", "-i", "testsrc=s=160x120:r=5:d=8", "-c:v", "libx264", "-preset", "ultrafast",
                             "-g", "5", "-pix_fmt", "yuv420p" }),
                QStringLiteral("slow.mp4"));
            addAngle(MediaFixtures::keyFramesMp4(12, 12), QStringLiteral("healthy.mp4"));
        }
        // Matched by name and not by position; a file with another name counts as the healthy one.
        for (const auto& video : videos()) {
            if (video->fileName() == QLatin1String("sparse.mp4"))
                sparse = video;
            else if (video->fileName() == QLatin1String("slow.mp4"))
                slow = video;
            else
                healthy = video;
        }
        ASSERT_TRUE(sparse);
        menuItem("showVideoStatesWindowController")->trigger();
        states = document->findChild<VideoStatesWindowController*>();
        ASSERT_NE(states, nullptr);
        // A check ends in one of two ways, with the success flag or with a list of issues. Waiting
        // for the flag alone would never end for the sparse and the slow video.
        ASSERT_TRUE(waitUntil([&] {
            const auto all = videos();
            return std::all_of(all.begin(), all.end(), [](const auto& video) {
                return video->videoSuccessfullyChecked || !video->foundIssues.empty();
            });
        }, 60000));
        // Lets events still queued after the last check run before a test reads the table.
        spinEventLoop(50);
    }
    VideoStatesViewController* content() const { return states->contentViewController(); }
    QTableWidget* table() const { return content()->tableView(); }
    // The row is the position in the controller's own list. A video that is not listed gives the
    // list's size, one past the last row, where the table has no item.
    int rowOf(const std::shared_ptr<AngleVideo>& video) const
    {
        const auto listed = content()->videoStates();
        return int(std::find(listed.begin(), listed.end(), video) - listed.begin());
    }
    // A click on the row's action image, as the analyst makes it.
    void clickAction(const std::shared_ptr<AngleVideo>& video)
    {
        QTableWidgetItem* item = table()->item(rowOf(video), VideoStatesViewController::actionsColumn);
        ASSERT_NE(item, nullptr);
        // The item's rectangle is in viewport coordinates, so the row is scrolled into view first;
        // otherwise the click could land outside the visible part.
        table()->scrollToItem(item);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualItemRect(item).center());
    }
    QString cell(const std::shared_ptr<AngleVideo>& video, int column) const
    {
        // The table is rebuilt from the videos first, so the text shows their present state, and
        // the row is looked up after that. The video must be listed, as the item is used without a
        // check.
        content()->refresh();
        return table()->item(rowOf(video), column)->text();
    }
    // Taken from the sparse video's present path. It stays right after a repair because the new
    // file lies in the same folder as the old one.
    QString videosFolder() const { return QFileInfo(sparse->url).absolutePath(); }
    QStringList videoFiles() const
    {
        // Sorted by name, so tests can compare with a fixed list. Temporary files of a repair end
        // in .mov too, so one left behind shows up here.
        return QDir(videosFolder()).entryList({ QStringLiteral("*.mp4"), QStringLiteral("*.mov") }, QDir::Files, QDir::Name);
    }
    // Waits for the end of a running repair: a status text.
    void waitForStatus(const std::shared_ptr<AngleVideo>& video)
    {
        // fixError holds the final status of a success as well as of a failure, for example "Fix
        // implemented" or "Cancelled". A value there with tryingToFix off means the repair is
        // over; callers then compare the text.
        ASSERT_TRUE(waitUntil([&] { return video->fixError.has_value() && !video->tryingToFix; }, 120000));
        spinEventLoop(50);
    }
    static QString question(const QString& first)
    {
        // The expected text of a repair question: its first sentence, an empty line and the common
        // warning.
        return first + QStringLiteral("\n\n") + VideoStatesViewController::officialWarning();
    }
};

} // namespace

// The window lists the videos by path with their warnings and a count in its subtitle; one video is repaired from
// its row after a question and all others at once, each new file taking the old one's place under "<name>.mov".
TEST_F(VideoStatesWindow, listsTheIssuesAndReplacesRepairedVideos)
{
    openStates();
    EXPECT_EQ(sparse->foundIssues, std::vector<AssetError> { AssetError::videoKeyFrameIssue });
    EXPECT_EQ(slow->foundIssues, std::vector<AssetError> { AssetError::videoLowFrameRate });
    EXPECT_TRUE(healthy->foundIssues.empty());
    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(table()->item(0, VideoStatesViewController::nameColumn)->text(), QStringLiteral("healthy.mp4"));
    EXPECT_EQ(table()->item(1, VideoStatesViewController::nameColumn)->text(), QStringLiteral("slow.mp4"));
    EXPECT_EQ(table()->item(2, VideoStatesViewController::nameColumn)->text(), QStringLiteral("sparse.mp4"));
    EXPECT_EQ(cell(healthy, VideoStatesViewController::issuesColumn), QStringLiteral("No issues detected"));
    EXPECT_EQ(cell(slow, VideoStatesViewController::issuesColumn), QStringLiteral("The video frame rate is lower than 24fps."));
    // One issue each for the sparse and the slow video makes 2 in 2; the healthy one is not
    // counted. After the first repair the same line reads 1 in 1.
    EXPECT_EQ(content()->subtitle(), QStringLiteral("Detected 2 possible issues in 2 videos"));
    EXPECT_TRUE(states->window()->windowTitle().contains(content()->subtitle()));

    // "No" to the question starts nothing.
    answer = 1;
    clickAction(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.back(), question(QStringLiteral("Do you want Quorlane to try and fix this video file?")));
    EXPECT_FALSE(sparse->tryingToFix);

    answer = 0;
    // The same click as before, now answered with 0, which accepts where 1 declined. The alert
    // count goes to 2 because the list is not cleared in between.
    clickAction(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    waitForStatus(sparse);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("Fix implemented"));
    EXPECT_EQ(sparse->url, QDir(videosFolder()).filePath(QStringLiteral("sparse.mov")));
    EXPECT_FALSE(sparse->needsConversion);
    EXPECT_TRUE(sparse->foundIssues.empty());
    EXPECT_EQ(videoFiles(), QStringList({ "healthy.mp4", "slow.mp4", "sparse.mov" }));
    // The new file: the whole length with a key frame each second, and it passes the check.
    const auto packets = recordingprobe::packets(sparse->url, QStringLiteral("v:0"));
    ASSERT_FALSE(packets.empty());
    EXPECT_NEAR(packets.back().time, 30, 1);
    // One key frame a second over 30 s gives about 30; 29 leaves room for one at the edge. The
    // clip started with a single one.
    EXPECT_GE(std::count_if(packets.begin(), packets.end(), [](const auto& packet) { return packet.key; }), 29);
    EXPECT_EQ(AssetChecks::issues(sparse->url), std::vector<AssetError> {});
    EXPECT_EQ(cell(sparse, VideoStatesViewController::stateColumn), QStringLiteral("Fix implemented"));
    EXPECT_EQ(content()->subtitle(), QStringLiteral("Detected 1 possible issues in 1 videos"));
    // Reads the first video's file name of each angle from the document's settings, not from the
    // video objects, so it shows what the project would name. The names are sorted because the
    // angles were added as sparse, slow, healthy. Each angle must hold a video, since front()
    // needs a list that is not empty.
    const auto storedNames = [&] {
        QStringList names;
        for (const auto& angle : document->setting("angles").toList())
            names << angle.toMap().value("videos").toList().front().toMap().value("filename").toString();
        names.sort();
        return names;
    };
    EXPECT_EQ(storedNames(), QStringList({ "healthy.mp4", "slow.mp4", "sparse.mov" }));

    // Fix all: the warning first, then every video that needs it.
    states->fixAllIssues();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 3; }));
    EXPECT_EQ(alerts.back(), VideoStatesViewController::officialWarning());
    // The slow video is marked as soon as the warning has been answered, while the healthy one is
    // left out because it has no issues.
    EXPECT_TRUE(slow->tryingToFix);
    EXPECT_FALSE(healthy->tryingToFix);
    waitForStatus(slow);
    EXPECT_EQ(*slow->fixError, QStringLiteral("Fix implemented"));
    const QString rate = recordingprobe::stream(recordingprobe::probe(slow->url), QStringLiteral("video"))
                             .value(QStringLiteral("avg_frame_rate"))
                             .toString();
    // The probe gives the rate as a fraction. "30000/1001" splits into two parts and gives 29.97,
    // which passes; "24000/1001" gives 23.98 and would fail the limit of 24.
    const QStringList parts = rate.split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_GE(parts[0].toDouble() / parts[1].toDouble(), 24);
    EXPECT_EQ(videoFiles(), QStringList({ "healthy.mp4", "slow.mov", "sparse.mov" }));
    EXPECT_EQ(storedNames(), QStringList({ "healthy.mp4", "slow.mov", "sparse.mov" }));
    EXPECT_EQ(content()->subtitle(), QStringLiteral("No issues detected"));
}

// A running repair is cancelled from its row; a video that cannot be exported is explained, not repaired; a healthy
// one is converted only after its own question.
TEST_F(VideoStatesWindow, theRowCancelsExplainsAndAsks)
{
    openStates(false);
    const QString original = sparse->url;
    // Called directly, the repair starts without the question that a click on the row asks first.
    // That is why the alert list is still empty further down.
    content()->fixVideo(sparse);
    // Read before the event loop runs again, while the job is still waiting. The row's action is
    // now to stop it, so the next click cancels and asks nothing.
    EXPECT_EQ(cell(sparse, VideoStatesViewController::stateColumn), QStringLiteral("Waiting for fix..."));
    EXPECT_EQ(VideoStatesViewController::actionImageName(*sparse), QStringLiteral("pause.fill"));
    clickAction(sparse);
    EXPECT_FALSE(sparse->tryingToFix);
    EXPECT_EQ(sparse->fixError, QStringLiteral("Cancelled"));
    // The job's own end keeps the status and leaves nothing behind.
    spinEventLoop(500);
    EXPECT_EQ(cell(sparse, VideoStatesViewController::stateColumn), QStringLiteral("Cancelled"));
    // The image follows the state: the pause sign while a repair is wanted, the hammer again once
    // it has been cancelled.
    EXPECT_EQ(VideoStatesViewController::actionImageName(*sparse), QStringLiteral("hammer"));
    EXPECT_EQ(videoFiles(), QStringList({ "sparse.mp4" }));
    EXPECT_EQ(sparse->url, original);
    EXPECT_TRUE(alerts.isEmpty());

    // The issue is set by hand on the model, so no broken file is needed; the refresh brings it to
    // the table before the click.
    sparse->foundIssues = { AssetError::notExportable };
    content()->refresh();
    clickAction(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("This video file can not be fixed by Quorlane. Please try to re-generate "
                                            "the source or contact the supplier of this video."));
    EXPECT_EQ(buttons.back(), QStringList({ "Ok" }));
    EXPECT_FALSE(sparse->tryingToFix);

    // With an empty issue list the same sparse file counts as healthy, which leads to the other
    // question.
    sparse->foundIssues.clear();
    content()->refresh();
    answer = 1;
    clickAction(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.back(), question(QStringLiteral("This video has no issues detected. Are you sure you want to "
                                                     "convert the video and replace it in this project?")));
    EXPECT_FALSE(sparse->tryingToFix);
}

// A new file of the wrong length, or one whose issues remain and are declined, is left beside the old one, which
// the project keeps; remaining issues that are accepted replace it. A folder that refuses the replacement keeps
// the project naming a file that is there.
TEST_F(VideoStatesWindow, theRepairedFileReplacesTheOldOneOnlyWhenItShould)
{
    openStates(false);
    const QString original = sparse->url;
    const double length = sparse->originalDuration;

    // Six seconds off.
    sparse->originalDuration = length + 6;
    content()->fixVideo(sparse);
    waitForStatus(sparse);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("New video incorrect length"));
    EXPECT_EQ(sparse->url, original);
    // The refused file stays under its temporary name beside the original. It is not cleared away,
    // so the cases below start with it in the folder.
    EXPECT_EQ(videoFiles(), QStringList({ "sparse.mp4", "sparse.tmp.mov" }));
    // The true length is put back, or the following repairs would be refused for their length
    // before reaching the question about issues.
    sparse->originalDuration = length;

    // A rewrap keeps the sparse key frames: the question names what remains.
    const std::vector<AssetError> found = sparse->foundIssues;
    const QString remains = QStringLiteral("The video we created still has 1 issues.\n\nThe video is missing at least 1 "
                                           "keyframe per second, this will influence playback and video accuracy.\n\n"
                                           "Do you want to use the new video in your project?");
    answer = 1;
    // With the container as the one known issue the repair takes the rewrap, which copies the
    // frames as they are. The missing key frames are then found in the new file and lead to the
    // question.
    sparse->foundIssues = { AssetError::unknownContainer };
    content()->fixVideo(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }, 120000));
    waitForStatus(sparse);
    EXPECT_EQ(alerts.back(), remains);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("User cancelled fixing"));
    EXPECT_EQ(sparse->url, original);
    // The original, the refused file of the first case and the one declined just now.
    EXPECT_EQ(videoFiles().size(), 3);

    // Accepted remaining issues replace the file.
    const QString before = sparse->url;
    // Set again so that this run takes the same path as the declined one; the answer is the one
    // thing that differs.
    sparse->foundIssues = { AssetError::unknownContainer };
    answer = 0;
    content()->fixVideo(sparse);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }, 120000));
    waitForStatus(sparse);
    EXPECT_EQ(alerts.back(), remains);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("Fix implemented"));
    // The old name ended in .mp4, so the replacement has a path of its own: sparse.mp4 becomes
    // sparse.mov, and the original is gone.
    EXPECT_EQ(sparse->url, AngleVideoFix::replacementPath(before));
    EXPECT_TRUE(QFileInfo::exists(sparse->url));
    EXPECT_FALSE(QFileInfo::exists(original));

    // No Trash for the folder: the old file stays beside the new one, and the status says where.
    const QString repaired = sparse->url;
    // The key frame issue found at the start is put back, so this run goes past the rewrap and
    // leaves no issue to ask about.
    sparse->foundIssues = found;
    // Starts from the default operations and replaces one of them, so renaming still works and
    // just the step to the Trash fails.
    AngleVideoFix::FileOperations refusing = AngleVideoFix::defaultFileOperations();
    refusing.discard = [](const QString&) { return false; };
    AngleVideoFix::setFileOperations(refusing);
    content()->fixVideo(sparse);
    waitForStatus(sparse);
    // The expected name of the old file: for sparse.mov the base name is "sparse", which gives
    // "sparse (before repair).mov" in the same folder.
    const QString kept = QFileInfo(repaired).absoluteDir().filePath(
        QFileInfo(repaired).completeBaseName() + QStringLiteral(" (before repair).mov"));
    EXPECT_EQ(alerts.size(), 2) << "no alert: the status tells";
    EXPECT_EQ(*sparse->fixError,
        QStringLiteral("Fix implemented. The Trash did not take the old video; it is kept as %1.").arg(kept));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The path is the same as before although the file is new: the old video already ended in
    // .mov, so it had to move aside to free its name.
    EXPECT_EQ(sparse->url, repaired);
    EXPECT_TRUE(QFileInfo::exists(repaired));
    // Removed so that the next case starts without an old video under that name.
    ASSERT_TRUE(QFile::remove(kept));

    // The folder refuses to let the old file go or be renamed, then to rename the new one.
    const QString current = sparse->url;
    sparse->foundIssues = found;
    // Added to the refused discard from the case above. The old file can neither be thrown away
    // nor moved aside, so its place never becomes free and the project stays with it.
    refusing.rename = [](const QString&, const QString&) { return false; };
    AngleVideoFix::setFileOperations(refusing);
    content()->fixVideo(sparse);
    waitForStatus(sparse);
    const QString permission = QStringLiteral("We are unable to edit the project file. Please make sure you have "
                                              "permissions on the drive and to the project file.");
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts.back(), permission);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("No edit permissions"));
    EXPECT_EQ(sparse->url, current);
    EXPECT_TRUE(QFileInfo::exists(current));

    // Back to the defaults with just the rename refused. The old file now goes to the Trash, and
    // the step that fails is giving the new file its final name.
    refusing = AngleVideoFix::defaultFileOperations();
    refusing.rename = [](const QString&, const QString&) { return false; };
    AngleVideoFix::setFileOperations(refusing);
    content()->fixVideo(sparse);
    waitForStatus(sparse);
    AngleVideoFix::setFileOperations({});
    ASSERT_EQ(alerts.size(), 4);
    EXPECT_EQ(alerts.back(), permission);
    EXPECT_EQ(*sparse->fixError, QStringLiteral("No edit permissions"));
    // The old file is gone at this point, so keeping its path would leave the project naming
    // nothing. The video points to the new file under its temporary name instead.
    EXPECT_FALSE(QFileInfo::exists(current));
    EXPECT_TRUE(QFileInfo::exists(sparse->url));
    // Just the start of the name is compared: sparse.tmp.mov may still be there from the first
    // case, so this file can carry a longer name.
    EXPECT_TRUE(QFileInfo(sparse->url).fileName().startsWith(QLatin1String("sparse.tmp"))) << sparse->url.toStdString();
    // The stored setting must name the same file as the video object, or a reopened project would
    // look for another one.
    EXPECT_EQ(document->setting("angles").toList().front().toMap().value("videos").toList().front().toMap().value(
                  "filename"),
        QFileInfo(sparse->url).fileName());
}

// The sound of a repaired video stays, both tracks of it, with export of audio switched off in the settings; and
// a 30 fps video (written without re-timing) gets its key frame each second.
TEST_F(VideoStatesWindow, aRepairKeepsEverySoundTrack)
{
    // Both settings are switched off to show that a repair does not follow them: they are about
    // exports, and a repair that did would lose the sound.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Export::exportWithAudio), false);
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Export::Audio::audioExportEnabled), false);
    // The inputs are the picture (0), the tone (1) and silence (2). Mapping 2:a before 1:a makes
    // the silent track the first one, so a repair that kept just the first would come out silent.
    // A group of 360 frames is 30 fps x 12 s, and scene cuts are switched off, which leaves a
    // single key frame.
    addAngle(MediaFixtures::generated(QStringLiteral("sparse-30fps-two-sounds-12s.mp4"),
                 { "-f", "lavfi", "-i", "testsrc=s=160x120:r=30:d=12", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=12", "-f", "lavfi", "-i",
                     "anullsrc=r=48000:cl=mono:d=12", "-map", "0:v", "-map", "2:a", "-map", "1:a", "-c:v", "libx264",
                     "-preset", "ultrafast", "-g", "360", "-keyint_min", "360", "-sc_threshold", "0", "-pix_fmt",
                     "yuv420p", "-c:a", "aac", "-shortest" }),
        QStringLiteral("sounds.mp4"));
    const auto video = videos().front();
    // The issues are waited for before the window is opened: the check starts without it.
    ASSERT_TRUE(waitUntil([&] { return !video->foundIssues.empty(); }, 60000));
    auto* shown = VideoStatesWindowController::show(document.get());
    ASSERT_NE(shown, nullptr);
    shown->contentViewController()->fixVideo(video);
    ASSERT_TRUE(waitUntil([&] { return video->fixError.has_value() && !video->tryingToFix; }, 120000));
    // Removed before the status is checked, since a failed ASSERT leaves the test at once.
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Export::exportWithAudio));
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Export::Audio::audioExportEnabled));
    ASSERT_EQ(*video->fixError, QStringLiteral("Fix implemented"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    EXPECT_EQ(AssetChecks::issues(video->url), std::vector<AssetError> {});
    // The silent first track and the tone of the second are in the new file's sound.
    const auto sound = recordingprobe::decodedSound(video->url, 8000);
    // At 8000 samples a second this is more than 10 s of the 12 s clip, so sound that breaks off
    // early fails.
    ASSERT_GT(sound.size(), 8000u * 10);
    // The samples are widened to int before the sign is dropped, because the absolute value of
    // -32768 does not fit into 16 bits.
    const auto loudest = *std::max_element(sound.begin(), sound.end(), [](qint16 a, qint16 b) {
        return std::abs(int(a)) < std::abs(int(b));
    });
    // Silence would stay near 0, so a peak above 1000 can come from the tone of the second track
    // alone.
    EXPECT_GT(std::abs(int(loudest)), 1000);
}

// The window for the documentation, on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='VideoStatesWindow.DISABLED_*'
TEST_F(VideoStatesWindow, DISABLED_TheWindowWithItsIssuesAndARepairWaiting)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    openStates();
    states->window()->resize(900, 300);
    spinEventLoop(400);
    // Grabbed at once: the repair just asked for still waits for its turn.
    content()->fixVideo(slow);
    EXPECT_TRUE(states->window()->grab().save(QDir(shots).filePath(QStringLiteral("video-states.png"))));
    // The repair is seen through to its end, so that it is not still writing when the fixture is
    // taken down.
    waitForStatus(slow);
}

TEST_F(VideoToolWindows, fieldColoursArePickedAndRescanned)
{
    addAngle(plainClip(QStringLiteral("pitch-green-8s.mp4"), QStringLiteral("0x308040"), 8), QStringLiteral("pitch.mp4"));
    addAngle(plainClip(QStringLiteral("black-8s.mp4"), QStringLiteral("black"), 8), QStringLiteral("night.mp4"));
    menuItem("showAngleColorSelector")->trigger();
    auto* colors = document->findChild<AngleVideoFieldColorsWindowController*>();
    ASSERT_NE(colors, nullptr);
    AngleVideoFieldColorsViewController* editor = colors->fieldColorsViewController();
    ASSERT_EQ(colors->sidebar()->count(), 2);
    ASSERT_EQ(editor->angleVideo(), videos().front());

    // Picking is on after the first press and off after the second.
    colors->toggleSelectColor();
    EXPECT_TRUE(editor->isSelecting());
    EXPECT_EQ(colors->selectColorItem()->text(), QStringLiteral("Stop selecting"));
    // The middle of the 160x90 picture. The clip has one flat colour, so the exact point does not
    // matter.
    editor->pickColor(QPoint(80, 45));
    ASSERT_FALSE(editor->shownColors().empty());
    // The clip's colour 0x308040 has a green part of 0x80 = 128. The tolerance of 12 accepts 116
    // to 140, as encoding to yuv420p and back shifts the values a little.
    EXPECT_NEAR(editor->shownColors().back().green(), 0x80, 12);
    colors->toggleSelectColor();
    EXPECT_FALSE(editor->isSelecting());
    EXPECT_EQ(colors->selectColorItem()->text(), QStringLiteral("Select color"));
    screenshot(colors->window(), "field-colours.png");

    // Moving to the other video saves the pick as the analyst's colours.
    colors->sidebar()->setCurrentRow(1);
    // The pick is looked for in the video object after the row change, which is what stores it;
    // while picking, it is read from the editor.
    ASSERT_NE(videos().front()->fieldColor, nullptr);
    EXPECT_TRUE(videos().front()->fieldColor->customColors);

    // The rescan replaces them with detected ones; the black video has none and is named.
    alerts.clear();
    answer = 0;
    colors->rescanAllColors();
    // Two alerts are expected from an empty list, and the second is the result. It names just the
    // black clip, so the green one was scanned with success.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }, 60000));
    EXPECT_EQ(alerts[1].toStdString(), "Scanning error for videos: night.mp4");
    EXPECT_EQ(colors->subtitle(), QStringLiteral("Field color selector"));
    ASSERT_NE(videos().front()->fieldColor, nullptr);
    EXPECT_FALSE(videos().front()->fieldColor->customColors);
}

TEST_F(VideoToolWindows, filesDroppedOnTheVideoPane)
{
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("first.mp4"));
    auto* pane = controller()->contentViewController()->findChild<VideoViewController*>();
    ASSERT_NE(pane, nullptr);
    // Sends a drag enter and then a drop straight to the pane. sendEvent returns after the event
    // has been handled, so the local mime data lives long enough for both. Both events are
    // accepted for a text file too; the refusal comes afterwards as an alert.
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path) });
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    };

    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    drop(notes);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), QStringLiteral("\"notes.txt\" is not a video file; only videos can be dropped on the video."));
    // The refused file has changed nothing: the angle added at the start is still the only one.
    EXPECT_EQ(document->projectAngles().angles()->items.size(), 1u);

    const QString second = folder.filePath(QStringLiteral("second.mp4"));
    // A copy under another name, dropped from outside the project, so that it arrives as a new
    // video.
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), second));
    answer = 2; // Add as new angle
    drop(second);
    ASSERT_TRUE(waitUntil([&] { return document->projectAngles().angles()->items.size() == 2; }));
    // One alert is the refusal of the text file, the other the question of what to do with the
    // second video.
    EXPECT_EQ(alerts.size(), 2);
}

// Dragged out, the current layout becomes one playable movie named after the project; a failed export leaves none.
TEST_F(VideoToolWindows, theMainVideoIsDraggedOutAsAPlayableMovie)
{
    addAngle(plainClip(QStringLiteral("dragout-blue.mp4"), QStringLiteral("blue"), 3), QStringLiteral("blue.mp4"));
    auto* pane = controller()->contentViewController()->findChild<VideoViewController*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pane->canDragOut(); }));
    // Starts an export and returns once its callback has run, with the made path and the reason of
    // a failure in the two arguments. It gives false if the export did not start or did not end
    // within two minutes. While the first one runs, a second request must be refused.
    const auto exportNow = [&](QString& file, std::optional<QString>& failure) {
        bool ended = false;
        const bool started = pane->exportDragOutMovie([&](const QString& made, const std::optional<QString>& why) {
            ended = true;
            file = made;
            failure = why;
        });
        EXPECT_TRUE(started);
        if (started) {
            EXPECT_FALSE(pane->exportDragOutMovie([](const QString&, const std::optional<QString>&) {})); // one at a time
        }
        return started && waitUntil([&] { return ended; }, 120000);
    };
    QString file;
    std::optional<QString> failure;
    ASSERT_TRUE(exportNow(file, failure));
    ASSERT_FALSE(failure.has_value()) << failure->toStdString();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Match.mov"));
    const QJsonObject probed = recordingprobe::probe(file);
    ASSERT_FALSE(probed.isEmpty());
    // The probe reports the duration as text, which is why it goes through toString() before it
    // becomes a number.
    EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
        3, 0.1);
    EXPECT_FALSE(recordingprobe::stream(probed, QStringLiteral("video")).isEmpty());

    // Without its video the export fails: the reason is given and no movie is left for a drop.
    const auto movies = [] {
        // Collects the movies in the drag out folder with its subfolders. The first export's movie
        // may still be there, so the lists before and after the failure are compared instead of
        // expecting an empty folder.
        QStringList found;
        QDirIterator it(Functions::temporaryItemsURL(QStringLiteral("dragOut")), { QStringLiteral("*.mov") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };
    const QStringList before = movies();
    // The video is removed at the path the project uses. The copy in the test folder is tried just
    // when that fails, because || stops at the first success.
    ASSERT_TRUE(QFile::remove(videos().front()->url) || QFile::remove(folder.filePath(QStringLiteral("blue.mp4"))));
    ASSERT_TRUE(exportNow(file, failure));
    EXPECT_TRUE(failure.has_value());
    // The variable still held the first movie's path, so an empty one shows that the failed export
    // passed no path on.
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(movies(), before);

    // Nothing is dragged out while recording.
    pane->setCaptureMode(true);
    // Both ways are closed while capturing: the question whether a drag is possible and the export
    // itself.
    EXPECT_FALSE(pane->canDragOut());
    EXPECT_FALSE(pane->exportDragOutMovie([](const QString&, const std::optional<QString>&) {}));
    pane->setCaptureMode(false);
}

// Pressed and moved over the picture, the video is exported for a drag out instead of starting to play; a press
// that stays within 3 px is a click.
TEST_F(VideoToolWindows, aPressMovedOverThePictureDragsOutWithoutPlaying)
{
    addAngle(plainClip(QStringLiteral("dragout-red.mp4"), QStringLiteral("red"), 2), QStringLiteral("red.mp4"));
    auto* pane = controller()->contentViewController()->findChild<VideoViewController*>();
    ASSERT_NE(pane, nullptr);
    // The player is waited for as well, because its rate is read below without a check for null.
    ASSERT_TRUE(waitUntil([&] { return pane->canDragOut() && pane->mainPlayer(); }));
    QWidget* picture = pane->mainVideoPlayer();
    const QPoint from = picture->rect().center();
    const auto pressMoveRelease = [&](QPoint by) {
        QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
        // A move has no button of its own, so it carries NoButton and names the left one among the
        // buttons held down. That held button is what makes it a drag and not a plain move.
        QMouseEvent moved(QEvent::MouseMove, QPointF(from + by), QPointF(picture->mapToGlobal(from + by)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &moved);
        QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, from + by);
    };
    // A move of 2 and 1 px is about 2.2 px long, below the limit of 3, so the release counts as a
    // click and playback starts.
    pressMoveRelease(QPoint(2, 1));
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->rate() != 0; }));
    // Paused again so that a rate of 0 after the next gesture means that the gesture did not start
    // playback.
    pane->pausePlayback();
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->rate() == 0; }));

    pressMoveRelease(QPoint(10, 0));
    // Ten pixels are past the limit. The refusal shows that the gesture has already started an
    // export of its own, since one runs at a time.
    EXPECT_FALSE(pane->exportDragOutMovie([](const QString&, const std::optional<QString>&) {})); // one under way
    // Gives playback time to start, so that the rate of 0 on the next line is not just read too
    // early.
    spinEventLoop(200);
    EXPECT_EQ(pane->mainPlayer()->rate(), 0);
    bool ended = false;
    // Asked again and again: each call is refused until the drag's export has ended, and the first
    // one accepted starts another. That one is then waited for too, as its callback writes to a
    // local variable of this test.
    ASSERT_TRUE(waitUntil(
        [&] { return pane->exportDragOutMovie([&](const QString&, const std::optional<QString>&) { ended = true; }); },
        120000));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
}
