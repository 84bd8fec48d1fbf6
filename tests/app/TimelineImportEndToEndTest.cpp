/*
 * Brings files into the timeline of a saved project's window by a drop on the canvas, through File
 * ▸ Import and by direct calls to the importers, then compares the rows, highlights, comments and
 * events with what the files hold. Alerts steer the flow: `answer` is the index of the button to
 * press, set before an import starts, while `alerts` and `buttons` collect the texts and button
 * titles that were shown. Tests that need the Return key or a different choice for each alert
 * install their own responder. Imports finish in the event loop, so each step waits for a row, an
 * angle or an alert, and often lets the loop run on to catch a late surplus one. Many tests take a
 * list of the highlights before the import and compare it afterwards, to prove that existing work
 * is untouched.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "imports/ui/CSVImportWindowController.h"
#include "project/AddVideoFiles.h"
#include "project/ImportFormats.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProviderImports.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/app/TimelineImportWindow.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace timelineimport;

// A timeline file dropped on the canvas lands in the current timeline. With QUORLANE_SCREENSHOT_DIR set, the window
// is written there as "xml-import.png".
TEST_F(TimelineImportEndToEnd, anXmlFileDroppedOnTheCanvasLandsInTheTimeline)
{
    TimelineView* view = timelineView();
    ASSERT_EQ(view->document(), document.get());
    // The events below keep only a pointer to this object, so it has to live until both have been
    // sent. sendEvent delivers synchronously, which is why isAccepted can be read on the next
    // line.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(fixturesDir() + QStringLiteral("/three-rows-timeline.xml")) });
    const QPoint inside(40, 20);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());

    Timeline& timeline = *document->timeline();
    // An accepted drop only says that the file was taken. The rows arrive later, from the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return timeline.storedRows().size() == 3; }));
    EXPECT_TRUE(alerts.isEmpty()) << "an empty timeline takes the file without a question";
    EXPECT_EQ(timeline.rowNamed(QStringLiteral("Attack"))->highlights().size(), 2u);
    EXPECT_EQ(timeline.rowNamed(QStringLiteral("Set piece"))->highlights().at(0)->comment(), "Corner & rebound");

    // Any other file is refused with a message, and imports nothing.
    QMimeData text;
    text.setUrls({ QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.txt"))) });
    // The drag is accepted here too. The refusal comes only after the drop, as an alert that can
    // name the file, and the row count stays at 3.
    QDragEnterEvent offered(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &offered);
    EXPECT_TRUE(offered.isAccepted());
    QDropEvent refused(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &refused);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), QStringLiteral("\"notes.txt\" is neither a timeline nor a report file."));
    EXPECT_EQ(timeline.storedRows().size(), 3u);
    alerts.clear();

    // The commands of File ▸ Import, in order.
    auto* importMenu = window()->findChild<QMenu*>(QStringLiteral("importMenu"));
    ASSERT_NE(importMenu, nullptr);
    // Compares object names, not titles, so the test fixes the set and the order of the commands
    // whatever their wording is.
    QStringList commands;
    for (const QAction* action : importMenu->actions())
        commands << action->objectName();
    EXPECT_EQ(commands,
        (QStringList { "importXML", "importIStatVBall", "importJSON", "importCSV", "importOptaSoccer",
            "importSciSportsEvents", "hawkEyeImportVAR", "importVideo" }));

    // Runs only when the variable is set. The timeline is refreshed and the event loop given half
    // a second first, so that the grab shows the imported rows painted.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        document->refreshTimelineNow(true);
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window()->grab().save(QDir(shots).filePath(QStringLiteral("xml-import.png"))));
        // The menu open over the window, as the analyst sees it.
        auto* fileMenu = window()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        ASSERT_NE(fileMenu, nullptr);
        // popup() returns at once, unlike exec(), so the test can go on to open the submenu and
        // take the picture while the menu is up.
        fileMenu->popup(window()->mapToGlobal(QPoint(0, window()->menuBar()->height())));
        spinEventLoop(300);
        fileMenu->setActiveAction(importMenu->menuAction());
        importMenu->popup(fileMenu->mapToGlobal(fileMenu->actionGeometry(importMenu->menuAction()).topRight()));
        spinEventLoop(500);
        // Menus are top-level windows of their own and would not be in window()->grab(), so the
        // whole screen is grabbed and its top left 700 by 360 pixels are kept.
        const QPixmap screen = window()->screen()->grabWindow(0);
        EXPECT_TRUE(screen.copy(0, 0, 700, 360).save(QDir(shots).filePath(QStringLiteral("menu-import.png"))));
        importMenu->close();
        fileMenu->close();
    }
}

// File ▸ Import ▸ Video… on a one-angle project asks how to add the video; "Add as new angle" makes the second angle,
// its layouts appear, and the project reopens with both angles.
TEST_F(TimelineImportEndToEnd, importVideoAddsASecondAngleThatTheProjectReopensWith)
{
    // Taken before the import, because the number of layouts has to grow with the second angle and
    // must still be larger after the project is reopened.
    const std::size_t layoutsBefore = document->angleLayouts()->items.size();
    QAction* importVideo = window()->findChild<QAction*>(QStringLiteral("importVideo"));
    ASSERT_NE(importVideo, nullptr);
    answer = 2; // Add as new angle
    importVideo->trigger();
    QFileDialog* panel = nullptr;
    // The predicate also assigns `panel`, so the pointer is set once the wait succeeds. The panel
    // appears only after trigger(), from the event loop.
    ASSERT_TRUE(waitUntil([&] { return (panel = visibleOpenPanel()) != nullptr; }));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose a video file to import..."));
    const QString second = folder.filePath(QStringLiteral("second.mp4"));
    // The copy has to exist before selectFile and Open, since the panel's own Open button is
    // clicked and the dialog looks the file up then.
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), second));
    panel->selectFile(second);
    auto* panelButtons = panel->findChild<QDialogButtonBox*>();
    ASSERT_NE(panelButtons, nullptr);
    QPushButton* open = panelButtons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    open->click();

    // The question about how to add the video comes after the panel closes and is answered with
    // index 2 of the four titles compared below, "Add as new angle". Reading the video takes a
    // while, hence the long limit.
    ASSERT_TRUE(waitUntil([&] { return angleCount() == 2; }, 30000));
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0], (QStringList { "Replace", "Append", "Add as new angle", "Cancel" }));
    EXPECT_GT(document->angleLayouts()->items.size(), layoutsBefore);
    QStringList titles;
    for (const auto& layout : document->angleLayouts()->items)
        titles << layout->title;
    EXPECT_TRUE(titles.contains(QStringLiteral("2 angles horizontal"))) << titles.join(", ").toStdString();

    // The project is loaded again from disk, so `document` may be another object or null from here
    // on. The test keeps no reference from before, only the number of layouts.
    saveAndReopen();
    ASSERT_TRUE(document);
    EXPECT_EQ(angleCount(), 2u);
    EXPECT_GT(document->angleLayouts()->items.size(), layoutsBefore);
}

namespace {

// An Opta match feed, and an events feed of another match whose game carries no number.
const QByteArray optaMatch = R"(<SoccerFeed><SoccerDocument uID="f7">
  <Team uID="t1"><Name>Rovers</Name><Player uID="p5" Position="M"><First>Ann</First><Last>Bee</Last></Player></Team>
  <Team uID="t2"><Name>United</Name><Player uID="p6" Position="F"><First>Cy</First><Last>Dee</Last></Player></Team>
</SoccerDocument></SoccerFeed>)";
// The events name teams 31 and 32 and players 115 and 116, while the match above knows t1, t2, p5
// and p6. No event can be tied to a player, and the refusal of the two files rests on that. In a
// feed that belongs to the match, player_id="5" stands for p5.
const QByteArray optaEventsOfAnotherMatch = R"(<?xml version="1.0" encoding="UTF-8"?>
<Games><Game home_team_id="31" away_team_id="32">
  <Event id="1" type_id="1" period_id="1" min="10" sec="0" player_id="115"><Q qualifier_id="1"/></Event>
  <Event id="2" type_id="16" period_id="2" min="46" sec="30" player_id="116"/>
</Game></Games>)";

} // namespace

// Outside tools' files that would break the project: a damaged file answered with Return leaves the timeline as it
// was (the question says what was read and Cancel is its default), and impossible times are left out and counted.
TEST_F(TimelineImportEndToEnd, damagedFilesAndImpossibleTimesLeaveTheTimelineWhole)
{
    Timeline& timeline = *document->timeline();
    auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    attack->addHighlight(std::make_shared<Highlight>(attack, 5, 8));
    attack->addHighlight(std::make_shared<Highlight>(attack, 12, 15));
    // timelineState gives one entry for each highlight, so this list has two. Later comparisons
    // with mid(0, 2) rely on that.
    const QStringList before = timelineState(timeline);

    // Two instances and a row read, then the file breaks off. Every alert is answered with Return, as a hurried
    // analyst does.
    const QString damaged = folder.filePath(QStringLiteral("damaged.xml"));
    {
        // The block closes the file, and so flushes it, before the import opens it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The third instance opens <start> and closes it with </end>, which stops the parser. The
        // two instances before it are complete, and they are the "2 records" of the question.
        file.write("<file><ALL_INSTANCES><instance><code>Corner</code><start>1.0</start><end>3.0</end></instance>"
                   "<instance><code>Corner</code><start>6.0</start><end>9.0</end></instance>"
                   "<instance><code>Corner</code><start>10.0</end></instance></ALL_INSTANCES>"
                   "<ROWS><row><code>Corner</code></row></ROWS></file>");
    }
    // Return goes to whichever button is the default, so the test finds out what the default does.
    // Pressing by index would hide it. The titles are recorded as well, to show that Replace was
    // on offer.
    SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
        alerts << alert.text();
        buttons << alertButtonTitles(alert);
        failIfLeftOpen(alert);
        QTimer::singleShot(0, &alert, [&alert] { QTest::keyClick(&alert, Qt::Key_Return); });
    });
    importXMLThroughTheMenu(window(), damaged);
    // Two alerts in a fixed order: first the parsing error, then the question about the records
    // that could be read.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    // Leaves time for an import that should not happen to reach the timeline before the
    // comparison.
    spinEventLoop(200);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("XML parsing failed."))) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[1].startsWith(QStringLiteral("Do you want to keep the current timeline and append")));
    EXPECT_TRUE(alerts[1].contains(QStringLiteral("Only the 2 records before the error in the file were read.")))
        << alerts[1].toStdString();
    EXPECT_EQ(buttons[1], (QStringList { "Replace", "Append", "New timeline", "Cancel" }));
    EXPECT_EQ(timelineState(timeline), before) << "Return cancels";
    EXPECT_FALSE(timeline.rowNamed(QStringLiteral("Corner")));

    // A file of another tool with times no video has: they are left out, the others come in, one alert counts them.
    alerts.clear();
    buttons.clear();
    answer = 1; // Append
    SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
        alerts << alert.text();
        failIfLeftOpen(alert);
        // Append to the question, Ok to the one-button alerts.
        const int index = std::min(answer, int(alert.alertButtons().size()) - 1);
        QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
    });
    const QString wild = folder.filePath(QStringLiteral("wild.xml"));
    {
        QFile file(wild);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Of the four instances, 20–23 is ordinary and -10 to -2 lies just before the start; both
        // are kept. The one at 1e308 and the one starting at -1e11 are left out, which makes the 2
        // in the alert, although the end of the latter, 4.0, would be a possible time.
        file.write("<file><ALL_INSTANCES>"
                   "<instance><code>Corner</code><start>20.0</start><end>23.0</end></instance>"
                   "<instance><code>Corner</code><start>1e308</start><end>1e308</end></instance>"
                   "<instance><code>Corner</code><start>-1e11</start><end>4.0</end></instance>"
                   "<instance><code>Corner</code><start>-10.0</start><end>-2.0</end></instance>"
                   "</ALL_INSTANCES><ROWS><row><code>Corner</code></row></ROWS></file>");
    }
    importXMLThroughTheMenu(window(), wild);
    ASSERT_TRUE(waitUntil([&] { return alerts.contains(QStringLiteral("2 instances with impossible times were skipped.")); }))
        << alerts.join('\n').toStdString();
    auto corner = timeline.rowNamed(QStringLiteral("Corner"));
    ASSERT_TRUE(corner);
    // Written as start, dash, end, so "-10--2" is the highlight from -10 to -2. It comes first
    // although the file has it last: the row holds its highlights in order of time.
    QStringList times;
    for (const auto& highlight : corner->highlights())
        times << QStringLiteral("%1-%2").arg(highlight->start()).arg(highlight->end());
    EXPECT_EQ(times, (QStringList { "-10--2", "20-23" }))
        << "a little before 0 is possible, a day before it or 1e308 is not";
    // The appended row comes after "Attack", so the first two entries must still be the highlights
    // from before.
    EXPECT_EQ(timelineState(timeline).mid(0, 2), before);
}

// A timeline of 500 highlights, and files of another kind or of two matches chosen in File ▸ Import with every
// alert answered by its first button, Replace where it is asked: each import reads the file before it asks and
// refuses it, and the timeline stays as it was.
TEST_F(TimelineImportEndToEnd, aFileOfAnotherKindLeavesA500HighlightTimelineUnchanged)
{
    Timeline& timeline = *document->timeline();
    for (int index = 0; index < 5; ++index) {
        auto row = timeline.addRow(QStringLiteral("Row %1").arg(index), QColor(40 * index, 100, 200), false);
        // Each highlight is 0.2 long and starts 0.25 after the one before, so neighbours never
        // touch. The last runs from 24.75 to 24.95.
        for (int each = 0; each < 100; ++each)
            row->addHighlight(std::make_shared<Highlight>(row, each * 0.25, each * 0.25 + 0.2), { .plain = true });
    }
    const QStringList before = timelineState(timeline);
    // Makes sure that the timeline really holds 5 times 100 highlights, since an unchanged but
    // empty list would prove nothing.
    ASSERT_EQ(before.size(), 500);
    // Button 0 is the choice that would do the most harm if a question came up: Replace.
    answer = 0;

    // The events feed of a data provider, chosen as an XML timeline.
    importXMLThroughTheMenu(window(), writeFile(folder, QStringLiteral("events.xml"), optaEventsOfAnotherMatch));
    // Waits for the first alert and then lets the loop run on. The comparison is with the whole
    // list, so a second alert, such as a Replace question, would fail it.
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    spinEventLoop(200);
    EXPECT_EQ(alerts, QStringList { "There are no rows and/or highlights found in the XML file." });

    // A provider's event data chosen as a JSON timeline.
    alerts.clear();
    // The file is valid JSON but has no "rows", so it parses and is refused for having no
    // highlights.
    importThroughTheMenu(window(), "importJSON",
        writeFile(folder, QStringLiteral("events.json"),
            R"({"teams": [{"name": "Home", "players": [{"name": "Ann", "events": []}]}]})"));
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    spinEventLoop(200);
    EXPECT_EQ(alerts, QStringList { "There are no highlights found in the JSON file." });

    // The Opta feeds of two matches, both chosen in the Opta panel.
    alerts.clear();
    // "events.xml" is already in the folder from the first step, so only the match feed is written
    // here.
    writeFile(folder, QStringLiteral("match.xml"), optaMatch);
    window()->findChild<QAction*>(QStringLiteral("importOptaSoccer"))->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = visiblePanelNamed("providerImportPanel")) != nullptr; }));
    panel->setDirectory(folder.path());
    // Both names go in as one string, each in quotes, which is how the file dialog takes several
    // files. They are relative to the directory set just before, so that call has to come first.
    panel->selectFile(QStringLiteral("\"events.xml\" \"match.xml\""));
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    spinEventLoop(200);
    EXPECT_EQ(alerts,
        QStringList { "No event of the events file is of a player of the match file: the two files seem to be of "
                      "different matches. Nothing was imported." });

    // Compared once, after all three refusals: the 500 entries must be the same in content and
    // order, and no marker may have been added.
    EXPECT_EQ(timelineState(timeline), before);
    EXPECT_TRUE(timeline.storedGlobalMarkers().empty());
}

// Return in each question that could replace the match video or the timeline answers the button that keeps them:
// Cancel for a video, Append for every import. The titles and their order stay.
TEST_F(TimelineImportEndToEnd, returnInEveryReplaceQuestionKeepsTheWork)
{
    // Filled in step with `alerts` and `buttons`, one entry for each alert. An alert without a
    // default button adds an empty string, so the same index means the same alert in all three
    // lists.
    QStringList defaults;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        alerts << alert.text();
        buttons << alertButtonTitles(alert);
        defaults << (alert.defaultButton() ? alert.defaultButton()->text() : QString());
        failIfLeftOpen(alert);
        QTimer::singleShot(0, &alert, [&alert] { QTest::keyClick(&alert, Qt::Key_Return); });
    });
    Timeline& timeline = *document->timeline();
    auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    attack->addHighlight(std::make_shared<Highlight>(attack, 5, 8));
    attack->addHighlight(std::make_shared<Highlight>(attack, 12, 15));
    const QStringList before = timelineState(timeline);

    // File ▸ Import ▸ Video… on the one-angle project.
    const auto videosBefore = document->projectAngles().angles()->items.front()->videos();
    const QString second = folder.filePath(QStringLiteral("second.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), second));
    importThroughTheMenu(window(), "importVideo", second);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }, 30000));
    spinEventLoop(300);
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "Add as new angle", "Cancel" }));
    EXPECT_EQ(defaults.value(0), QStringLiteral("Cancel"));
    EXPECT_EQ(angleCount(), 1u);
    EXPECT_EQ(document->projectAngles().angles()->items.front()->videos(), videosBefore);

    // Each import into the timeline that has highlights: Return appends.
    const auto askedAndAppended = [&](const char* what, const QString& row) {
        // An ASSERT in a lambda returns from the lambda alone, so the imports after a failed one
        // still run; the trace names the one that failed. Each import must make a row with a new
        // name, or the wait would be satisfied by an earlier one.
        SCOPED_TRACE(what);
        ASSERT_TRUE(waitUntil([&] { return timeline.rowNamed(row) != nullptr; }, 20000)) << alerts.join('\n').toStdString();
        spinEventLoop(100);
        ASSERT_FALSE(buttons.isEmpty());
        // Only the first two titles are compared, whatever follows them. The XML question, for
        // one, goes on with "New timeline" and "Cancel". back() takes the latest question, as the
        // lists keep growing through the test.
        EXPECT_EQ(buttons.back().mid(0, 2), (QStringList { "Replace", "Append" }));
        EXPECT_EQ(defaults.back(), QStringLiteral("Append"));
        EXPECT_EQ(timelineState(timeline).mid(0, 2), before);
    };
    // This file has no ROWS part, so the row "Corner" has to come from the code of the instance.
    importXMLThroughTheMenu(window(),
        writeFile(folder, QStringLiteral("corner.xml"),
            "<file><ALL_INSTANCES><instance><code>Corner</code><start>1</start><end>3</end></instance>"
            "</ALL_INSTANCES></file>"));
    askedAndAppended("XML", QStringLiteral("Corner"));
    importThroughTheMenu(window(), "importJSON",
        writeFile(folder, QStringLiteral("press.json"),
            R"({"rows": [{"name": "Press", "color": "00FF00", "highlights": [{"start": 2, "end": 4}]}]})"));
    askedAndAppended("JSON", QStringLiteral("Press"));

    importThroughTheMenu(window(), "importCSV", writeFile(folder, QStringLiteral("lines.csv"), "Row,Start,End\nThrow,4,6\n"));
    // A CSV import stops at the window where its columns are assigned. This call carries it on
    // from there, and only then can the question about the timeline come up.
    importCSVStartAndEnd(*document);
    askedAndAppended("CSV", QStringLiteral("Throw"));

    // The provider imports below are called directly with these colours instead of going through
    // the menu and its panel. The question about the existing timeline is expected all the same.
    ProjectWindows::ProviderImportSettings settings;
    settings.homeTeamColor = settings.homePlayerColor = QColor(0, 0, 200);
    settings.awayTeamColor = settings.awayPlayerColor = QColor(200, 200, 0);
    // The match file gives the names and the events file the actions. The event's player_id 5
    // leads to p5, who plays for t1, "Rovers", and the event becomes a highlight in the row
    // "Rovers Pass".
    ProviderImports::importOptaSoccerFiles(*document,
        { writeFile(folder, QStringLiteral("match.xml"), optaMatch),
            writeFile(folder, QStringLiteral("events.xml"),
                R"(<Games><Game id="7" home_team_id="1" away_team_id="2">
                   <Event type_id="1" period_id="1" min="0" sec="12" player_id="5"/></Game></Games>)") },
        settings);
    askedAndAppended("Opta", QStringLiteral("Rovers Pass"));
    // The row name joins the team and the event name: "Home" and "SHOT" make "Home - Shot".
    ProviderImports::importSciSportsFile(*document,
        writeFile(folder, QStringLiteral("scisports.json"),
            R"({"teams": [{"name": "Home", "players": [{"name": "Bo", "events": [{"periodId": 1, "timeSeconds": 9,
                "eventType": 7, "eventName": "SHOT", "outcomeId": 1, "outcomeName": "GOAL"}]}]}]})"),
        settings);
    askedAndAppended("SciSports", QStringLiteral("Home - Shot"));
    // The event's timestamp 1020000 lies between the bookmarks 1000000 and 4000000 and the event
    // names period 1. Its "type" tag, "Offside", becomes the name of the row.
    ProviderImports::importHawkEyeFile(*document,
        writeFile(folder, QStringLiteral("var.json"),
            R"({"exportVersion": "1", "name": "Match", "tags": {"bookmark_group_match_time_1": "1000000",
                "bookmark_group_match_time_2": "4000000"}, "childEvents": [{"event": {"timestamp": 1020000,
                "deleted": false}, "tags": {"type": "Offside", "bookmark_period": 1}}]})"));
    askedAndAppended("HawkEye", QStringLiteral("Offside"));
}

// Every registered format, in File ▸ Import's order, takes a small sample through its descriptor's reader into the
// project's timeline (or, for a video, its angles); the menu is the registry's, item for item.
TEST_F(TimelineImportEndToEnd, everyRegisteredFormatImportsItsSample)
{
    auto* importMenu = window()->findChild<QMenu*>(QStringLiteral("importMenu"));
    ASSERT_NE(importMenu, nullptr);
    // Name and title are joined into one string for each item, so a wrong title, a wrong order and
    // an entry that is in just one of the lists all show up in a single comparison.
    QStringList items;
    QStringList registered;
    for (const QAction* action : importMenu->actions())
        items << action->objectName() + QLatin1Char(' ') + action->text();
    for (const ImportFormat& format : ImportFormats::all())
        registered << format.name + QLatin1Char(' ') + QString::fromUtf8(format.title);
    EXPECT_EQ(items, registered);

    struct Sample {
        // File name and content, written and handed to the reader in this order. For a video the
        // content stays empty, because a generated video is copied under that name instead.
        QList<std::pair<QString, QByteArray>> files;
        // The row the import makes (none for a video).
        QString row;
        // The button that keeps what is there: Append, or "Add as new angle" for a video.
        int keep = 1;
    };
    // Keyed by the format's name. A format added to the registry needs an entry here, or the loop
    // below stops with an error. The row names must differ from each other, because the imports
    // share one timeline and an earlier row would satisfy a later wait.
    const std::map<QString, Sample> samples {
        { "importXML",
            { { { "corner.xml",
                  "<file><ALL_INSTANCES><instance><code>Corner</code><start>1</start><end>3</end></instance>"
                  "</ALL_INSTANCES></file>" } },
                "Corner" } },
        { "importIStatVBall",
            { { { "set.xml",
                  "<match><teams><team><key>1</key><value>Home</value></team></teams><moments><moment>"
                  "<startTimeMs>5000</startTimeMs><tag><key>type</key><value>attack</value></tag></moment>"
                  "</moments></match>" } },
                "Attack" } },
        { "importJSON",
            { { { "press.json",
                  R"({"rows": [{"name": "Press", "color": "00FF00", "highlights": [{"start": 2, "end": 4}]}]})" } },
                "Press" } },
        { "importCSV", { { { "lines.csv", "Row,Start,End\nThrow,4,6\n" } }, "Throw" } },
        { "importOptaSoccer",
            { { { "match.xml", optaMatch },
                  { "events.xml",
                      R"(<Games><Game id="7" home_team_id="1" away_team_id="2">
                         <Event type_id="1" period_id="1" min="0" sec="12" player_id="5"/></Game></Games>)" } },
                "Rovers Pass" } },
        { "importSciSportsEvents",
            { { { "scisports.json",
                  R"({"teams": [{"name": "Home", "players": [{"name": "Bo", "events": [{"periodId": 1,
                      "timeSeconds": 9, "eventType": 7, "eventName": "SHOT", "outcomeId": 1,
                      "outcomeName": "GOAL"}]}]}]})" } },
                "Home - Shot" } },
        { "hawkEyeImportVAR",
            { { { "var.json",
                  R"({"exportVersion": "1", "name": "Match", "tags": {"bookmark_group_match_time_1": "1000000",
                      "bookmark_group_match_time_2": "4000000"}, "childEvents": [{"event": {"timestamp": 1020000,
                      "deleted": false}, "tags": {"type": "Offside", "bookmark_period": 1}}]})" } },
                "Offside" } },
        { "importVideo", { { { "second.mp4", {} } }, {}, 2 } },
    };
    Timeline& timeline = *document->timeline();
    ProjectWindows::ProviderImportSettings settings;
    settings.homeTeamColor = settings.homePlayerColor = QColor(0, 0, 200);
    settings.awayTeamColor = settings.awayPlayerColor = QColor(200, 200, 0);
    // The formats run one after another on the same project. `keep` makes each import leave the
    // rows of the earlier ones in place, so the rows add up.
    for (const ImportFormat& format : ImportFormats::all()) {
        SCOPED_TRACE(format.name.toStdString());
        const auto sample = samples.find(format.name);
        ASSERT_NE(sample, samples.end()) << "a registered format without a sample";
        QStringList paths;
        for (const auto& [name, bytes] : sample->second.files) {
            // The kind of result decides how the sample is made: a format that produces an angle
            // gets a real video file, the others get the bytes of the sample.
            if (format.produces == ImportFormat::Produces::angleVideo) {
                paths << folder.filePath(name);
                ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), paths.back()));
            } else {
                paths << writeFile(folder, name, bytes);
            }
        }
        // Set before read(), since the question can come up as soon as the event loop runs.
        answer = sample->second.keep;
        alerts.clear();
        format.read(*document, paths, settings);
        // A video makes an angle and no row, so its case ends with `continue`, which goes to the
        // next format and skips the wait for a row. A format with column mapping needs its window
        // completed first. The others go straight to that wait.
        switch (format.produces) {
        case ImportFormat::Produces::angleVideo:
            EXPECT_TRUE(waitUntil([&] { return angleCount() == 2; }, 30000)) << alerts.join('\n').toStdString();
            continue;
        case ImportFormat::Produces::columnMapping:
            importCSVStartAndEnd(*document);
            break;
        default:
            break;
        }
        EXPECT_TRUE(waitUntil([&] { return timeline.rowNamed(sample->second.row) != nullptr; }, 20000))
            << alerts.join('\n').toStdString();
    }
}

// A timeline none of whose instances has a time the 30-s video can hold is refused with that reason before any
// question, with Replace the answer to every question, from the start and from the play head alike: the timeline
// stays as it was.
TEST_F(TimelineImportEndToEnd, anXmlTimelineNoInstanceOfWhichFitsTheVideoIsRefusedBeforeAnyQuestion)
{
    Timeline& timeline = *document->timeline();
    auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    // Twenty highlights of half a second, one starting at each second from 0 to 19: work that a
    // Replace would wipe out.
    for (int each = 0; each < 20; ++each)
        attack->addHighlight(std::make_shared<Highlight>(attack, each, each + 0.5), { .plain = true });
    const QStringList before = timelineState(timeline);
    // Two instances lie far beyond the end of the video and one, -100 to -95, far before its
    // start. Counted from a play head at 12 they would begin at 512, 2412.5 and -88, which fits no
    // better.
    const QString file = writeFile(folder, QStringLiteral("later-match.xml"),
        "<file><ALL_INSTANCES>"
        "<instance><code>Corner</code><start>500.0</start><end>510.0</end></instance>"
        "<instance><code>Corner</code><start>2400.5</start><end>2410.0</end></instance>"
        "<instance><code>Shot</code><start>-100.0</start><end>-95.0</end></instance>"
        "</ALL_INSTANCES><ROWS><row><code>Corner</code></row></ROWS></file>");
    // The message gives the longer of the two lengths, rounded to a tenth: 29.97 becomes 300 / 10
    // and reads "30", while 29.94 reads "29.9". The text is computed here because the length of
    // the generated video need not be a round number.
    const double length = std::max(document->angles()->duration(), document->mainVideo()->maxVideoTime());
    const QString refusal = QStringLiteral("None of the 3 instances has a time the %1-s video can hold. Nothing was "
                                           "imported.")
                                .arg(QString::number(std::round(length * 10) / 10));
    answer = 0;
    for (const double playHead : { 0.0, 12.0 }) {
        SCOPED_TRACE(playHead);
        document->mainVideo()->setCurrentTime(playHead, false);
        // The seek completes in the event loop and may land a little beside the time asked for,
        // hence the wait and the tolerance of half a second.
        ASSERT_TRUE(waitUntil([&] { return std::abs(document->mainVideo()->currentTime() - playHead) < 0.5; }));
        alerts.clear();
        buttons.clear();
        importXMLThroughTheMenu(window(), file);
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        spinEventLoop(200);
        EXPECT_EQ(alerts, QStringList { refusal });
        // The single list with the single title "Ok" shows that the refusal was the only alert and
        // offered no choice, so `answer` = 0 had nothing to replace.
        EXPECT_EQ(buttons, QList<QStringList> { { "Ok" } }) << "no Replace question";
        EXPECT_EQ(timelineState(timeline), before);
        EXPECT_FALSE(timeline.rowNamed(QStringLiteral("Corner")));
    }
}

// The Highlight Report as CSV, saved through its panel, imports back through the CSV import window with every line,
// time (from 0 to 24 h), comment and event.
TEST_F(TimelineImportEndToEnd, theHighlightReportCsvImportsBackWhole)
{
    Timeline& timeline = *document->timeline();
    auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    // The leading dash is deliberate: like the comments below that begin with "=", "-" or "'", the
    // name must come back character for character.
    auto press = timeline.addRow(QStringLiteral("-Press"), QColor(40, 60, 200), false);
    struct Line {
        std::shared_ptr<Row> row;
        double start;
        double end;
        QString comment;
        QStringList events;
    };
    // The comments hold a comma, quotes and a line break, which a CSV field has to quote, and one
    // line has neither comment nor events. The times go from 0 past one hour (3600.25) and twelve
    // hours (43200) to exactly 24 hours (86400), with fractions, so the way the report writes
    // times is tried over its whole range.
    const QList<Line> lines { { attack, 0, 5.5, QStringLiteral("Good, \"clean\" pass\nthen a shot"),
                                  { "Pass", "Shot" } },
        { attack, 3600.25, 3605.5, QStringLiteral("=HYPERLINK(\"x\")"), { "Cross" } },
        { attack, 43200, 43210.75, QString(), {} }, { press, 12, 14, QStringLiteral("- high, then low"), { "Win" } },
        { press, 86390.5, 86400, QStringLiteral("'quoted'"), { "Tackle", "Foul", "Card" } } };
    for (const Line& line : lines) {
        auto added
            = line.row->addHighlight(std::make_shared<Highlight>(line.row, line.start, line.end), { .plain = true });
        // A line without a comment is left without one, so that case makes the round trip as well.
        if (!line.comment.isEmpty())
            added->storeComment(line.comment);
        for (const QString& name : line.events)
            added->addEvent(name);
    }
    // By row name: the import makes the rows again in the project's row order.
    QStringList before = timelineContent(timeline);
    before.sort();
    // One entry for each line shows that no two of the highlights were merged when they were
    // added, which would make the comparison at the end weaker.
    ASSERT_EQ(before.size(), lines.size());

    const QString path = folder.filePath(QStringLiteral("highlights.csv"));
    saveHighlightReport(window(), path);

    answer = 0; // Replace
    // The report's headers name the parts: nothing to choose.
    importCSVByItsHeaders(window(), *document, path);
    // The import changes the timeline only after the question is answered, so the test waits for
    // the alert and then gives the replacement time to finish.
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    spinEventLoop(200);
    // The first button must be Replace. Otherwise the highlights compared below could be the ones
    // added by hand and not those read from the file.
    ASSERT_EQ(buttons.value(0).value(0), QStringLiteral("Replace")) << alerts.join('\n').toStdString();
    // The question is the only alert. A skipped or folded line would be reported in a second one.
    EXPECT_EQ(alerts.size(), 1) << "nothing skipped or folded: " << alerts.join('\n').toStdString();
    QStringList after = timelineContent(timeline);
    after.sort();
    EXPECT_EQ(after, before) << after.join('\n').toStdString();
}

// CSV files of other writers: a spreadsheet's, quoted only where a field needs it (commas, line breaks, doubled
// quotes), imports every line; a tracking provider's lines of one code of which the first has no length fold into
// one highlight that keeps the span of both and both comments.
TEST_F(TimelineImportEndToEnd, csvFilesOfOtherWritersImportEveryLineAndFoldedLinesKeepTheirSpan)
{
    Timeline& timeline = *document->timeline();
    answer = 0; // Replace, then Ok
    // The timeline is still empty, so this import asks nothing and `answer` first matters for the
    // second file.
    importThroughTheMenu(window(), "importCSV",
        writeFile(folder, QStringLiteral("sheet.csv"),
            "Row,Start,End,Comment,Events\n"
            "Attack,1,3,\"Good, clean pass\",\"Pass,Shot\"\n"
            "Attack,10,12,\"two\r\nlines\",Cross\n"
            "Press,4,6,\"say \"\"hi\"\"\",\n"
            "Press,20,22,plain,Tackle\n"));
    importCSVStartAndEnd(*document);
    ASSERT_TRUE(waitUntil([&] { return timeline.rowNamed(QStringLiteral("Press")) != nullptr; }));
    spinEventLoop(200);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    // The quoted line break \r\n arrives as \n, the doubled quotes as single ones, and the quoted
    // "Pass,Shot" as two events. An empty Events field gives an empty list and not an event
    // without a name.
    EXPECT_EQ(timelineContent(timeline),
        (QStringList { "Attack 1.000-3.000 [Pass|Shot] Good, clean pass", "Attack 10.000-12.000 [Cross] two\nlines",
            "Press 4.000-6.000 [] say \"hi\"", "Press 20.000-22.000 [Tackle] plain" }))
        << timelineContent(timeline).join('\n').toStdString();

    // The first column is called "Name" here and still gives the row. The first line starts and
    // ends at 2396.92, exactly where the second one begins.
    importThroughTheMenu(window(), "importCSV",
        writeFile(folder, QStringLiteral("tracking.csv"),
            "Name,Start,End,Comment,Events\n"
            "PASS,2396.92,2396.92,short pass,Left\n"
            "PASS,2396.92,2398.2,into the box,Right\n"
            "PASS,2400,2401,,\n"));
    importCSVStartAndEnd(*document);
    ASSERT_TRUE(waitUntil([&] { return timeline.rowNamed(QStringLiteral("PASS")) != nullptr; }));
    // Two alerts are due: the Replace question, since the first file left highlights behind, and
    // then the report on the folded line.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(buttons.value(0).value(0), QStringLiteral("Replace"));
    EXPECT_EQ(alerts.value(1),
        "1 lines of the CSV file overlapped a highlight of their row and were folded into it; their comments and "
        "events are kept there.");
    // The first two lines become one highlight from 2396.92 to 2398.2 with both events and both
    // comments, joined by a line break in file order. That is the 1 folded line of the message.
    // The third line starts at 2400, after that span, and stays separate. "Attack" and "Press" are
    // gone, as Replace was chosen.
    EXPECT_EQ(timelineContent(timeline),
        (QStringList { "PASS 2396.920-2398.200 [Left|Right] short pass\ninto the box", "PASS 2400.000-2401.000 [] " }))
        << timelineContent(timeline).join('\n').toStdString();
}
