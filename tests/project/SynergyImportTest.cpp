/*
 * Follows a Synergy export from the check of its folder to a playlist package opened as a
 * document. SynergyImport::validateFolder gives either an error or a checked import with its table
 * and videos, clips() turns the table's lines into titles, events, clocks and comments, and
 * SynergyPlaylist::make writes the package and reports an Outcome. The first tests stay with
 * reading and wording, while the later ones build a package through the make() helper and look at
 * it on disk or after open(). Opening finishes in two steps, so the playlist's items are read once
 * playlistIsLoading() has turned false.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "imports/SynergyImport.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/SynergyPlaylist.h"
#include "video/Angles.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace playlisttest;

// Line n of the table belongs to the clip n.mp4, so the order of these lines matters as much as
// their text. The three clocks differ on purpose: minutes and seconds, an hour form that is not
// read, and a negative one. The second line has an empty description beside filled notes, and the
// tests below compare these values literally.
const QByteArray exportCsv = "Game,Title,Synergy String,Clock,Description,Notes\n"
                             "Home v Away,Drive,Offense > PnR > Made Shot,12:34,Strong side,ignored\n"
                             "Home v Away,Post up,Offense > Post,1:02:03,,kept out\n"
                             "Home v Away,Transition,Transition,-1:30,Quick,\n";

// Adds to the document fixture a ready export folder and a blocking call of the playlist builder,
// so that a test can read as a straight sequence of steps.
class SynergyImportTest : public PlaylistDocumentFixture {
protected:
    // An export folder: its CSV, 1.mp4 in it, 2.mp4 in "video" and 3.mp4 two folders down.
    QString exportFolder(const QByteArray& csv = exportCsv)
    {
        const QString root = folder.filePath(QStringLiteral("Export"));
        // One clip serves for all three files. Its length shows up later: an item that starts at
        // 754 is expected to end near 756.
        const QString clip = video(2);
        EXPECT_FALSE(clip.isEmpty());
        EXPECT_TRUE(writeFile(QDir(root).filePath(QStringLiteral("Export.csv")), csv));
        // QFile::copy neither creates folders nor overwrites, so each parent folder is made first,
        // and a second call within one test would fail at the copies.
        for (const QString& place :
            { QStringLiteral("1.mp4"), QStringLiteral("video/2.mp4"), QStringLiteral("a/b/3.mp4") }) {
            QDir().mkpath(QFileInfo(QDir(root).filePath(place)).path());
            EXPECT_TRUE(QFile::copy(clip, QDir(root).filePath(place)));
        }
        return root;
    }
    // Runs the builder and waits for its completion. With cancelled set, the shared flag is
    // already true when the work starts, so the outcome does not depend on timing.
    SynergyPlaylist::Outcome make(const SynergyImport& import, const QString& target, bool cancelled = false)
    {
        // Stays empty until the completion has run, which is what the wait below looks for. If the
        // wait gives up, the expectation fails and a default Outcome is returned instead of
        // reading an empty optional.
        std::optional<SynergyPlaylist::Outcome> outcome;
        SynergyPlaylist::make(import, target, std::make_shared<std::atomic<bool>>(cancelled), {},
            [&](const SynergyPlaylist::Outcome& done) { outcome = done; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
        return outcome.value_or(SynergyPlaylist::Outcome {});
    }
};

TEST_F(SynergyImportTest, theFolderIsCheckedForItsTableAndEveryNumberedClip)
{
    const QString root = exportFolder();
    const auto checked = SynergyImport::validateFolder(root);
    ASSERT_TRUE(checked);
    // The videos come in the order of their numbers, not of their folders: sorted by path,
    // a/b/3.mp4 would stand before video/2.mp4. Index 0 therefore goes with the first line of the
    // table.
    ASSERT_EQ(checked->videoURLs.size(), 3);
    EXPECT_TRUE(checked->videoURLs[0].endsWith("/Export/1.mp4"));
    EXPECT_TRUE(checked->videoURLs[1].endsWith("/Export/video/2.mp4"));
    EXPECT_TRUE(checked->videoURLs[2].endsWith("/Export/a/b/3.mp4"));

    // A clip that is only a link (here to a real clip outside) is not taken: the walk follows no links.
    ASSERT_TRUE(QFile::remove(QDir(root).filePath(QStringLiteral("a/b/3.mp4"))));
    // The real third clip is gone by now, so the link is the one candidate for number 3, and the
    // folder counts as incomplete.
    ASSERT_TRUE(QFile::link(video(2), QDir(root).filePath(QStringLiteral("a/3.mp4"))));
    ASSERT_FALSE(SynergyImport::validateFolder(root));
    EXPECT_EQ(SynergyImport::validateFolder(root).error(), SynergyImportError::MissingVideo);
    EXPECT_EQ(SynergyImport::description(SynergyImportError::MissingVideo),
        "Missing a video file in the folder. Please check your video files and CSV file.");

    EXPECT_EQ(SynergyImport::validateFolder(folder.filePath(QStringLiteral("nowhere"))).error(),
        SynergyImportError::InvalidFolder);
    EXPECT_EQ(SynergyImport::description(SynergyImportError::InvalidFolder), "Invalid Synergy import folder selected.");

    // Cut to its header: no empty playlist, but the reason.
    const QByteArray header = exportCsv.left(exportCsv.indexOf('\n') + 1);
    // The cut keeps the line break, so the header is a complete line with nothing after it. The
    // table is checked for lines here, and the reason names the table's own file.
    ASSERT_TRUE(writeFile(QDir(root).filePath(QStringLiteral("Export.csv")), header));
    EXPECT_EQ(SynergyImport::validateFolder(root).error(), SynergyImportError::NoClips);
    EXPECT_TRUE(SynergyImport::description(SynergyImportError::NoClips).contains("Export.csv"));
}

TEST_F(SynergyImportTest, clocksCommentsAndEventsOfTheLines)
{
    // "12:34" is 12 * 60 + 34 = 754. In "-1:30" the minus belongs to the minutes alone: -60 + 30 =
    // -30. Text that is no clock gives 0, the same as a real 0:00, so the number cannot tell the
    // two apart; Outcome::unreadableClocks reports them instead.
    for (const auto& [clock, seconds] : std::vector<std::pair<QString, double>> {
             { "12:34", 754 }, { "1:02:03", 0 }, { "abc", 0 }, { "12:", 0 }, { "-1:30", -30 }, { "0:05", 5 } })
        EXPECT_EQ(SynergyImport::clockSeconds(clock), seconds) << clock.toStdString();

    const auto checked = SynergyImport::validateFolder(exportFolder());
    ASSERT_TRUE(checked);
    const auto clips = checked->clips();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].title, "Drive");
    EXPECT_EQ(clips[0].events, (QStringList { "Offense", "PnR", "Made Shot" }));
    EXPECT_EQ(clips[0].start, 754);
    EXPECT_EQ(clips[0].comment, "Strong side");
    // An empty description wins over the notes.
    EXPECT_EQ(clips[1].comment, "");
    EXPECT_EQ(clips[2].start, -30);
    // The name is taken from the Game column, which holds the same text in each line here. Without
    // that column, as in the next test, a fixed name is used.
    EXPECT_EQ(SynergyPlaylist::suggestedName(*checked), "Home v Away");
}

TEST_F(SynergyImportTest, notesStandInForAMissingDescriptionAndShortLinesAreNamed)
{
    // Columns are found by their header, not by position: Clock is last here and Description is
    // absent. "Short" ends before its clock and is left out under its title, while the last line
    // has its columns and stays, though its title is empty. That leaves two clips of three lines.
    const auto checked = SynergyImport::validateFolder(exportFolder("Title,Synergy String,Notes,Clock\n"
                                                                    "Drive,Offense,From the notes,0:10\n"
                                                                    "Short,Offense\n"
                                                                    ",Defense,,0:20\n"));
    ASSERT_TRUE(checked);
    QStringList skipped;
    const auto clips = checked->clips(&skipped);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].comment, "From the notes");
    EXPECT_EQ(clips[1].title, "");
    EXPECT_EQ(skipped, QStringList { "Short" });
    // Filled by hand, so the wording can be checked without building a package. Two entries in
    // each list call for the plural; the singular is checked after a real import further down.
    SynergyPlaylist::Outcome outcome;
    outcome.skipped = { "Short", "line 5" };
    outcome.unreadableClocks = { "Drive", "Press" };
    EXPECT_EQ(SynergyPlaylist::summary(outcome, *checked),
        "“Export.csv” was read in part. 2 clips were left out, their title, Synergy string, clock or video is "
        "missing: Short, line 5. 2 clips' clocks could not be read, so they start at 0:00: Drive, Press.");
    // Nothing skipped and no unreadable clock means there is no text to show.
    EXPECT_FALSE(SynergyPlaylist::summary({}, *checked));
    EXPECT_EQ(SynergyPlaylist::suggestedName(*checked), "Synergy import");
}

// The new package as the analyst opens it: one item per clip with its own angle on the copied video.
TEST_F(SynergyImportTest, thePlaylistIsBuiltBesideItsTargetAndOpens)
{
    const auto checked = SynergyImport::validateFolder(exportFolder());
    ASSERT_TRUE(checked);
    const QString target = packagePath(QStringLiteral("Home v Away"));
    // Puts something in the target's place beforehand. It has to be gone afterwards, which shows
    // that the new package replaces the old one and is not merged into it.
    ASSERT_TRUE(writeFile(QDir(target).filePath(QStringLiteral("old.txt")), "earlier package"));
    const auto outcome = make(*checked, target);
    ASSERT_TRUE(outcome.made) << outcome.error.value_or(QString()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("old.txt"))));
    // "1:02:03" is no clock: the clip starts at 0, and the import says so.
    EXPECT_EQ(outcome.unreadableClocks, QStringList { "Post up" });
    EXPECT_EQ(SynergyPlaylist::summary(outcome, *checked),
        "“Export.csv” was read in part. 1 clip's clock could not be read, so it starts at 0:00: Post up.");
    // The work in progress lies beside the target under a name with a leading dot, so the Hidden
    // filter is needed to notice a leftover.
    EXPECT_EQ(QDir(folder.path()).entryList({ QStringLiteral(".*partial*") }, QDir::AllEntries | QDir::Hidden),
        QStringList());
    EXPECT_EQ(
        QDir(QDir(target).filePath(QStringLiteral("videos"))).entryList({ "synergy-*.mp4" }, QDir::Files).size(), 3);

    const Opened opened = open(target);
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
    // The document is handed over before its playlist has been read, so counting items without
    // this wait could come too early.
    ASSERT_TRUE(waitUntil([&] { return !opened.document->playlistIsLoading(); }));
    const auto& items = opened.document->playlist()->highlights();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->name(), "Drive");
    EXPECT_EQ(items[0]->comment(), "Strong side");
    EXPECT_EQ(items[0]->start(), 754);
    // The end is the start plus the length of the video file, 754 + 2, and a real file's length is
    // not exact to the frame, hence the tolerance.
    EXPECT_NEAR(items[0]->end(), 756, 0.1);
    ASSERT_EQ(items[0]->events().size(), 3u);
    EXPECT_EQ(items[0]->events()[2]->name, "Made Shot");
    for (const auto& item : items) {
        ASSERT_TRUE(item->standaloneAngles) << item->name().toStdString();
        EXPECT_EQ(item->standaloneAngles->videoURLs().size(), 1);
    }
}

// A clip whose file is no video is left out and named, its copy not kept; the others keep their order.
TEST_F(SynergyImportTest, aClipThatIsNoVideoIsLeftOutAndItsCopyRemoved)
{
    const QString root = exportFolder();
    // The file keeps its name and place, so validateFolder still accepts the folder. That it holds
    // no video comes to light in make(), which then drops the second line, "Post up".
    ASSERT_TRUE(writeFile(QDir(root).filePath(QStringLiteral("video/2.mp4")), QByteArray(4096, 'x')));
    const auto checked = SynergyImport::validateFolder(root);
    ASSERT_TRUE(checked);
    const QString target = packagePath(QStringLiteral("Partly"));
    const auto outcome = make(*checked, target);
    ASSERT_TRUE(outcome.made) << outcome.error.value_or(QString()).toStdString();
    EXPECT_EQ(outcome.skipped, QStringList { "Post up" });
    EXPECT_EQ(QDir(QDir(target).filePath(QStringLiteral("videos"))).entryList(QDir::Files).size(), 2);
    const Opened opened = open(target);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(waitUntil([&] { return !opened.document->playlistIsLoading(); }));
    const auto& items = opened.document->playlist()->highlights();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->name(), "Drive");
    EXPECT_EQ(items[1]->name(), "Transition");
}

// Each item has an angle of its own: when the package's videos go missing, opening it says which items lack them
// (the first ten of twelve, then "...") and leaves the package's files alone.
TEST_F(SynergyImportTest, aPackageWhoseVideosWentMissingSaysWhichItemsLackThem)
{
    // Twelve lines with clocks 1:00 to 12:00, two more than the alert lists by name.
    // exportFolder() supplies the clips 1 to 3, and the loop after it adds 4 to 12 beside the
    // table.
    QByteArray csv = "Game,Title,Synergy String,Clock,Description,Notes\n";
    for (int n = 1; n <= 12; ++n)
        csv += "Home v Away,Clip " + QByteArray::number(n) + ",Offense," + QByteArray::number(n) + ":00,,\n";
    const QString root = exportFolder(csv);
    for (int n = 4; n <= 12; ++n)
        ASSERT_TRUE(QFile::copy(
            QDir(root).filePath(QStringLiteral("1.mp4")), QDir(root).filePath(QStringLiteral("%1.mp4").arg(n))));
    const auto checked = SynergyImport::validateFolder(root);
    ASSERT_TRUE(checked);
    const QString target = packagePath(QStringLiteral("Moved"));
    const auto outcome = make(*checked, target);
    ASSERT_TRUE(outcome.made) << outcome.error.value_or(QString()).toStdString();
    QDir videos(QDir(target).filePath(QStringLiteral("videos")));
    ASSERT_EQ(videos.entryList(QDir::Files).size(), 12);
    // The files are moved out of the package one by one, so its items stay as they were and point
    // to videos that are no longer there.
    for (const QString& name : videos.entryList(QDir::Files))
        ASSERT_TRUE(QFile::rename(videos.filePath(name), folder.filePath(name)));

    // Cleared so that the count below covers the opening alone: one alert for all twelve items,
    // not one each.
    alertTexts.clear();
    const Opened opened = open(target);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(waitUntil([&] { return !opened.document->playlistIsLoading(); }));
    ASSERT_EQ(alertTexts.size(), 1) << alertTexts.join(QStringLiteral(" | ")).toStdString();
    const QString text = alertTexts.front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("There are 12 highlights that have no video files.")))
        << qPrintable(text);
    // The colon belongs to the search text: "Clip 1" without it would also be found in "Clip 10:".
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("Clip %1:\nsynergy-").arg(n))) << n;
    EXPECT_FALSE(text.contains(QStringLiteral("Clip 11:")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n...")));
    EXPECT_FALSE(opened.document->playlist()->shouldCleanup) << "no clean-up while videos are missing";
}

TEST_F(SynergyImportTest, aCancelLeavesNothingBehind)
{
    const auto checked = SynergyImport::validateFolder(exportFolder());
    ASSERT_TRUE(checked);
    const QString target = packagePath(QStringLiteral("Cancelled"));
    // The flag is set before the work begins. The target must not exist afterwards, not even as an
    // empty folder.
    const auto outcome = make(*checked, target, true);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.made);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The pattern ".*" also matches "." and "..", so NoDotAndDotDot is needed for the list to be
    // empty.
    EXPECT_EQ(
        QDir(folder.path()).entryList({ QStringLiteral(".*") }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

} // namespace
