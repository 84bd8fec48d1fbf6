/*
 * Converts small packages written to a temporary folder into projects or standalone playlists, and
 * judges the result by what is left on disk. Some tests call the helpers for part order, presets
 * and joining directly, some call start with their own callbacks, and the others go through the
 * import command and its progress window. The work goes on after those calls return, so each of
 * these tests waits for an outcome or for conversionEnded before it looks at the result. Exports
 * pass through one shared serial group, where two tests find the running exporter in order to
 * pause or cancel it.
 */
#include "project/SportsCodeConversion.h"
#include "app/SportsCodeImportCommand.h"
#include "app/ui/ConvertPackageWindowController.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoExporter.h"
#include "imports/SportsCodePackage.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "services/SerialGroup.h"
#include "services/UserNotifications.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// "Match.SCVideo": two 2 s parts in "Video/cam", the one listed second recorded first, and a timeline with a row
// "Attack" of two instances and `moreInstances` (none with `withRows` false).
QString writeSCVideo(const QTemporaryDir& folder, bool withRows = true, const QJsonArray& moreInstances = {})
{
    const QString package = folder.filePath("Match.SCVideo");
    QDir().mkpath(package + "/Video/cam");
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList parts { package + "/Video/cam/a.mp4", package + "/Video/cam/b.mov" };
    for (int index = 0; index < parts.size(); ++index) {
        QFile::copy(MediaFixtures::indexedMp4(), parts[index]);
        QFile file(parts[index]);
        file.open(QIODevice::ReadWrite);
        // The time can only be set on an open file, and ReadWrite opens it without truncating the
        // copied video. With a.mp4 dated 60 s after b.mov, order by name and order by date
        // disagree.
        file.setFileTime(now.addSecs(index == 0 ? 60 : 0), QFileDevice::FileModificationTime);
    }
    // One instance lies in each 2 s part: 0.5 to 1.5 in the first, 2.5 to 3.5 in the second, which
    // is only reachable once the parts are joined. One has notes and no labels, the other labels
    // and no notes.
    QJsonArray instances { QJsonObject { { "startTime", 0.5 }, { "endTime", 1.5 }, { "notes", "first" } },
        QJsonObject { { "startTime", 2.5 }, { "endTime", 3.5 },
            { "labels", QJsonArray { QJsonObject { { "name", "Pass" }, { "group", "Team A" } } } } } };
    for (const auto& instance : moreInstances)
        instances.append(instance);
    const QJsonObject root { { "timeline",
        QJsonObject { { "rows",
            QJsonArray {
                QJsonObject { { "name", "Attack" }, { "color", "#FF0000" }, { "instances", instances } } } } } } };
    // Without rows the timeline file still exists, but holds an empty object.
    writeTestFile(package + "/Match.SCTimeline", withRows ? QJsonDocument(root).toJson() : QByteArray("{}"));
    return package;
}

QStringList conversionFolderEntries(const QString& folder)
{
    // Hidden entries count too, so a leftover working package shows up in the comparisons; sorting
    // by name keeps the expected lists fixed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// True for a failed or closed conversion as well, so that a wait need not run to its limit. Only
// the enabled Open button stands for success, which is why callers assert on it afterwards.
bool conversionEnded(ConvertPackageWindowController* window)
{
    return !window || window->openBtn()->isEnabled() || !window->window()->isVisible();
}

} // namespace

TEST(SportsCodeConversion, partsJoinByModificationDateAndQualitiesChooseTheirPreset)
{
    // A part without a date goes first, and "early" and "same", which share one date, keep the
    // order they were listed in.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    EXPECT_EQ(SportsCodeConversion::sortedByModificationDate(
                  { { "late", base.addSecs(20) }, { "none", std::nullopt }, { "early", base }, { "same", base } }),
        (QStringList { "none", "early", "same", "late" }));
    const QStringList presets { ExportSession::preset1280x720, ExportSession::preset1920x1080,
        ExportSession::presetHEVC1920x1080, ExportSession::presetHEVC3840x2160, ExportSession::preset1280x720,
        ExportSession::preset1280x720 };
    // Indexes 0 to 4 are passed as they are; the last entry is asked for with -1, which falls back
    // to the same preset as quality 0.
    for (int index = 0; index < presets.size(); ++index)
        EXPECT_EQ(SportsCodeConversion::presetForQuality(index == 5 ? -1 : index), presets[index]) << index;
}

// A vanished part is left out: the next one moves up.
TEST(SportsCodeConversion, aVanishedPartIsSkipped)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const auto joined = SportsCodeConversion::joinPackageVideos(
        { folder.filePath("gone.mp4"), MediaFixtures::indexedMp4(), MediaFixtures::indexedMp4() });
    ASSERT_NE(joined, nullptr);
    // Two videos of 2 s each; the missing path neither adds time nor makes the join fail.
    EXPECT_NEAR(joined->duration().seconds(), 4.0, 0.1);
}

// Through the command: the package converted to a project, its one angle the joined video, its timeline the
// package's rows; Continue leaves it on disk.
TEST(SportsCodeConversion, aPackageBecomesAProjectWithItsVideosJoinedAndItsRows)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString package = writeSCVideo(folder);
    // The target is given without an extension, which the conversion adds. The last argument is
    // the quality: 0 gives the HD720 wording in the message below.
    SportsCodeImportCommand::convert(package, false, folder.filePath("Match"), 0);
    auto* window = SportsCodeImportCommand::progressWindow();
    ASSERT_NE(window, nullptr);
    // Title and message are read before the event loop runs again, as the message changes when the
    // conversion ends.
    EXPECT_EQ(window->window()->windowTitle(), "Converting Match");
    EXPECT_EQ(window->conversionMessage()->text(), "Converting the package to HD720 AVC/H.264");
    ASSERT_TRUE(waitUntil([&] { return conversionEnded(window); }, 180000));
    ASSERT_TRUE(window->openBtn()->isEnabled());
    EXPECT_EQ(window->conversionMessage()->text(), "Done converting the package to a Qorl Project!");
    EXPECT_EQ(window->cancelBtn()->text(), "Continue");
    EXPECT_EQ(UserNotifications::lastTitle(), "Finished conversion of Match)");
    EXPECT_EQ(conversionFolderEntries(folder.path()), (QStringList { "Match.Qorlproject", "Match.SCVideo" }));
    window->cancelBtn()->click();
    EXPECT_FALSE(window->window()->isVisible());

    // Read again from disk, so the checks below see what was saved and not what the conversion
    // held in memory.
    auto opened = projecttest::open(folder.filePath("Match.Qorlproject"));
    ASSERT_NE(opened.document, nullptr);
    const auto& angles = opened.document->angles()->items;
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_EQ(angles[0]->title, "Angle 1");
    ASSERT_EQ(angles[0]->videos().size(), 1u);
    EXPECT_EQ(angles[0]->videos()[0]->fileName(), "import.mov");
    EXPECT_NEAR(angles[0]->videos()[0]->originalDuration, 4.0, 0.1);
    // Times are unchanged because they already count along the joined video. The brackets hold
    // group and name of each label, empty for the first instance; the second has no notes after
    // them.
    EXPECT_EQ(projecttest::describe(*opened.document->timeline()),
        "row Attack #ff0000\n  0.5-1.5 [] first\n  2.5-3.5 [Team A/Pass] ");
    opened.document->close();
}

TEST(SportsCodeConversion, aStandaloneConversionLeavesOnlyThePlaylistPackage)
{
    SKIP_WITHOUT_FFMPEG();
    // A package without rows is no failure: it still gives a playlist, with 0 highlights in place
    // of 2.
    for (const bool withRows : { true, false }) {
        QTemporaryDir folder;
        const QString package = writeSCVideo(folder, withRows);
        SportsCodeImportCommand::convert(package, true, folder.filePath("Clips"), 0);
        auto* window = SportsCodeImportCommand::progressWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return conversionEnded(window); }, 180000));
        ASSERT_TRUE(window->openBtn()->isEnabled()) << window->conversionMessage()->text().toStdString();
        EXPECT_EQ(
            window->conversionMessage()->text(), "Finished converting the database to a Qorl Standalone Playlist!");
        // The joined video is only a step on the way here, so nothing of it may remain beside the
        // playlist, not even hidden.
        EXPECT_EQ(
            conversionFolderEntries(folder.path()), (QStringList { "Clips.Qorlstandaloneplaylist", "Match.SCVideo" }));
        const QJsonObject record
            = projecttest::readJson(folder.filePath("Clips.Qorlstandaloneplaylist/playlist.json"));
        EXPECT_EQ(record.value("highlights").toArray().size(), withRows ? 2 : 0);
        window->cancelBtn()->click();
    }
}

// Part exports that fail (here stuck, as the stuck check finds them) leave their videos out: the playlist is still
// made, and the window counts them.
TEST(SportsCodeConversion, aStandaloneConversionCountsItsFailedParts)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    QJsonArray more;
    // Adds 1.0 to 1.5 and 3.0 to 3.5, which with the two standard instances makes four part
    // exports.
    for (const double start : { 1.0, 3.0 })
        more.append(QJsonObject { { "startTime", start }, { "endTime", start + 0.5 } });
    const QString package = writeSCVideo(folder, true, more);
    // The first export is the joined video's; of the four part exports after it the first three get stuck at once.
    int exports = 0;
    VideoExporter::setStuckCheckSchedulerForTesting([&](std::function<void()> tick) {
        // Counts each export as it schedules its check. Numbers 1 and 5 return without a tick and
        // so are never found stuck; 2, 3 and 4 get two ticks in a row with no progress between
        // them.
        if (++exports < 2 || exports > 4)
            return;
        tick();
        tick();
    });
    SportsCodeImportCommand::convert(package, true, folder.filePath("Clips"), 0);
    auto* window = SportsCodeImportCommand::progressWindow();
    ASSERT_NE(window, nullptr);
    const bool ended = waitUntil([&] { return conversionEnded(window); }, 180000);
    // Removed before the asserts, which return from the test on failure: the hook holds a
    // reference to the local counter and would outlive it.
    VideoExporter::setStuckCheckSchedulerForTesting({});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(window->openBtn()->isEnabled());
    // One joined video and four parts; three of the parts fail, which leaves the single video
    // counted below.
    EXPECT_EQ(exports, 5);
    EXPECT_EQ(window->conversionMessage()->text(), "Finished converting with 3 errors.");
    EXPECT_EQ(window->cancelBtn()->text(), "Continue");
    EXPECT_EQ(conversionFolderEntries(folder.path()), (QStringList { "Clips.Qorlstandaloneplaylist", "Match.SCVideo" }));
    const auto videos = QDir(folder.filePath("Clips.Qorlstandaloneplaylist/videos")).entryList({ "*.mov" });
    EXPECT_EQ(videos.size(), 1) << videos.join(", ").toStdString();
    window->cancelBtn()->click();
}

// A caller that lets go of the conversion it started still hears of its end: the export's end finishes the
// project, and nothing hidden is left beside it.
TEST(SportsCodeConversion, aConversionNobodyHoldsStillEnds)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString package = writeSCVideo(folder);
    auto read = SportsCodePackage::read(package);
    ASSERT_TRUE(read.hasValue());
    std::optional<SportsCodeConversion::Outcome> outcome;
    std::vector<float> fractions;
    // The returned conversion is dropped on purpose. Both callbacks write to locals of this test,
    // so the wait below also keeps those alive until the end is reported.
    SportsCodeConversion::start(std::move(*read), folder.filePath("Match.Qorlproject"),
        SportsCodeConversion::Result::project, 0, nullptr,
        { [&](float fraction) { fractions.push_back(fraction); }, {} },
        [&](const SportsCodeConversion::Outcome& done) { outcome = done; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 120000));
    EXPECT_TRUE(outcome->made) << outcome->error.value_or(QString()).toStdString();
    EXPECT_EQ(conversionFolderEntries(folder.path()), (QStringList { "Match.Qorlproject", "Match.SCVideo" }));
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0f);
}

// A report just short of the end only moves the progress: only the export's own 1.0 finishes the project.
TEST(SportsCodeConversion, onlyAFractionOfExactlyOneFinishes)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    auto read = SportsCodePackage::read(writeSCVideo(folder));
    ASSERT_TRUE(read.hasValue());
    std::optional<SportsCodeConversion::Outcome> outcome;
    std::vector<float> fractions;
    auto conversion = SportsCodeConversion::start(std::move(*read), folder.filePath("Match.Qorlproject"),
        SportsCodeConversion::Result::project, 0, nullptr,
        { [&](float fraction) { fractions.push_back(fraction); }, {} },
        [&](const SportsCodeConversion::Outcome& done) { outcome = done; });
    // Held at its pause gate, so that nothing but the report below can reach the conversion meanwhile.
    std::shared_ptr<VideoExporter> exporter;
    // The pause is set in the same call that finds the exporter, before the event loop gets
    // another turn in which the export could move on.
    ASSERT_TRUE(waitUntil([&] {
        exporter = std::dynamic_pointer_cast<VideoExporter>(exportSerialGroup().activeElement());
        if (exporter)
            exporter->setPaused(true);
        return exporter != nullptr;
    }));
    // A pause takes hold some time after it is set. Watching the outcome too ends the wait early
    // if the export finished first, and the next assert then reports it.
    ASSERT_TRUE(waitUntil([&] { return exporter->isHeldByPause() || outcome.has_value(); }));
    ASSERT_FALSE(outcome.has_value());
    ASSERT_TRUE(exporter->progressHandler);
    exporter->progressHandler(nullptr, 0.9999f);
    // Gives a wrongly triggered finish time to show itself before the outcome is checked.
    spinEventLoop(200);
    EXPECT_FALSE(outcome.has_value());
    // The progress timer goes on reporting the paused export's own progress after it.
    EXPECT_NE(std::find(fractions.begin(), fractions.end(), 0.9999f), fractions.end());
    // During the export the package is not yet under its final name; that appears only when the
    // project is finished.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Match.Qorlproject")));
    exporter->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 120000));
    EXPECT_TRUE(outcome->made);
    EXPECT_EQ(fractions.back(), 1.0f);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Match.Qorlproject/videos/import.mov")));
}

// Cancel during the export removes the new package and says nothing.
TEST(SportsCodeConversion, cancelDuringTheExportLeavesNothing)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString package = writeSCVideo(folder);
    // Would press the first button of an alert, so a question could not block the test, and counts
    // it for the check at the end.
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    SportsCodeImportCommand::convert(package, false, folder.filePath("Match"), 0);
    auto* window = SportsCodeImportCommand::progressWindow();
    ASSERT_NE(window, nullptr);
    // The package is written in the background first: the cancel comes once its export runs.
    ASSERT_TRUE(waitUntil([&] {
        // The second entry is the unfinished package beside the source, so there is something for
        // the cancel to remove.
        return std::dynamic_pointer_cast<VideoExporter>(exportSerialGroup().activeElement()) != nullptr
            && conversionFolderEntries(folder.path()).size() == 2;
    }));
    window->cancelBtn()->click();
    EXPECT_FALSE(window->window()->isVisible());
    // The window hides at once, but the removal may follow later, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return conversionFolderEntries(folder.path()) == QStringList { "Match.SCVideo" }; }));
    // A late callback of the cancelled export would have time here to bring files back or raise an
    // alert.
    spinEventLoop(300);
    EXPECT_EQ(conversionFolderEntries(folder.path()), QStringList { "Match.SCVideo" });
    EXPECT_EQ(answers.shown, 0);
}
