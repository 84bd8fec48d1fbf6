/*
 * Drives the angle editor as a user would, with synthetic mouse, key, drag and menu events, and
 * checks the outcome in the previews, the rows and the session. The fixture builds three angles
 * from copies of one clip whose pixels encode the frame index, so a picture can be turned back
 * into a file time. Edits go to the session's own angles, not to the project. Decoding, file
 * copies and preview rebuilds finish later, so such results are awaited with waitUntil, while
 * session data is read at once. Tests that edit repeatedly call undo to get back to the starting
 * state.
 */
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "media/Player.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AngleEditorSession.h"
#include "video/AngleVideoPlayer.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/ui/AngleEditorVideoRow.h"
#include "video/ui/AngleEditorView.h"
#include "video/ui/AnglePlayer.h"
#include "video/ui/PlayerViewCustom.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Three angles of the indexed video (frame index in the pixels), each with its own offset and trim.
struct AngleEditorViewTest : PackageFixture {
    // Kept beside the view so that a test can compare the untouched project with the angles the
    // session edits.
    std::shared_ptr<Angles> project;
    std::unique_ptr<AngleEditorView> view;

    void SetUp() override
    {
        // The base comes first because the loop below puts its files into the package's `videos`
        // folder. The preference is written only after useOwnDefaults().
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        // Dropped fixtures are copied, never moved away from the other tests.
        useOwnDefaults();
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo),
            QStringLiteral("Copy video to project"));
        project = Angles::create(false);
        // start, trimStart of each angle's one video
        const double timing[3][2] = { { 0, 0 }, { 0.5, 0.25 }, { 1.0, 0 } };
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("angle%1.mp4").arg(i + 1);
            addVideoFile(MediaFixtures::indexedMp4(), name);
            auto video = AngleVideo::open(QDir(videos).filePath(name), 0, timing[i][1], 0, true);
            ASSERT_NE(video, nullptr);
            auto angle = Angle::create(videos, QStringLiteral("Angle %1").arg(i + 1), QUuid::createUuid());
            project->append(angle, true);
            angle->addVideo(video);
            // Set after the video has joined its angle, so the table's value is the one in force
            // when the session is created.
            video->start = timing[i][0];
        }
        // Must follow the loop: the session works on angles of its own, so the project has to be
        // complete by now.
        view = std::make_unique<AngleEditorView>(std::make_shared<AngleEditorSession>(*project, videos));
        view->resize(900, 600);
        view->show();
    }
    void TearDown() override
    {
        // The view goes before the package is torn down, since its players use the files in there.
        // If SetUp stopped early the pointer is null and reset() does nothing.
        view.reset();
        PackageFixture::TearDown();
    }
    // The frame each preview shows, -1 for an empty one.
    std::vector<int> shownFrames() const
    {
        std::vector<int> frames;
        for (AnglePlayer* player : view->players()) {
            // Visibility is tested as well as the image, so a hidden preview counts as empty even
            // if it still holds an earlier picture.
            const bool empty = !player->view()->isVisible() || player->view()->currentImage().isNull();
            frames.push_back(empty ? -1 : MediaFixtures::frameIndex(player->view()->currentImage()));
        }
        return frames;
    }
    // Compares the whole list, so a wrong number of previews fails too.
    bool shows(const std::vector<int>& expected) const { return shownFrames() == expected; }
};

TEST_F(AngleEditorViewTest, EveryPreviewShowsItsAnglesFrameOfTheProjectTime)
{
    ASSERT_EQ(view->players().size(), 3u);
    ASSERT_EQ(view->rows().size(), 3u);
    struct {
        double time;
        std::vector<int> frames;
    } cases[] = {
        // 1.25 s: file times 1.25, 1.25 - (0.5 - 0.25) = 1.0 and 0.25.
        { 1.25, { 30, 24, 6 } },
        // Before the third angle's video its preview is empty.
        { 0.5, { 12, 6, -1 } },
        // Its start and the first angle's end are both shown.
        { 1.0, { 24, 18, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Setting the time only asks for the pictures; they arrive once decoded, hence the wait.
        // At 24 frames a second, 1.25 s into the file is frame 30.
        view->setCurrentTime(c.time);
        EXPECT_TRUE(waitUntil([&] { return shows(c.frames); })) << ::testing::PrintToString(shownFrames());
    }
    // One frame on: every preview moves by one.
    view->setCurrentTime(1.25);
    ASSERT_TRUE(waitUntil([&] { return shows({ 30, 24, 6 }); }));
    // A step is one frame of 1/24 s. The wait before it matters: without it the old picture could
    // still be from the last case, at 1.0 s.
    view->stepFrames(1);
    EXPECT_TRUE(waitUntil([&] { return shows({ 31, 25, 7 }); })) << ::testing::PrintToString(shownFrames());
}

TEST_F(AngleEditorViewTest, DraggingABarMovesItsAngleAndRefreshesThePreview)
{
    view->setCurrentTime(1.25);
    ASSERT_TRUE(waitUntil([&] { return shows({ 30, 24, 6 }); }));
    AngleEditorVideoRow* row = view->rows()[2];
    // This is the session's video, not the project's, which is why the last checks can tell the
    // two apart.
    auto video = row->angle()->videos()[0];
    // Press in the middle of the third angle's bar, then drag it a quarter second earlier.
    const double middle = (row->xForTime(video->start) + row->xForTime(video->end())) / 2;
    // Uses a position as a length, which holds as long as time 0 lies at x 0 of the row.
    const double quarter = row->xForTime(0.25);
    const QPoint press(int(middle), row->height() / 2);
    QTest::mousePress(row, Qt::LeftButton, {}, press);
    // The move is built by hand so that it carries the left button as held while naming no button
    // as its cause, which is how a drag looks to the widget.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle - quarter, press.y()), row->mapToGlobal(QPointF(middle - quarter, press.y())),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(int(middle - quarter), press.y()));
    // Positions are cut to whole pixels, so the start only comes near 0.75. That error is up to
    // half a frame, hence the range of 11 to 13 around frame 12 below.
    EXPECT_NEAR(video->start, 0.75, 0.02);
    // 1.25 is now 0.5 s into the file.
    EXPECT_TRUE(waitUntil([&] { return shownFrames()[2] >= 11 && shownFrames()[2] <= 13; }))
        << ::testing::PrintToString(shownFrames());
    // The project keeps its own angles until the editor writes them back.
    EXPECT_DOUBLE_EQ(project->items[2]->videos()[0]->start, 1.0);
    EXPECT_TRUE(view->session().isChanged());
}

TEST_F(AngleEditorViewTest, HidingAnAngleHidesAndSilencesItsPreview)
{
    // Hiding all the angles is a single step for undo: one call below brings back all three
    // previews and their volume.
    view->setAllVisible(false);
    for (AnglePlayer* player : view->players()) {
        EXPECT_FALSE(player->isVisible());
        EXPECT_EQ(player->players()[0]->player().volume(), 0.0f);
    }
    view->undo();
    for (AnglePlayer* player : view->players()) {
        EXPECT_TRUE(player->isVisible());
        EXPECT_EQ(player->players()[0]->player().volume(), 1.0f);
    }
}

TEST_F(AngleEditorViewTest, ABarLetGoOnAnotherRowJoinsThatAngle)
{
    AngleEditorVideoRow* source = view->rows()[2];
    AngleEditorVideoRow* target = view->rows()[0];
    auto video = source->angle()->videos()[0];
    const QPoint press(int((source->xForTime(video->start) + source->xForTime(video->end())) / 2), source->height() / 2);
    // A pressed widget keeps getting the mouse events even when the pointer is over another one.
    // So the point over the target row is expressed in the source's coordinates, going through the
    // view as their common ancestor; y lies outside the source.
    const QPoint over = source->mapFrom(view.get(), target->mapTo(view.get(), QPoint(press.x(), target->height() / 2)));
    QTest::mousePress(source, Qt::LeftButton, {}, press);
    QMouseEvent move(QEvent::MouseMove, QPointF(over), source->mapToGlobal(QPointF(over)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(source, &move);
    // Over the other row the preview shows where it would land: on the first angle's video, so red.
    ASSERT_TRUE(target->dropPreview());
    EXPECT_DOUBLE_EQ(target->dropPreview()->duration, video->usedDuration());
    EXPECT_TRUE(target->previewOverlaps());
    QTest::mouseRelease(source, Qt::LeftButton, {}, over);
    EXPECT_FALSE(target->dropPreview());
    // The previews are rebuilt once the release is over.
    ASSERT_TRUE(waitUntil([&] { return view->players()[0]->players().size() == 2; }));
    EXPECT_TRUE(view->session().angle(2)->videos().empty());
    // It would overlap the first angle's video, so it follows it.
    EXPECT_DOUBLE_EQ(video->start, 2.0);
    // One undo takes back both the change of angle and the change of start. `video` was fetched
    // before the drag, so this also shows that the same object is restored.
    view->undo();
    EXPECT_EQ(view->session().angle(2)->videos().size(), 1u);
    EXPECT_DOUBLE_EQ(video->start, 1.0);
}

// A point of the view on row `row`: within its upper quarter ("above") or in its middle ("onto"), at time
// `time` of the rows' axis.
QPoint rowPoint(AngleEditorView& view, int row, bool onRow, double time = 0)
{
    // Rows made by the last reload are laid out first.
    QCoreApplication::processEvents();
    AngleEditorVideoRow* positions = view.rows()[size_t(row)];
    // The row's time axis is only part of the whole line. The x is therefore mapped from the axis
    // and the y from the line, whose height decides between "above" and "onto".
    QWidget* line = positions->parentWidget();
    const QPoint inRow(int(positions->xForTime(time)), 0);
    const int x = positions->mapTo(&view, inRow).x();
    // One pixel below the top edge stands for the gap above the row, half the height for the row
    // itself.
    return QPoint(x, line->mapTo(&view, QPoint(0, onRow ? line->height() / 2 : 1)).y());
}

bool sendDrop(AngleEditorView& view, const QMimeData& data, const QPoint& position)
{
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    // Cleared first, so that an accepted event can only mean the view's handler accepted it. The
    // drop below is treated the same way.
    enter.ignore();
    QCoreApplication::sendEvent(&view, &enter);
    // A widget that refuses the enter gets no moves and no drop from Qt, so the sequence ends here
    // and counts as refused.
    if (!enter.isAccepted())
        return false;
    // The move comes before the drop as in a real drag, giving the view the position at which the
    // preview or the gap is worked out.
    QDragMoveEvent move(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &move);
    QDropEvent drop(QPointF(position), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    drop.ignore();
    QCoreApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

QStringList titles(const AngleEditorView& view)
{
    // The last character is enough to tell the angles apart, as the titles end in a single digit:
    // "Angle 2" gives "2". The order read is the session's.
    QStringList result;
    for (const auto& angle : view.session().angles()->items)
        result.append(angle->title.right(1));
    return result;
}

TEST_F(AngleEditorViewTest, ARowDroppedOntoARowTakesItsPlaceAndBetweenRowsLandsBetween)
{
    // `from` is the dragged row and `row` the one under the pointer. Dropping 0 onto 2 gives 2, 3,
    // 1, as the row ends up at index 2; dropping it above 2 gives 2, 1, 3, as it ends up at index
    // 1 once its old place has closed.
    struct {
        int from, row;
        bool onRow;
        QStringList order;
    } cases[] = {
        { 0, 2, true, { "2", "3", "1" } },
        { 0, 2, false, { "2", "1", "3" } },
        { 2, 0, true, { "3", "1", "2" } },
        { 1, 1, true, { "1", "2", "3" } },
        { 1, 1, false, { "1", "2", "3" } },
        { 2, 1, false, { "1", "3", "2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.row << (c.onRow ? " onto" : " above"));
        QMimeData data;
        // The payload is the index of the dragged row as decimal text.
        data.setData(QStringLiteral("com.Quorlane.angleEditorRow"), QByteArray::number(c.from));
        EXPECT_TRUE(sendDrop(*view, data, rowPoint(*view, c.row, c.onRow)));
        EXPECT_EQ(titles(*view), c.order);
        EXPECT_EQ(view->rows().size(), 3u);
        // Each case must start from 1, 2, 3 again. The guard is for a row dropped on its own
        // place, which is accepted but leaves the order as it was.
        if (view->session().canUndo())
            view->undo();
    }
    // Below the last row is the gap after it.
    QMimeData last;
    last.setData(QStringLiteral("com.Quorlane.angleEditorRow"), QByteArray::number(0));
    QCoreApplication::processEvents();
    QWidget* lastLine = view->rows()[2]->parentWidget();
    // Ten pixels under the last line there is no row, yet the drop counts: row 0 goes to the end.
    sendDrop(*view, last, lastLine->mapTo(view.get(), QPoint(10, lastLine->height() + 10)));
    EXPECT_EQ(titles(*view), (QStringList { "2", "3", "1" }));
    view->undo();
    // A payload that names no angle moves nothing.
    for (const QByteArray& payload : { QByteArray("7"), QByteArray("-1"), QByteArray("x") }) {
        QMimeData data;
        data.setData(QStringLiteral("com.Quorlane.angleEditorRow"), payload);
        EXPECT_FALSE(sendDrop(*view, data, rowPoint(*view, 2, true)));
        EXPECT_EQ(titles(*view), (QStringList { "1", "2", "3" }));
    }
}

TEST_F(AngleEditorViewTest, AFileDraggedOverARowLandsWhereItsPreviewShows)
{
    // Angle 1 holds 0..2 s, angle 3 1..3 s; the dropped file is 2 s long.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(MediaFixtures::indexedMp4()) });
    // On row 0 the file would cover 2.5 to 4.5 s, clear of the angle's video, and stays there. On
    // row 2 it would cover 0 to 2 s and run into the video at 1 to 3 s, so it is put behind that
    // one, at 3.0.
    struct {
        int row;
        double time;
        bool overlaps;
        double start; // of the dropped video
    } cases[] = {
        { 0, 2.5, false, 2.5 },
        { 2, 0.0, true, 3.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Worked out anew for each case, because the video added by the first one lengthens the
        // project and so may change the scale of the axis.
        const QPoint position = rowPoint(*view, c.row, true, c.time);
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.get(), &move);
        AngleEditorVideoRow* row = view->rows()[size_t(c.row)];
        ASSERT_TRUE(row->dropPreview());
        EXPECT_NEAR(row->dropPreview()->start, c.time, 0.02);
        EXPECT_NEAR(row->dropPreview()->duration, 2.0, 0.05);
        EXPECT_EQ(row->previewOverlaps(), c.overlaps);
        // Taken before the drop, which removes the preview. Without an overlap the video must land
        // where the preview was, which is the time of a whole pixel and not exactly c.time.
        const double previewStart = row->dropPreview()->start;
        QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.get(), &drop);
        // The file is copied in the background and added once it is in the package.
        ASSERT_TRUE(waitUntil([&] { return view->pendingTransfers() == 0; }));
        const auto videos = view->session().angle(c.row)->videos();
        ASSERT_EQ(videos.size(), 2u);
        EXPECT_NEAR(videos.back()->start, c.overlaps ? c.start : previewStart, 0.02);
        for (AngleEditorVideoRow* each : view->rows())
            EXPECT_FALSE(each->dropPreview());
    }
    // Leaving the rows takes the preview away.
    const QPoint position = rowPoint(*view, 1, true, 0.5);
    QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.get(), &enter);
    QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.get(), &move);
    EXPECT_TRUE(view->rows()[1]->dropPreview());
    // A drag that leaves sends no drop, so this event is the only chance to clear the preview.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(view->rows()[1]->dropPreview());
}

TEST_F(AngleEditorViewTest, AFileDroppedBetweenRowsBecomesANewAngleThereAndANonMovieIsRefused)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(MediaFixtures::indexedMp4()) });
    EXPECT_TRUE(sendDrop(*view, data, rowPoint(*view, 1, false)));
    // The transfer is counted as soon as the drop returns, before any copying has ended, so
    // waiting for zero below cannot succeed too early.
    EXPECT_EQ(view->pendingTransfers(), 1);
    ASSERT_TRUE(waitUntil([&] { return view->pendingTransfers() == 0; }));
    ASSERT_EQ(view->session().angleCount(), 4);
    // The gap above row 1 makes the new angle the second one, while its title takes the next
    // number, 4.
    EXPECT_EQ(titles(*view), (QStringList { "1", "4", "2", "3" }));
    EXPECT_EQ(view->session().angle(1)->videos().size(), 1u);
    EXPECT_EQ(view->players().size(), 4u);
    view->undo();
    EXPECT_EQ(view->session().angleCount(), 3);

    QMimeData broken;
    // The drop is aimed at the middle of a row, where a readable movie would be accepted. The
    // refusal must leave neither an angle nor a preview behind.
    broken.setUrls({ QUrl::fromLocalFile(MediaFixtures::unreadableFile()) });
    EXPECT_FALSE(sendDrop(*view, broken, rowPoint(*view, 1, true)));
    EXPECT_EQ(view->session().angleCount(), 3);
    for (AngleEditorVideoRow* row : view->rows())
        EXPECT_FALSE(row->dropPreview());
}

TEST_F(AngleEditorViewTest, TheArrowKeysNudgeTheSelectedVideoOrElseMoveTheTime)
{
    const double step = 0.01;
    view->setCurrentTime(1.25);
    // With no video selected, the keys move the time: one right gives 1.26, then two lefts give
    // 1.24. Shift makes the step five seconds, which would end at -3.76 and is held at 0.
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_NEAR(view->currentTime(), 1.25 + step, 1e-9);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_NEAR(view->currentTime(), 1.25 - step, 1e-9);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(view->currentTime(), 0) << "five seconds back stop at the start";

    // The keys reach the editor after a click on a video, wherever the focus was (the rows' list scrolls with them).
    AngleEditorVideoRow* row = view->rows()[1];
    auto video = row->angle()->videos()[0];
    // One second after the start is well inside the bar, so the click selects the video. From then
    // on the same keys move the video and leave the time alone.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(int(row->xForTime(video->start + 1)), row->height() / 2));
    ASSERT_TRUE(video->selected);
    // Qt reports no focus widget while no window of the application is active; the view then takes
    // the keys.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
    QTest::keyClick(focused, Qt::Key_Right);
    EXPECT_NEAR(video->start, 0.5 + step, 1e-9);
    EXPECT_DOUBLE_EQ(view->currentTime(), 0);
    QTest::keyClick(focused, Qt::Key_Right, Qt::ShiftModifier);
    // The plain step brought the start to 0.51 and the step with Shift adds five seconds. Each key
    // press is its own undo step, so two undos are needed to return to 0.5.
    EXPECT_NEAR(video->start, 5.51, 1e-9);
    view->undo();
    view->undo();
    EXPECT_DOUBLE_EQ(view->session().angle(1)->videos()[0]->start, 0.5);

    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_TRUE(view->isPlaying());
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_FALSE(view->isPlaying());
}

// A nudge stops flush against the neighbour its moving edge would run into; only that edge is tested.
TEST_F(AngleEditorViewTest, ANudgeStopsFlushAgainstTheNextVideoOfItsAngle)
{
    auto& session = view->session();
    auto angle = session.angle(0);
    auto first = angle->videos()[0];
    const double length = first->usedDuration();
    // Leaves a gap of about 0.005 s, smaller than the nudge of 0.01 s, so a full step would make
    // the two videos overlap.
    auto added = session.addVideoFile(QDir(videos).filePath(QStringLiteral("angle1.mp4")), 0, first->end() + 0.005);
    ASSERT_TRUE(added);
    ASSERT_EQ(angle->videos().size(), 2u);
    auto second = *added;
    const double secondStart = second->start;
    session.nudgeVideo(first, 0.01);
    // The start is the next video's start minus the own length, so the first video moves by the
    // gap only. The second is then already flush, and nudging it earlier must leave it where it
    // is.
    EXPECT_DOUBLE_EQ(first->start, secondStart - length) << "later: ends where the next one starts";
    session.nudgeVideo(second, -0.01);
    EXPECT_DOUBLE_EQ(second->start, first->end()) << "earlier: starts where the one before ends";
    session.nudgeVideo(second, 1.0);
    EXPECT_DOUBLE_EQ(second->start, first->end() + 1.0) << "no neighbour in the way: the whole step";
}

TEST_F(AngleEditorViewTest, PlayingMovesEveryPreviewOnTheSharedClock)
{
    view->setCurrentTime(1.0);
    ASSERT_TRUE(waitUntil([&] { return shows({ 24, 18, 0 }); }));
    view->play();
    // Each preview is seen past its start at some look, not necessarily at the same one: a loaded machine may
    // look rarely, and the first two angles end before the third.
    std::vector<int> furthest { -1, -1, -1 };
    // The best frame seen so far is kept for each preview, because one that has passed its end
    // turns to -1 again. The limits lie two frames past the starting frames 24, 18 and 0.
    EXPECT_TRUE(waitUntil([&] {
        const auto frames = shownFrames();
        for (size_t i = 0; i < furthest.size(); ++i)
            furthest[i] = std::max(furthest[i], frames[i]);
        return furthest[0] > 26 && furthest[1] > 20 && furthest[2] > 2;
    })) << ::testing::PrintToString(furthest);
    // Paused, every preview shows its frame of the one time paused at (each player's clock ran on its own).
    view->pause();
    // Read after the pause, when the time no longer moves; the frames expected are computed from
    // it, since where playback stops differs from run to run.
    const double time = view->currentTime();
    std::vector<int> expected;
    const double timing[3][2] = { { 0, 0 }, { 0.5, 0.25 }, { 1.0, 0 } }; // as the fixture's
    for (const auto& [start, trimStart] : timing) {
        const double end = start + 2 - trimStart;
        // The file time is the project time less the start plus the trim. The tiny addition keeps
        // a product just under a whole number from being floored to the frame before, and the
        // minimum keeps the very end of a video on its last frame.
        expected.push_back(time < start || time > end
                ? -1
                : std::min(MediaFixtures::frameCount - 1, int(std::floor((time - start + trimStart) * 24 + 1e-9))));
    }
    EXPECT_TRUE(waitUntil([&] { return shows(expected); }))
        << time << ": " << ::testing::PrintToString(shownFrames()) << " for " << ::testing::PrintToString(expected);
}

TEST_F(AngleEditorViewTest, FrameStepsLandOnTheNextFramesAlsoAfterALongPause)
{
    view->setCurrentTime(1.0);
    ASSERT_TRUE(waitUntil([&] { return shows({ 24, 18, 0 }); }));
    view->stepFrames(1);
    ASSERT_TRUE(waitUntil([&] { return shows({ 25, 19, 1 }); })) << ::testing::PrintToString(shownFrames());
    // Paused long enough, the players give their frames back but keep their place.
    ASSERT_TRUE(waitUntil([&] {
        for (AnglePlayer* player : view->players())
            if (player->players().front()->player().statistics().memoryReleases == 0)
                return false;
        return true;
    }));
    // Each step is awaited before the next, so a skipped or repeated frame shows up at the step
    // that caused it. The step back then checks the other direction.
    for (const std::vector<int>& expected : { std::vector { 26, 20, 2 }, std::vector { 27, 21, 3 } }) {
        view->stepFrames(1);
        ASSERT_TRUE(waitUntil([&] { return shows(expected); })) << ::testing::PrintToString(shownFrames());
    }
    view->stepFrames(-1);
    EXPECT_TRUE(waitUntil([&] { return shows({ 26, 20, 2 }); })) << ::testing::PrintToString(shownFrames());
}

// A paused step paints every preview's new picture before any of them decodes ahead again.
TEST_F(AngleEditorViewTest, AStepPaintsEveryPreviewBeforeTheyDecodeAheadAgain)
{
    // Counts the players that are held back from decoding ahead at the moment of the call.
    const auto heldPlayers = [&] {
        int held = 0;
        for (AnglePlayer* player : view->players())
            held += player->players().front()->player().isDecodingAheadHeld() ? 1 : 0;
        return held;
    };
    view->setCurrentTime(1.0);
    // Also waits until no player is held, so that a hold seen later can only come from the step
    // itself.
    ASSERT_TRUE(waitUntil([&] { return shows({ 24, 18, 0 }) && heldPlayers() == 0; }));

    const std::vector<int> next { 25, 19, 1 };
    // -1 means that the preview has not yet been painted with its new picture.
    std::vector<int> heldAtPaint(next.size(), -1);
    struct PaintWatch : QObject {
        std::function<void(QObject*)> painting;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // An event filter runs before the widget handles the event, so the count is taken just
            // ahead of the painting. Returning false lets the painting go on as usual.
            if (event->type() == QEvent::Paint)
                painting(watched);
            return false;
        }
    } watch;
    watch.painting = [&](QObject* watched) {
        for (size_t i = 0; i < next.size(); ++i) {
            const PlayerViewCustom* preview = view->players()[i]->view();
            // Only the first paint with the new frame is recorded. Paints that still show the old
            // picture are passed over, and later ones may come when the players are already
            // released.
            if (preview == watched && heldAtPaint[i] < 0 && !preview->currentImage().isNull()
                && MediaFixtures::frameIndex(preview->currentImage()) == next[i])
                heldAtPaint[i] = heldPlayers();
        }
    };
    for (AnglePlayer* player : view->players())
        player->view()->installEventFilter(&watch);
    view->stepFrames(1);
    const bool stepped = waitUntil([&] { return shows(next) && heldPlayers() == 0; });
    // Removed before the assertion, which leaves the test at once when it fails.
    for (AnglePlayer* player : view->players())
        player->view()->removeEventFilter(&watch);
    ASSERT_TRUE(stepped) << ::testing::PrintToString(shownFrames());
    // All three entries must be 3: not one player was released before the last preview was
    // painted.
    EXPECT_EQ(heldAtPaint, std::vector<int>(next.size(), int(next.size())));
}

// What the window holds after its repaints (its backing store; the X server's copy under xcb), not a fresh render:
// the parts of the window a step leaves unpainted must still be right.
TEST_F(AngleEditorViewTest, TheScreenShowsEachStepsPicturesWithTheNumbersBlackBarsAndMarker)
{
    const double timing[3][2] = { { 0, 0 }, { 0.5, 0.25 }, { 1.0, 0 } }; // as the fixture's
    const auto expectedFrames = [&](double time) {
        // The same sum as for the fixture's previews: at 0.9 s the file times are 0.9, 0.65 and
        // none, giving frames 21, 15 and -1. The times used here stay far from the videos' ends.
        std::vector<int> frames;
        for (const auto& [start, trimStart] : timing)
            frames.push_back(time < start || time > start + 2 - trimStart
                    ? -1
                    : int(std::floor((time - start + trimStart) * MediaFixtures::frameRate + 1e-9)));
        return frames;
    };
    // Colours are judged by wide limits, as smoothed edges give digits and marker in-between
    // shades.
    const auto isWhite = [](QRgb pixel) { return qGray(pixel) > 200; };
    const auto isMarker = [](QRgb pixel) { return qGreen(pixel) > 180 && qRed(pixel) < 160 && qBlue(pixel) < 160; };
    // Why the screen does not (yet) show `frames` at `time`; empty when it does.
    const auto onScreen = [&](const std::vector<int>& frames, double time, double before) -> std::string {
        const QImage screen = view->screen()->grabWindow(view->winId()).toImage();
        for (size_t i = 0; i < frames.size(); ++i) {
            AnglePlayer* preview = view->players()[i];
            const QPoint corner = preview->mapTo(view.get(), QPoint());
            // Looks for any light pixel in the top left corner, where the number is drawn. This
            // comes before the check for an empty preview, since the number has to be there
            // without a picture too.
            int white = 0;
            for (int y = 2; y < 18; ++y)
                for (int x = 5; x < 25; ++x)
                    white += isWhite(screen.pixel(corner + QPoint(x, y))) ? 1 : 0;
            if (white == 0)
                return "no number on preview " + std::to_string(i);
            if (frames[i] < 0)
                continue;
            const PlayerViewCustom* shown = preview->view();
            // Repeats the fitting of the picture: scaled to the largest size that keeps its shape,
            // then centred. The rectangle is needed to read the frame index without the black
            // bars.
            const QSize fitted = shown->currentImage().size().scaled(shown->size(), Qt::KeepAspectRatio);
            const QRect picture(
                shown->mapTo(view.get(), QPoint((shown->width() - fitted.width()) / 2, (shown->height() - fitted.height()) / 2)),
                fitted);
            // Three pixels are cut off on each side so that blended edge pixels do not disturb the
            // reading.
            const int frame = MediaFixtures::frameIndex(screen.copy(picture.adjusted(3, 3, -3, -3)));
            if (frame != frames[i])
                return "preview " + std::to_string(i) + " shows frame " + std::to_string(frame);
            // Letterboxed: black above and below the picture, but for the number.
            for (const QPoint black : { QPoint(shown->width() - 3, 2), QPoint(shown->width() / 2, shown->height() - 3) })
                if (qGray(screen.pixel(shown->mapTo(view.get(), black))) > 10)
                    return "no black bar on preview " + std::to_string(i);
        }
        const double duration = view->session().duration();
        for (AngleEditorVideoRow* row : view->rows()) {
            const auto markerAt = [&](double at) {
                // One pixel to either side is allowed for rounding. The row's full width stands
                // for the whole duration.
                const int x = int(std::floor(row->width() * at / duration));
                for (int dx = -1; dx <= 1; ++dx)
                    if (isMarker(screen.pixel(row->mapTo(view.get(), QPoint(x + dx, 1)))))
                        return true;
                return false;
            };
            // The old position is checked too, so a marker left behind by a partial repaint is
            // found. A negative `before` means there is no earlier position.
            if (!markerAt(time) || (before >= 0 && markerAt(before)))
                return "a row's marker is not (only) at " + std::to_string(time);
        }
        return {};
    };
    // Uncovered: under xcb the X server keeps no pixels of a window under another.
    view->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setCurrentTime(0.9);
    std::string why;
    // `why` is written on each attempt and streamed only after the wait has failed, so the message
    // gives the last mismatch.
    ASSERT_TRUE(waitUntil([&] { return (why = onScreen(expectedFrames(0.9), 0.9, -1)).empty(); })) << why;
    // The third angle's video begins at the third step.
    for (int step = 0; step < 4; ++step) {
        // Remembers where the marker was, so that the check can demand it has gone from there.
        const double before = view->currentTime();
        view->stepFrames(1);
        const double time = view->currentTime();
        SCOPED_TRACE(time);
        EXPECT_TRUE(waitUntil([&] { return (why = onScreen(expectedFrames(time), time, before)).empty(); })) << why;
    }
    // A bar moved a quarter second earlier is drawn where it went.
    AngleEditorVideoRow* row = view->rows()[2];
    // 2.0 s is the middle of the third angle's bar, and the drag takes its start from 1.0 to about
    // 0.75 s.
    const QPoint press(int(row->xForTime(2.0)), row->height() / 2);
    const QPointF to(press.x() - row->xForTime(0.25), press.y());
    QTest::mousePress(row, Qt::LeftButton, {}, press);
    QMouseEvent move(QEvent::MouseMove, to, row->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, to.toPoint());
    // Above the file's name.
    const QPoint moved = row->mapTo(view.get(), QPoint(int(row->xForTime(0.85)), 5));
    EXPECT_TRUE(waitUntil([&] {
        const QColor pixel = view->screen()->grabWindow(view->winId()).toImage().pixelColor(moved);
        return pixel.blue() > 150 && pixel.red() < 120;
    }));
}

TEST_F(AngleEditorViewTest, TheContextMenuOpensOnARowAndBelowTheLastOneForNoAngle)
{
    QCoreApplication::processEvents();
    QWidget* lastLine = view->rows()[2]->parentWidget();
    // The last case is a point on a preview, where no menu may open. Below the last row a menu
    // does open, but with all its entries disabled.
    struct {
        QPoint position;
        bool opens;
        bool forAnAngle;
    } cases[] = {
        { rowPoint(*view, 1, true), true, true },
        { lastLine->mapTo(view.get(), QPoint(10, lastLine->height() + 10)), true, false },
        { view->players()[0]->mapTo(view.get(), QPoint(10, 10)), false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x() << "," << c.position.y());
        bool opened = false;
        QStringList enabled;
        // Queued before the event is sent: a menu that runs its own event loop would hold up
        // sendEvent until something closes it, and this timer does that from inside the loop.
        QTimer::singleShot(0, view.get(), [&] {
            QMenu* menu = view->rowMenu();
            opened = menu != nullptr;
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->isEnabled())
                    enabled.append(action->text());
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.position, view->mapToGlobal(c.position));
        QCoreApplication::sendEvent(view.get(), &event);
        // If no menu held up the call, the timer fires here, while the locals it refers to still
        // exist.
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opens);
        if (c.forAnAngle)
            EXPECT_TRUE(enabled.contains("Rename") && enabled.contains("Delete")) << enabled.join(", ").toStdString();
        else
            EXPECT_TRUE(enabled.isEmpty()) << enabled.join(", ").toStdString();
        // Opening and closing the menu without choosing an entry must leave the angles as they
        // were.
        EXPECT_EQ(view->session().angleCount(), 3);
    }
}

} // namespace
