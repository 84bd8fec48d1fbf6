// The report designer window: its data-set pop-up over the open projects and stand-alone playlists, the snap
// setting shared by every designer window, the inspector toggle and the plain label; and, end to end, a report made
// from a project's reports panel, programmed on the block canvas, saved and shown in the panel.
#include "app/QorlDocumentController.h"
#include "app/ui/NSToolbarItemToggle.h"
#include "app/ui/ReportWindowController.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportProgrammingView.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "scheme/ui/VariableWindowController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Reads the texts in pop-up order, so one list comparison checks the two fixed entries, the order
// of the documents and any name that appears twice.
QStringList entries(const QComboBox& popUp)
{
    QStringList titles;
    for (int index = 0; index < popUp.count(); ++index)
        titles << popUp.itemText(index);
    return titles;
}

// Open documents of the shared controller for the pop-up, taken out again at the end.
struct OpenDocuments {
    // The shared controller outlives a test, so a document left in it would show up in the next
    // test's pop-up. The tests declare this object before the window, so C++ destroys the window
    // first and these documents are still open at that point. A test may already have removed a
    // document itself, as the first one does with Clips; it is then removed a second time here.
    ~OpenDocuments()
    {
        for (const auto& document : documents)
            DocumentController::shared().removeDocument(document.get());
    }
    // A project comes with its current timeline, as a shown project has one.
    template <typename Kind> std::shared_ptr<Kind> open(const QString& name, bool withTimeline = true)
    {
        auto document = std::make_shared<Kind>();
        document->setDisplayName(name);
        document->setFileType(QString::fromLatin1(Kind::typeName));
        // The branch is dropped at compile time for other kinds, so Kind needs no
        // setCurrentTimeline of its own.
        if constexpr (std::is_same_v<Kind, ProjectDocument>) {
            if (withTimeline)
                document->setCurrentTimeline(QString::fromLatin1(ProjectDocument::defaultTimelineName));
        }
        // Added last, when name, file type and timeline are set, so that whatever reacts to the
        // addition finds a finished document.
        DocumentController::shared().addDocument(document);
        documents.push_back(document);
        return document;
    }
    std::vector<std::shared_ptr<Document>> documents;
};

// The snap setting is stored outside the windows, so it is removed before a test, to start from
// the default, and after it, so that a switch turned off here does not reach later tests.
struct ReportDesignerWindow : ::testing::Test {
    void SetUp() override { Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Report::ReportSnap)); }
    void TearDown() override { Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Report::ReportSnap)); }
};

TEST_F(ReportDesignerWindow, DataSetPopUpListsProjectsAndPlaylistsAndPrefersProjects)
{
    OpenDocuments open;
    ReportDocument report;
    ReportWindowController window(&report);
    QComboBox& popUp = *window.dataSetPopUp();
    // With no project or playlist open, the two fixed entries remain. They hold indexes 0 and 1,
    // so documents start at index 2 in the checks below.
    EXPECT_EQ(entries(popUp), QStringList({ "Select a dataset...", "Open a dataset..." }));

    // A project and a playlist share the name Match on purpose: the name alone cannot tell them
    // apart, which puts the preference for projects to the test.
    const auto project = open.open<ProjectDocument>(QStringLiteral("Match"));
    open.open<PlaylistDocument>(QStringLiteral("Match"));
    const auto clips = open.open<PlaylistDocument>(QStringLiteral("Clips"));
    QTemporaryDir folder;
    clips->setPlaylist(Playlist::initWithPlaylistDocument(
        folder.filePath(QStringLiteral("Clips.Qorlstandaloneplaylist")), QStringLiteral("Clips"), clips.get()));
    // A report is an open document too, but it must not be offered as a data set: Weekly is
    // missing from the list expected below.
    open.open<ReportDocument>(QStringLiteral("Weekly"));
    window.rebuildDataSetMenu();
    EXPECT_EQ(entries(popUp), QStringList({ "Select a dataset...", "Open a dataset...", "Match", "Match", "Clips" }));

    // The playlist's entry of the same name still gives the project.
    popUp.setCurrentIndex(3);
    window.selectTimeline();
    const auto& chosen = window.contentViewController()->timeline();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->timeline(), project->timeline());
    // Compares the pointers: the report and the view controller share one data set object, not two
    // equal ones.
    EXPECT_EQ(report.report()->timeline(), chosen) << "applied to the report";

    window.selectDataSet(QStringLiteral("Clips"));
    ASSERT_TRUE(window.contentViewController()->timeline());
    // Two levels are checked: the data set exists, but the project timeline inside it is null.
    // Code that uses a report's data set must therefore test both before it reads rows.
    EXPECT_FALSE(window.contentViewController()->timeline()->timeline()) << "a playlist's data set";
    EXPECT_TRUE(window.contentViewController()->timeline()->highlightNames().isEmpty());

    // Rebuilding keeps the report's data set but not the choice; a closed document's entry gives none.
    window.rebuildDataSetMenu();
    EXPECT_EQ(popUp.currentIndex(), 0);
    EXPECT_TRUE(report.report()->timeline());
    // The order matters: Clips is chosen while it is open and applied after it has been removed.
    // The document is thus missing when selectTimeline runs, and the report must lose its data set
    // instead of keeping the earlier one.
    popUp.setCurrentIndex(4);
    DocumentController::shared().removeDocument(clips.get());
    window.selectTimeline();
    EXPECT_FALSE(report.report()->timeline());
    // Applies Match again first, because the step before left the report without a data set and
    // the clearing by index 0 would otherwise prove nothing.
    popUp.setCurrentIndex(2);
    window.selectTimeline();
    popUp.setCurrentIndex(0);
    window.selectTimeline();
    EXPECT_FALSE(report.report()->timeline()) << "Select a dataset... clears it";
}

TEST_F(ReportDesignerWindow, OpeningADataSetAddsNoSecondEntry)
{
    OpenDocuments open;
    const auto project = open.open<ProjectDocument>(QStringLiteral("Match"));
    ReportDocument report;
    ReportWindowController window(&report);
    QComboBox& popUp = *window.dataSetPopUp();
    // The project was open before the window was made, so its entry may exist already; the call
    // has to select that entry and apply its timeline to the report without adding another.
    window.openedDataSet(project, true);
    EXPECT_EQ(entries(popUp), QStringList({ "Select a dataset...", "Open a dataset...", "Match" }));
    EXPECT_EQ(popUp.currentText(), "Match");
    ASSERT_TRUE(report.report()->timeline());
    EXPECT_EQ(report.report()->timeline()->timeline(), project->timeline());

    // A newly opened one that the open-documents notice already listed is not listed twice.
    const auto second = open.open<ProjectDocument>(QStringLiteral("Cup final"));
    // The explicit rebuild puts Cup final in the list before openedDataSet is told about it, which
    // is the case where a second entry could appear.
    window.rebuildDataSetMenu();
    window.openedDataSet(second, false);
    EXPECT_EQ(entries(popUp), QStringList({ "Select a dataset...", "Open a dataset...", "Match", "Cup final" }));
    EXPECT_EQ(popUp.currentText(), "Cup final");
    // Another kind changes nothing.
    window.openedDataSet(std::make_shared<ReportDocument>(), false);
    EXPECT_EQ(report.report()->timeline()->timeline(), second->timeline());
    EXPECT_EQ(popUp.count(), 4);
}

// Covers both ways to choose a data set, by name and through openedDataSet. Before either one
// Match is applied, so an empty result shows that the old data set was cleared and not that none
// was ever set.
TEST_F(ReportDesignerWindow, AProjectWithoutACurrentTimelineGivesNoDataSet)
{
    OpenDocuments open;
    open.open<ProjectDocument>(QStringLiteral("Match"));
    const auto unread = open.open<ProjectDocument>(QStringLiteral("Unread"), false);
    ReportDocument report;
    ReportWindowController window(&report);
    window.selectDataSet(QStringLiteral("Match"));
    ASSERT_TRUE(report.report()->timeline());

    window.selectDataSet(QStringLiteral("Unread"));
    EXPECT_FALSE(report.report()->timeline()) << "the earlier data set is not kept either";
    window.selectDataSet(QStringLiteral("Match"));
    window.openedDataSet(unread, true);
    EXPECT_FALSE(report.report()->timeline());
    // The pop-up still names the chosen project although it gave no data set, so its text is no
    // proof that the report has one.
    EXPECT_EQ(window.dataSetPopUp()->currentText(), "Unread");
}

TEST_F(ReportDesignerWindow, SnapStartsOnAndCarriesOverToTheNextWindow)
{
    ReportDocument first;
    ReportWindowController window(&first);
    ReportView* canvas = window.contentViewController()->reportView();
    // SetUp removed the stored setting, so this is the default and not a value left by another
    // test.
    EXPECT_TRUE(canvas->snap()) << "a first-ever window snaps";
    EXPECT_TRUE(window.snapToggle()->state());
    // The switch is labelled with what it switches.
    const auto* snap = qobject_cast<QToolButton*>(window.toolbar()->widgetForAction(window.snapToggle()));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(snap->text(), QStringLiteral("Enable/Disable snap"));
    window.snapToggle()->trigger();
    EXPECT_FALSE(canvas->snap());
    EXPECT_FALSE(window.snapToggle()->state());
    // The fallback passed is true, so a false result can come from nowhere but the stored setting.
    EXPECT_EQ(Preferences::get(QString::fromLatin1(PreferenceIdentifier::Report::ReportSnap), true), QVariant(false));

    ReportDocument second;
    // Made after the switch was turned off, while the first window still exists: the new canvas
    // and its toggle both have to start from the stored value.
    ReportWindowController next(&second);
    EXPECT_FALSE(next.contentViewController()->reportView()->snap());
    EXPECT_FALSE(next.snapToggle()->state());
}

// The toggle has three starting states: hidden, shown with some width, and shown but squeezed to
// nothing. Asking whether the inspector is hidden is not enough, since the third state must widen
// it instead of hiding it.
TEST_F(ReportDesignerWindow, InspectorToggleByWidth)
{
    ReportDocument report;
    ReportWindowController window(&report);
    window.window()->resize(1200, 800);
    window.window()->show();
    QSplitter* split = window.contentViewController()->splitView();
    QWidget* inspector = window.contentViewController()->inspector();
    // The splitter gets its real width from the window's layout, and the 350 points can be
    // measured properly once that has happened.
    ASSERT_TRUE(waitUntil([&] { return split->width() > 1000; }));
    const auto inspectorWidth = [&] {
        // Pending layout events are handled first; without that the sizes could still be those
        // from before the toggle. Index 1 is the inspector's pane.
        QCoreApplication::processEvents();
        return split->sizes().at(1);
    };

    // Hidden: shown and widened to the last 350 points.
    ASSERT_TRUE(inspector->isHidden());
    window.inspectorAction()->trigger();
    EXPECT_FALSE(inspector->isHidden());
    EXPECT_EQ(inspectorWidth(), 350);
    // Shown at 50: hidden.
    split->setSizes({ split->width() - 50, 50 });
    window.inspectorAction()->trigger();
    EXPECT_TRUE(inspector->isHidden());
    // Shown at width 0: stays shown and is widened.
    inspector->show();
    // A pane of width 0 is collapsed but not hidden in Qt's sense, so isHidden() stays false while
    // nothing can be seen. The assertion below makes sure that this state was really reached.
    split->setSizes({ split->width(), 0 });
    ASSERT_EQ(inspectorWidth(), 0);
    window.inspectorAction()->trigger();
    EXPECT_FALSE(inspector->isHidden());
    EXPECT_EQ(inspectorWidth(), 350);
    window.window()->close();
}

TEST_F(ReportDesignerWindow, AddALabelPlacesItAtTheFirstFreeSpotUndoably)
{
    ReportDocument report;
    ReportWindowController window(&report);
    window.addLabelAction()->trigger();
    window.addLabelAction()->trigger();
    QCoreApplication::processEvents();
    const auto& items = report.report()->reportItems();
    ASSERT_EQ(items.size(), 2u);
    // The first label covers y from 10 to 35. The second starts at 45, which is 35 plus a gap of
    // 10, in the same column at x = 10.
    EXPECT_EQ(items[0]->frame(), QRectF(10, 10, 150, 25));
    EXPECT_EQ(items[1]->position(), QPointF(10, 45));
    // Adding an item replaces the selection, so the first label is no longer selected.
    EXPECT_EQ(report.report()->selectedItems(), std::vector { items[1] });
    EXPECT_EQ(report.undoManager()->undoActionName().toStdString(), "add item");
    // The block canvas shows the one selected item.
    EXPECT_EQ(window.contentViewController()->programmingView()->selectedItem(), items[1]);
}

TEST_F(ReportDesignerWindow, VariablesMenuOpensTheReportsOneVariablesWindowOnTheDesigner)
{
    VariableWindowController::install();
    ReportDocument report;
    ReportWindowController window(&report);
    window.window()->show();
    ASSERT_TRUE(window.toolbar()->actions().contains(window.variablesAction()));
    // The command is run twice, each time from a newly made menu that the test owns and deletes.
    // The second run has to reuse the variables window of the first, which the count of one below
    // confirms.
    for (int time = 0; time < 2; ++time) {
        std::unique_ptr<QMenu> menu(window.makeVariablesMenu());
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Show all used variables"));
        menu->actions().front()->trigger();
    }
    // A QPointer turns null when its object is destroyed, so the last check can show that closing
    // the report also destroys the variables window, without touching a dangling pointer.
    const QPointer<QObject> variables = report.variableWindowController();
    ASSERT_TRUE(qobject_cast<VariableWindowController*>(variables.data()));
    EXPECT_EQ(window.window()->findChildren<VariableWindowController*>().size(), 1);
    report.close();
    EXPECT_TRUE(variables.isNull());
}

// Separators are written as "-", so that the grouping of a menu is compared along with its titles.
QStringList reportDesignerMenuTitles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

TEST_F(ReportDesignerWindow, EditAndViewMenusHoldTheItemCommandsWithStandardKeys)
{
    ReportDocument report;
    ReportWindowController window(&report);
    auto* edit = window.window()->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reportDesignerMenuTitles(*edit),
        QStringList({ "Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "Find and Replace…" }));
    // The expected shortcuts are Qt's standard keys and not fixed letters, so the check follows
    // the platform's own bindings.
    const std::pair<const char*, QKeySequence::StandardKey> keys[]
        = { { "cut", QKeySequence::Cut }, { "copy", QKeySequence::Copy }, { "paste", QKeySequence::Paste },
              { "selectAll", QKeySequence::SelectAll }, { "findReplace", QKeySequence::Find } };
    for (const auto& [name, key] : keys) {
        auto* action = window.window()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << name;
    }
    auto* view = window.window()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(reportDesignerMenuTitles(*view), QStringList({ "Device Bounds" }));

    // Select All, then Copy and Paste through the menu: the copies are the selection.
    window.addLabelAction()->trigger();
    window.addLabelAction()->trigger();
    QCoreApplication::processEvents();
    // Adding the labels left just the last one selected, so a selection of two has to come from
    // this command.
    window.window()->findChild<QAction*>(QStringLiteral("selectAll"))->trigger();
    EXPECT_EQ(report.report()->selectedItems().size(), 2u);
    window.window()->findChild<QAction*>(QStringLiteral("copy"))->trigger();
    window.window()->findChild<QAction*>(QStringLiteral("paste"))->trigger();
    QCoreApplication::processEvents();
    // Two labels and their two copies make four items. The selection is again two, and pasting
    // both is named as a single "paste item" action.
    EXPECT_EQ(report.report()->reportItems().size(), 4u);
    EXPECT_EQ(report.report()->selectedItems().size(), 2u);
    EXPECT_EQ(report.undoManager()->undoActionName().toStdString(), "paste item");
    // The clipboard belongs to the application and outlives this window, so it is emptied to keep
    // the copied labels out of later tests.
    QGuiApplication::clipboard()->clear();
}

TEST_F(ReportDesignerWindow, ChartAndShapeMenusListTheirKindsInOrderAndAddThem)
{
    ReportDocument report;
    ReportWindowController window(&report);
    for (QAction* tool :
        { window.chartsAction(), window.shapesAction(), window.imageAction(), window.variableSelectorAction() })
        EXPECT_TRUE(window.toolbar()->actions().contains(tool));
    std::unique_ptr<QMenu> charts(window.makeChartsMenu());
    EXPECT_EQ(reportDesignerMenuTitles(*charts), QStringList({ "Pie", "Bar", "Horizontal bar" }));
    std::unique_ptr<QMenu> shapes(window.makeShapesMenu());
    EXPECT_EQ(reportDesignerMenuTitles(*shapes),
        QStringList({ "Rounded rectangle", "Rectangle", "Oval", "Triangle up", "Triangle right", "Triangle down",
            "Triangle left" }));
    // The menus are never shown; triggering an action is enough to add its item. Index 2 is
    // "Horizontal bar" and index 3 is "Triangle up", as the lists above fix the order.
    charts->actions().at(2)->trigger();
    shapes->actions().at(3)->trigger();
    window.imageAction()->trigger();
    window.variableSelectorAction()->trigger();
    QCoreApplication::processEvents();
    const auto& items = report.report()->reportItems();
    ASSERT_EQ(items.size(), 4u);
    const auto chart = std::dynamic_pointer_cast<ReportItemChart>(items[0]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->chartType(), ReportItemChartType::HorizontalBar);
    // A shape has no class of its own here: it is a label item whose shape() tells the kind, so
    // code that looks for labels by type meets shapes too.
    const auto shape = std::dynamic_pointer_cast<ReportItemLabel>(items[1]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape(), ReportItemShapeType::TriangleUp);
    EXPECT_EQ(items[2]->type(), ReportItemType::image);
    EXPECT_EQ(items[3]->type(), ReportItemType::variableSelector);
    EXPECT_EQ(report.report()->selectedItems(), std::vector { items[3] });
}

} // namespace
