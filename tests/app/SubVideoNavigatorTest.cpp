#include "app/ui/SubVideoWindowController.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "media/Player.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "project/SubVideo.h"
#include "services/Functions.h"
#include "services/UserNotifications.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoThumbnails.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoNavigatorCell.h"
#include "subvideo/ui/SubVideoNavigatorViewController.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/DrawingTestSupport.h"
#include "timeline/ui/EditEvents.h"
#include "widgets/RangeSlider.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using P = PreferenceIdentifier;

namespace {

// The frame index of the indexed fixture at a source time (24 fps).
int frameAt(double seconds)
{
    return int(std::floor(seconds * 24 + 1e-9)) % 256;
}

// Drags the range slider's active knob to a time of its range, as the mouse does.
void dragActiveKnob(RangeSlider& range, double seconds)
{
    const QPointF point(range.fractionOf(seconds) * range.width(), range.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, point, range.mapToGlobal(point), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&range, &move);
}

} // namespace

struct SubVideoNavigator : SubVideoWindows {
    std::function<void(SkinnedAlert&)> answer;

    void SetUp() override
    {
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::set(QString::fromLatin1(P::Playback::Sub::showNavigatorSubVideo), true);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            if (answer)
                answer(alert);
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        resizing.reset();
        SubVideoWindows::TearDown();
    }

    // Goal 1–4.1, Goal 6–8.1 and Shot 10–11.1 in one window, ready to play.
    SubVideoView* openThree()
    {
        tag(goal, 1, 4.1);
        tag(goal, 6, 8.1);
        tag(shot, 10, 11.1);
        document->playSelectedHighlights(false);
        if (document->subVideos().size() != 1)
            return nullptr;
        SubVideoView* view = windowOf(*document->subVideos().front())->subVideoView();
        // The navigator's pictures wait for the window's first picture.
        picturesWaitedForFirstFrame = !view->thumbnails().isRunning() && view->thumbnails().isEmpty();
        if (!waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 20000))
            return nullptr;
        return view;
    }
    SubVideoWindowController* window() const { return windowOf(*document->subVideos().front()); }
    // `clip` with a line from 0.5 s to 1.5 s in a window that resizes it, its range slider shown, with no undo step
    // yet; none when it does not show.
    SubVideoWindowController* openResizing(const std::shared_ptr<Highlight>& clip)
    {
        auto drawing = std::make_shared<AnimatedDrawing>();
        drawing->add(testLine(), 0.5, 1.5);
        clip->setAnimatedDrawingInCurrentAngle(drawing);
        document->undoManager()->removeAllActions();
        resizing = SubVideo::create(*document, { clip }, true);
        if (!resizing)
            return nullptr;
        auto* controller = windowOf(*resizing);
        SubVideoView* view = controller->subVideoView();
        SubVideoVideoControlsViewController* controls = controller->videoControls();
        RangeSlider& range = *controls->rangeSlider();
        const bool shown = waitUntil([&] { return view->playerReadyToPlay() && view->isResizing(); }, 20000)
            && waitUntil([&] { return controls->resizingMode(); })
            && waitUntil([&] { return range.isVisible() && range.width() > 20; });
        return shown ? controller : nullptr;
    }
    std::shared_ptr<SubVideo> resizing;
    bool picturesWaitedForFirstFrame = false;
    static double now(SubVideoView* view) { return view->player()->currentTime().seconds(); }
    static bool near(double a, double b) { return std::abs(a - b) < 0.05; }
};

TEST_F(SubVideoNavigator, RowsShowEachEntrysMiddleFrameAndChoosingOneMovesThere)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    SubVideoNavigatorViewController* navigator = window()->navigatorViewController();
    ASSERT_TRUE(navigator->isVisible());
    ASSERT_EQ(navigator->tableView()->count(), 3);
    EXPECT_TRUE(picturesWaitedForFirstFrame);
    ASSERT_TRUE(waitUntil([&] { return view->thumbnails().count() == 3; }, 30000));
    const auto& entries = view->highlights();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& clip = entries[i]->highlight();
        const auto picture = view->thumbnail(entries[i]->start());
        ASSERT_TRUE(picture.has_value()) << i;
        EXPECT_LE(picture->width(), 192);
        EXPECT_EQ(MediaFixtures::frameIndex(*picture), frameAt((clip->start() + clip->end()) / 2)) << i;
    }
    // A time that is no entry's start has no picture; the rows fill in from the view's pictures.
    EXPECT_FALSE(view->thumbnail(entries[1]->start() + 0.01).has_value());
    ASSERT_TRUE(waitUntil([&] { return navigator->cell(2)->hasPicture(); }));
    EXPECT_EQ(navigator->cell(0)->titleLabel()->text(), QStringLiteral("#1. Goal"));
    EXPECT_EQ(navigator->cell(2)->countLabel()->text(), QStringLiteral("3"));

    // Paused, a chosen row moves there and stays paused; playing at 1.5 it plays on at 1.5.
    navigator->tableView()->setCurrentRow(2);
    EXPECT_EQ(view->currentHighlight(), entries[2]);
    ASSERT_TRUE(waitUntil([&] { return near(now(view), entries[2]->start()); }));
    EXPECT_EQ(view->player()->rate(), 0);
    view->player()->setRate(1.5);
    navigator->tableView()->setCurrentRow(0);
    EXPECT_EQ(view->currentHighlight(), entries[0]);
    EXPECT_EQ(view->player()->rate(), 1.5);
    view->player()->setRate(0);
    // Playback moving on selects the playing entry's row, without choosing it again.
    view->setPosition(entries[1]->start() + 0.5);
    EXPECT_EQ(navigator->selectedRow(), 1);

    // Hidden and shown again, the pictures are kept.
    window()->toggleNavigator();
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(P::Playback::Sub::showNavigatorSubVideo), true));
    window()->toggleNavigator();
    EXPECT_EQ(view->thumbnails().count(), 3u);
    EXPECT_FALSE(view->thumbnails().isRunning());
}

TEST_F(SubVideoNavigator, TwoHundredPicturesAreMadeOffTheMainThread)
{
    for (int i = 0; i < 200; ++i)
        tag(goal, i * 0.075, i * 0.075 + 0.07);
    Preferences::set(QString::fromLatin1(P::Playback::Sub::showNavigatorSubVideo), false);
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoView* view = window()->subVideoView();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 20000));
    ASSERT_EQ(view->highlights().size(), 200u);
    // Showing the navigator returns before a single picture is there: they are rendered elsewhere.
    window()->toggleNavigator();
    EXPECT_TRUE(view->thumbnails().isEmpty());
    EXPECT_TRUE(view->thumbnails().isRunning());
    EXPECT_EQ(window()->navigatorViewController()->tableView()->count(), 200);
    ASSERT_TRUE(waitUntil([&] { return view->thumbnails().count() == 200; }, 120000));
    // Closing drops a run that is under way: nothing arrives for a closed window.
    window()->close();
    EXPECT_TRUE(view->thumbnails().isEmpty());
}

TEST_F(SubVideoNavigator, TabAndShiftTabMoveBetweenEntries)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    const auto entries = view->highlights();
    SubVideoViewController* pane = window()->subVideoViewController();
    ASSERT_EQ(view->currentHighlight(), entries[0]);

    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_EQ(view->currentHighlight(), entries[1]);
    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_EQ(view->currentHighlight(), entries[2]);
    QTest::keyClick(pane, Qt::Key_Tab); // the last one stays
    EXPECT_EQ(view->currentHighlight(), entries[2]);
    ASSERT_TRUE(waitUntil([&] { return near(now(view), entries[2]->start()); }));

    // 0.5 s in, Shift+Tab goes to the entry before; 1.5 s in it restarts the entry.
    view->setPosition(entries[1]->start() + 0.5);
    ASSERT_TRUE(waitUntil([&] { return near(now(view), entries[1]->start() + 0.5); }));
    QTest::keyClick(pane, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentHighlight(), entries[0]);
    view->setPosition(entries[1]->start() + 1.5);
    ASSERT_TRUE(waitUntil([&] { return near(now(view), entries[1]->start() + 1.5); }));
    QTest::keyClick(pane, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentHighlight(), entries[1]);
    ASSERT_TRUE(waitUntil([&] { return near(now(view), entries[1]->start()); }));

    // With the drawing tool off, a click on the picture plays, a second one pauses.
    window()->switchDrawingToolOff();
    QWidget* picture = view->childAt(view->rect().center());
    ASSERT_NE(picture, nullptr);
    const QPoint at = picture->mapFrom(view, view->rect().center());
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    EXPECT_TRUE(waitUntil([&] { return view->player()->rate() > 0; }));
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    EXPECT_TRUE(waitUntil([&] { return view->player()->rate() == 0; }));
}

TEST_F(SubVideoNavigator, AStillFrameHoldsThePictureAndGoesAgain)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    const auto entry = view->highlights()[1];
    const double length = view->duration();
    view->setPosition(entry->start() + 1.2);
    const bool shownThere = waitUntil([&] {
        const QImage& shown = view->customVideoLayer()->image();
        return !shown.isNull() && MediaFixtures::frameIndex(shown) == frameAt(7.2);
    });
    ASSERT_TRUE(shownThere) << MediaFixtures::frameIndex(view->customVideoLayer()->image()) << " " << now(view) << " " << entry->start();
    ASSERT_TRUE(view->addStillFrameAtCurrentTime(2.0));
    const StillFrameList stills = entry->stillFrames();
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_NEAR(stills[0]->start.seconds(), 1.2, 1e-3);
    EXPECT_NEAR(stills[0]->durationSeconds(), 2.0, 1e-9);
    // The picture lies in the package, a PNG of the layout's render size.
    ASSERT_TRUE(stills[0]->uuid.has_value());
    const QString file = StillFrameTimeRange::filePath(document->fileUrl(), *stills[0]->uuid);
    const QImage stored(file, "PNG");
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), entry->angleLayout()->renderSize());
    EXPECT_EQ(MediaFixtures::frameIndex(stored), frameAt(7.2));
    // The composition holds it: two seconds longer, the later entries start later, the slider marks the hold.
    ASSERT_TRUE(waitUntil([&] { return near(view->duration(), length + 2); }));
    EXPECT_NEAR(view->highlights()[2]->start(), 2.1 + 3.1 + 2, 1e-6);
    ASSERT_TRUE(waitUntil([&] { return window()->videoControls()->slider()->stillFrames().size() == 1; }));
    // Well inside the hold the held picture shows.
    view->setPosition(entry->start() + 2.5);
    ASSERT_TRUE(waitUntil([&] {
        const QImage& shown = view->customVideoLayer()->image();
        return !shown.isNull() && MediaFixtures::frameIndex(shown) == frameAt(7.2);
    }));

    // With QUORLANE_SCREENSHOT_DIR set, the window with its navigator and the marked hold is written there.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window()->window()->resize(1180, 620);
        window()->videoControls()->updatePosition(entry->start() + 2.5);
        ASSERT_TRUE(waitUntil([&] { return window()->navigatorViewController()->cell(2)->hasPicture(); }));
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window()->window()->grab().save(QDir(shots).filePath(QStringLiteral("sub-video-navigator.png"))));
    }

    ASSERT_TRUE(view->removeStillFrame(*stills[0]));
    EXPECT_TRUE(entry->stillFrames().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(waitUntil([&] { return near(view->duration(), length); }));
    EXPECT_FALSE(view->removeStillFrame(*stills[0])); // gone already: nothing changes
}

TEST_F(SubVideoNavigator, AddsThePlayingHighlightToANewThenTheSelectedPlaylist)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(document->playlists().empty());
    answer = [](SkinnedAlert& alert) {
        if (auto* field = alert.findChild<QLineEdit*>())
            field->setText(QStringLiteral("Corners"));
        alert.pressButton(0);
    };
    ASSERT_TRUE(view->addToPlaylist());
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 1; }));
    const auto playlist = document->playlists().front();
    EXPECT_EQ(playlist->name(), QStringLiteral("Corners"));
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 1; }));
    EXPECT_TRUE(UserNotifications::lastBody().contains(QStringLiteral("Goal")));
    EXPECT_TRUE(UserNotifications::lastBody().contains(QStringLiteral("Corners")));

    // The new playlist is the selected one now: the next entry goes there too, and undo takes it out.
    ASSERT_TRUE(waitUntil([&] { return document->currentSelectedPlaylist() == playlist; }));
    QTest::keyClick(window()->subVideoViewController(), Qt::Key_Tab);
    ASSERT_TRUE(view->addToPlaylist());
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 2; }));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Add highlight"));
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(playlist->highlights().size(), 1u);
}

TEST_F(SubVideoNavigator, TheCommentIsEditedAndBlanksRemoveIt)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    const auto clip = view->highlights()[0]->highlight();
    std::optional<QString> typed = QStringLiteral("  Pressing high  ");
    answer = [&](SkinnedAlert& alert) {
        if (auto* area = alert.findChild<QPlainTextEdit*>())
            area->setPlainText(*typed);
        alert.pressButton(0);
    };
    view->player()->setRate(1.5);
    view->editComment();
    ASSERT_TRUE(waitUntil([&] { return clip->comment() == QStringLiteral("  Pressing high  "); }));
    // The player plays on at the rate it had.
    EXPECT_TRUE(waitUntil([&] { return view->player()->rate() == 1.5; }));
    view->player()->setRate(0);
    // Unchanged: no edit; only blanks: no comment.
    const int steps = document->undoManager()->canUndo() ? 1 : 0;
    view->editComment();
    spinEventLoop(100);
    EXPECT_EQ(clip->comment(), QStringLiteral("  Pressing high  "));
    EXPECT_EQ(document->undoManager()->canUndo() ? 1 : 0, steps);
    typed = QStringLiteral(" \n  ");
    view->editComment();
    ASSERT_TRUE(waitUntil([&] { return !clip->comment().has_value(); }));
    EXPECT_EQ(view->player()->rate(), 0);

    // The events sheet opens for a highlight in its row; not for one that left its row.
    EXPECT_TRUE(view->editEvents());
    EXPECT_NE(view->eventEditWindow(), nullptr);
    view->eventEditWindow()->close();
    goal->removeHighlight(std::dynamic_pointer_cast<Highlight>(clip));
    EXPECT_FALSE(view->editEvents());
}

TEST_F(SubVideoNavigator, AResizedRangeIsKeptAsOneUndoStepAndAnEmptyOneIsRefused)
{
    auto clip = tag(goal, 4, 6);
    ASSERT_NE(clip->angleLayout(), nullptr);
    SubVideoWindowController* controller = openResizing(clip);
    ASSERT_NE(controller, nullptr);
    SubVideoView* view = controller->subVideoView();
    SubVideoVideoControlsViewController* controls = controller->videoControls();
    RangeSlider& range = *controls->rangeSlider();
    EXPECT_FALSE(controls->slider()->isVisible());
    // The start knob to 3 s, Tab, the end knob to 7 s.
    dragActiveKnob(range, 3);
    QTest::keyClick(controller->subVideoViewController(), Qt::Key_Tab);
    EXPECT_EQ(range.currentSliderDragging, RangeSlider::DraggedSlider::end);
    dragActiveKnob(range, 7);
    EXPECT_NEAR(controls->rangeSelection().first, 3, 1e-3);
    EXPECT_NEAR(controls->rangeSelection().second, 7, 1e-3);
    EXPECT_FALSE(view->commitResize().has_value());
    EXPECT_NEAR(clip->start(), 3, 1e-3);
    EXPECT_NEAR(clip->end(), 7, 1e-3);
    // The drawing stays with its moment of the video: one second later from the new start.
    const auto moved = clip->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(moved && !moved->objects.empty());
    EXPECT_NEAR(moved->objects.front()->start, 1.5, 1e-3);

    // One undo step gives back the range and the drawing's times.
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_NEAR(clip->start(), 4, 1e-9);
    EXPECT_NEAR(clip->end(), 6, 1e-9);
    const auto restored = clip->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(restored && !restored->objects.empty());
    EXPECT_NEAR(restored->objects.front()->start, 0.5, 1e-9);

    // An empty range is refused with a message and changes nothing.
    QTest::keyClick(controller->subVideoViewController(), Qt::Key_Tab); // the start knob again
    dragActiveKnob(range, 5);
    dragActiveKnob(range, 7); // takes the end knob along
    EXPECT_NEAR(controls->rangeSelection().second, 7, 1e-3);
    EXPECT_TRUE(view->commitResize().has_value());
    EXPECT_NEAR(clip->start(), 4, 1e-9);
    EXPECT_FALSE(document->undoManager()->canUndo());
    // Closing with it says so once more and keeps the highlight.
    QString told;
    answer = [&](SkinnedAlert& alert) {
        told = alert.text();
        alert.pressButton(0);
    };
    controller->close();
    EXPECT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_NEAR(clip->end(), 6, 1e-9);
}

// A drawing made after a trim survives the trim's undo and redo: it moves with its moment of the video, and the
// drawing from before the trim goes back to its own times.
TEST_F(SubVideoNavigator, UndoingATrimKeepsTheDrawingsMadeAfterIt)
{
    auto clip = tag(goal, 4, 6);
    SubVideoWindowController* controller = openResizing(clip);
    ASSERT_NE(controller, nullptr);
    SubVideoView* view = controller->subVideoView();
    dragActiveKnob(*controller->videoControls()->rangeSlider(), 3); // the start a second earlier
    EXPECT_FALSE(view->commitResize().has_value());
    ASSERT_NEAR(clip->start(), 3, 1e-3);

    // Drawn on afterwards, as the drawing tool keeps it: one second into the trimmed highlight.
    const auto drawn = testLine();
    clip->animatedDrawingInCurrentAngle()->add(drawn, 1, 2);
    // The start of each drawing: the old one and the new one, by their keyframes' ids.
    const auto starts = [&] {
        std::map<QUuid, double> found;
        if (const auto shown = clip->animatedDrawingInCurrentAngle())
            for (const auto& owner : shown->objects)
                for (const auto& keyframe : owner->objects)
                    found[keyframe->uniqueID] = owner->start;
        return found;
    };
    ASSERT_EQ(starts().size(), 2u);

    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_NEAR(clip->start(), 4, 1e-9);
    auto undone = starts();
    ASSERT_EQ(undone.size(), 2u) << "the drawing made after the trim is kept";
    EXPECT_NEAR(undone[drawn->uniqueID], 0, 1e-6);
    for (const auto& [id, start] : undone)
        if (id != drawn->uniqueID) {
            EXPECT_NEAR(start, 0.5, 1e-6);
        }

    ASSERT_TRUE(document->undoManager()->redo());
    EXPECT_NEAR(clip->start(), 3, 1e-3);
    auto redone = starts();
    ASSERT_EQ(redone.size(), 2u);
    EXPECT_NEAR(redone[drawn->uniqueID], 1, 1e-6);
}

TEST_F(SubVideoNavigator, DraggedOutTheEntriesBecomeOnePlayableMovie)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->dragOutFileName(), QStringLiteral("Compilation.mov"));
    std::optional<QString> file;
    std::optional<QString> failure;
    bool ended = false;
    ASSERT_TRUE(view->exportDragOutMovie([&](const QString& made, const std::optional<QString>& why) {
        ended = true;
        file = made;
        failure = why;
    }));
    EXPECT_FALSE(view->exportDragOutMovie([](const QString&, const std::optional<QString>&) {})); // one at a time
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
    ASSERT_FALSE(failure.has_value()) << failure->toStdString();
    EXPECT_EQ(QFileInfo(*file).fileName(), QStringLiteral("Compilation.mov"));
    const QJsonObject probed = recordingprobe::probe(*file);
    ASSERT_FALSE(probed.isEmpty());
    EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
        3.1 + 2.1 + 1.1, 0.1);

    // Without its videos the export fails: the reason is told and no movie is left for a drop.
    const auto movies = [] {
        QStringList found;
        QDirIterator it(Functions::temporaryItemsURL(QStringLiteral("dragOut")), { QStringLiteral("*.mov") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };
    const QStringList before = movies();
    for (const char* name : { "wide.mp4", "close.mp4" })
        ASSERT_TRUE(QFile::remove(QDir(document->fileUrl()).filePath(QStringLiteral("videos/") + QString::fromLatin1(name)))
            || QFile::remove(folder.filePath(QString::fromLatin1(name))));
    ended = false;
    ASSERT_TRUE(view->exportDragOutMovie([&](const QString& made, const std::optional<QString>& why) {
        ended = true;
        file = made;
        failure = why;
    }));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
    EXPECT_TRUE(failure.has_value());
    EXPECT_TRUE(file->isEmpty());
    EXPECT_EQ(movies(), before);
}

TEST_F(SubVideoNavigator, ClosingAsksWhatBecomesOfTheMarkedHighlights)
{
    SubVideoView* view = openThree();
    ASSERT_NE(view, nullptr);
    SubVideoViewController* pane = window()->subVideoViewController();
    QTest::keyClick(pane, Qt::Key_Delete);
    EXPECT_TRUE(view->highlights()[0]->markForRemoval);
    EXPECT_TRUE(pane->markForRemovalView()->isVisible());
    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_FALSE(pane->markForRemovalView()->isVisible());
    QTest::keyClick(pane, Qt::Key_Delete);
    QString asked;
    answer = [&](SkinnedAlert& alert) {
        asked = alert.text();
        alert.pressButton(0); // Remove
    };
    window()->window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    EXPECT_TRUE(asked.contains(QStringLiteral("2 highlights")));
    EXPECT_EQ(goal->highlights().size(), 0u);
    EXPECT_EQ(shot->highlights().size(), 1u);
}
