/*
 * Checks how a project package keeps its timelines as JSON files: how names become paths, and how
 * timelines are listed, created, switched, renamed, removed and given items from one another. The
 * plain tests call the name and listing functions directly, while the fixture's tests work on an
 * opened copy of a sample project and compare the model, the files on disk and the alerts shown.
 * Switching is asynchronous and may be followed by another save, so load() and create() wait for
 * the result, let the event loop run and then wait for pending writes before a test reads a file.
 * Alerts are answered by a test responder with the button and text that a test has set beforehand.
 */
#include "tests/project/ProjectPackageSupport.h"

#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "project/ProjectPackageFiles.h"
#include "project/TimelineFiles.h"
#include "services/Bundle.h"
#include "services/EasterEgg.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonScan.h"
#include "timeline/TimelineLoadingState.h"
#include "widgets/SkinnedAlert.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {


// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList names;
    // Hidden files are included, so that a copy made from this list lacks none of them. Folders
    // themselves are not listed, so an empty one leaves no trace.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so the names are sorted to give the same list on each run.
    names.sort();
    return names;
}

// Opens a fresh copy of the sample project for each test. The responder installed in SetUp reads
// `answer` and `typed` and appends to `alerts`, so a test sets the first two before the call that
// shows an alert and reads the third afterwards.
struct TimelineFilesTest : ::testing::Test {
    QTemporaryDir folder;
    QStringList alerts;
    // The button each alert is answered with, and the text typed into an input alert.
    int answer = 0;
    QString typed;
    std::shared_ptr<ProjectDocument> project;
    QString package;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The version the application goes by in these tests. A timeline file that claims 999.0.0
        // counts as newer than 3.0.9 and brings up the question about newer versions.
        Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0.9") },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("300") } });
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            // The button is pressed from the event loop, once the responder has returned. `answer`
            // is copied when the alert appears, so a later change affects only later alerts, while
            // `typed` is read when the timer fires. With the alert as context, the timer is
            // dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [this, &alert, index = answer] {
                if (auto* field = alert.findChild<QLineEdit*>())
                    field->setText(typed);
                alert.pressButton(index);
            });
        });
        // A copy of the hand-written fixture: timelines Match (current) and Training.
        package = folder.filePath(QStringLiteral("Sample.Qorlproject"));
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        // Copied file by file under the same relative names, because the tests rewrite, rename and
        // remove files and the fixture must stay as it is.
        for (const QString& name : filesBelow(fixture))
            ASSERT_TRUE(writeTestFile(package + '/' + name, [&] {
                QFile file(fixture + '/' + name);
                file.open(QIODevice::ReadOnly);
                return file.readAll();
            }()));
        Opened opened = open(package);
        ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
        ASSERT_TRUE(opened.timelineLoaded);
        project = opened.document;
        project->undoManager()->setGroupsByEvent(false);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so there may be no
        // project. Otherwise its writes have to end before it is closed, and before the temporary
        // folder is deleted together with the fixture.
        if (project) {
            project->waitForPendingWrites();
            project->close();
        }
        // The responder holds a pointer to this fixture, so it must be gone before the fixture is.
        SkinnedAlert::setTestResponder({});
        Bundle::registerMainInfo({});
    }

    QString timelinePath(const QString& name) const { return package + '/' + name + ".json"; }

    // Switches to the named timeline and returns what the completion reported, or nullopt if it
    // was not called within the wait. With skipSaving the current timeline is left without writing
    // its edits.
    std::optional<bool> load(const QString& name, bool skipSaving = false)
    {
        std::optional<bool> result;
        TimelineFiles::loadTimeline(*project, name, true, skipSaving, [&](bool ok) { result = ok; });
        waitUntil([&] { return result.has_value(); });
        // The save after a switch, too.
        spinEventLoop(20);
        project->waitForPendingWrites();
        return result;
    }

    // A taken name shows an alert and leaves the completion uncalled, so the wait also ends on a
    // new alert and the result is then nullopt. That is different from false, which is the
    // completion's own answer. The alerts are counted before the call, or one shown during it
    // would be missed.
    std::optional<bool> create(const QString& name)
    {
        std::optional<bool> result;
        const qsizetype alertsBefore = alerts.size();
        TimelineFiles::createTimeline(*project, name, [&](bool ok) { result = ok; });
        waitUntil([&] { return result.has_value() || alerts.size() > alertsBefore; });
        spinEventLoop(20);
        project->waitForPendingWrites();
        return result;
    }

    // Reads the file and not the model, which tells an edit that was saved from one that exists
    // only in memory. The names keep the order of the file's rows.
    QStringList rowNamesOnDisk(const QString& name) const
    {
        QStringList names;
        for (const auto& row : readJson(timelinePath(name)).value("rows").toArray())
            names << row.toObject().value("name").toString();
        return names;
    }

    // Marks the timeline as changed explicitly, so that the edit counts as unsaved whatever addRow
    // does about it.
    void editCurrentTimeline(const QString& rowName)
    {
        project->timeline()->addRow(rowName, QColor(Qt::green), false);
        project->timeline()->setChanged(true);
    }
};

} // namespace

TEST(TimelineFileNames, areMadeSafeBeforeTheyBecomePaths)
{
    struct Case {
        QString typed;
        QString safe;
    };
    // Separators turn into "-" and leading dots are dropped: "../../etc/passwd" becomes
    // "..-..-etc-passwd" and then "-..-etc-passwd". Dots inside a name stay, ".." leaves nothing,
    // and NUL and the direction override U+202E disappear. The last case is about length in UTF-8:
    // U+00E9 takes two bytes, so 300 of them are cut to 100, which is 200 bytes.
    const std::vector<Case> cases = {
        { "Match", "Match" },
        { "2nd half", "2nd half" },
        { "a/b", "a-b" },
        { "a\\b", "a-b" },
        { "..", "" },
        { "../../etc/passwd", "-..-etc-passwd" },
        { ".hidden", "hidden" },
        { " \tGoal\n ", "Goal" },
        { QStringLiteral("a") + QChar(0) + "b" + QChar(0x202E), "ab" },
        { "a..b", "a..b" },
        { QString(300, QChar(0xE9)), QString(100, QChar(0xE9)) },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        EXPECT_EQ(TimelineFiles::safeName(each.typed), each.safe);
        EXPECT_LE(TimelineFiles::safeName(each.typed).toUtf8().size(), TimelineFiles::maximumNameBytes);
    }
    // A surrogate pair is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\x86");
    const QString cut = TimelineFiles::safeName(emoji.repeated(60));
    // Each emoji takes four bytes in UTF-8, so 50 of the 60 fill the 200 bytes. In a QString each
    // is a pair of code units, and the cut must fall between pairs.
    EXPECT_EQ(cut, emoji.repeated(50));

    EXPECT_EQ(TimelineFiles::timelineFilePath("/p/Sample.Qorlproject", "Match"), "/p/Sample.Qorlproject/Match.json");
    // Building a path does not repair a name: one that is unsafe gives an empty path. Typed text
    // therefore has to pass through safeName first, and callers must expect an empty result.
    for (const QString& unsafe : { QString("../Match"), QString("a/b"), QString(".."), QString(), QString(".x") })
        EXPECT_TRUE(TimelineFiles::timelineFilePath("/p/Sample.Qorlproject", unsafe).isEmpty()) << unsafe.toStdString();
    EXPECT_TRUE(TimelineFiles::timelineFilePath(QString(), "Match").isEmpty());

    // Sorting goes by character code, capitals before small letters, although two names that
    // differ only in case count as the same when a timeline is created or renamed.
    QStringList names { "b", "a", "C", "B" };
    TimelineFiles::sortNames(names);
    EXPECT_EQ(names, (QStringList { "B", "C", "a", "b" }));
}

TEST(TimelineFileNames, listsOnlyTheTimelineFilesOfThePackage)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("P.Qorlproject");
    // Only the first two belong in the list. The others are hidden, have another suffix, lie in a
    // subfolder or carry a backslash, which safeName would not leave in a name.
    for (const char* name :
        { "Match.json", "a.json", ".hidden.json", "notes.txt", "a.json.bak", "videos/inner.json", "odd\\name.json" })
        ASSERT_TRUE(writeTestFile(package + '/' + name, "{}"));
    // A folder with the right suffix is no timeline either.
    QDir().mkpath(package + "/folder.json");
    ASSERT_TRUE(writeTestFile(folder.filePath("outside.json"), "{}"));
    QFile::link(folder.filePath("outside.json"), package + "/link.json");

    // A link is listed, so that reading it refuses it by name; it is never read through.
    EXPECT_EQ(TimelineFiles::listTimelineFiles(package), (QStringList { "Match", "a", "link" }));
    const auto refused = TimelineFiles::readContents(package, "link");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().localizedDescription(), "“link.json” is a link out of the package and was not read.");
    // A folder that does not exist gives an empty list and not an error.
    EXPECT_TRUE(TimelineFiles::listTimelineFiles(folder.filePath("missing")).isEmpty());
}

TEST_F(TimelineFilesTest, createSavesTheCurrentTimelineFirstAndRefusesTakenNames)
{
    editCurrentTimeline("Corner");
    EXPECT_EQ(create("Beta"), true);
    // The new name is sorted into the list, not appended, and the timeline just created becomes
    // the current one.
    EXPECT_EQ(project->timelineFiles(), (QStringList { "Beta", "Match", "Training" }));
    EXPECT_EQ(project->currentTimeline(), "Beta");
    EXPECT_TRUE(project->timeline()->storedRows().empty());
    EXPECT_TRUE(project->timeline()->storedGlobalMarkers().empty());
    // The edit of Match reached its file before the timeline was emptied; the new one is on disk, empty.
    EXPECT_EQ(rowNamesOnDisk("Match"), (QStringList { "Attack", "Defence", "Corner" }));
    EXPECT_TRUE(QFileInfo(timelinePath("Beta")).isFile());
    EXPECT_TRUE(rowNamesOnDisk("Beta").isEmpty());
    // The package remembers the new timeline as the last loaded one, which is how a later opening
    // knows where to start.
    EXPECT_EQ(PropertyList::readFile(package + "/project.plist").value().toMap().value("lastLoadedTimeline"), "Beta");

    // Case does not make a name new; the completion is not called then.
    EXPECT_EQ(create("match"), std::nullopt);
    EXPECT_EQ(alerts, QStringList { "There is already a timeline with this name." });
    // Both names are empty after safeName. Unlike a taken name, this is answered through the
    // completion, with false.
    EXPECT_EQ(create(""), false);
    EXPECT_EQ(create(".."), false);
    EXPECT_EQ(project->timelineFiles(), (QStringList { "Beta", "Match", "Training" }));

    // A name with separators stays inside the package.
    EXPECT_EQ(create("../Evil"), true);
    // The separator becomes "-" and the leading dots go: "../Evil" is first "..-Evil" and then
    // "-Evil".
    EXPECT_EQ(project->currentTimeline(), "-Evil");
    EXPECT_TRUE(QFileInfo(timelinePath("-Evil")).isFile());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Evil.json")));
}

TEST_F(TimelineFilesTest, createAsksForTheName)
{
    typed = QStringLiteral("Asked");
    std::optional<bool> result;
    // Without a name the function asks for one: the responder enters `typed` and presses button 0,
    // and creation then goes on as with a given name.
    TimelineFiles::createTimeline(*project, [&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, true);
    EXPECT_EQ(alerts, QStringList { "Please give a name for the new timeline" });
    EXPECT_EQ(project->currentTimeline(), "Asked");

    answer = 1; // Cancel
    // The value of the first call has to go, or the wait below would end at once and the old true
    // would be compared.
    result.reset();
    TimelineFiles::createTimeline(*project, [&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    EXPECT_EQ(project->currentTimeline(), "Asked");
}

TEST_F(TimelineFilesTest, switchSavesFirstAndLoadsTheOtherFile)
{
    editCurrentTimeline("Corner");
    EXPECT_EQ(load("Training"), true);
    EXPECT_EQ(project->currentTimeline(), "Training");
    EXPECT_EQ(describe(*project->timeline()), "row Drill #3cb371\n  1-4 [Sprint] ");
    EXPECT_EQ(rowNamesOnDisk("Match"), (QStringList { "Attack", "Defence", "Corner" }));
    // Saving is held back while a timeline is being read, and must be possible again once the
    // switch is done.
    EXPECT_TRUE(project->shouldSave());
    EXPECT_EQ(
        PropertyList::readFile(package + "/project.plist").value().toMap().value("lastLoadedTimeline"), "Training");
    // Undo steps recorded in Match would act on rows that are no longer shown, so none may be left
    // after the switch.
    EXPECT_FALSE(project->undoManager()->canUndo());

    // Back, without saving first: Training's file keeps what it had.
    editCurrentTimeline("Unsaved");
    // The second argument skips the save, so the row "Unsaved" is dropped with the model that held
    // it. Match comes back with three rows because "Corner" was written during the first switch.
    EXPECT_EQ(load("Match", true), true);
    EXPECT_EQ(rowNamesOnDisk("Training"), QStringList { "Drill" });
    EXPECT_EQ(project->timeline()->storedRows().size(), 3u);
}

TEST(TimelineFileNames, theCurrentOneIsTheLastLoadedWhenItIsStillThere)
{
    const QStringList both { "Match", "Training" };
    // An invalid QVariant leaves the key out altogether, so settings({}) stands for a project that
    // has not stored a last timeline.
    const auto settings = [](const QVariant& last) {
        QVariantMap map;
        if (last.isValid())
            map.insert(QStringLiteral("lastLoadedTimeline"), last);
        return map;
    };
    // The stored name counts only if it is text and still in the list. A name that is gone, a
    // number or a missing key falls back to the first timeline, here "Match", and an empty list
    // gives no current timeline at all.
    EXPECT_EQ(ProjectPackageFiles::currentTimelineName(both, settings("Training")), "Training");
    EXPECT_EQ(ProjectPackageFiles::currentTimelineName(both, settings("Gone")), "Match");
    EXPECT_EQ(ProjectPackageFiles::currentTimelineName(both, settings(3)), "Match");
    EXPECT_EQ(ProjectPackageFiles::currentTimelineName(both, settings({})), "Match");
    EXPECT_EQ(ProjectPackageFiles::currentTimelineName({}, settings("Match")), std::nullopt);
}

TEST_F(TimelineFilesTest, aProjectReadForAReportComesWithItsCurrentTimelineRead)
{
    // The switch stores Training in project.plist, and load() waits for that write. Without it the
    // read below would find Match as the current timeline.
    EXPECT_EQ(load("Training"), true);
    const ProjectPackageFiles files = ProjectPackageFiles::readForExternalUse(package);
    EXPECT_EQ(files.currentTimeline, "Training");
    // Two levels are checked: the outer value says whether the timeline was read along with the
    // package, the inner one whether that reading succeeded.
    ASSERT_TRUE(files.currentTimelineContents);
    ASSERT_TRUE(*files.currentTimelineContents);
    const auto& text = (*files.currentTimelineContents)->text;
    ASSERT_TRUE(text);
    ASSERT_EQ(text->fields.rows.size(), 1U);
    EXPECT_EQ(text->fields.rows.front().name, "Drill");
    // An opening of its own reads the file itself.
    EXPECT_FALSE(ProjectPackageFiles::read(package).currentTimelineContents);
}

TEST_F(TimelineFilesTest, aFailedSwitchLeavesTheCurrentTimelineAsItWas)
{
    // Taken before the first attempt and compared after the last, so one comparison covers the
    // missing file, the unsafe name, the cut-off JSON and the declined newer version.
    const QString before = describe(*project->timeline());
    QFile::remove(timelinePath("Training"));
    EXPECT_EQ(load("Training"), false);
    EXPECT_EQ(load("../Match"), false);
    ASSERT_TRUE(writeTestFile(timelinePath("Broken"), "{\"rows\": ["));
    EXPECT_EQ(load("Broken"), false);

    // A file of a newer version, declined: nothing emptied, so no later save can write an empty Match.
    ASSERT_TRUE(writeTestFile(timelinePath("Newer"),
        R"json({"rows": [], "info": [{"application": {"name": "Quorlane", "version": "999.0.0 (1)"}}]})json"));
    // Button 1 declines to open the newer file.
    answer = 1;
    EXPECT_EQ(load("Newer"), false);
    EXPECT_TRUE(alerts.last().startsWith("This timeline was build in a newer version"));

    EXPECT_EQ(describe(*project->timeline()), before);
    EXPECT_EQ(project->currentTimeline(), "Match");
    EXPECT_TRUE(project->shouldSave());
    // Marking the timeline as changed makes the save really write Match. Had a failed switch
    // emptied the model, the two rows would now be missing from the file. An empty result of
    // save() means no error.
    project->timeline()->setChanged(true);
    EXPECT_FALSE(save(*project).has_value());
    EXPECT_EQ(rowNamesOnDisk("Match"), (QStringList { "Attack", "Defence" }));
}

// The file is read and parsed on a worker, the timeline in its loading state meanwhile (importing: not drawn, not
// saved). The model is the one a read of the already parsed document gives.
TEST_F(TimelineFilesTest, aSwitchReadsTheFileOffTheMainThreadIntoTheSameModel)
{
    std::optional<bool> result;
    TimelineFiles::readTimelineFile(
        *project, "Training", true, [&](bool ok) { result = ok; }, false);
    // Checked right after the call, before the event loop runs again. A read done on the spot
    // would already have set the result, and the loading state has to be in place before control
    // returns.
    EXPECT_TRUE(project->timeline()->isImporting());
    EXPECT_TRUE(project->timelineLoadingState().timelineIsLoading());
    EXPECT_FALSE(result.has_value());
    waitUntil([&] { return result.has_value(); });
    ASSERT_EQ(result, true);
    EXPECT_FALSE(project->timeline()->isImporting());
    const QString readOnWorker = describe(*project->timeline());

    // The second read gets the parsed document handed in, so there is no text to scan. The result
    // is cleared first, or the wait would accept the earlier one.
    result.reset();
    const auto parsed = TimelineJsonFile::readFile(timelinePath("Training"));
    ASSERT_TRUE(parsed.hasValue());
    TimelineFiles::readTimelineFile(
        *project, "Training", true, [&](bool ok) { result = ok; }, false, TimelineJsonContents { *parsed, nullptr });
    waitUntil([&] { return result.has_value(); });
    ASSERT_EQ(result, true);
    EXPECT_EQ(describe(*project->timeline()), readOnWorker);
    EXPECT_EQ(readOnWorker, "row Drill #3cb371\n  1-4 [Sprint] ");

    // A damaged file read on the worker ends the loading state and leaves the timeline as it was.
    result.reset();
    ASSERT_TRUE(writeTestFile(timelinePath("Broken"), "{\"rows\": ["));
    TimelineFiles::readTimelineFile(
        *project, "Broken", true, [&](bool ok) { result = ok; }, false);
    waitUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, false);
    EXPECT_FALSE(project->timeline()->isImporting());
    // The loading display can outlast the import itself, so its end is waited for separately.
    waitUntil([&] { return !project->timelineLoadingState().isShowingLoading(); });
    EXPECT_FALSE(project->timelineLoadingState().timelineIsLoading());
    EXPECT_EQ(describe(*project->timeline()), readOnWorker);
}

TEST_F(TimelineFilesTest, renameMovesTheFileAndKeepsNamesUniqueIgnoringCase)
{
    // A change of case alone is allowed: the timeline's own old name does not count as taken.
    // Capitals sort first, so "match" now stands after "Training".
    TimelineFiles::renameTimeline(*project, QString("match"), "Match");
    EXPECT_EQ(project->timelineFiles(), (QStringList { "Training", "match" }));
    EXPECT_EQ(project->currentTimeline(), "match");
    EXPECT_TRUE(QFileInfo(timelinePath("match")).isFile());
    EXPECT_FALSE(QFileInfo::exists(timelinePath("Match")));

    // Compared without case, "MATCH" is the name of the other timeline and is refused with an
    // alert.
    TimelineFiles::renameTimeline(*project, QString("MATCH"), "Training");
    EXPECT_EQ(alerts, QStringList { "There is already a timeline with this name." });
    TimelineFiles::renameTimeline(*project, std::nullopt, "Training");
    // No name at all, and the name it already has, both leave everything as it is without an
    // alert. The rename to "a/b" after them succeeds as "a-b".
    TimelineFiles::renameTimeline(*project, QString("Training"), "Training");
    TimelineFiles::renameTimeline(*project, QString("a/b"), "Training");
    EXPECT_EQ(project->timelineFiles(), (QStringList { "a-b", "match" }));
    EXPECT_TRUE(QFileInfo(timelinePath("a-b")).isFile());

    // A timeline whose file is gone changes nothing and says nothing; a file in the way is not replaced.
    QFile::remove(timelinePath("a-b"));
    TimelineFiles::renameTimeline(*project, QString("Gone"), "a-b");
    EXPECT_EQ(project->timelineFiles(), (QStringList { "a-b", "match" }));
    // The file of "a-b" is put back so that the rename has something to move. "Stray" lies on disk
    // but is not in the project's list, so the collision is found at the file and not among the
    // known names.
    ASSERT_TRUE(writeTestFile(timelinePath("a-b"), "{}"));
    ASSERT_TRUE(writeTestFile(timelinePath("Stray"), "{\"keep\": true}"));
    TimelineFiles::renameTimeline(*project, QString("Stray"), "a-b");
    EXPECT_EQ(alerts.last(), "Error renaming the timeline.");
    EXPECT_EQ(readJson(timelinePath("Stray")).value("keep").toBool(), true);
    // One alert for the taken name and one for the file in the way: the renames in between said
    // nothing.
    EXPECT_EQ(alerts.size(), 2);
}

TEST_F(TimelineFilesTest, removeTrashesTheFileAndSwitchesWithoutWritingItBack)
{
    TimelineFiles::confirmRemoveTimeline(*project, "Match");
    // A second alert would mean that the removal failed, and ends the wait early so that the
    // checks below report it.
    ASSERT_TRUE(waitUntil([&] { return project->timelineFiles().size() == 1 || alerts.size() > 1; }));
    ASSERT_TRUE(waitUntil([&] { return project->currentTimeline() == QString("Training"); }));
    project->waitForPendingWrites();
    EXPECT_EQ(alerts.first(), "Do you want to remove the timeline Match from this project? This can not be undone!");
    EXPECT_EQ(project->timelineFiles(), QStringList { "Training" });
    EXPECT_EQ(describe(*project->timeline()), "row Drill #3cb371\n  1-4 [Sprint] ");
    EXPECT_TRUE(project->shouldSave());
    // Forces a real save after the removal. If the project still held on to the old name, this
    // would bring Match.json back.
    project->timeline()->setChanged(true);
    EXPECT_FALSE(save(*project).has_value());
    EXPECT_FALSE(QFileInfo::exists(timelinePath("Match")));

    // The last one stays.
    alerts.clear();
    TimelineFiles::confirmRemoveTimeline(*project, "Training");
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(
        alerts, QStringList { "There is only 1 timeline left in this project. You can not remove this timeline." });
    // The project counts the refusals to remove the last timeline, and the count decides which
    // text is shown.
    EXPECT_EQ(project->insane(), 1);
    EXPECT_TRUE(QFileInfo(timelinePath("Training")).isFile());
    // Asked again and again, it answers with a saying.
    TimelineFiles::confirmRemoveTimeline(*project, "Training");
    // This is the third request. The alerts were cleared before the first, so index 2 holds its
    // answer, which comes from the list of sayings.
    TimelineFiles::confirmRemoveTimeline(*project, "Training");
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 3; }));
    EXPECT_TRUE(EasterEgg::insanity().contains(alerts[2]));
    EXPECT_EQ(project->insane(), 3);

    // Declined, or a file that is not there: nothing removed.
    TimelineFiles::removeTimeline(*project, false, "Training");
    // The name leads out of the package, so nothing is removed even though the question counts as
    // confirmed, and an alert says so.
    TimelineFiles::removeTimeline(*project, true, "../Training");
    EXPECT_EQ(project->timelineFiles(), QStringList { "Training" });
    EXPECT_EQ(alerts.last(), "Unable to remove the timeline.");
}

TEST_F(TimelineFilesTest, moveOrCopyTakesTheSelectionIntoAnotherTimeline)
{
    const auto attack = project->timeline()->rowNamed("Attack");
    attack->selected = true;
    project->timeline()->storedGlobalMarkers()[0]->selected = true;
    // The items to hand over are copies, made while the originals are still selected in Match. The
    // copied markers are no longer selected, although the original marker is.
    auto copies = TimelineFiles::duplicateHighlights(project->timeline()->selectedHighlights());
    auto markers = TimelineFiles::copyGlobalMarkers(project->timeline()->storedGlobalMarkers());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(markers[0]->selected);

    // To a timeline that cannot be read, a copy changes nothing and a move gives the items back.
    TimelineFiles::moveOrCopySelection(*project, TimelineFiles::MoveOrCopy::copy, "Missing", copies, markers);
    // A copy that fails leaves nothing to wait for, so the event loop runs for a while to let a
    // late change show itself.
    spinEventLoop(50);
    EXPECT_EQ(project->timeline()->rowNamed("Attack")->highlights().size(), 2u);
    TimelineFiles::moveOrCopySelection(*project, TimelineFiles::MoveOrCopy::move, "Missing", copies, markers);
    // A move takes the items out before the other timeline is read, so the row may be missing for
    // a moment. It counts as given back once it is there with both highlights.
    ASSERT_TRUE(waitUntil([&] {
        const auto row = project->timeline()->rowNamed("Attack");
        return row && row->highlights().size() == 2;
    }));
    EXPECT_EQ(project->currentTimeline(), "Match");
    EXPECT_EQ(project->timeline()->storedGlobalMarkers().size(), 1u);

    // Moving the selected row: it leaves Match (saved before the switch) and arrives in Training.
    project->timeline()->rowNamed("Attack")->selected = true;
    // The row is looked up again after the failed move, and fresh copies are taken from it,
    // because the earlier lookup need not be the row that is in the timeline now.
    copies = TimelineFiles::duplicateHighlights(project->timeline()->selectedHighlights());
    TimelineFiles::moveOrCopySelection(*project, TimelineFiles::MoveOrCopy::move, "Training", copies, markers);
    // The current name changes before the items arrive, so both are waited for in turn, and then
    // the writes, before the file of Match is read.
    ASSERT_TRUE(waitUntil([&] { return project->currentTimeline() == QString("Training"); }));
    ASSERT_TRUE(waitUntil([&] { return project->timeline()->rowNamed("Attack") != nullptr; }));
    project->waitForPendingWrites();
    // Training has no row "Attack", so the row is added after "Drill" with its colour, times,
    // events and comment, and the marker comes along.
    EXPECT_EQ(describe(*project->timeline()),
        "row Drill #3cb371\n  1-4 [Sprint] \nrow Attack #e8432d\n  12.5-20 [Shot,Pass@14] Fast break\n  40-47.25 [] "
        "\nmarker Kick-off 2");
    EXPECT_EQ(rowNamesOnDisk("Match"), QStringList { "Defence" });
}
