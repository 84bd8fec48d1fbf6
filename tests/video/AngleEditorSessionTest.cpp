/*
 * Exercises the angle editor's session, which edits a private copy of a project's angles and
 * records undo steps for its commands. The fixture builds the project's angles from real video
 * files, a test opens a session on them, edits through it, and then compares the session with the
 * expected outcome and, in places, with the project, which must stay as it was. Clips have to be
 * taken from the session and not from the project, since the two hold different objects. The last
 * test goes the other way and brings later project changes into an open session.
 */
#include "video/AngleEditorSession.h"

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Handle = AngleEditorSession::Handle;

// A project's angles over real 12 s videos in a real package folder.
struct AngleEditorSessionTest : PackageFixture {
    // Created afresh in SetUp; sessions are opened on it after a test has added its angles.
    std::shared_ptr<Angles> project;
    QString longVideo;

    void SetUp() override
    {
        // Has to run first, since it prepares the package folder that the files are put into. A
        // skip after it also keeps the test body from running.
        PackageFixture::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        // 12 s is the length behind the expected numbers below: an untrimmed clip that starts at 0
        // ends at 12.
        longVideo = MediaFixtures::indexedMp4(12, QSize(160, 120));
        ASSERT_FALSE(longVideo.isEmpty());
        project = Angles::create(false);
    }

    std::shared_ptr<AngleVideo> video(const QString& name, double start, double trimStart = 0, double trimEnd = 0)
    {
        // The file is put into the package once per name, so a test can open many clips over the
        // same file, as the drag cases do.
        if (!QFile::exists(QDir(videos).filePath(name)))
            addVideoFile(longVideo, name);
        auto result = AngleVideo::open(QDir(videos).filePath(name), start, trimStart, trimEnd, true);
        // An ASSERT can't be used in a function that returns a value, so a failed open is reported
        // here and null is still returned.
        EXPECT_NE(result, nullptr);
        return result;
    }
    void addAngle(const QString& title, std::vector<std::shared_ptr<AngleVideo>> list)
    {
        auto angle = Angle::create(videos, title, QUuid::createUuid());
        project->append(angle, true);
        for (auto& item : list) {
            // addVideo may change the start: the first video of an empty angle goes to 0, and an
            // overlapping one moves behind the last. A clip meant to start at 2 would end up at 0,
            // so the wanted start is put back afterwards and the list sorted once all are in.
            const double start = item->start;
            angle->addVideo(item);
            item->start = start;
        }
        angle->sortVideos();
    }
    // Each angle as "title visible videos".
    static QStringList state(const AngleEditorSession& session)
    {
        // Visibility is printed as 1 or 0, so "One 0 2" is a hidden angle called One with two
        // videos.
        QStringList result;
        for (const auto& angle : session.angles()->items)
            result.append(QStringLiteral("%1 %2 %3").arg(angle->title).arg(angle->isVisible).arg(angle->videos().size()));
        return result;
    }
};

// One drag of one clip, with the timing it must have afterwards. The clip that isn't dragged
// serves as the neighbour that sets the limit.
struct DragCase {
    const char* name;
    // The angle's two videos: start, trimStart, trimEnd of each.
    double a[3];
    double b[3];
    int dragged; // 0: a, 1: b
    Handle handle;
    // The whole distance from the press in seconds, negative to the left.
    double seconds;
    // Afterwards, of the dragged video.
    double start, trimStart, trimEnd;
};

TEST_F(AngleEditorSessionTest, DragsMoveAndTrimAsTheirLimitsSay)
{
    // Longer than the 12 s file, so a trim by this much is sure to run into its limit.
    const double far = 100;
    // Worked from 12 s files. Trimming the start to the limit leaves 5 s, so start and trimStart
    // both become 12 - 5 = 7. In the fourth case the previous clip ends at 12, so the start at 14
    // gains only 2 s and trimStart drops from 3 to 1. In the fifth the clip ends at 12 - 4 = 8 and
    // the next starts at 10, so trimEnd falls from 4 to 2. A move that would overlap snaps against
    // the neighbour: 20 - 12 = 8 before it, or 12 behind it.
    const DragCase cases[] = {
        { "trimming the start far in leaves 5 s", { 0, 0, 0 }, { 40, 0, 0 }, 0, Handle::left, far, 7, 7, 0 },
        { "trimming the start out stops at the file", { 2, 2, 0 }, { 40, 0, 0 }, 0, Handle::left, -far, 0, 0, 0 },
        { "trimming the end far in leaves 5 s", { 0, 0, 0 }, { 40, 0, 0 }, 0, Handle::right, -far, 0, 0, 7 },
        { "the start stops at the previous end", { 0, 0, 0 }, { 14, 3, 0 }, 1, Handle::left, -10, 12, 1, 0 },
        { "the end stops at the next start", { 0, 0, 4 }, { 10, 0, 0 }, 0, Handle::right, 10, 0, 0, 2 },
        { "a move onto the next snaps to it", { 0, 0, 0 }, { 20, 0, 0 }, 0, Handle::none, 15, 8, 0, 0 },
        { "a move onto the previous snaps to it", { 0, 0, 0 }, { 20, 0, 0 }, 1, Handle::none, -15, 12, 0, 0 },
        { "a move may start before zero", { 0, 0, 0 }, { 20, 0, 0 }, 0, Handle::none, -3, -3, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case keeps the angle at index 0 and the earlier clips out of the
        // way.
        project = Angles::create(false);
        addAngle("Cam", { video("a.mp4", c.a[0], c.a[1], c.a[2]), video("b.mp4", c.b[0], c.b[1], c.b[2]) });
        AngleEditorSession session(*project, videos);
        auto dragged = session.angle(0)->videos()[size_t(c.dragged)];
        session.beginDrag(dragged, c.handle);
        session.dragBy(c.seconds / 2); // the steps between press and release do not add up
        session.dragBy(c.seconds);
        session.endDrag();
        EXPECT_DOUBLE_EQ(dragged->start, c.start);
        EXPECT_DOUBLE_EQ(dragged->trimStart, c.trimStart);
        EXPECT_DOUBLE_EQ(dragged->trimEnd, c.trimEnd);
        // One undo step per drag, back to the stored timing.
        ASSERT_TRUE(session.canUndo());
        session.undo();
        const double* before = c.dragged == 0 ? c.a : c.b;
        // Read through the pointer taken before the drag, so undo has to restore the timing on the
        // same object; swapping in another one would leave this one changed.
        EXPECT_DOUBLE_EQ(dragged->start, before[0]);
        EXPECT_DOUBLE_EQ(dragged->trimStart, before[1]);
        EXPECT_FALSE(session.canUndo());
        // The project's own angles were never touched.
        EXPECT_DOUBLE_EQ(project->items[0]->videos()[size_t(c.dragged)]->start, before[0]);
    }
}

TEST_F(AngleEditorSessionTest, AMoveIntoAFreeGapReordersTheAnglesVideos)
{
    addAngle("Cam", { video("a.mp4", 0), video("b.mp4", 20) });
    AngleEditorSession session(*project, videos);
    auto first = session.angle(0)->videos()[0];
    session.beginDrag(first, Handle::none);
    // The clip goes from 0 to 12 over to 40 to 52, clear of the other at 20 to 32, so nothing
    // snaps. The list is kept in order of start, and the moved clip changes from index 0 to 1.
    session.dragBy(40);
    session.endDrag();
    EXPECT_DOUBLE_EQ(first->start, 40);
    EXPECT_EQ(session.angle(0)->videos()[1], first);
}

// The usual 5 s minimum can't apply to a clip that is shorter than that to begin with; its limit
// is the length of one frame.
TEST_F(AngleEditorSessionTest, AShortVideoIsTrimmedDownToOneFrameAtMost)
{
    addVideoFile(MediaFixtures::indexedMp4(), "short.mp4");
    auto clip = AngleVideo::open(QDir(videos).filePath("short.mp4"), 0, 0, 0, true);
    ASSERT_NE(clip, nullptr);
    addAngle("Cam", { clip });
    AngleEditorSession session(*project, videos);
    auto dragged = session.angle(0)->videos()[0];
    for (Handle handle : { Handle::left, Handle::right }) {
        session.beginDrag(dragged, handle);
        session.dragBy(handle == Handle::left ? 100 : -100);
        session.endDrag();
        EXPECT_NEAR(dragged->usedDuration(), 1.0 / MediaFixtures::frameRate, 1e-6);
        // Gives the clip its full length back, so the second handle starts from an untrimmed clip
        // too.
        session.undo();
    }
}

TEST_F(AngleEditorSessionTest, EveryAngleCommandIsUndone)
{
    addAngle("One", { video("a.mp4", 0) });
    addAngle("Two", { video("b.mp4", 3) });
    const QStringList before { "One 1 1", "Two 1 1" };
    // The file already lies in the package, so the session accepts it directly, without a transfer
    // first.
    const QString dropped = addVideoFile(longVideo, "dropped.mp4");
    // Each command runs in a session of its own. An ASSERT inside a lambda leaves just that
    // lambda, so the comparisons in the loop still run. An angle index of -1 asks for a new angle,
    // and moveAngle takes its target as a gap between angles: moving 0 to 2 puts the first angle
    // behind the second.
    const std::pair<const char*, std::function<void(AngleEditorSession&)>> commands[] = {
        { "add", [](AngleEditorSession& s) { ASSERT_NE(s.addAngle(), nullptr); } },
        { "rename", [](AngleEditorSession& s) { s.renameAngle(1, "Wide"); } },
        { "hide", [](AngleEditorSession& s) { s.setVisible(0, false); } },
        { "hide all", [](AngleEditorSession& s) { s.setAllVisible(false); } },
        { "reorder", [](AngleEditorSession& s) { s.moveAngle(0, 2); } },
        { "delete", [](AngleEditorSession& s) { EXPECT_TRUE(s.deleteAngle(0).value()); } },
        { "drop onto an angle", [&dropped](AngleEditorSession& s) { ASSERT_TRUE(s.addVideoFile(dropped, 0)); } },
        { "drop as a new angle", [&dropped](AngleEditorSession& s) { ASSERT_TRUE(s.addVideoFile(dropped, -1)); } },
        { "remove a video", [](AngleEditorSession& s) { s.removeVideo(s.angle(0)->videos()[0]); } },
        { "move a video to another angle",
            [](AngleEditorSession& s) { s.moveVideoToAngle(s.angle(0)->videos()[0], 1, 30); } },
    };
    // Matched to the commands by position, so a command added above needs its result in the same
    // place here; the loop's bound comes from the commands alone.
    const QStringList after[] = {
        { "One 1 1", "Two 1 1", "Angle 3 1 0" },
        { "One 1 1", "Wide 1 1" },
        { "One 0 1", "Two 1 1" },
        { "One 0 1", "Two 0 1" },
        { "Two 1 1", "One 1 1" },
        { "Two 1 1" },
        { "One 1 2", "Two 1 1" },
        { "One 1 1", "Two 1 1", "Angle 3 1 1" },
        { "One 1 0", "Two 1 1" },
        { "One 1 0", "Two 1 2" },
    };
    for (size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(commands[i].first);
        AngleEditorSession session(*project, videos);
        // The state strings don't show timing, so the start is kept separately to prove that undo
        // restores that as well.
        const double firstStart = session.angle(0)->videos()[0]->start;
        commands[i].second(session);
        EXPECT_EQ(state(session), after[i]);
        EXPECT_TRUE(session.isChanged());
        session.undo();
        EXPECT_EQ(state(session), before);
        EXPECT_DOUBLE_EQ(session.angle(0)->videos()[0]->start, firstStart);
        EXPECT_EQ(state(session), QStringList({ project->items[0]->title + " 1 1", "Two 1 1" }));
    }
}

TEST_F(AngleEditorSessionTest, RenamingKeepsEmptyTitlesAndGivesSomeWordsTheirPicture)
{
    addAngle("One", {});
    addAngle("Two", {});
    AngleEditorSession session(*project, videos);
    session.renameAngle(0, "");
    // An empty title is ignored and the old one stays.
    EXPECT_EQ(session.angle(0)->title, "One");
    session.renameAngle(0, "Goal");
    EXPECT_EQ(session.angle(0)->title, QString::fromUcs4(U"Goal \U0001F945"));
    session.renameAngle(1, "goal");
    // The match is case-sensitive: "Goal" gets its picture appended, "goal" stays as typed.
    EXPECT_EQ(session.angle(1)->title, "goal");
}

TEST_F(AngleEditorSessionTest, TheLastAngleCannotBeDeleted)
{
    addAngle("One", { video("a.mp4", 0) });
    AngleEditorSession session(*project, videos);
    auto result = session.deleteAngle(0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().localizedDescription(), "You need at least 1 angle in your project!");
    EXPECT_EQ(session.angleCount(), 1);
    // A refused command must leave no undo step, or the user would get an undo that does nothing.
    EXPECT_FALSE(session.canUndo());
}

TEST_F(AngleEditorSessionTest, ADroppedFileIsReferencedInThePackageElseGetsAFreeNameThereAndBrokenOnesAreRefused)
{
    addAngle("One", { video("a.mp4", 0) });
    AngleEditorSession session(*project, videos);
    // Counts the files on disk, to show that a refused drop leaves nothing behind in the package.
    const auto filesInPackage = [this] { return QDir(videos).entryList(QDir::Files).size(); };
    const auto before = filesInPackage();

    // A file already in the package is referenced where it lies.
    auto placedInside = session.placeDroppedFile(QDir(videos).filePath("a.mp4"));
    ASSERT_TRUE(placedInside);
    EXPECT_FALSE(placedInside->needsTransfer);
    auto inside = session.addVideoFile(QDir(videos).filePath("a.mp4"), 0);
    ASSERT_TRUE(inside);
    EXPECT_EQ((*inside)->url, QDir(videos).filePath("a.mp4"));
    // The file's first clip fills 0 to 12, so the second one over the same file is placed behind
    // it at 12.
    EXPECT_DOUBLE_EQ((*inside)->start, 12);

    // One from outside goes to a free name in the package, and is taken only once it lies there.
    const QString outside = root.filePath("a.mp4");
    // The same name as a file in the package, so the target can't simply reuse the dropped file's
    // name.
    ASSERT_TRUE(QFile::copy(longVideo, outside));
    auto placed = session.placeDroppedFile(outside);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->needsTransfer);
    EXPECT_EQ(QFileInfo(placed->target).absolutePath(), QFileInfo(videos).absoluteFilePath());
    // Placing picks the target but copies nothing; the transfer is up to the caller. Until it is
    // done, addVideoFile refuses the outside path and adds no angle, as the next lines show.
    EXPECT_FALSE(QFile::exists(placed->target));
    EXPECT_FALSE(session.addVideoFile(outside, -1));
    EXPECT_EQ(session.angleCount(), 1);
    EXPECT_EQ(filesInPackage(), before);

    // A file FFmpeg cannot play adds nothing and says which file it was.
    for (const QString& broken : { MediaFixtures::unreadableFile(), MediaFixtures::emptyFile() }) {
        auto refused = session.placeDroppedFile(broken);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().localizedDescription().contains(QFileInfo(broken).fileName()));
        EXPECT_FALSE(session.addVideoFile(broken, -1));
        EXPECT_EQ(session.angleCount(), 1);
    }

    // A project never saved has no package to take it in.
    AngleEditorSession unsaved(*project, QString());
    // canAddVideos() lets a caller ask beforehand, but placing a file checks for itself and gives
    // a message that can be shown.
    EXPECT_FALSE(unsaved.canAddVideos());
    auto nowhere = unsaved.placeDroppedFile(outside);
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().localizedDescription(), "Save the project before adding videos to it.");
}

} // namespace

// What the project gains while the editor is open joins the copy; the copy's own edits stay.
TEST_F(AngleEditorSessionTest, theCopyTakesInWhatTheProjectGainedAndLost)
{
    addAngle("Wide", { video("wide.mp4", 0) });
    addAngle("Close", { video("close.mp4", 0) });
    addAngle("Tribune", { video("tribune.mp4", 0) });
    AngleEditorSession session(*project, videos);
    // These three edits exist in the copy alone: a new title, a deleted angle and a shifted clip.
    // The project still has Wide, Tribune and the clip's old start when its changes come in.
    session.renameAngle(0, "Main");
    ASSERT_TRUE(session.deleteAngle(2));
    session.nudgeVideo(session.angle(1)->videos().front(), 2);
    ASSERT_TRUE(session.canUndo());

    // The project: a new angle, a second video on the first angle, the second angle's video replaced.
    addAngle("Angle 4", { video("new.mp4", 0) });
    // The project's first angle is filled from 0 to 12, so this clip lands at 12, and the session
    // must take over that start.
    project->items[0]->addVideo(video("more.mp4", 0));
    project->items[1]->removeAllVideos();
    project->items[1]->addVideo(video("replaced.mp4", 0));
    session.takeInProjectChanges(*project);

    // The project's Wide is still recognised in the renamed Main, so angles can't be matched by
    // title. Tribune is missing from the copy just as Angle 4 is, yet only Angle 4 is new to the
    // project since the session opened, so only that one joins.
    EXPECT_EQ(state(session), QStringList({ "Main 1 2", "Close 1 1", "Angle 4 1 1" })) << "Tribune stays deleted";
    EXPECT_EQ(session.angle(0)->videos().back()->fileName(), "more.mp4");
    EXPECT_DOUBLE_EQ(session.angle(0)->videos().back()->start, 12);
    EXPECT_EQ(session.angle(1)->videos().front()->fileName(), "replaced.mp4");
    EXPECT_FALSE(session.canUndo()) << "an undo would drop what came in";
    // Taken in once: a second call adds nothing.
    session.takeInProjectChanges(*project);
    EXPECT_EQ(state(session), QStringList({ "Main 1 2", "Close 1 1", "Angle 4 1 1" }));

    // Writes the session out and reads it back, to show that what was taken in is also part of
    // what gets saved.
    const auto written = Angles::fromDictionaries(session.dictionaries(), videos);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->items.size(), 3u);
    EXPECT_EQ(written->items[2]->videos().front()->fileName(), "new.mp4");
}
