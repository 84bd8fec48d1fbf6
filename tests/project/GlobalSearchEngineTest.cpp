/*
 * Checks the folder-wide project search against packages written to a temporary folder at test
 * time. Each test writes its packages, sets search options in a private defaults store, then runs
 * an engine to its end or drives it by hand, and compares the hits with short texts, with the
 * timeline's own search model, or with the files as they were before. The options live in shared
 * defaults that the engine and the model both follow, so a test has to reset and set them before
 * it starts a search. Besides the hits, the tests pin down the folder walk, damaged packages,
 * stopping, clearing and restarting, and that a search writes nothing.
 */
#include "project/GlobalSearchEngine.h"

#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"
#include "tests/project/GlobalSearchSupport.h"
#include "timeline/TimelineJsonScan.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace globalsearchtest;
using Global = PreferenceIdentifier::SearchReplace::Global;

// Squeezes one timeline's hits into a line that a table can hold: markers first, then highlights
// as row name and start, so a marker "Pass back" and an "Attack" highlight at 0 give "marker Pass
// back, Attack 0". Order counts, and a timeline without hits gives an empty text.
QString names(const GlobalSearchTimeline& timeline)
{
    QStringList found;
    for (const auto& marker : timeline.markers)
        found << QStringLiteral("marker ") + marker.name;
    for (const auto& highlight : timeline.highlights)
        found << QStringLiteral("%1 %2").arg(highlight.rowName).arg(highlight.start);
    return found.join(QStringLiteral(", "));
}

// Each test gets a new folder and a new defaults store inside it, so neither packages nor options
// pass from one test to the next.
struct GlobalSearchEngineTest : ::testing::Test {
    QTemporaryDir folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(folder.filePath(QStringLiteral(".defaults"))));
        // The tests remove option keys and then count on these registered values, so they have to
        // be in place before the first search.
        Preferences::registerDefaults();
    }
    // Runs before the members are destroyed, so the store is let go while its folder still exists.
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }

    QString path(const QString& relative) const { return folder.filePath(relative); }

    // Runs a search to its end.
    std::vector<GlobalSearchProject> run(const QString& query, bool subFolders, const QString& where = {})
    {
        // The engine lives for this one search and the caller gets its own vector of results.
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        GlobalSearchEngine engine;
        EXPECT_TRUE(engine.start(where.isEmpty() ? folder.path() : where, subFolders, query));
        EXPECT_TRUE(waitUntil([&] { return !engine.isSearching(); }));
        return engine.projects();
    }
};

} // namespace

TEST_F(GlobalSearchEngineTest, findsMatchingMarkersAndHighlightsPerProjectAndTimelineUnderItsOwnOptions)
{
    // Both timelines hold the same content, so the same text is expected from each and a hit put
    // under the wrong timeline would show.
    writePackage(path(QStringLiteral("Match.Qorlproject")),
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("second half"), matchTimeline() } });
    // A package with settings but no timeline file still has to appear among the results, finished
    // and without hits. Its name sorts before "Match", which makes it projects[0].
    writePackage(path(QStringLiteral("Empty.Qorlproject")), {});

    struct Case {
        // A null `option` means the defaults alone; `on` is then not read. An empty `expected`
        // stands for no hits at all.
        const char* query;
        const char* option;
        bool on;
        const char* expected;
    };
    // Rows, events, timed events and markers are searched by default, comments not; row-name hits keep every
    // highlight of the row.
    const Case cases[] = {
        { "pass", nullptr, false, "marker Pass back, Attack 0, Defence 20, Pass 30" },
        { "pass", Global::GlobalSearchReplaceSearchGlobalMarkers, false, "Attack 0, Defence 20, Pass 30" },
        { "pass", Global::GlobalSearchReplaceSearchTimedEvents, false, "marker Pass back, Attack 0, Pass 30" },
        { "pass", Global::GlobalSearchReplaceSearchRows, false, "marker Pass back, Attack 0, Defence 20" },
        { "left", nullptr, false, "" },
        { "left", Global::GlobalSearchReplaceSearchComments, true, "Attack 0" },
        { "Shot", nullptr, false, "Attack 10" },
    };
    // Each option that is off takes away just what it alone had found. For "pass", the highlight
    // at 20 matches by its timed event, so it goes when timed events are off; the one at 30 has no
    // events and matches by its row name, so it goes when rows are off. "left" stands in a
    // comment, so it needs comments switched on.
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.query) + " " + (test.option ? test.option : ""));
        // Without this reset an option set by one case would still hold in the next, and the cases
        // would depend on their order.
        for (const char* key : { Global::GlobalSearchReplaceSearchRows, Global::GlobalSearchReplaceSearchComments,
                 Global::GlobalSearchReplaceSearcEvents, Global::GlobalSearchReplaceSearchTimedEvents,
                 Global::GlobalSearchReplaceSearchGlobalMarkers })
            UserDefaults::standard().removeObject(QString::fromLatin1(key));
        if (test.option)
            Preferences::set(QString::fromLatin1(test.option), test.on);
        const auto projects = run(QString::fromLatin1(test.query), false);
        // Fatal, because the lines below index both projects.
        ASSERT_EQ(projects.size(), 2u);
        EXPECT_EQ(projects[0].name(), "Empty");
        EXPECT_TRUE(projects[0].timelines.empty());
        EXPECT_FALSE(projects[0].hasResults());
        const auto& match = projects[1];
        EXPECT_EQ(match.state, GlobalSearchProject::State::finished);
        ASSERT_EQ(match.timelines.size(), 2u);
        EXPECT_EQ(match.timelines[0].name, "first half");
        EXPECT_EQ(names(match.timelines[0]), QString::fromLatin1(test.expected));
        EXPECT_EQ(names(match.timelines[1]), QString::fromLatin1(test.expected));
        // Looks at the first character of the expected text: the terminating zero of an empty text
        // means the project must report no results.
        EXPECT_EQ(match.hasResults(), *test.expected != 0);
    }
    // The last case of the table left the five keys removed, so this search runs with the defaults
    // plus comments. It checks the fields that names() leaves out: comment, event names and row
    // colour.
    Preferences::set(QString::fromLatin1(Global::GlobalSearchReplaceSearchComments), true);
    const auto projects = run(QStringLiteral("left"), false);
    const auto& hit = projects[1].timelines[0].highlights.at(0);
    EXPECT_EQ(hit.comment, QStringLiteral("left foot"));
    EXPECT_EQ(hit.events, QStringList({ QStringLiteral("Pass") }));
    EXPECT_EQ(hit.color, QColor(200, 20, 20));
}

namespace {

// A file with what a reader must sort out: rows of one name in two places (the second colour ignored), rows without
// a name, with a tab in it, with no highlight list; highlights out of order, reversed, without valid times; repeated
// untimed events, timed events with a bad time, events and comments that are not texts, an event list with a
// number in it (no events at all), a name both timed and untimed; markers at one time.
QByteArray awkwardTimeline()
{
    // In a raw string the backslashes reach the JSON text unchanged, so "Run\tfast" and "Pa\nss"
    // hold a tab and a line break only once they are parsed. The queries "Runfast" and "Run fast"
    // in the comparison below are there for the first of them.
    return QByteArray(R"({"rows":[
 {"name":"Attack","color":"#C81414","highlights":[
   {"start":12,"end":8,"comment":"left foot","events":[{"name":"Pass"},{"name":"Pass"},{"name":"Shot","time":9}]},
   {"start":3,"end":5,"events":[{"name":"Run\tfast"},{"name":"Pass","time":"x"},{"name":"Pass","time":4}]},
   {"start":"bad","end":5,"events":[{"name":"Pass"}]},
   {"start":1,"end":2,"comment":7,"events":[{"name":7},{"name":"Goal","time":4},{"name":"Goal","time":4}]}]},
 {"name":"","color":"#000000","highlights":[{"start":0,"end":1,"events":[{"name":"Pass"}]}]},
 {"name":"Defence","color":"not a colour","highlights":[{"start":4,"end":6,"comment":"pass back"},
   {"start":6,"end":7,"events":[{"name":"Goal","time":6.5},{"name":"Goal"}]},
   {"start":8,"end":9,"comment":"Goal","events":[{"name":"Pass"},3]}]},
 {"name":"Attack","color":"#00FF00","highlights":[{"start":3,"end":4,"events":[{"name":"pass"}]},{"start":3,"end":3.5}]},
 {"name":"Pa\nss","color":"#0000FF","highlights":[{"start":0,"end":1}]},
 {"name":"Keeper","color":"#FFFF00","highlights":"none"},
 {"color":"#FFFFFF","highlights":[{"start":0,"end":1,"events":[{"name":"Pass"}]}]}],
"globalMarkers":[{"name":"Pass back","time":5},{"name":"Kick-off","time":0},{"name":"Pass again","time":5},
 {"name":"PASS","time":"7"},{"time":9},{"name":"pass","time":11}]})");
}

// Many highlights in few rows, as a real match has them.
QByteArray largeTimeline()
{
    // Gives 6 × 60 = 360 highlights. Starts lie 7.5 apart and each highlight is 4 long, so those
    // of one row never overlap: index 2 in row 1 runs from 16 to 20.
    auto timeline = Timeline::create(nullptr);
    for (int r = 0; r < 6; ++r) {
        const auto row = timeline->addRow(QStringLiteral("Row %1").arg(r), QColor::fromHsv(r * 40, 200, 220), false);
        for (int index = 0; index < 60; ++index) {
            auto highlight = row->addHighlight(
                std::make_shared<Highlight>(row, index * 7.5 + r, index * 7.5 + r + 4), { .quiet = true, .plain = true });
            // The three steps 7, 5 and 3 mix the kinds of content: in a row of 60, nine highlights
            // have the event "Pass", twelve a timed "Shot" and twenty a comment, and some have
            // several of these together.
            highlight->addEvent(index % 7 == 0 ? QStringLiteral("Pass") : QStringLiteral("Run"));
            if (index % 5 == 0)
                highlight->addTimedEvent(QStringLiteral("Shot %1").arg(index), std::nullopt, index * 7.5 + r + 1);
            if (index % 3 == 0)
                highlight->editComment(QStringLiteral("pass note %1").arg(index));
        }
    }
    for (int index = 0; index < 10; ++index)
        timeline->addGlobalMarker(QStringLiteral("Marker %1").arg(index), index * 60.0);
    return TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, true));
}

} // namespace

// The engine searches the files as parsed; the timeline searches its model. Both must show the same hits, field
// for field and in the same order, under every option.
TEST_F(GlobalSearchEngineTest, findsExactlyWhatTheTimelineShowsWhileSearching)
{
    // The files are read straight from their text; one that is not in the writer's plain form (here a byte order
    // mark before it) is parsed whole. Both roads must find the same.
    const QByteArray parsedWhole = QByteArray("\xEF\xBB\xBF") + awkwardTimeline();
    // Makes sure that both ways of reading are really taken. If the scan refused the plain texts
    // or accepted the one with the mark, the comparison below would still pass but would test one
    // way twice.
    for (const QByteArray& text : { awkwardTimeline(), matchTimeline(), largeTimeline() })
        ASSERT_TRUE(TimelineJsonScan::read(text));
    ASSERT_FALSE(TimelineJsonScan::read(parsedWhole));
    // The same content lies in one package in both forms, so a difference between the two readers
    // shows up side by side.
    writePackage(path(QStringLiteral("Awkward.Qorlproject")),
        { { QStringLiteral("timeline"), awkwardTimeline() }, { QStringLiteral("parsed"), parsedWhole } });
    writePackage(path(QStringLiteral("Match.Qorlproject")),
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("large"), largeTimeline() } });

    using Shared = PreferenceIdentifier::SearchReplace;
    // Each set is laid over the registered defaults, not over the set before it; the first one is
    // the defaults alone. Its index appears in the failure trace.
    const std::vector<std::pair<const char*, bool>> optionSets[] = {
        {},
        { { Global::GlobalSearchReplaceSearchComments, true } },
        { { Global::GlobalSearchReplaceSearchRows, false } },
        { { Global::GlobalSearchReplaceSearcEvents, false }, { Global::GlobalSearchReplaceSearchComments, true } },
        { { Global::GlobalSearchReplaceSearchTimedEvents, false } },
        { { Global::GlobalSearchReplaceSearchGlobalMarkers, false } },
        { { Global::GlobalSearchReplaceSearchRows, false }, { Global::GlobalSearchReplaceSearcEvents, false },
            { Global::GlobalSearchReplaceSearchTimedEvents, false } },
        { { Shared::SearchReplaceOptionsIgnoreCase, false } },
        { { Shared::SearchReplaceOptionsFullWordMatch, true }, { Global::GlobalSearchReplaceSearchComments, true } },
        { { Shared::SearchReplaceOptionsOnlyInSelection, true } },
    };
    // Chosen to differ in case, to span two words, to be a lone blank, to match a row name ("Row
    // 3") and to meet the tab in the awkward event name.
    const char* queries[]
        = { "pass", "Pass", "PASS back", "a", "Shot", "Runfast", "Run fast", "foot", " ", "Row 3", "Goal" };
    // Two empty lists compare equal, so a search that found nothing on either side would pass
    // unseen. The count of expected lines over the whole table rules that out.
    int hits = 0;
    // Ten option sets times eleven queries make 110 searches, each over two packages with two
    // timeline files.
    for (std::size_t set = 0; set < std::size(optionSets); ++set) {
        // Clears the three shared search options as well as the five global ones, since the sets
        // below change both kinds.
        for (const char* key : { Global::GlobalSearchReplaceSearchRows, Global::GlobalSearchReplaceSearchComments,
                 Global::GlobalSearchReplaceSearcEvents, Global::GlobalSearchReplaceSearchTimedEvents,
                 Global::GlobalSearchReplaceSearchGlobalMarkers, Shared::SearchReplaceOptionsIgnoreCase,
                 Shared::SearchReplaceOptionsFullWordMatch, Shared::SearchReplaceOptionsOnlyInSelection })
            UserDefaults::standard().removeObject(QString::fromLatin1(key));
        for (const auto& [key, on] : optionSets[set])
            Preferences::set(QString::fromLatin1(key), on);
        for (const char* query : queries) {
            SCOPED_TRACE(std::string("options ") + std::to_string(set) + ", query \"" + query + "\"");
            const auto projects = run(QString::fromUtf8(query), false);
            ASSERT_EQ(projects.size(), 2u);
            for (const auto& project : projects) {
                ASSERT_FALSE(project.error);
                for (const auto& timeline : project.timelines) {
                    // The file is read again from disk and parsed whole, independent of what the
                    // engine read; the timeline's name plus ".json" is its file name.
                    const auto document = TimelineJsonFile::readFile(
                        QDir(project.path).filePath(timeline.name + QStringLiteral(".json")));
                    ASSERT_TRUE(document);
                    // The model searches while the same options are still set, so both sides
                    // answer the same question. describe() writes numbers with 17 digits, enough
                    // to tell any two different doubles apart.
                    const QStringList expected
                        = describe(hitsOfTheModel(timeline.name, *document, QString::fromUtf8(query)));
                    EXPECT_EQ(describe(timeline), expected) << timeline.name.toStdString();
                    hits += int(expected.size());
                }
            }
        }
    }
    EXPECT_GT(hits, 1000) << "the table finds things";
}

TEST_F(GlobalSearchEngineTest, walksNamesInOrderAndEntersSubFoldersOnlyWhenAsked)
{
    // Covers an extension in capitals, a package inside a package, a hidden package and a folder
    // of another kind. mkpath makes the parents too, so "a" comes into being as a plain sub
    // folder.
    for (const char* name : { "b.Qorlproject", "A.Qorlproject", "a/c.Qorlproject", "a/d.QORLPROJECT",
             "a/c.Qorlproject/inner.Qorlproject", "a/.hidden.Qorlproject", "other.project" })
        QDir().mkpath(path(QString::fromLatin1(name)));
    // Cuts the temporary folder off the paths, so they can be compared with fixed names.
    const auto relative = [&](const QStringList& paths) {
        QStringList names;
        for (const QString& found : paths)
            names << QDir(folder.path()).relativeFilePath(found);
        return names;
    };
    // "a" and "A" compare alike; the walk keeps their listed order, and "c" comes where "a" falls.
    const QStringList deep = relative(GlobalSearchEngine::scanFolder(folder.path(), true));
    // The four are A, b, a/c and a/.hidden. The capital extension does not count, and the walk
    // does not go into a package to look for more.
    EXPECT_EQ(deep.size(), 4);
    EXPECT_TRUE(deep.indexOf("a/c.Qorlproject") >= 0 && deep.indexOf("a/.hidden.Qorlproject") >= 0);
    EXPECT_EQ(deep.last(), "b.Qorlproject");
    EXPECT_EQ(relative(GlobalSearchEngine::scanFolder(folder.path(), false)),
        QStringList({ "A.Qorlproject", "b.Qorlproject" }));
    // A folder that does not exist gives an empty list, the same as a folder without packages.
    EXPECT_TRUE(GlobalSearchEngine::scanFolder(path("missing"), true).isEmpty());

    // A link back to a parent folder is walked once.
    ASSERT_TRUE(QFile::link(folder.path(), path("a/loop")));
    EXPECT_EQ(GlobalSearchEngine::scanFolder(folder.path(), true).size(), 4);
}

TEST_F(GlobalSearchEngineTest, aDamagedPackageIsReportedAndTheRunGoesOn)
{
    // The leading digits fix the order of the results, so projects[0] to projects[4] are packages
    // 1 to 5.
    writePackage(path(QStringLiteral("1 Good.Qorlproject")), { { QStringLiteral("timeline"), matchTimeline() } });
    const QByteArray torn("{\"rows\": [");
    // Beyond the count of rows: refused with the parser's message, as opening the project would.
    const QByteArray crowded = "{\"rows\":[" + QByteArrayList(TimelineJsonFile::maximumRowCount + 1, "{}").join(',') + "]}";
    // The names sort as broken, crowded, timeline, which are the indexes 0 to 2 used below.
    writePackage(path(QStringLiteral("2 Torn.Qorlproject")),
        { { QStringLiteral("broken"), torn }, { QStringLiteral("crowded"), crowded },
            { QStringLiteral("timeline"), matchTimeline() } });
    // Three ways for a whole package to be unreadable: no settings file, a plain file under a
    // package's name, and settings cut off in the middle. Package 5 is written sound first and
    // then has its settings overwritten.
    QDir().mkpath(path(QStringLiteral("3 NoSettings.Qorlproject")));
    ASSERT_TRUE(writeTestFile(path(QStringLiteral("4 File.Qorlproject")), "not a folder"));
    writePackage(path(QStringLiteral("5 BadSettings.Qorlproject")), {});
    ASSERT_TRUE(
        writeTestFile(path(QStringLiteral("5 BadSettings.Qorlproject/project.plist")), "<plist><dict><key>"));

    const auto projects = run(QStringLiteral("Shot"), false);
    ASSERT_EQ(projects.size(), 5u);
    // A failed package is finished too: `state` says that the run is done with it, and `error`
    // says what went wrong.
    for (const auto& project : projects)
        EXPECT_EQ(project.state, GlobalSearchProject::State::finished) << project.name().toStdString();
    EXPECT_TRUE(projects[0].hasResults());
    EXPECT_FALSE(projects[0].error);
    // A torn timeline file keeps its place with the reader's message; the others are searched.
    ASSERT_EQ(projects[1].timelines.size(), 3u);
    // The wanted message comes from parsing the same bytes here, so the test follows the parser's
    // wording instead of repeating it.
    EXPECT_EQ(projects[1].timelines[0].error, TimelineJsonFile::parse(torn).error().localizedDescription());
    EXPECT_FALSE(projects[1].timelines[0].hasResults());
    EXPECT_EQ(projects[1].timelines[1].error, TimelineJsonFile::parse(crowded).error().localizedDescription());
    EXPECT_EQ(names(projects[1].timelines[2]), "Attack 10");
    // When the package itself cannot be read, the error sits on the project, names the package and
    // leaves no timelines; in package 2 the errors sit on the single timelines.
    for (std::size_t index : { 2u, 3u, 4u }) {
        ASSERT_TRUE(projects[index].error) << index;
        EXPECT_TRUE(projects[index].error->contains(QFileInfo(projects[index].path).fileName()));
        EXPECT_TRUE(projects[index].timelines.empty());
    }
}

TEST_F(GlobalSearchEngineTest, stopKeepsTheResultsAndANewRunStartsAtOnce)
{
    // Numbers are padded to two digits, P00 to P11, so that order by name is also order by number
    // and projects()[11] is P11.
    for (int index = 0; index < 12; ++index)
        writePackage(path(QStringLiteral("P%1.Qorlproject").arg(index, 2, 10, QLatin1Char('0'))),
            { { QStringLiteral("timeline"), matchTimeline() } });
    GlobalSearchEngine engine;
    int endings = 0;
    // Counts the change to "not searching" only, so each run that ends adds one.
    QObject::connect(&engine, &GlobalSearchEngine::searchingChanged, [&](bool on) { endings += on ? 0 : 1; });
    ASSERT_TRUE(engine.start(folder.path(), false, QStringLiteral("Shot")));
    // At least one project has to be finished before the stop, or there would be no results to
    // keep.
    ASSERT_TRUE(waitUntil([&] { return engine.finishedCount() >= 1; }));
    engine.stop();
    // No event loop turn lies between stop() and these checks: the state and the signal must have
    // changed by the time it returns.
    EXPECT_FALSE(engine.isSearching());
    EXPECT_EQ(endings, 1);
    const int finished = engine.finishedCount();
    EXPECT_EQ(engine.projects().size(), 12u) << "the results stay";
    // Lets the event loop run, so that a late answer from the stopped run would get its chance to
    // arrive and change the count.
    spinEventLoop(50);
    EXPECT_EQ(engine.finishedCount(), finished) << "a stopped run changes nothing more";

    // A new run, while the old worker may still be reading, gets the slot at once and runs to its end.
    ASSERT_TRUE(engine.start(folder.path(), false, QStringLiteral("Pass")));
    // The old results are gone as soon as start() returns, and the new ones come only with later
    // turns of the event loop.
    ASSERT_TRUE(engine.projects().empty());
    ASSERT_TRUE(waitUntil([&] { return !engine.isSearching(); }));
    ASSERT_EQ(engine.finishedCount(), 12);
    EXPECT_EQ(names(engine.projects()[11].timelines[0]), "marker Pass back, Attack 0, Defence 20, Pass 30");

    // A clear in the middle of a run drops everything; nothing of it comes back.
    ASSERT_TRUE(engine.start(folder.path(), false, QStringLiteral("Pass")));
    engine.clear();
    EXPECT_TRUE(engine.projects().empty());
    spinEventLoop(50);
    EXPECT_TRUE(engine.projects().empty());
    // Both refusals, the empty query and the missing folder, are told by the return value of
    // start().
    EXPECT_FALSE(engine.start(folder.path(), false, QString())) << "an empty query starts nothing";
    EXPECT_FALSE(engine.start(path("missing"), false, QStringLiteral("Pass")));
}

TEST_F(GlobalSearchEngineTest, thePackagesAreOnlyRead)
{
    writePackage(path(QStringLiteral("Match.Qorlproject")), { { QStringLiteral("timeline"), matchTimeline() } });
    // Three days back, so that any write during the search gives a clearly different time, however
    // coarse the file system's clock is.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    struct Entry {
        QByteArray bytes;
        QDateTime modified;
    };
    // Folders get an entry as well, with a time but no bytes, because they cannot be opened for
    // reading as files.
    const auto snapshot = [&] {
        std::map<QString, Entry> files;
        QDirIterator it(path(QStringLiteral("Match.Qorlproject")),
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile read(file);
            if (read.open(QIODevice::ReadOnly))
                files[file].bytes = read.readAll();
            files[file].modified = QFileInfo(file).lastModified();
        }
        // The walk lists what lies inside the package but not the package folder itself. Its time
        // is added by hand, since it changes when an entry is added or removed there.
        files[QStringLiteral("package")].modified = QFileInfo(path(QStringLiteral("Match.Qorlproject"))).lastModified();
        return files;
    };
    for (const QString& file : { path("Match.Qorlproject/timeline.json"), path("Match.Qorlproject/project.plist") }) {
        QFile touch(file);
        // ReadWrite gives the access that setting a time needs; WriteOnly alone would empty the
        // file.
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const auto before = snapshot();
    const auto projects = run(QStringLiteral("Pass"), true);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_TRUE(projects[0].hasResults());
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size()) << "no file was added";
    for (const auto& [file, entry] : before) {
        EXPECT_EQ(after.at(file).bytes, entry.bytes) << file.toStdString();
        EXPECT_EQ(after.at(file).modified, entry.modified) << file.toStdString();
    }
}

// The fuzzer's seeds are timeline files found in a folder, each after a line with its query: every one is searched.
TEST_F(GlobalSearchEngineTest, everyFuzzedInputIsSearchedOrRefused)
{
    replayFuzzInputs("global-search", [](const QByteArray& bytes) {
        // With "pass\n{...}" the line ends at 4: the first four bytes are the query and the text
        // from 5 on is the timeline. Input without a line end (-1) or with an empty query (0) is
        // refused before the search is called.
        const qsizetype lineEnd = bytes.indexOf('\n');
        return lineEnd > 0
            && bool(GlobalSearchEngine::searchTimelineText(
                QStringLiteral("timeline"), bytes.mid(lineEnd + 1), QString::fromUtf8(bytes.left(lineEnd))));
    });
}
