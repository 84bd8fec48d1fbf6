/*
 * Checks what a sub-video window plays: which selected highlights become entries, in what order,
 * and whether the frames on screen belong to the right moments of the source. The tests tag
 * highlights through the fixture, call playSelectedHighlights() and inspect the resulting
 * SubVideoView. Frames are identified by the index that MediaFixtures::frameIndex() reads from the
 * displayed image, once per half of a side-by-side picture. The last test also follows one angle
 * layout through tagging, export, playlist and a save and reopen of the project.
 */
#include "app/ui/SubVideoWindowController.h"
#include "export/AngleLayoutPlayerItem.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoView.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"
#include "video/ui/VideoViewController.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <random>

using P = PreferenceIdentifier;

TEST_F(SubVideoWindows, TheSelectedHighlightsPlayInAWindowOfTheirOwn)
{
    Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    // The main video plays: opening pauses it.
    document->mainVideo()->resumePlayback();
    // Without this wait the later check that the main video is paused could pass because it had
    // never started.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->playing(); }));

    auto five = tag(goal, 1, 6);
    auto empty = tag(goal, 0, 0); // ends at 0: left out, but counted
    // Cleared at once, so this highlight must appear neither in the title nor among the entries.
    tag(shot, 8, 9)->selected = false;
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    const auto first = document->subVideos().front();
    // The title counts both selected highlights, although only the 1–6 one becomes an entry of the
    // view.
    EXPECT_EQ(titleOf(*first), QStringLiteral("Goal (2)"));
    EXPECT_TRUE(waitUntil([&] { return !document->mainVideo()->playing(); }));
    SubVideoView* view = windowOf(*first)->subVideoView();
    ASSERT_EQ(view->highlights().size(), 1u);

    // A second window for another selection, row by row: Goal (5 s, 7 s) and Shot make a compilation.
    empty->selected = false;
    tag(goal, 7, 14);
    tag(shot, 1.5, 3.5);
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 2u);
    const auto compilation = document->subVideos().back();
    // The selection now spans two rows, so the title no longer uses a row's name.
    EXPECT_EQ(titleOf(*compilation), QStringLiteral("Compilation (3)"));
    SubVideoView* playing = windowOf(*compilation)->subVideoView();
    ASSERT_EQ(playing->highlights().size(), 3u);
    // Each start is the sum of the lengths before it: 1–6 lasts 5 s and 7–14 lasts 7 s, so the
    // third entry starts at 12. The Shot at 1.5 comes last despite its earlier source time,
    // because rows are taken one after the other.
    const double expected[] = { 0, 5, 12 };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(playing->highlights()[i]->start(), expected[i], 1e-9) << i;
    EXPECT_EQ(playing->highlights()[0]->highlight(), five);

    // Closing the first keeps the second in the project's list; the closed view ignores the dots' notification.
    windowOf(*first)->window()->close();
    // The list is updated some time after close(), hence the wait.
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().size() == 1; }));
    EXPECT_EQ(document->subVideos().front(), compilation);
    EXPECT_TRUE(view->isTornDown());
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::toggleAngleLayoutDots));
    spinEventLoop(50);
    EXPECT_TRUE(windowOf(*compilation)->isVisible());
}

TEST_F(SubVideoWindows, EveryPositionShowsTheFramesOfTheHighlightsSourceTimes)
{
    Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    const auto layout = sideBySide();
    ASSERT_TRUE(layout);
    // Set before the window opens, so that both angles are on screen and each half can be checked.
    document->setCurrentSubVideoAngleLayout(layout);
    // The entries last 3, 2.5 and 2.5 s and so start at 0, 3 and 5.5, with a total of 8 s.
    for (auto [row, start, end] :
        { std::tuple { goal, 1.0, 4.0 }, std::tuple { goal, 6.0, 8.5 }, std::tuple { shot, 2.5, 5.0 } })
        tag(row, start, end);
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoView* view = windowOf(*document->subVideos().front())->subVideoView();
    ASSERT_EQ(view->highlights().size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }));

    // Maps a window time to the frame index expected there, or -1 outside all entries. The end of
    // an entry is excluded, so 3.0 belongs to the second one: its source time is 6.0 and its frame
    // 144, not frame 96 at the end of the first.
    const auto expectedAt = [&](double time) {
        for (const auto& entry : view->highlights()) {
            if (time >= entry->start() && time < entry->start() + entry->playbackDuration()) {
                const double source = entry->highlight()->start() + (time - entry->start());
                // At 24 frames per second, window time 4 is source time 7 and frame 168. The small
                // addition keeps a product that rounding left just below a whole number from
                // falling back one frame, and the modulo matches an index that wraps at 256.
                return int(std::floor(source * 24 + 1e-6)) % 256;
            }
        }
        return -1;
    };
    // The exact starts are tested as well as random positions, because a cut is where a frame of
    // the neighbouring entry would show.
    std::vector<double> positions;
    for (const auto& entry : view->highlights())
        positions.push_back(entry->start());
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(32);
    // Stays 0.05 s, just over one frame, away from the end, where no entry would contain the
    // position.
    std::uniform_real_distribution<double> anywhere(0, view->duration() - 0.05);
    for (int i = 0; i < 20; ++i)
        positions.push_back(anywhere(random));
    for (double time : positions) {
        const int expected = expectedAt(time);
        ASSERT_GE(expected, 0) << time << " lies in no entry"; // the entries leave no gaps
        SCOPED_TRACE(testing::Message() << "at " << time << " expecting frame " << expected);
        view->setPosition(time);
        // Both angles hold the same video, so both halves must show the same index. The image can
        // still be null before the first frame arrives, which is why that is tested first.
        EXPECT_TRUE(waitUntil([&] {
            const QImage& shown = view->customVideoLayer()->image();
            return !shown.isNull() && indexIn(shown, 0) == expected && indexIn(shown, 1) == expected;
        })) << "shown "
            << indexIn(view->customVideoLayer()->image(), 0) << " / " << indexIn(view->customVideoLayer()->image(), 1);
    }

    // With QUORLANE_SCREENSHOT_DIR set, the playing window is written there as "sub-video-window.png".
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QWidget* window = windowOf(*document->subVideos().front())->window();
        window->resize(1000, 420);
        // 5.5 is the start of the Shot entry. Playback runs during the grab and is stopped again
        // afterwards.
        view->setPosition(5.5);
        view->togglePlayback();
        spinEventLoop(1500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window->grab().save(QDir(shots).filePath(QStringLiteral("sub-video-window.png"))));
        view->togglePlayback();
    }
}

// A highlight tagged while the main pane shows "2 angles horizontal" follows that layout everywhere: its export
// composition holds both angles, the sub-video window plays it side by side, a playlist item takes it. The
// layouts stay as stored when the project opens again.
TEST_F(SubVideoWindows, AHighlightTaggedInTheShownLayoutPlaysExportsAndListsInIt)
{
    Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    const auto layout = sideBySide();
    ASSERT_TRUE(layout);
    // The sub-video layout must differ at first; otherwise the window could show two angles
    // because of that setting and not because of the highlight.
    EXPECT_NE(document->currentSubVideoAngleLayout(), layout);
    auto* pane = dynamic_cast<VideoViewController*>(document->videoPane());
    ASSERT_NE(pane, nullptr);
    const auto& layouts = document->projectAngles().angles()->layouts()->items;
    // sideBySide() took the layout from this same list, so the search finds it.
    const int index = int(std::find(layouts.begin(), layouts.end(), layout) - layouts.begin());
    pane->angleSelectorActivated(index + 1); // the selector's first item is its title
    ASSERT_EQ(document->currentAngleLayout(), layout);

    auto tagged = tag(goal, 2, 4);
    ASSERT_EQ(tagged->angleLayout(), layout);
    // The highlight reports the layout although none is pinned to it, so it got there from the one
    // shown while tagging.
    EXPECT_EQ(tagged->pinnedAngleLayout(), nullptr);

    AngleLayoutPlayerItem exported({ tagged });
    auto item = exported.makeComposition(false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->videoComposition()->renderSize, layout->renderSize());
    // One video track per angle, which shows that the export composition holds both and not just
    // the first.
    EXPECT_EQ(exported.composition->tracks(MediaTrack::Kind::Video).size(), 2u);

    auto playlist = Playlist::initWithDocument(QStringLiteral("list.json"), QStringLiteral("List"), document.get());
    auto listed = playlist->makeItemFromHighlight(*tagged);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(listed->angleLayout(), nullptr);
    // Compares uuids, so the playlist item may hold a layout object of its own.
    EXPECT_EQ(listed->angleLayout()->uuid, layout->uuid);

    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoView* view = windowOf(*document->subVideos().front())->subVideoView();
    ASSERT_EQ(view->highlights().size(), 1u);
    EXPECT_EQ(view->highlights().front()->angleLayout(), layout);
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 10000));
    view->setPosition(0.5);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage& shown = view->customVideoLayer()->image();
            // Position 0.5 in an entry that starts at 2 s is source time 2.5, and 2.5 × 24 = frame
            // 60.
            return !shown.isNull() && indexIn(shown, 0) == 60 && indexIn(shown, 1) == 60;
        },
        10000));

    // A project whose stored sub-video layout differs from its main one keeps both when it opens.
    document->setCurrentSubVideoAngleLayout(layouts.front());
    ASSERT_FALSE(projecttest::save(*document).has_value());
    const QString path = document->fileUrl();
    // Copied by value now, because `layouts` refers into the document that is closed and released
    // below.
    const QUuid main = layout->uuid, subVideo = layouts.front()->uuid;
    document->close();
    document.reset();
    spinEventLoop(50);
    auto reopened = projecttest::open(path);
    ASSERT_NE(reopened.document, nullptr);
    // Handing the reopened project to the fixture's member lets TearDown() close it like the
    // first.
    document = reopened.document;
    // The layout can still be missing right after opening, so the comparison waits until there is
    // one.
    ASSERT_TRUE(waitUntil([&] { return document->currentAngleLayout() != nullptr; }, 20000));
    EXPECT_EQ(document->currentAngleLayout()->uuid, main);
    ASSERT_NE(document->currentSubVideoAngleLayout(), nullptr);
    EXPECT_EQ(document->currentSubVideoAngleLayout()->uuid, subVideo);
}
