/*
 * Writes small projects into a temporary folder, combines them and checks the package that
 * results: its file names, angles, timeline, playlists and stored video checks, and what becomes
 * of the sources. The fixture's tests follow one path: write the sources, run
 * combinetest::combine, assert that the outcome is as expected, then reopen the target or list the
 * folder. The two plain tests call static functions of ProjectCombiner directly, so they need
 * neither ffmpeg nor a video. Tests that alter process-wide state, such as the document list or
 * the current directory, restore it before their final assertions.
 */
#include "project/ProjectCombiner.h"

#include "platform/DocumentController.h"
#include "platform/PropertyList.h"
#include "video/AssetError.h"
#include "tests/project/CombineSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

namespace {

using combinetest::SourceAngle;

// Hidden entries are listed too, so a temporary package left under a hidden name would break the
// comparisons. Sorting by name lets the result be compared with a literal list.
QStringList combineFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Flattens playlist items into comparable text, calling itself for the children of a header: an
// item from 70 to 80 gives "70-80", and a header "Group" holding that item gives "Group[70-80]".
QStringList combineItemTimes(const PlaylistHighlight::ItemList& items)
{
    QStringList times;
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Header)
            times << item->name() + "[" + combineItemTimes(item->children()).join(',') + "]";
        else
            times << QStringLiteral("%1-%2").arg(item->start()).arg(item->end());
    }
    return times;
}

class ProjectCombinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest doesn't run a test's body after a skip or a fatal failure in SetUp, so the
        // bodies can rely on these conditions.
        SKIP_WITHOUT_FFMPEG();
        ASSERT_TRUE(folder.isValid());
        ASSERT_FALSE(combinetest::minuteVideo().isEmpty());
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    // GoogleTest makes a new fixture object for each test, so each has its own folder and names
    // such as "first.Qorlproject" can be reused. The folder is deleted with the fixture.
    QTemporaryDir folder;
};

} // namespace

// Two projects after each other: the second's video, highlight and playlist items (grouped too) 60 s later; angles by
// position, titled by the first project that has them; one "Attack" row; the second "match.mov" renamed.
TEST_F(ProjectCombinerTest, theSecondProjectFollowsTheFirstInAnglesTimelineAndPlaylists)
{
    combinetest::writeSource(path("first.Qorlproject"), { { "Main" } });
    combinetest::writeSource(path("second.Qorlproject"), { { "Wide" }, { "Tight" } }, true);
    const QString target = path("Combined project.Qorlproject");
    const auto run = combinetest::combine(
        { { path("first.Qorlproject"), combinetest::firstTimeline(path("first.Qorlproject")) },
            { path("second.Qorlproject"), combinetest::firstTimeline(path("second.Qorlproject")) } },
        target);
    ASSERT_TRUE(run.outcome.made) << run.outcome.error.value_or("").toStdString();
    // The videos folder, each project's videos and each timeline; no removal asked.
    EXPECT_EQ(run.advanced, 5);
    // Progress texts name a package by its file name without the extension, and number videos and
    // angles from 1.
    EXPECT_TRUE(run.information.contains("Adding video 1 of 1 for angle 2 of 2 from package second"));
    EXPECT_TRUE(run.information.contains("Importing 1 playlists from the orginal package second"));
    // Nothing but the target and the two sources may remain, hidden entries included, so whatever
    // the combine built along the way has to be gone.
    EXPECT_EQ(combineFolderEntries(folder.path()),
        (QStringList { "Combined project.Qorlproject", "first.Qorlproject", "second.Qorlproject" }));
    // One video from the first project and two from the second make three files; a clash of names
    // that wasn't resolved would leave fewer.
    EXPECT_EQ(combineFolderEntries(target + "/videos"), (QStringList { "match-1-1.mov", "match-1.mov", "match.mov" }));

    auto opened = projecttest::open(target);
    ASSERT_NE(opened.document, nullptr);
    ASSERT_TRUE(opened.timelineLoaded);
    const auto& angles = opened.document->angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[0]->title, "Main");
    // "Wide" shares position 1 with "Main" and gives way to it. "Tight" has no counterpart in the
    // first project, so its title survives.
    EXPECT_EQ(angles[1]->title, "Tight");
    ASSERT_EQ(angles[0]->videos().size(), 2u);
    EXPECT_DOUBLE_EQ(angles[0]->videos()[1]->start, 60);
    ASSERT_EQ(angles[1]->videos().size(), 1u);
    // The offset belongs to the project, not to the angle: the second angle has nothing from the
    // first project, yet its video starts at 60 rather than 0, in step with the other angle.
    EXPECT_DOUBLE_EQ(angles[1]->videos()[0]->start, 60);
    // Both projects have a row "Attack", so their highlights share one row: 10-20 from the first,
    // and 10 + 60 to 20 + 60 from the second.
    EXPECT_EQ(projecttest::describe(*opened.document->timeline()), "row Attack #c80000\n  10-20 [] \n  70-80 [] ");
    // Playlists finish loading after the document has opened, so counting them without this wait
    // could find none.
    waitUntil([&] { return !opened.document->playlistsAreLoading(); });
    ASSERT_EQ(opened.document->playlists().size(), 1u);
    EXPECT_EQ(opened.document->playlists()[0]->name(), "Review");
    EXPECT_EQ(
        combineItemTimes(opened.document->playlists()[0]->highlights()), (QStringList { "70-80", "Group[70-80]" }));
    opened.document->close();
}

// A project without angles adds nothing to the offset; one without a timeline choice still brings its videos.
TEST_F(ProjectCombinerTest, noAnglesAddNoTimeAndNoTimelineChoiceImportsNoTimeline)
{
    combinetest::writeSource(path("empty.Qorlproject"), {});
    combinetest::writeSource(path("match.Qorlproject"), { { "Main" } });
    combinetest::writeSource(path("last.Qorlproject"), { { "Main" } });
    const QString target = path("out.Qorlproject");
    const auto run
        = combinetest::combine({ { path("empty.Qorlproject"), combinetest::firstTimeline(path("empty.Qorlproject")) },
                                   { path("match.Qorlproject"), std::nullopt },
                                   { path("last.Qorlproject"), combinetest::firstTimeline(path("last.Qorlproject")) } },
            target);
    ASSERT_TRUE(run.outcome.made) << run.outcome.error.value_or("").toStdString();
    // One step for the videos folder, three for the projects' videos and two for the chosen
    // timelines. The missing choice for "match" takes no step, and a project without angles still
    // takes its videos step.
    EXPECT_EQ(run.advanced, 1 + 3 + 2);
    auto opened = projecttest::open(target);
    ASSERT_NE(opened.document, nullptr);
    ASSERT_EQ(opened.document->angles()->items.size(), 1u);
    ASSERT_EQ(opened.document->angles()->items[0]->videos().size(), 2u);
    // The video of "match" starts at 0 because the empty project before it has no length; the
    // video of "last" follows 60 s later.
    EXPECT_DOUBLE_EQ(opened.document->angles()->items[0]->videos()[0]->start, 0);
    EXPECT_DOUBLE_EQ(opened.document->angles()->items[0]->videos()[1]->start, 60);
    // The 10-20 highlight comes from the empty project at offset 0 and the 70-80 one from "last"
    // at offset 60. The timeline of "match" was not chosen and adds nothing.
    EXPECT_EQ(projecttest::describe(*opened.document->timeline()), "row Attack #c80000\n  10-20 [] \n  70-80 [] ");
    opened.document->close();
}

// A damaged source is named and a cancel mid-way stops; neither leaves anything beside the sources, and a package
// already at the target stays as it was.
TEST_F(ProjectCombinerTest, aDamagedSourceOrACancelLeavesNothingBehind)
{
    combinetest::writeSource(path("first.Qorlproject"), { { "Main", 2 } });
    QDir().mkpath(path("damaged.Qorlproject"));
    // The package folder exists and has its settings file, but the content can't be parsed, so the
    // failure comes from reading it and not from a missing path.
    ASSERT_TRUE(writeTestFile(path("damaged.Qorlproject/project.plist"), "not a property list"));
    QDir().mkpath(path("existing.Qorlproject"));
    // The marker stands for the content of an older package at the target. It must survive both
    // failing runs below, so the target can't be emptied or replaced before the combine has
    // succeeded.
    ASSERT_TRUE(writeTestFile(path("existing.Qorlproject/marker"), "kept"));
    const QStringList before = combineFolderEntries(folder.path());

    const auto damaged = combinetest::combine(
        { { path("first.Qorlproject"), std::nullopt }, { path("damaged.Qorlproject"), std::nullopt } },
        path("existing.Qorlproject"));
    EXPECT_FALSE(damaged.outcome.made);
    EXPECT_TRUE(damaged.outcome.error.value_or("").contains("damaged"))
        << damaged.outcome.error.value_or("").toStdString();
    EXPECT_EQ(combineFolderEntries(folder.path()), before);
    EXPECT_TRUE(QFile::exists(path("existing.Qorlproject/marker")));

    // The callback cancels once two progress texts have arrived, so the run is already under way
    // when it stops. A cancel is reported by its own flag, with "made" left false.
    const auto cancelled = combinetest::combine({ { path("first.Qorlproject"), std::nullopt } },
        path("existing.Qorlproject"), false, [](ProjectCombiner& combiner, const combinetest::Run& run) {
            if (run.information.size() >= 2)
                combiner.cancel();
        });
    EXPECT_TRUE(cancelled.outcome.cancelled);
    EXPECT_FALSE(cancelled.outcome.made);
    EXPECT_EQ(combineFolderEntries(folder.path()), before);
    EXPECT_TRUE(QFile::exists(path("existing.Qorlproject/marker")));
}

TEST(ProjectCombiner, aTargetEqualToOrInsideAListedPackageIsRefused)
{
    QTemporaryDir folder;
    const QStringList sources { folder.filePath("a.Qorlproject"), folder.filePath("b.Qorlproject") };
    for (const QString& source : sources)
        QDir().mkpath(source);
    struct Case {
        QString target;
        bool refused;
    };
    // The target "b.Qorlproject/../a.Qorlproject" resolves to the first source, so comparing the
    // raw text would miss it. "ab.Qorlproject" contains the text "b.Qorlproject" but is a separate
    // sibling, so it is allowed.
    for (const Case& each : { Case { folder.filePath("a.Qorlproject"), true },
             Case { folder.filePath("b.Qorlproject/inner.Qorlproject"), true },
             Case { folder.filePath("b.Qorlproject/../a.Qorlproject"), true },
             Case { folder.filePath("ab.Qorlproject"), false }, Case { folder.filePath("c.Qorlproject"), false } })
        EXPECT_EQ(ProjectCombiner::refusedTarget(sources, each.target).has_value(), each.refused)
            << each.target.toStdString();
}

TEST(ProjectCombiner, playlistTimesMoveInsideGroupsAndEventsButNotHeaders)
{
    // Three kinds of record: type 0 has its own times and events, type 1 holds children and has no
    // times, and type 2 has only a duration.
    const QJsonObject record { { "name", "P" },
        { "highlights",
            QJsonArray { QJsonObject { { "type", 0 }, { "start", 1 }, { "end", 2 },
                             { "events", QJsonArray { QJsonObject { { "name", "e" }, { "time", 1.5 } } } } },
                QJsonObject { { "type", 1 },
                    { "children", QJsonArray { QJsonObject { { "type", 0 }, { "start", 3 }, { "end", 4 } } } } },
                QJsonObject { { "type", 2 }, { "duration", 5 } } } } };
    const QJsonArray shifted = ProjectCombiner::shiftedPlaylistRecord(record, 60).value("highlights").toArray();
    EXPECT_EQ(shifted[0].toObject().value("start").toDouble(), 61);
    EXPECT_EQ(shifted[0].toObject().value("end").toDouble(), 62);
    EXPECT_EQ(shifted[0].toObject().value("events").toArray()[0].toObject().value("time").toDouble(), 61.5);
    // A missing key reads as 0, so shifting without checking for it would write a "start" of 60
    // into a record that never had one.
    EXPECT_FALSE(shifted[1].toObject().contains("start"));
    // The shift reaches the children of a group: 3 + 60 = 63.
    EXPECT_EQ(shifted[1].toObject().value("children").toArray()[0].toObject().value("start").toDouble(), 63);
    // A duration is a length and not a position, so it stays 5 instead of becoming 65.
    EXPECT_EQ(shifted[2].toObject().value("duration").toDouble(), 5);
    EXPECT_FALSE(shifted[2].toObject().contains("start"));
}

// Asked for, the originals go to the Trash once the combined package is in place; one open in a window stays.
TEST_F(ProjectCombinerTest, originalsGoToTheTrashExceptOneThatIsOpen)
{
    combinetest::writeSource(path("closed.Qorlproject"), { { "Main" } });
    combinetest::writeSource(path("open.Qorlproject"), { { "Main" } });
    // The document is only given its path and registered with the shared controller; that is
    // enough for the combiner to count the package as open.
    auto open = std::make_shared<ProjectDocument>();
    open->setFileUrl(path("open.Qorlproject"));
    DocumentController::shared().addDocument(open);

    const auto run = combinetest::combine(
        { { path("closed.Qorlproject"), std::nullopt }, { path("open.Qorlproject"), std::nullopt } },
        path("both.Qorlproject"), true);
    // Unregistered before the first fatal assertion, which would otherwise return early and leave
    // the document in the shared controller for later tests.
    DocumentController::shared().removeDocument(open.get());
    ASSERT_TRUE(run.outcome.made) << run.outcome.error.value_or("").toStdString();
    EXPECT_TRUE(run.information.contains("Removing original packages"));
    // The videos folder, two projects' videos and one step for the removal; no timeline was
    // chosen.
    EXPECT_EQ(run.advanced, 1 + 2 + 1);
    EXPECT_EQ(combineFolderEntries(folder.path()), (QStringList { "both.Qorlproject", "open.Qorlproject" }));
    EXPECT_TRUE(QFileInfo::exists(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/closed.Qorlproject"));
}

// A home without its data folder yet (a new account's) still gets its Trash there: the original never lands in
// "files" and "info" folders of the current directory.
TEST_F(ProjectCombinerTest, anOriginalGoesToTheTrashOfAHomeWithoutADataFolder)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString kept = data + ".kept";
    // Moves an existing data folder aside so that the run really starts without one; where there
    // is none, nothing needs moving.
    ASSERT_TRUE(!QFileInfo::exists(data) || QDir().rename(data, kept));
    const QString working = QDir::currentPath();
    // With the test's folder as the current directory, "files" and "info" folders made from a
    // relative path would show up in the final listing.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    combinetest::writeSource(path("first.Qorlproject"), { { "Main" } });
    combinetest::writeSource(path("second.Qorlproject"), { { "Main" } });
    const auto run = combinetest::combine(
        { { path("first.Qorlproject"), std::nullopt }, { path("second.Qorlproject"), std::nullopt } },
        path("both.Qorlproject"), true);
    // Read now, because the data folder is deleted below before the assertions run.
    const bool trashed = QFileInfo(data + "/Trash/files/first.Qorlproject").isDir();
    // The directory and the data folder are put back before any assertion on the result, since a
    // failing ASSERT returns at once. The folder made by the run has to go first, or the kept one
    // couldn't be renamed back to its place.
    QDir::setCurrent(working);
    QDir(data).removeRecursively();
    if (QFileInfo::exists(kept))
        QDir().rename(kept, data);
    ASSERT_TRUE(run.outcome.made) << run.outcome.error.value_or("").toStdString();
    EXPECT_TRUE(trashed);
    EXPECT_EQ(combineFolderEntries(folder.path()), QStringList { "both.Qorlproject" });
}

// A copy is the source's bytes: it keeps what the source's check found (passed, or the issues that ask for a
// conversion) and is not checked again during the combine; a video never checked stays unchecked until the combined
// project opens.
TEST_F(ProjectCombinerTest, theCopiesKeepTheSourcesVideoChecks)
{
    const QStringList names { "passed.Qorlproject", "flagged.Qorlproject", "unchecked.Qorlproject" };
    for (const QString& name : names) {
        combinetest::writeSource(path(name), { { "Main" } });
        const QString settingsPath = QDir(path(name)).filePath(ProjectDocument::settingsFileName);
        auto settings = PropertyList::readFile(settingsPath);
        ASSERT_TRUE(settings.hasValue());
        QVariantMap root = settings->toMap();
        QVariantList angles = root.value("angles").toList();
        ASSERT_EQ(angles.size(), 1);
        QVariantMap angle = angles[0].toMap();
        QVariantList videos = angle.value("videos").toList();
        ASSERT_EQ(videos.size(), 1);
        QVariantMap video = videos[0].toMap();
        // The key is removed from all three sources and put back only for the first, so "flagged"
        // and "unchecked" have no such key at all. They differ in the conversion flag and in the
        // one issue listed.
        video.remove("videoSuccessfullyChecked");
        video.insert("needsConversion", name == names[1]);
        video.insert("foundIssues",
            name == names[1] ? QVariantList { qint64(AssetError::noPreciseDurationAndTiming) } : QVariantList {});
        if (name == names[0])
            video.insert("videoSuccessfullyChecked", qint64(1));
        // Qt's variant containers hand out copies, so the edited video has to be stored back level
        // by level, from the list up to the root, before the file is written.
        videos[0] = video;
        angle.insert("videos", videos);
        angles[0] = angle;
        root.insert("angles", angles);
        ASSERT_EQ(PropertyList::writeFile(settingsPath, root), std::nullopt);
    }
    std::vector<ProjectCombiner::Source> sources;
    for (const QString& name : names)
        sources.push_back({ path(name), std::nullopt });
    const QString target = path("checked.Qorlproject");
    const auto run = combinetest::combine(sources, target);
    ASSERT_TRUE(run.outcome.made) << run.outcome.error.value_or("").toStdString();
    // Reads the settings file directly instead of opening the project, because opening would check
    // the unchecked video and change what is being tested.
    auto settings = PropertyList::readFile(QDir(target).filePath(ProjectDocument::settingsFileName));
    ASSERT_TRUE(settings.hasValue());
    const QVariantList angles = settings->toMap().value("angles").toList();
    ASSERT_EQ(angles.size(), 1);
    const QVariantList videos = angles[0].toMap().value("videos").toList();
    // Each source has one angle with one video, so the three videos land in one angle, in the
    // order of the sources.
    ASSERT_EQ(videos.size(), 3);
    QStringList verdicts;
    for (const QVariant& each : videos) {
        const QVariantMap video = each.toMap();
        // Each verdict joins the check mark, or "-" when the key is missing, the conversion flag
        // and the number of issues: the flagged video gives "- convert 1".
        verdicts << QStringLiteral("%1 %2 %3")
                        .arg(video.value("videoSuccessfullyChecked", "-").toString(),
                            video.value("needsConversion").toBool() ? "convert" : "plain")
                        .arg(video.value("foundIssues").toList().size());
    }
    EXPECT_EQ(verdicts, (QStringList { "1 plain 0", "- convert 1", "- plain 0" }));
}
