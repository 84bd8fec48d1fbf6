/*
 * Takes the CSV timeline import from raw bytes to highlights, first through its functions and then
 * through the import window. A file is read into a CSV, a CSVColumnMapping says which column holds
 * which part, and importRows turns the lines into rows and highlights of a Timeline and reports
 * what it imported, folded or skipped. The window tests go the same way through pop-ups and the
 * import button while the fixture answers the alerts. An answer has to be queued before the click
 * that raises its alert.
 */
#include "tests/imports/ImportCommandsFixture.h"

#include "imports/CSVTimelineImport.h"
#include "imports/ui/CSVImportWindowController.h"
#include "project/TimelineImports.h"
#include "services/ColorExtensions.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "widgets/ColorWell.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace importtest;

namespace {

// Keeps the stored order, so expectations built on it also fix the order of the events.
QStringList highlightEventNames(const Highlight& highlight)
{
    QStringList names;
    for (const auto& event : highlight.events())
        names << event->name();
    return names;
}

// Every highlight as "row: start-end [events] comment".
QStringList describeHighlights(Timeline& timeline)
{
    // Lines follow the stored order of rows and of highlights. A highlight without a comment
    // leaves the blank after the bracket, which the expected texts need too, as in "Corner: 45-50
    // [] ".
    QStringList lines;
    for (const auto& row : timeline.storedRows()) {
        // The last arg call takes the events and the comment together and fills both in one pass,
        // so a "%5" within an event name would not be replaced by the comment.
        for (const auto& highlight : row->highlights())
            lines << QStringLiteral("%1: %2-%3 [%4] %5")
                         .arg(row->name())
                         .arg(highlight->start())
                         .arg(highlight->end())
                         .arg(highlightEventNames(*highlight).join(QLatin1Char('|')),
                             highlight->comment().value_or(QString()));
    }
    return lines;
}

} // namespace

// A bare number is a count of seconds, and a time with colons is hours, minutes and seconds. Hours
// may run past a day: 100:00:00.500 is 100 * 3600 + 0.5 = 360000.5. Minutes of 60, two decimals
// after the seconds, a decimal comma and blanks around the text are refused. The hours have a
// limit too, which still admits 277777777777 * 3600 + 46 * 60 + 40 = 1e15.
TEST(CSVTimelineImportTest, timesAreNumbersOrTimesOfDay)
{
    const QList<std::pair<QString, std::optional<double>>> cases { { "83", 83 }, { "-1.5e1", -15 }, { ".5", 0.5 },
        { "00:01:23", 83 }, { "00:01:23.450", 83.45 }, { "1:00:00", 3600 }, { "00:01:23,450", std::nullopt },
        { " 5", std::nullopt }, { "5 ", std::nullopt }, { "24:00:00", 86400 }, { "100:00:00.500", 360000.5 },
        { "-00:00:02.250", -2.25 }, { "1000:00:00", 3600000 }, { "12345678901234:00:00", std::nullopt }, { "+00:00:02", std::nullopt },
        { "00:60:00", std::nullopt }, { "00:01:23.45", std::nullopt }, { "inf", std::nullopt }, { "ten", std::nullopt },
        { "", std::nullopt } };
    // The optionals are compared exactly, so a refused text has to give no value instead of 0, and
    // 83.45 has to come out as the very double of the literal.
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(CSVTimelineImport::parseTime(text), seconds) << text.toStdString();
    // The longest times a report writes read back too.
    EXPECT_NEAR(CSVTimelineImport::parseTime(QStringLiteral("277777777777:46:40.000")).value_or(0), 1e15, 1);
}

TEST(CSVTimelineImportTest, linesBecomeHighlightsByTheMapping)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("timeline.csv"));
    // Quoted fields let a comma and doubled quotes stand inside a value: the first note reads
    // fast, "clean" with one pair of quotes. The last header repeats Name to show which of two
    // equal columns is found.
    writeFileBytes(path,
        "\"Name\",\"Start\",\"End\",\"Length\",\"Colour\",\"Note\",\"Tags\",\"Name\"\n"
        "\"Attack\",\"10\",\"20\",\"\",\"#F00\",\"fast, \"\"clean\"\"\",\"Left,,Right, Pass\",\"second\"\n"
        "\"Attack\",\"30\",\"\",\"\",\"\",\"\",\"\",\"\"\n"
        "\"Corner\",\"00:00:50\",\"45\",\"5.5\",\"FF8000\",\"\",\"\",\"\"\n"
        "\"Defence\",\"00:01:00.250\",\"61\",\"\",\"red\",\"\",\"\",\"\"\n"
        "\"\",\"1\",\"2\",\"\",\"\",\"\",\"\",\"\"\n");
    const CSV csv = CSV::read(path);
    ASSERT_FALSE(csv.error);
    ASSERT_EQ(csv.data.size(), 5);

    auto timeline = Timeline::create(nullptr);
    // This row exists before the import, so the Defence line has to land in it by name instead of
    // adding a second row.
    timeline->addRow(QStringLiteral("Defence"), QColor(Qt::blue), false);
    // The duration stays unmapped for the import, so the Length of 5.5 on the Corner line has no
    // effect until the evaluation further down maps it.
    CSVColumnMapping mapping;
    mapping.name = CSVTimelineImport::column(csv, "Name");
    mapping.start = CSVTimelineImport::column(csv, "Start");
    mapping.end = CSVTimelineImport::column(csv, "End");
    mapping.colour = CSVTimelineImport::column(csv, "Colour");
    mapping.comment = CSVTimelineImport::column(csv, "Note");
    mapping.events = CSVTimelineImport::column(csv, "Tags");
    EXPECT_EQ(mapping.name, 0) << "the first of two equal headers";
    EXPECT_FALSE(CSVTimelineImport::column(csv, "Missing"));

    const auto result = CSVTimelineImport::importRows(*timeline, csv, mapping);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.skippedLines, (std::vector<qsizetype> { 3, 6 })) << "no end, no name";
    EXPECT_EQ(CSVTimelineImport::skippedLinesMessage(result.skippedLines),
        "These lines of the CSV file were not imported, as each needs a name, a start and an end (or a duration): 3, "
        "6.");
    // The end before the start is turned round; an existing row keeps its colour, a colour in words is none.
    QStringList imported = describeHighlights(*timeline);
    // Sorting takes the row order out of the comparison, in which the existing Defence row would
    // otherwise stand before the new ones.
    imported.sort();
    // Corner starts at 00:00:50 and ends at 45, so it becomes 45-50. The tags "Left,,Right, Pass"
    // give three events: the empty part is dropped, but the blank before Pass is kept.
    EXPECT_EQ(imported,
        (QStringList {
            "Attack: 10-20 [Left|Right| Pass] fast, \"clean\"", "Corner: 45-50 [] ", "Defence: 60.25-61 [] " }));
    // Both #F00 and FF8000 are read as colours, so neither the # nor a length of six digits is
    // required.
    EXPECT_EQ(timeline->rowNamed("Attack")->color().rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(timeline->rowNamed("Corner")->color().rgb(), fromHex("FF8000")->rgb());
    EXPECT_EQ(timeline->rowNamed("Defence")->color().rgb(), QColor(Qt::blue).rgb());

    // A duration in place of the end.
    mapping.end.reset();
    mapping.duration = CSVTimelineImport::column(csv, "Length");
    // One line is evaluated without any timeline. Corner starts at 50 and has a length of 5.5, so
    // its end is 55.5.
    const CSVMappedLine corner = CSVTimelineImport::evaluate(csv.data[2], mapping);
    EXPECT_TRUE(corner.validates);
    EXPECT_EQ(corner.start, 50.0);
    EXPECT_EQ(corner.end, 55.5);
    EXPECT_FALSE(CSVTimelineImport::evaluate(csv.data[0], mapping).validates) << "no duration on the first line";
    mapping.duration.reset();
    EXPECT_FALSE(CSVTimelineImport::evaluate(csv.data[2], mapping).validates) << "neither end nor duration";
}

// An event export of a tracking provider: lines of one code overlap. They fold into one highlight by the row's
// overlap rules, which keep every comment in an import, the row's own first; the import counts the folded lines.
TEST(CSVTimelineImportTest, overlappingLinesFoldAndKeepEveryComment)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("events.csv"));
    writeFileBytes(path,
        "code,start,end,comment,labels\n"
        "Attack,10,20,first,Left\n"
        "Attack,15,25,second,Right\n"
        "Attack,30,40,,\n"
        "Attack,35,38,inside,Shot\n"
        "Attack,3,12,bridge,\n"
        "Defence,1,2,alone,\n"
        "Defence,1,2,alone,\n"
        "Press,50,60,,\n");
    const CSV csv = CSV::read(path);
    ASSERT_FALSE(csv.error);
    auto timeline = Timeline::create(nullptr);
    auto attack = timeline->addRow(QStringLiteral("Attack"), QColor(Qt::red), false);
    auto before = attack->addHighlight(std::make_shared<Highlight>(attack, 0, 5));
    before->storeComment(QStringLiteral("before"));
    auto press = timeline->addRow(QStringLiteral("Press"), QColor(Qt::red), false);
    press->addHighlight(std::make_shared<Highlight>(press, 55, 58))->storeComment(QStringLiteral("kept"));

    CSVColumnMapping mapping;
    // Columns count from 0 in the order of the header line.
    mapping.name = 0;
    mapping.start = 1;
    mapping.end = 2;
    mapping.comment = 3;
    mapping.events = 4;
    const auto result = CSVTimelineImport::importRows(*timeline, csv, mapping);
    // A folded line counts as imported as well, so all 8 lines are in this number and the 5 folded
    // ones are a part of it.
    EXPECT_EQ(result.imported, 8);
    EXPECT_EQ(result.folded, 5);
    // The two rows made beforehand come first, then the new one. Equal comments are kept once, so
    // the repeated Defence line does not give "alone" twice, and a line without a comment, as the
    // one for Press, adds nothing to the text.
    EXPECT_EQ(describeHighlights(*timeline),
        (QStringList { "Attack: 0-25 [Left|Right] before\nfirst\nsecond\nbridge", "Attack: 30-40 [Shot] inside",
            "Press: 50-60 [] kept", "Defence: 1-2 [] alone" }));
    EXPECT_EQ(CSVTimelineImport::foldedLinesMessage(result.folded),
        "5 lines of the CSV file overlapped a highlight of their row and were folded into it; their comments and "
        "events are kept there.");
}

namespace {

// Opens the window through the project's import and looks for its controller among the direct
// children of the project. openWindow gives null when no controller is there and also when there
// are several, so a result that is not null proves that an earlier controller is gone.
struct CSVImportWindowTest : ImportCommandsFixture {
    CSVImportWindowController* openWindow(const QByteArray& bytes)
    {
        TimelineImports::openCSVImportWindow(*project, writeImport(QStringLiteral("import.csv"), bytes));
        const auto open = project->findChildren<CSVImportWindowController*>(Qt::FindDirectChildrenOnly);
        return open.size() == 1 ? open.front() : nullptr;
    }
};

// QComboBox emits activated for a choice by the user but not for setCurrentIndex, so the signal is
// sent by hand for the view to react. The title has to match exactly; an unknown one gives index
// -1, which leaves nothing chosen.
void choosePopUpItem(QComboBox* popUp, const QString& title)
{
    popUp->setCurrentIndex(popUp->findText(title));
    emit popUp->activated(popUp->currentIndex());
}

} // namespace

TEST_F(CSVImportWindowTest, theWindowMapsColumnsAndImportsAfterTheChoice)
{
    // Semicolons separate the columns here, so the comma in "Corner,Header" stays inside its field
    // and separates two events. None of the headers names a part, which leaves the pop-ups at
    // their fallback.
    const QByteArray file = "Who;From;Till;Span;Hue;Remark;Tags\nSet piece;00:00:10;12;5.5;#0F0;near post;"
                            "Corner,Header\nSet piece;30;40;1;;;\n";
    CSVImportWindowController* controller = openWindow(file);
    ASSERT_NE(controller, nullptr);
    CSVImportViewController* view = controller->viewController();
    EXPECT_EQ(view->endTime->itemText(0), "None");
    EXPECT_EQ(view->endTime->itemData(0).toInt(), CSVImportViewController::noneTag);
    // The seven entries are the seven columns: unlike the end, the name offers no "None", as a
    // line cannot do without it.
    EXPECT_EQ(view->name->count(), 7);
    EXPECT_EQ(view->exampleName->text(), "Set piece");
    EXPECT_EQ(view->exampleStartTime->text(), "NO VALUE") << "headers that name no part: the first column, which is no time";
    choosePopUpItem(view->startTime, "From");
    EXPECT_EQ(view->exampleStartTime->text(), "10.0");
    EXPECT_EQ(view->exampleEndTime->text(), "NO VALUE");

    // Without an end or a duration the import is refused and the window stays.
    view->importButton->click();
    EXPECT_EQ(alerts,
        QStringList { "The CSV can not be validated for import as a timeline. Each line needs at least a "
                      "name for the row and a start time and end time (or duration)." });
    EXPECT_TRUE(controller->window()->isVisible());

    choosePopUpItem(view->endTime, "Till");
    // Till is chosen first so that there is an end to clear. With Span the example end is worked
    // out as 10 + 5.5 = 15.5 instead of the 12 in the Till column.
    choosePopUpItem(view->duration, "Span");
    EXPECT_EQ(view->endTime->currentIndex(), 0) << "a duration clears the end";
    EXPECT_EQ(view->exampleDuration->text(), "5.5");
    EXPECT_EQ(view->exampleEndTime->text(), "15.5");
    choosePopUpItem(view->colour, "Hue");
    choosePopUpItem(view->comments, "Remark");
    choosePopUpItem(view->events, "Tags");
    EXPECT_TRUE(view->exampleColour->isVisibleTo(controller->window()));
    EXPECT_EQ(view->exampleColour->color().rgb(), QColor(Qt::green).rgb());
    EXPECT_EQ(view->exampleEvents->text(), "Corner,Header");

    // A picture is written only when the environment variable is set. The event loop runs first so
    // that pending layout and painting can finish before the grab.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(controller->window()->grab().save(QDir(shots).filePath(QStringLiteral("csv-import.png"))));
    }

    // Without clearing, the refusal above would still be in both lists, and the count of 1 and the
    // first button list would not belong to the next click.
    alerts.clear();
    buttons.clear();
    answers = { 3 }; // Cancel: nothing changes, the window stays
    view->importButton->click();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "New timeline", "Cancel" }));
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));
    EXPECT_TRUE(controller->window()->isVisible());

    answers = { 0 }; // Replace
    // The pointer is taken before the import because the window may be deleted by it. QPointer
    // then turns null, so the check below holds for a hidden window and for a destroyed one.
    QPointer<QWidget> window(controller->window());
    view->importButton->click();
    EXPECT_EQ(rowNames(*project->timeline()), QStringList { "Set piece" });
    const auto highlights = project->timeline()->rowNamed("Set piece")->highlights();
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0]->end(), 15.5);
    EXPECT_EQ(highlights[0]->comment(), "near post");
    EXPECT_EQ(highlightEventNames(*highlights[0]), (QStringList { "Corner", "Header" }));
    // The end is 30 + 1 from the Span column, not the 40 under Till, since the duration took the
    // place of the end.
    EXPECT_EQ(highlights[1]->end(), 31.0);
    EXPECT_EQ(project->timeline()->rowNamed("Set piece")->color().rgb(), QColor(Qt::green).rgb());
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closes after the import";
    EXPECT_TRUE(project->findChildren<CSVImportWindowController*>().isEmpty());
}

// An addition to the column-order start: a header that names a part starts chosen in its pop-up.
TEST_F(CSVImportWindowTest, aHeaderThatNamesAPartStartsChosen)
{
    struct Case {
        QByteArray header;
        QStringList chosen; // name, start, end, duration, colour, comment, events
    };
    // Case, order and separator of the headers do not matter. When End and Length are both there,
    // the end is chosen and the duration stays at "None". In the last case no header names a part:
    // name and start fall back to the first column, the others to "None".
    const Case cases[] = {
        { "Comment,End time,Start time,Row name", { "Row name", "Start time", "End time", "None", "None", "Comment", "None" } },
        { "code;START;duration;notes;Color;event", { "code", "START", "None", "duration", "Color", "notes", "event" } },
        { "Name,Start,Length,End", { "Name", "Start", "End", "None", "None", "None", "None" } },
        { "row_name,begin,stop,Events (comma-separated)", { "row_name", "begin", "stop", "None", "None", "None",
            "Events (comma-separated)" } },
        { "Player,Kick off,Whistle", { "Player", "Player", "None", "None", "None", "None", "None" } },
    };
    for (const Case& one : cases) {
        CSVImportWindowController* controller = openWindow(one.header + "\nSet piece,1,2,3\n");
        ASSERT_NE(controller, nullptr) << one.header.constData();
        CSVImportViewController* view = controller->viewController();
        QStringList chosen;
        for (QComboBox* popUp : { view->name, view->startTime, view->endTime, view->duration, view->colour,
                 view->comments, view->events })
            chosen << popUp->currentText();
        EXPECT_EQ(chosen, one.chosen) << one.header.constData();
        controller->close();
    }
    // The chosen columns are the ones imported: the first line validates as it stands.
    CSVImportWindowController* controller = openWindow("Comment;End time;Start time;Row name\nnear post;12;10;Set piece\n");
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->viewController()->validates());
    EXPECT_EQ(controller->viewController()->exampleName->text(), "Set piece");
    EXPECT_EQ(controller->viewController()->exampleEndTime->text(), "12.0");
    controller->close();
}

TEST_F(CSVImportWindowTest, unreadableAndEmptyFilesAreNamedBeforeAnyWindow)
{
    // A header without any line after it counts as no data. Both this file and the next end in an
    // alert and leave no controller behind.
    EXPECT_EQ(openWindow("Row;Start\n"), nullptr);
    // The length is passed because the literal holds a zero byte; built from the bare pointer, the
    // array would end before it.
    EXPECT_EQ(openWindow(QByteArray("a\0b", 3)), nullptr);
    EXPECT_EQ(alerts,
        (QStringList { "No readable data found in the CSV file.", "The CSV file was unreadable by the system." }));
    // A second file replaces the window of the first.
    CSVImportWindowController* first = openWindow("Row,Start,End\nA,1,2\n");
    ASSERT_NE(first, nullptr);
    // This has to be taken while the first controller is known to exist, as opening the second
    // file may delete it together with its window.
    QPointer<QWidget> firstWindow(first->window());
    CSVImportWindowController* second = openWindow("Row,Start,End\nB,1,2\n");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(firstWindow.isNull() || !firstWindow->isVisible());
}
