/*
 * Runs the XML, volleyball and JSON timeline imports as commands, with the questions they ask
 * answered from a queue of button indexes. The choice of what to do with the current timeline
 * comes first, then the start time if the play head is past zero, and only then are the rows
 * merged. Files that give nothing usable must be refused before that choice. The tests compare the
 * alerts, the rows in memory and the rows saved on disk, and observe that saving is paused while a
 * merge is under way. The XML merge is checked right after the call, the JSON one is awaited.
 */
#include "tests/imports/ImportCommandsFixture.h"

#include "imports/TimelineXMLParser.h"
#include "project/TimelineImports.h"
#include "timeline/TimelineChange.h"
#include "timeline/XMLTimelineRecords.h"
#include "video/MainVideo.h"

#include <gtest/gtest.h>

using namespace importtest;

namespace {

// The alerts are compared with the whole text. Its buttons count from 0: Replace, Append, New
// timeline, Cancel.
const QString choiceXML
    = QStringLiteral("Do you want to keep the current timeline and append, override the timeline or "
                     "create a new timeline with the data in the XML file.");
const QString startXML
    = QStringLiteral("Do you want to import the XML timeline at the start of the timeline or at the current time?");

// One instance on "Imported" from 10 to 12 with a comment, and the row in red.
const QByteArray importedXML = "<file><ALL_INSTANCES><instance><code>Imported</code><start>10.0</start><end>12.0</end>"
                               "<free_text>from file</free_text></instance></ALL_INSTANCES><ROWS><row><code>Imported"
                               "</code><R>65536</R><G>0</G><B>0</B></row></ROWS></file>";

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
struct TimelineImportCommandsTest : ImportCommandsFixture { };

} // namespace

TEST_F(TimelineImportCommandsTest, xmlReplaceAppendAndCancelWithSavingPausedDuringTheMerge)
{
    const QString path = writeImport(QStringLiteral("import.xml"), importedXML);
    const QStringList before = rowNames(*project->timeline());
    // The later lists build on these two rows, so a different start ends the test here.
    ASSERT_EQ(before, (QStringList { "Attack", "Defence" }));

    answers = { 3 }; // Cancel
    TimelineImports::importXMLFile(*project, path);
    EXPECT_EQ(alerts, QStringList { choiceXML });
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "New timeline", "Cancel" }));
    EXPECT_EQ(rowNames(*project->timeline()), before);

    // Append: the saving flag is off while the merge's change batch ends, and the file has the rows afterwards.
    std::optional<bool> savingDuringMerge;
    // The optional stays empty if no batch is reported. The comparison with false below therefore
    // fails both when saving was on and when no batch came at all.
    const int observer = project->timeline()->addChangeObserver([&](const TimelineChange& change) {
        if (change.fromBatch)
            savingDuringMerge = project->shouldSave();
    });
    answers = { 1 };
    TimelineImports::importXMLFile(*project, path);
    // Removed before the next import, which would otherwise overwrite the recorded value.
    project->timeline()->removeChangeObserver(observer);
    EXPECT_EQ(savingDuringMerge, false);
    // Saving must be on again once the call has returned, or later edits would not reach the file.
    EXPECT_TRUE(project->shouldSave());
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence", "Imported" }));
    // The file's 65536 stands for a full component, so R 65536 gives 1.0.
    EXPECT_EQ(project->timeline()->rowNamed("Imported")->color(), QColor::fromRgbF(1, 0, 0));
    EXPECT_FALSE(project->undoManager()->canUndo()) << "the import is not undoable";
    // The rows are read back from the saved timeline, which shows that the import was written
    // after the pause.
    EXPECT_EQ(rowNamesOnDisk("Match"), (QStringList { "Attack", "Defence", "Imported" }));

    answers = { 0 }; // Replace
    TimelineImports::importXMLFile(*project, path);
    EXPECT_EQ(rowNames(*project->timeline()), QStringList { "Imported" });
    // Replace clears the global markers along with the rows.
    EXPECT_TRUE(project->timeline()->storedGlobalMarkers().empty());
    EXPECT_EQ(rowNamesOnDisk("Match"), QStringList { "Imported" });
    EXPECT_EQ(alerts.size(), 3) << "the play head is at 0: no start-time question";
}

TEST_F(TimelineImportCommandsTest, newTimelineTakesTheDataUnlessTheNameIsCancelled)
{
    const QString path = writeImport(QStringLiteral("import.xml"), importedXML);
    // The second answer belongs to the name question, where 1 is Cancel; in the first question 1
    // would be Append.
    answers = { 2, 1 }; // New timeline, then Cancel in the name question
    TimelineImports::importXMLFile(*project, path);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    // Gives a wrongly started import time to show itself before the checks that nothing has
    // changed.
    spinEventLoop(50);
    EXPECT_EQ(alerts.value(1), QStringLiteral("Please give a name for the new timeline"));
    EXPECT_EQ(project->currentTimeline(), QStringLiteral("Match"));
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));
    // Cancelling the name must not leave saving switched off.
    EXPECT_TRUE(project->shouldSave());

    answers = { 2, 0 };
    // The text typed into the name question becomes the name of the new timeline.
    typed = QStringLiteral("From XML");
    TimelineImports::importXMLFile(*project, path);
    // The project first switches to the new timeline and the rows follow, so the two are awaited
    // one after the other.
    ASSERT_TRUE(waitUntil([&] { return project->currentTimeline() == QStringLiteral("From XML"); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return rowNames(*project->timeline()) == QStringList { "Imported" }; }, 20000));
    EXPECT_EQ(rowNamesOnDisk("From XML"), QStringList { "Imported" });
    // The timeline that was open before keeps its rows on disk.
    EXPECT_EQ(rowNamesOnDisk("Match"), (QStringList { "Attack", "Defence" }));
}

TEST_F(TimelineImportCommandsTest, theStartTimeQuestionOnlyWhenThePlayHeadIsPastZero)
{
    const QString path = writeImport(QStringLiteral("import.xml"), importedXML);
    // 12 * 60 + 34.25 = 754.25, which the second question shows as 00:12:34.250.
    project->mainVideo()->setCurrentTime(754.25, true);
    answers = { 1, 1 }; // Append, at the play head
    TimelineImports::importXMLFile(*project, path);
    ASSERT_EQ(alerts, (QStringList { choiceXML, startXML }));
    EXPECT_EQ(buttons.value(1), (QStringList { "At start", "At 00:12:34.250" }));
    const auto& highlights = project->timeline()->rowNamed("Imported")->highlights();
    ASSERT_EQ(highlights.size(), 1u);
    // The instance starts at 10 in the file and is moved by the play head: 754.25 + 10 = 764.25.
    EXPECT_DOUBLE_EQ(highlights[0]->start(), 764.25);
    EXPECT_EQ(highlights[0]->comment(), QStringLiteral("from file"));

    // An empty timeline gets no choice; with only a global marker it does.
    project->timeline()->removeAll();
    // Set back to zero so that the start-time question stays out and the alerts show only whether
    // the choice was asked.
    project->mainVideo()->setCurrentTime(0, true);
    alerts.clear();
    TimelineImports::importXMLFile(*project, path);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(rowNames(*project->timeline()), QStringList { "Imported" });
    project->timeline()->removeAll();
    // A marker alone counts as content that Replace would remove, so the choice has to be offered.
    project->timeline()->addGlobalMarker(QStringLiteral("Kick-off"), 1);
    answers = { 3 };
    TimelineImports::importXMLFile(*project, path);
    EXPECT_EQ(alerts, QStringList { choiceXML });
}

// Files of another kind, or that read nothing a timeline takes in, are refused with the format's message before any
// question: Replace, were it answered, would empty the timeline for nothing.
TEST_F(TimelineImportCommandsTest, anImportThatReadsNothingNeverOffersReplace)
{
    const QString noRows = QStringLiteral("There are no rows and/or highlights found in the XML file.");
    // The failure names the file and says where the reader stopped.
    const QByteArray broken = "<file><ALL_INSTANCES><instance><code>A</code><sta";
    // The expected reason is taken from the parser itself, run on the same bytes, so the test does
    // not depend on the parser's wording.
    QString stopped = TimelineXMLParser::read(broken).error.value_or(QString());
    // The command's message ends with a full stop of its own, so one at the end of the reason is
    // cut off first.
    stopped.chop(stopped.endsWith('.') ? 1 : 0);
    const QString parseFailed = QStringLiteral("XML parsing failed. The timeline was not completely imported. Please "
                                               "check and fix your XML! “import.file”: ")
        + stopped + ".";
    XMLTimelineResult empty;
    // The row list is set but has no entries, which is refused like a file without rows.
    empty.rows = std::vector<XMLRow> {};
    TimelineImports::importXMLTimeline(*project, empty);
    EXPECT_EQ(alerts, QStringList { noRows });

    // Tells which import command a case goes through, since one file can be usable for one reader
    // and empty for another.
    enum class Reader { xml, volleyball, json };
    struct Case {
        const char* name;
        Reader reader;
        QByteArray bytes;
        QStringList alerts;
    };
    // Rows alone are not enough: an XML file also needs instances with a code. The accepted times
    // run from -86400 to 172800 s, so 1e7 and -200000 both fall outside. The broken file gives two
    // messages, the parse failure and then the one about missing rows. In the last JSON case the
    // start is text, which makes its highlight unusable.
    const std::vector<Case> cases {
        { "a provider's events feed", Reader::xml,
            R"(<?xml version="1.0" encoding="UTF-8"?><Games><Game id="7" home_team_id="1" away_team_id="2">
               <Event id="1" type_id="1" period_id="1" min="0" sec="5" player_id="5"><Q qualifier_id="1"/></Event>
               </Game></Games>)",
            { noRows } },
        { "rows, and instances without a code", Reader::xml,
            "<file><ALL_INSTANCES><instance><start>1</start><end>2</end></instance></ALL_INSTANCES><ROWS><row><code>A"
            "</code></row></ROWS></file>",
            { noRows } },
        { "broken before its first instance", Reader::xml, broken, { parseFailed, noRows } },
        { "instances with times no timeline without video holds", Reader::xml,
            "<file><ALL_INSTANCES><instance><code>A</code><start>1e7</start><end>1e7</end></instance>"
            "<instance><code>A</code><start>-200000</start><end>5</end></instance></ALL_INSTANCES><ROWS/></file>",
            { "None of the 2 instances has a time a timeline without video can hold (from a day before its start to "
              "two days after). Nothing was imported." } },
        { "a timeline file of the volleyball reader", Reader::volleyball, importedXML, { noRows } },
        { "a list", Reader::json, "[{\"rows\": []}]", { "There was an error importing the JSON file." } },
        { "a provider's JSON", Reader::json,
            R"({"teams": [{"name": "Home", "players": [{"name": "Ann", "events": []}]}]})",
            { "There are no highlights found in the JSON file." } },
        { "rows without usable highlights", Reader::json,
            R"({"rows": [{"name": "A", "color": "FF0000", "highlights": [{"start": "1", "end": 2}]}]})",
            { "There are no highlights found in the JSON file." } },
    };
    for (const Case& each : cases) {
        alerts.clear();
        // If the choice did appear, it would be answered with Replace and could empty the
        // timeline, which the row check below would catch as well as the alerts.
        answers = { 0, 0 }; // Ok, then Replace were it asked
        // The name import.file is quoted in the expected parse message, so the two must stay the
        // same.
        const QString path = writeImport(QStringLiteral("import.file"), each.bytes);
        switch (each.reader) {
        case Reader::xml:
            TimelineImports::importXMLFile(*project, path);
            break;
        case Reader::volleyball:
            TimelineImports::importIStatVBallFile(*project, path);
            break;
        case Reader::json:
            TimelineImports::importJSONTimeline(*project, path);
            break;
        }
        // Lets messages that come after the call arrive before the lists are compared.
        spinEventLoop(50);
        EXPECT_EQ(alerts, each.alerts) << each.name;
        EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" })) << each.name;
    }
}

TEST_F(TimelineImportCommandsTest, jsonAsksTheSameQuestionsBeforeItsReader)
{
    const QString path = writeImport(QStringLiteral("import.json"),
        R"({"rows": [{"name": "Json row", "color": "00FF00", "highlights": [{"start": 10, "end": 12}]}]})");
    // The play head is past zero, so the start-time question follows the choice.
    project->mainVideo()->setCurrentTime(5, true);
    std::optional<bool> savingDuringMerge;
    const int observer = project->timeline()->addChangeObserver([&](const TimelineChange& change) {
        if (change.fromBatch)
            savingDuringMerge = project->shouldSave();
    });
    answers = { 0, 1 }; // Replace, at the play head
    TimelineImports::importJSONTimeline(*project, path);
    // Unlike the XML import, the rows may arrive after the call has returned, so they are awaited.
    ASSERT_TRUE(waitUntil([&] { return rowNames(*project->timeline()) == QStringList { "Json row" }; }, 20000));
    EXPECT_EQ(alerts,
        (QStringList { "Do you want to keep the current timeline and append, override the timeline or create a new "
                       "timeline with the data in the JSON file.",
            "Do you want to import the JSON timeline at the start of the timeline or at the current time?" }));
    // The file's 10 is moved by the play head at 5, which gives 15.
    EXPECT_EQ(project->timeline()->rowNamed("Json row")->highlights().at(0)->start(), 15.0);
    // Removed only after the wait, since the batch comes during it.
    project->timeline()->removeChangeObserver(observer);
    EXPECT_EQ(savingDuringMerge, false);
    // Saving can come back a little later than the rows appear, so this is awaited, and the file
    // is read only after it.
    EXPECT_TRUE(waitUntil([&] { return project->shouldSave(); }));
    EXPECT_EQ(rowNamesOnDisk("Match"), QStringList { "Json row" });
}

TEST_F(TimelineImportCommandsTest, aVolleyballMatchFileImportsItsTeamsAndMoments)
{
    // The moments are not in order of time, and the first one listed is the attack at 125400 ms.
    // One team has a key that is not a number, and one moment only marks the beginning of a set;
    // neither is expected to give a row.
    const QByteArray match = R"(<match><teams><team><key>1</key><value>Home</value></team>
        <team><key>x</key><value>No id</value></team><team><key>2</key><value>Away</value></team></teams>
        <moments>
        <moment><startTimeMs>125400</startTimeMs><tag><key>type</key><value>attack</value></tag>
          <tag><key>team</key><value>2</value></tag><tag><key>rotation</key><value>3</value></tag>
          <tag><key>playerJersey</key><value>7</value></tag><tag><key>playerOut</key><value>4</value></tag></moment>
        <moment><startTimeMs>130999</startTimeMs><tag><key>type</key><value>scoreAdjustment</value></tag></moment>
        <moment><startTimeMs>800</startTimeMs><tag><key>type</key><value>serveError</value></tag></moment>
        <moment><startTimeMs>140000</startTimeMs><tag><key>type</key><value>beginSet</value></tag></moment>
        </moments></match>)";
    answers = { 0 }; // Replace
    TimelineImports::importIStatVBallFile(*project, writeImport(QStringLiteral("match.xml"), match));
    Timeline& timeline = *project->timeline();
    // The team rows come first, then one row for each type of moment in the order of the file. A
    // type keeps only its first letter as a capital, so serveError becomes Serveerror, and
    // scoreAdjustment is shown as Score.
    EXPECT_EQ(rowNames(timeline), (QStringList { "Home", "Away", "Attack", "Score", "Serveerror" }));
    EXPECT_EQ(timeline.rowNamed("Away")->color(), QColor(Qt::red));
    const auto attack = timeline.rowNamed("Attack")->highlights();
    ASSERT_EQ(attack.size(), 1u);
    // The first listed moment is the zero point, and a highlight reaches 4 s to either side of its
    // moment, hence -4 to 4.
    EXPECT_EQ(attack[0]->start(), -4.0);
    EXPECT_EQ(attack[0]->end(), 4.0);
    QStringList events;
    for (const auto& event : attack[0]->events())
        events << event->name();
    // The team's key 2 is replaced by its name, the rotation and the player get a word before
    // their number, and the playerOut tag gives no event.
    EXPECT_EQ(events, (QStringList { "Away", "Rotation 3", "Player 7" }));
    // The times are cut to whole seconds before they are subtracted: 130999 ms gives 130, and 130
    // - 125 - 4 = 1.
    EXPECT_EQ(timeline.rowNamed("Score")->highlights().at(0)->start(), 1.0);
    // 800 ms is cut to 0, so 0 - 125 - 4 = -129. A moment earlier than the first listed one ends
    // up before the start and is kept.
    EXPECT_EQ(timeline.rowNamed("Serveerror")->highlights().at(0)->start(), -129.0);
    // The attack is entered a second time on its team's row, there without any events.
    ASSERT_EQ(timeline.rowNamed("Away")->highlights().size(), 1u);
    EXPECT_TRUE(timeline.rowNamed("Away")->highlights()[0]->events().empty());
}
