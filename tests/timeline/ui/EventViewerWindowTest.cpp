/*
 * Exercises the event viewer window, the simple report window and their CSV output on a project
 * built in memory. The fixture adds tagged highlights, opens a viewer and waits until its counts
 * exist, so a test starts with a filled table. Tests then act through the view controller, the
 * toolbar or the document and read back the table model, the highlights' selected flags or the
 * written file. Counts arrive through the event loop, so after an edit a test reports the change
 * to the timeline and waits for a new result before it reads cells.
 */
#include "project/ProjectDocument.h"
#include "reports/ui/SimpleReportWindowController.h"
#include "services/CSV.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EventViewerViewController.h"
#include "timeline/ui/EventViewerWindow.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"
#include "widgets/HelpButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace {

// Appends straight to the lists of the highlight and the row and does not call didChange, so a
// caller that adds a highlight while a viewer is open has to report the change itself, as the edit
// test does. A name given twice would put two events on the highlight.
std::shared_ptr<Highlight> tagged(const std::shared_ptr<Row>& row, double start, double end, const QStringList& events)
{
    auto made = std::make_shared<Highlight>(row, start, end);
    for (const auto& name : events)
        made->mutableEvents().push_back(std::make_shared<Event>(name, made));
    row->mutableHighlights().push_back(made);
    return made;
}

// Null means that no such panel is showing. That lets the function serve as a polling condition
// while a panel is on its way and, in the last test, as proof that none came up.
QFileDialog* csvSavePanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget);
            panel && panel->isVisible() && panel->objectName() == QLatin1String("csvSavePanel"))
            return panel;
    }
    return nullptr;
}

} // namespace

// A project with three rows of tagged highlights and an event viewer window open on it.
class EventViewerWindowFixture : public ::testing::Test {
protected:
    // The highlights are in place before the viewer opens, so the first count covers them, and d1
    // is selected beforehand so that a test can see the opening clear it. The final wait is needed
    // because eventViewer() can still be null when the window has just opened.
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        timeline = document->timeline();
        attack = timeline->addRow("Attack", QColor(20, 20, 120), false);
        defence = timeline->addRow("Defence", QColor(250, 230, 120), false);
        a1 = tagged(attack, 0, 5, { "Pass", "Shot" });
        a2 = tagged(attack, 6, 9, { "Pass" });
        d1 = tagged(defence, 1, 4, { "Tackle" });
        d1->selected = true;
        document->displayEventViewerWindow();
        ASSERT_EQ(document->eventViewers().size(), 1u);
        ASSERT_TRUE(waitUntil([&] { return controller() && controller()->eventViewer() != nullptr; }));
    }

    // Lets the document go while the fixture still holds the timeline, rows and highlights; by
    // member order it would be destroyed after them. A test that has already reset the document
    // can still pass through here, as resetting an empty pointer does nothing.
    void TearDown() override { document.reset(); }

    // The index is a position in the document's list, so closing a window shifts those behind it.
    // at() throws when the index is past the end.
    EventViewerViewController* controller(std::size_t index = 0) const
    {
        auto* window = static_cast<EventViewerWindow*>(document->eventViewers().items().at(index).get());
        return window->viewController();
    }
    // Takes the column first, whereas the model's index() takes the line first. With the fixture's
    // data, text(2, 0) is Shot for Attack, which is "1".
    QString text(int column, int line) const
    {
        auto* model = controller()->dataTable()->model();
        return model->data(model->index(line, column)).toString();
    }

    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Timeline> timeline;
    std::shared_ptr<Row> attack, defence;
    std::shared_ptr<Highlight> a1, a2, d1;
};

TEST_F(EventViewerWindowFixture, showsCountsTotalsAndHidesZerosOnlyInEventCells)
{
    auto* window = controller()->window();
    EXPECT_EQ(window->windowTitle(), "Event viewer for: " + document->displayName());
    EXPECT_FALSE(d1->selected) << "opening clears the timeline's selection";
    auto* data = controller()->dataTable()->model();
    // The fixture uses three different event names, and the two count columns around them make 3 +
    // 2 = 5.
    ASSERT_EQ(data->columnCount(), 5);
    QStringList titles;
    for (int column = 0; column < data->columnCount(); ++column)
        titles << data->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({ "Highlight count", "Pass", "Shot", "Tackle", "Event total count" }));
    // Two rows and the totals line below them.
    ASSERT_EQ(data->rowCount(), 3);
    // Attack: 2 highlights, Pass 2, Shot 1, no Tackle (blank), 3 events; Defence: Tackle 1.
    EXPECT_EQ(QStringList({ text(0, 0), text(1, 0), text(2, 0), text(3, 0), text(4, 0) }),
        QStringList({ "2", "2", "1", "", "3" }));
    EXPECT_EQ(QStringList({ text(0, 1), text(1, 1), text(3, 1), text(4, 1) }), QStringList({ "1", "", "1", "1" }));
    // The totals line: per event the highlights holding it, zeros shown, count cells blank.
    EXPECT_EQ(QStringList({ text(0, 2), text(1, 2), text(2, 2), text(3, 2), text(4, 2) }),
        QStringList({ "", "2", "1", "1", "" }));
    // A height is compared with a text width here: the header must be at least as tall as its
    // longest title is long.
    EXPECT_GE(controller()->headerHeight(),
        QFontMetricsF(controller()->dataTable()->font()).horizontalAdvance("Event total count"));
}

TEST_F(EventViewerWindowFixture, clicksSelectTheCountedHighlightsOnTheTimeline)
{
    auto* view = controller();
    view->clickCell(1, 0); // Attack × Pass
    EXPECT_TRUE(a1->selected && a2->selected);
    EXPECT_FALSE(d1->selected);
    // A plain click elsewhere replaces the selection; the totals cell of an event takes every line.
    view->clickCell(3, 2);
    EXPECT_FALSE(a1->selected || a2->selected);
    EXPECT_TRUE(d1->selected);
    // Extending: the same cell again deselects it.
    view->selectCell(2, 0, true);
    EXPECT_TRUE(a1->selected);
    // The first call had added this cell to the Tackle total already selected, so taking it out
    // again leaves one cell.
    view->selectCell(2, 0, true);
    EXPECT_FALSE(a1->selected);
    EXPECT_EQ(view->selectedCells().size(), 1u);

    // A name selects every event cell of its line; Escape clears everything.
    view->clickName(0);
    // Pass, Shot and Tackle make three, the blank Tackle cell included. The count and total cells
    // are not taken, and the totals cell selected before is dropped.
    EXPECT_EQ(view->selectedCells().size(), 3u);
    EXPECT_TRUE(a1->selected && a2->selected);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the checks below need no wait.
    QApplication::sendEvent(view->dataTable(), &escape);
    EXPECT_TRUE(view->selectedCells().empty());
    EXPECT_FALSE(a1->selected || a2->selected || d1->selected);
}

TEST_F(EventViewerWindowFixture, anEditReplacesTheTableAndTheSelectionFollowsItsCell)
{
    auto* view = controller();
    view->clickCell(1, 0);
    const auto before = view->eventViewer();
    const auto a3 = tagged(attack, 10, 12, { "Pass" });
    // The highlight was added behind the timeline's back; this call is what makes the viewer count
    // again. The wait below looks for a different result object, since the old one stays in place
    // until the new count is ready.
    timeline->didChange({});
    ASSERT_TRUE(waitUntil([&] { return view->eventViewer() != before; }));
    EXPECT_EQ(text(1, 0), "3");
    ASSERT_EQ(view->selectedCells().size(), 1u);
    // The selected cell now counts a1, a2 and a3, so a3 becomes selected without having been
    // clicked.
    EXPECT_EQ(view->selectedCells()[0].highlights.size(), 3u);
    EXPECT_TRUE(a3->selected);
}

TEST_F(EventViewerWindowFixture, eachCommandOpensAViewerOfItsOwnAndAClosedOneLeavesTheList)
{
    document->displayEventViewerWindow();
    ASSERT_EQ(document->eventViewers().size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return controller(1)->eventViewer() != nullptr; }));
    controller(1)->clickCell(1, 0);
    EXPECT_TRUE(controller()->selectedCells().empty()) << "each window has its selection";

    // Kept for its address alone: after the close below it is compared but never dereferenced.
    const auto* first = document->eventViewers().items()[0].get();
    controller()->window()->close();
    ASSERT_EQ(document->eventViewers().size(), 1u);
    EXPECT_NE(document->eventViewers().items()[0].get(), first);
    document->eventViewers().items()[0]->close();
    EXPECT_EQ(document->eventViewers().size(), 0u);
    // Nobody watches: the counts are let go with the highlights they hold.
    EXPECT_EQ(timeline->eventViewerCache().model(), nullptr);
}

TEST_F(EventViewerWindowFixture, theEventViewerReportIsSavedThroughThePanelAndAnUnwritablePlaceWritesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("events.csv");
    document->csvEventViewerReport();
    QFileDialog* panel = nullptr;
    // The assignment inside the condition is intended: it stores the panel as soon as one is
    // found, and null keeps the wait going.
    ASSERT_TRUE(waitUntil([&] { return (panel = csvSavePanel()); }));
    EXPECT_EQ(panel->windowTitle(), "Choose the location to save the CSV file.");
    panel->selectFile(path);
    // The Save button is reached through the dialog's child widgets, which exist in Qt's own file
    // dialog but not in a native one.
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    const CSV read = CSV::read(path);
    EXPECT_EQ(read.headers, QStringList({ "", "Highlight count", "Pass", "Shot", "Tackle", "Event total count" }));
    // Attack, Defence and the totals line. The empty first header stands above the row names.
    EXPECT_EQ(read.data.size(), 3);

    // Has to be in place before the export that fails, because its texts are read straight after
    // that call.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    // The sub-folder "missing" is never created, so the file cannot be opened for writing.
    const QString unwritable = folder.filePath("missing/events.csv");
    EXPECT_FALSE(document->eventViewerCSV(unwritable));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith("Error creating the CSV file."));
    EXPECT_TRUE(answerer.texts[0].contains("missing"));
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(EventViewerWindowFixture, theTimelinePaneOpensOneSimpleReportThatReloadsWithTheTimeline)
{
    TimelineViewController pane(document.get());
    pane.simpleReportButton()->click();
    auto* report = document->simpleReport();
    ASSERT_NE(report, nullptr);
    SimpleReportWindowController* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<SimpleReportWindowController*>(widget); found && found->isVisible())
            window = found;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Timeline Report for " + document->displayName());
    // This pointer is used again after the timeline changes, so the report has to refill the same
    // model rather than install another. Unlike the viewer's table it has no totals line: two rows
    // give two lines.
    auto* model = window->reportTable()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "Attack");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "2");

    pane.simpleReportButton()->click();
    EXPECT_EQ(document->simpleReport(), report) << "asked again, the same window comes forward";
    timeline->addRow("Set pieces", Qt::green, false);
    document->refreshTimelineNow(false);
    EXPECT_EQ(model->rowCount(), 3);

    window->close();
    // The document may forget the report a little after the window closes, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return document->simpleReport() == nullptr; }));
}

TEST_F(EventViewerWindowFixture, theToolbarWritesTheTableAsCSVWhoseQuotedFieldsReadBackAndNothingOnceTheDocumentIsGone)
{
    // The name holds a comma and quotation marks. Written without quoting, the comma would split
    // it into two fields and push the count out of column 1.
    const QString awkward = QStringLiteral("Attack, \"wide\"");
    timeline->renameRow(QStringLiteral("Attack"), awkward);
    const auto before = controller()->eventViewer();
    timeline->didChange({});
    ASSERT_TRUE(waitUntil([&] { return controller()->eventViewer() != before; }));

    auto* window = static_cast<EventViewerWindow*>(document->eventViewers().items().at(0).get());
    ASSERT_NE(window->toolbar(), nullptr);
    QStringList items;
    // Actions without an object name are passed over, so the list compares just the named
    // commands, in toolbar order.
    for (QAction* action : window->toolbar()->actions())
        if (!action->objectName().isEmpty())
            items << action->objectName();
    EXPECT_EQ(items, QStringList({ "playButton", "addToPlaylist", "csvExport" }));
    // After them, at the right end, the help button (when the application installs what it opens).
    EXPECT_EQ(window->toolbar()->findChildren<HelpButton*>().size(), HelpButton::hasOpener() ? 1 : 0);
    EXPECT_TRUE(window->addToPlaylist()->isEnabled()) << "a project's viewer adds to its playlists";

    QTemporaryDir folder;
    const QString path = folder.filePath("counts.csv");
    for (QAction* action : window->toolbar()->actions()) {
        if (action->objectName() == QLatin1String("csvExport"))
            action->trigger();
    }
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = csvSavePanel()); }));
    panel->selectFile(path);
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    const CSV read = CSV::read(path);
    ASSERT_EQ(read.data.size(), 3);
    EXPECT_EQ(read.data[0].value(0).toString(), awkward);
    EXPECT_EQ(read.data[0].value(1).toString(), "2");

    // The window outlives its project here; its export then does nothing.
    const auto kept = document->eventViewers().items().at(0);
    // The copy in "kept" shares ownership of the window, which therefore survives the document and
    // can still be asked to export.
    document.reset();
    static_cast<EventViewerWindow*>(kept.get())->exportCSV();
    // Gives a panel 50 ms to appear, so that its absence below means something.
    spinEventLoop(50);
    EXPECT_EQ(csvSavePanel(), nullptr);
}
