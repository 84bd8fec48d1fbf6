#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedAlert.h"
#include "app/ui/VideoInformationWindowController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "export/ui/VideoStatesViewController.h"
#include "media/Player.h"
#include "project/AddVideoFiles.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ui/SkinnedProjectWindows.h"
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
#include "video/ui/VideoInformationMainViewController.h"
#include "video/ui/VideoInformationMenuViewController.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"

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
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString plainClip(const QString& name, const QString& color, int seconds)
{
    return MediaFixtures::generated(name,
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=160x90:r=25:d=%2").arg(color).arg(seconds), "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "12" });
}

// A saved project in its real window.
struct VideoToolWindows : SavedProjectWindow {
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
    ASSERT_TRUE(waitUntil([&] { return document->findChild<VideoInformationWindowController*>() == nullptr; }));
    open->trigger();
    EXPECT_NE(document->findChild<VideoInformationWindowController*>(), nullptr);
}

// A file with too few key frames is listed with its issue; the fix writes a new file beside it that passes the
// check and takes its place in the angle, and the original stays as it was.
TEST_F(VideoToolWindows, videoStatesFixAVideoWithoutOverwritingIt)
{
    addAngle(MediaFixtures::keyFramesMp4(12, 240), QStringLiteral("sparse.mp4"));
    const std::shared_ptr<AngleVideo> video = videos().front();
    const QString original = video->url;
    const QByteArray originalBytes = [&] {
        QFile file(original);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    menuItem("showVideoStatesWindowController")->trigger();
    auto* states = document->findChild<VideoStatesWindowController*>();
    ASSERT_NE(states, nullptr);
    ASSERT_TRUE(waitUntil([&] { return video->needsConversion; }));
    EXPECT_EQ(video->foundIssues, std::vector<AssetError> { AssetError::videoKeyFrameIssue });
    screenshot(states->window(), "video-states.png");

    // "No" starts nothing.
    answer = 1;
    states->fixAllIssues();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), VideoStatesViewController::officialWarning());
    EXPECT_FALSE(video->tryingToFix);

    answer = 0;
    states->fixAllIssues();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return video->url != original || video->fixError; }, 120000));
    ASSERT_FALSE(video->fixError) << video->fixError->toStdString();
    EXPECT_FALSE(video->tryingToFix);
    EXPECT_FALSE(video->needsConversion);
    EXPECT_EQ(QFileInfo(video->url).fileName(), QStringLiteral("sparse-fixed.mp4"));
    EXPECT_EQ(QFileInfo(video->url).absolutePath(), QFileInfo(original).absolutePath());
    EXPECT_EQ(AssetChecks::issues(video->url), std::vector<AssetError> {});
    QFile kept(original);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), originalBytes);
    // The stored angle names the new file.
    const QVariantList stored = document->setting("angles").toList();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().toMap().value("videos").toList().front().toMap().value("filename").toString(),
        QStringLiteral("sparse-fixed.mp4"));
}

// A cancelled fix leaves the project as it was and says why.
TEST_F(VideoToolWindows, aFailedFixLeavesTheAngleAlone)
{
    addAngle(MediaFixtures::keyFramesMp4(12, 240), QStringLiteral("sparse.mp4"));
    const std::shared_ptr<AngleVideo> video = videos().front();
    const QString original = video->url;
    auto* states = VideoStatesWindowController::show(document.get());
    ASSERT_TRUE(waitUntil([&] { return video->needsConversion; }));
    states->contentViewController()->fixVideo(video);
    EXPECT_TRUE(video->tryingToFix);
    AngleVideoFix::cancel(*video);
    ASSERT_TRUE(waitUntil([&] { return !video->tryingToFix; }, 60000));
    EXPECT_TRUE(video->fixError);
    EXPECT_EQ(video->url, original);
    EXPECT_TRUE(video->needsConversion);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.back().startsWith(QStringLiteral("sparse.mp4 could not be fixed: "))) << alerts.back().toStdString();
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
    editor->pickColor(QPoint(80, 45));
    ASSERT_FALSE(editor->shownColors().empty());
    EXPECT_NEAR(editor->shownColors().back().green(), 0x80, 12);
    colors->toggleSelectColor();
    EXPECT_FALSE(editor->isSelecting());
    EXPECT_EQ(colors->selectColorItem()->text(), QStringLiteral("Select color"));
    screenshot(colors->window(), "field-colours.png");

    // Moving to the other video saves the pick as the analyst's colours.
    colors->sidebar()->setCurrentRow(1);
    ASSERT_NE(videos().front()->fieldColor, nullptr);
    EXPECT_TRUE(videos().front()->fieldColor->customColors);

    // The rescan replaces them with detected ones; the black video has none and is named.
    alerts.clear();
    answer = 0;
    colors->rescanAllColors();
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
    EXPECT_EQ(document->projectAngles().angles()->items.size(), 1u);

    const QString second = folder.filePath(QStringLiteral("second.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), second));
    answer = 2; // Add as new angle
    drop(second);
    ASSERT_TRUE(waitUntil([&] { return document->projectAngles().angles()->items.size() == 2; }));
    EXPECT_EQ(alerts.size(), 2);
}

// Dragged out, the current layout becomes one playable movie named after the project; a failed export leaves none.
TEST_F(VideoToolWindows, theMainVideoIsDraggedOutAsAPlayableMovie)
{
    addAngle(plainClip(QStringLiteral("dragout-blue.mp4"), QStringLiteral("blue"), 3), QStringLiteral("blue.mp4"));
    auto* pane = controller()->contentViewController()->findChild<VideoViewController*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pane->canDragOut(); }));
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
    EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
        3, 0.1);
    EXPECT_FALSE(recordingprobe::stream(probed, QStringLiteral("video")).isEmpty());

    // Without its video the export fails: the reason is given and no movie is left for a drop.
    const auto movies = [] {
        QStringList found;
        QDirIterator it(Functions::temporaryItemsURL(QStringLiteral("dragOut")), { QStringLiteral("*.mov") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };
    const QStringList before = movies();
    ASSERT_TRUE(QFile::remove(videos().front()->url) || QFile::remove(folder.filePath(QStringLiteral("blue.mp4"))));
    ASSERT_TRUE(exportNow(file, failure));
    EXPECT_TRUE(failure.has_value());
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(movies(), before);

    // Nothing is dragged out while recording.
    pane->setCaptureMode(true);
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
    ASSERT_TRUE(waitUntil([&] { return pane->canDragOut() && pane->mainPlayer(); }));
    QWidget* picture = pane->mainVideoPlayer();
    const QPoint from = picture->rect().center();
    const auto pressMoveRelease = [&](QPoint by) {
        QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent moved(QEvent::MouseMove, QPointF(from + by), QPointF(picture->mapToGlobal(from + by)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &moved);
        QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, from + by);
    };
    pressMoveRelease(QPoint(2, 1));
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->rate() != 0; }));
    pane->pausePlayback();
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->rate() == 0; }));

    pressMoveRelease(QPoint(10, 0));
    EXPECT_FALSE(pane->exportDragOutMovie([](const QString&, const std::optional<QString>&) {})); // one under way
    spinEventLoop(200);
    EXPECT_EQ(pane->mainPlayer()->rate(), 0);
    bool ended = false;
    ASSERT_TRUE(waitUntil(
        [&] { return pane->exportDragOutMovie([&](const QString&, const std::optional<QString>&) { ended = true; }); },
        120000));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
}
