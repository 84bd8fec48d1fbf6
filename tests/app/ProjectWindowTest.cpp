/*
 * Drives a saved project in its real window through the panes, the toolbar, the close questions,
 * the menus and the placing of further windows. The fixture saves a document into a temporary
 * folder, shows it and routes alerts through one test responder, which records each text and
 * passes the alert to the answer the test has chosen. Tests then act on the controller, the
 * content view or the document and compare what the others report, since the three share one
 * project state. Much of that state changes from the event loop, so results are awaited with
 * waitUntil, while things that must not happen are given a short spin of the loop first. TearDown
 * removes the responder before it closes the document.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/TimelineSorting.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "scheme/ui/ToolView.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineLoadingState.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/VideoPane.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A project saved into a temporary folder and shown in its window, as the new-project command leaves it.
// Every alert is answered by `answer` once it is on screen.
struct ProjectWindow : ::testing::Test {
    // Qt deletes this folder when the fixture is destroyed, which is after TearDown has closed and
    // released the document that lives in it.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    // Empty until a test sets it. An alert that comes up meanwhile is still recorded and handed to
    // failIfLeftOpen, but no button is pressed for it here.
    std::function<void(SkinnedAlert&)> answer;
    // Filled in the order the alerts appear, so its size is also the number of questions asked.
    // The closing tests rely on that to tell one question from two.
    QStringList alertTexts;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Installed before the first save, so that an alert raised by the save itself is recorded
        // too. The lambda holds the fixture's address, which is why TearDown has to take it out
        // again.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
        });
        document = std::make_shared<ProjectDocument>();
        bool saved = false;
        // The callback sets the flag on failure as well, so the wait below ends at once and the
        // error is reported by the expectation instead of by a timeout. The error is read only in
        // the failure message, which gtest evaluates when an error is present.
        document->saveAs(packagePath(), [&](const std::optional<Error>& error) {
            EXPECT_FALSE(error) << error->localizedDescription().toStdString();
            saved = true;
        });
        ASSERT_TRUE(waitUntil([&] { return saved; }));
        document->makeWindowControllers();
        document->showWindows();
        // The window controller has to exist here, because content() uses it without a null check.
        ASSERT_NE(controller(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
    }

    // Runs after a failed SetUp as well, so the document may still be null at this point.
    void TearDown() override
    {
        // Comes first because closing the document may still raise alerts, and the responder would
        // act on a fixture that is being taken down.
        SkinnedAlert::setTestResponder({});
        // Tests that closed the window themselves arrive here with the document already closing,
        // and it is not closed a second time.
        if (document && !document->isClosing())
            document->close();
        // Work posted by the close runs while the document still exists. The second spin, after
        // the reset, does the same for what its release leaves in the queue.
        spinEventLoop(10);
        document.reset();
        spinEventLoop(10);
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Match.Qorlproject")); }
    MainWindowController* controller() const { return SkinnedProjectWindows::mainWindowController(*document); }
    // Looked up afresh on each call and null once the project has no window controller. Tests that
    // close the window therefore check it before they ask for its visibility.
    QMainWindow* window() const { return controller() ? controller()->mainWindow() : nullptr; }
    AnalyserViewController* content() const { return controller()->contentViewController(); }

    // The buttons of the close question, as the tests below use them, are 0 to save, 1 to close
    // without saving and 2 to cancel.
    void answerWithButton(int index)
    {
        answer = [index](SkinnedAlert& alert) {
            // The press waits for the next turn of the event loop, so the responder has returned
            // before the alert is answered. With the alert as the timer's context, the press is
            // dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        };
    }
    // An undoable edit: the project counts as edited afterwards.
    void editTimeline()
    {
        document->timeline()->addRow(QStringLiteral("Goal"), Qt::red, false);
        // The edited state is awaited because it need not be set when addRow returns. A failed
        // ASSERT leaves this helper alone, and the calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return document->isDocumentEdited(); }));
    }
};

TEST_F(ProjectWindow, newProjectShowsItsFourPanesByName)
{
    EXPECT_TRUE(QFileInfo(packagePath()).isDir());
    EXPECT_TRUE(window()->windowTitle().startsWith(QStringLiteral("Match")));
    EXPECT_EQ(window()->centralWidget(), content());

    struct Expected {
        PaneContainer* pane;
        const char* name;
        const char* title; // shown while the pane is empty
    };
    const Expected panes[] = {
        { content()->videoPane(), "videoPane", nullptr },
        { content()->toolPane(), "toolPane", nullptr },
        { content()->timelinePane(), "timelinePane", nullptr },
        { content()->reportPane(), "reportPane", nullptr },
    };
    for (const auto& expected : panes) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(expected.pane, nullptr);
        // The object names matter beyond this test, because a pane's placeholder label is found
        // under the pane's name with ".placeholder" added, such as "toolPane.placeholder".
        EXPECT_EQ(expected.pane->objectName(), expected.name);
        EXPECT_TRUE(expected.pane->isVisible());
        EXPECT_GT(expected.pane->width(), 0);
        EXPECT_GT(expected.pane->height(), 0);
        if (!expected.title)
            continue;
        auto* placeholder = expected.pane->findChild<QLabel*>(expected.pane->objectName() + ".placeholder");
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->text(), expected.title);
        EXPECT_TRUE(placeholder->isVisible());
    }
    // The main video fills its pane and is found through the project, as every pane is.
    auto* video = qobject_cast<VideoViewController*>(content()->videoPane()->content());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    // The lookup by class name and the typed accessor must lead to the same object. The
    // static_cast turns the controller into its VideoPane base before the pointers are compared.
    EXPECT_EQ(document->viewController(QStringLiteral("Quorlane.VideoViewController")), video);
    EXPECT_EQ(document->videoPane(), static_cast<VideoPane*>(video));
    auto* timeline = qobject_cast<TimelineViewController*>(content()->timelinePane()->content());
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(document->viewController(QStringLiteral("Quorlane.TimelineViewController")), timeline);
    EXPECT_EQ(document->timelinePane(), static_cast<TimelinePane*>(timeline));
    EXPECT_NE(qobject_cast<ToolView*>(content()->toolPane()->toolView()), nullptr);

    // Video and tools above, timeline and reports below.
    EXPECT_LT(content()->videoPane()->mapTo(window(), QPoint()).y(),
        content()->timelinePane()->mapTo(window(), QPoint()).y());
    // mapTo with an empty point gives a pane's top left corner in window coordinates, so panes
    // that sit in different splitters can be compared directly.
    EXPECT_LT(content()->timelinePane()->mapTo(window(), QPoint()).x(),
        content()->reportPane()->mapTo(window(), QPoint()).x());

    // Rendering the window also runs the paint code of the widgets in it, so a pane that cannot
    // draw itself fails here without anybody looking at a screen.
    const QImage picture = window()->grab().toImage();
    EXPECT_EQ(picture.size(), window()->size());
}

TEST_F(ProjectWindow, contentPlugsIntoItsPaneAndThePanesFindEachOtherThroughTheProject)
{
    // A feature hands its view to the pane; the pane's name makes way for it.
    auto* toolView = new QWidget;
    // The pane takes the view into its own widget tree, which is why the test makes it with a
    // plain new and leaves its deletion to the pane.
    content()->toolPane()->setToolView(toolView);
    EXPECT_EQ(content()->toolPane()->toolView(), toolView);
    EXPECT_FALSE(content()->toolPane()->findChild<QLabel*>("toolPane.placeholder")->isVisible());
    EXPECT_TRUE(toolView->isVisible());

    EXPECT_EQ(SkinnedProjectWindows::mainWindowController(*document), controller());
    EXPECT_EQ(document->windowForSheet(), window());
    EXPECT_EQ(SkinnedProjectWindows::toolViewControllerPane(*document), content()->toolPane());
    EXPECT_EQ(document->toolView(), toolView);
    // The tool pane is the view controller registered under this name, while toolView() on the
    // document gives the widget currently plugged into that pane.
    EXPECT_EQ(document->viewController(QStringLiteral("Quorlane.ToolViewController")), content()->toolPane());
    EXPECT_EQ(document->viewController(QStringLiteral("AnalyserViewController")), nullptr)
        << "the content itself is not one of its descendants";
    QWidget* reports = content()->reportPane()->content();
    ASSERT_NE(qobject_cast<ReportAnalyserViewController*>(reports), nullptr);
    EXPECT_EQ(document->viewController(QStringLiteral("Quorlane.ReportAnalyserViewController")), reports);
    EXPECT_EQ(document->reportPane(), reports);

    // A new view replaces the old one, which leaves the window's tree.
    QPointer<QWidget> old = toolView;
    auto* replacement = new QWidget;
    // Setting a view while another is in place must put the old one up for deletion, or replaced
    // views would pile up inside the window.
    content()->toolPane()->setToolView(replacement);
    EXPECT_EQ(document->toolView(), replacement);
    // Widgets given to deleteLater are destroyed when a deferred delete event is delivered.
    // Sending those events by hand makes it happen now, and the QPointer turns null as soon as the
    // old view is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    // Null is a valid argument that empties the pane, and the label with the pane's name has to
    // come back.
    content()->toolPane()->setToolView(nullptr);
    EXPECT_TRUE(content()->toolPane()->findChild<QLabel*>("toolPane.placeholder")->isVisible());
}

TEST_F(ProjectWindow, windowForSheetIsNullForAProjectReadForExternalUse)
{
    // The window is still on screen here, so the null below comes from the flag and not from a
    // missing window. Clearing the flag is enough to get the same window back.
    document->setLoadingForExternalUse(true);
    EXPECT_EQ(document->windowForSheet(), nullptr);
    document->setLoadingForExternalUse(false);
    EXPECT_EQ(document->windowForSheet(), window());
}

TEST_F(ProjectWindow, toolbarHasItsTwelveItemsAndEachWindowItsOwnSeparator)
{
    const QStringList identifiers = controller()->toolbarDefaultItemIdentifiers();
    // An ASSERT, since the checks below index into the list and would read past the end of a
    // shorter one.
    ASSERT_EQ(identifiers.size(), 12);
    EXPECT_EQ(identifiers[0], "showVideo");
    EXPECT_TRUE(identifiers[2].startsWith(QStringLiteral("Quorlane.mainViewSplit.")));
    EXPECT_EQ(identifiers[2], controller()->mainViewSplit());
    // This takes positions 4 to 7, and mid(9) below takes 9 to 11. Together with 0 and 2 that pins
    // nine of the twelve, and 1, 3 and 8 are covered by the loop alone.
    EXPECT_EQ(identifiers.mid(4, 4),
        QStringList({ "highlightschemesToolbarItem", "playlistsToolbarItem", "reportsToolbarItem",
            "timelineEventViewer" }));
    EXPECT_EQ(identifiers.mid(9), QStringList({ "videoStatesToolbarItem", "showToolview", "toggleTop" }));
    EXPECT_TRUE(controller()->toolbarSelectableItemIdentifiers().isEmpty());
    EXPECT_FALSE(controller()->toolbar()->isMovable());
    for (const QString& identifier : identifiers) {
        // A flexible space is laid out by the toolbar and has no action of its own to look up. The
        // other identifiers must each resolve to an item.
        if (identifier != QLatin1String("NSToolbarFlexibleSpaceItem")) {
            EXPECT_NE(controller()->toolbarItem(identifier), nullptr) << identifier.toStdString();
        }
    }

    // This project is neither saved nor shown, because making the window controllers is enough to
    // give it a toolbar identifier. Two windows with the same separator identifier could not be
    // told apart.
    auto other = std::make_shared<ProjectDocument>();
    other->makeWindowControllers();
    ASSERT_NE(SkinnedProjectWindows::mainWindowController(*other), nullptr);
    EXPECT_NE(SkinnedProjectWindows::mainWindowController(*other)->mainViewSplit(), controller()->mainViewSplit());
    other->close();
}

TEST_F(ProjectWindow, trackingSeparatorFollowsTheTopDivider)
{
    // A fixed size leaves room for both divider positions tried below, 400 and 700.
    window()->resize(1200, 800);
    QSplitter* split = content()->topSplitView();
    // Both positions are read again at each call and in window coordinates, because the separator
    // sits in the toolbar and the divider in the content, under different parents.
    const auto separatorX = [&] {
        QWidget* separator
            = controller()->toolbar()->widgetForAction(controller()->toolbarItem(controller()->mainViewSplit()));
        return separator->mapTo(window(), QPoint()).x();
    };
    // QSplitter keeps handle 0 hidden, so the divider between the first and the second pane is
    // handle 1.
    const auto dividerX = [&] { return split->handle(1)->mapTo(window(), QPoint()).x(); };
    for (const int left : { 400, 700 }) {
        // The two sizes and the handle have to add up to the splitter's width. With a width of
        // 1200 and a handle of 4, a left side of 400 leaves 796 for the right.
        split->setSizes({ left, split->width() - split->handleWidth() - left });
        // The toolbar may follow the divider a little later, so the match is awaited, and it may
        // be off by up to the width of the handle.
        ASSERT_TRUE(waitUntil([&] { return std::abs(separatorX() - dividerX()) <= split->handleWidth(); }))
            << "separator at " << separatorX() << ", divider at " << dividerX();
    }
}

// --- panes and areas

struct PaneState {
    bool video = true, tool = true, timeline = true, report = true, top = true, bottom = true;
};

// Uses isHidden and not isVisible, because a pane that is itself shown inside a hidden area is not
// visible but still counts as shown here. The values are listed in the order of PaneState's
// fields.
PaneState stateOf(AnalyserViewController& view)
{
    return { !view.videoPane()->isHidden(), !view.toolPane()->isHidden(), !view.timelinePane()->isHidden(),
        !view.reportPane()->isHidden(), !view.topSplitView()->isHidden(), !view.bottomSplitView()->isHidden() };
}

// Each section starts from the state the one before it left behind, so the order of the toggles is
// part of the test.
TEST_F(ProjectWindow, paneTogglesNeverLeaveASplitEmptyAndKeepTheTimelineFlag)
{
    AnalyserViewController& view = *content();
    // A reference to the live timeline, so each isHidden() below reads the current flag. The flag
    // is kept on the timeline itself and has to agree with the pane.
    const auto& timeline = *document->timeline();

    // Tool pane hidden: hiding the video shows the tools in the same step.
    view.toggleToolPane();
    EXPECT_TRUE(view.toolPane()->isHidden());
    // The tools are already hidden, so hiding the video too would leave the top splitter with
    // nothing in it.
    view.toggleVideoPane();
    auto state = stateOf(view);
    EXPECT_FALSE(state.video);
    EXPECT_TRUE(state.tool);
    // The tools stay as they are when the video returns, so both top panes are shown again before
    // the bottom ones are tried.
    view.toggleVideoPane();
    EXPECT_TRUE(stateOf(view).video);

    // Timeline hidden, report visible: hiding the report brings the timeline back.
    view.toggleTimelinePane();
    EXPECT_TRUE(view.timelinePane()->isHidden());
    EXPECT_TRUE(timeline.isHidden());
    // The timeline is the bottom splitter's other pane, so it returns together with its flag on
    // the model.
    view.toggleReportPane();
    state = stateOf(view);
    EXPECT_FALSE(state.report);
    EXPECT_TRUE(state.timeline);
    EXPECT_FALSE(timeline.isHidden());

    // Bottom area hidden and timeline hidden: the toggle shows both.
    view.toggleReportPane();
    // The report was shown again just before. Hiding the timeline now leaves the bottom area with
    // a visible pane, and nothing has to be brought back.
    view.toggleTimelinePane();
    EXPECT_TRUE(timeline.isHidden());
    view.toggleBottomArea();
    EXPECT_FALSE(stateOf(view).bottom);
    // Showing the timeline inside an area that stays hidden would have no visible effect, so the
    // one toggle has to undo both.
    view.toggleTimelinePane();
    state = stateOf(view);
    EXPECT_TRUE(state.bottom);
    EXPECT_TRUE(state.timeline);
    EXPECT_FALSE(timeline.isHidden());
}

TEST_F(ProjectWindow, aPaneThatReappearsPutsItsDividerInTheMiddle)
{
    window()->resize(1200, 800);
    // The resize has to reach the splitter before its width is read, or the middle would be worked
    // out from the old size.
    spinEventLoop(20);
    AnalyserViewController& view = *content();
    QSplitter* split = view.topSplitView();
    // Half the splitter less half the handle. With a width of 1200 and a handle of 4 this gives
    // 598, and 598 + 4 + 598 fills the width again.
    const int middle = split->width() / 2 - split->handleWidth() / 2;

    // Dragged to zero width: counts as hidden, its toggle shows it in the middle.
    split->setSizes({ split->width(), 0 });
    // The pane is collapsed but not hidden in Qt's sense, so the toggle has to look at its size as
    // well to know that it should show the pane.
    ASSERT_EQ(split->sizes()[1], 0);
    view.toggleToolPane();
    EXPECT_FALSE(view.toolPane()->isHidden());
    EXPECT_NEAR(split->sizes()[0], middle, 2);

    // Hidden and shown again: back in the middle whatever width it had.
    split->setSizes({ 900, split->width() - split->handleWidth() - 900 });
    // The pane has a width this time, so the same toggle hides it, and the next call shows it
    // again in the middle and not at 900.
    view.toggleToolPane();
    EXPECT_TRUE(view.toolPane()->isHidden());
    view.toggleToolPane();
    EXPECT_NEAR(split->sizes()[0], middle, 2);

    // With the top area hidden, the video toggle shows area and pane and moves no divider.
    split->setSizes({ 300, split->width() - split->handleWidth() - 300 });
    view.toggleTopArea();
    EXPECT_TRUE(view.topSplitView()->isHidden());
    // The video pane was not hidden on its own, only its area was. The toggle therefore brings the
    // area back and leaves the divider at 300, since no pane reappears within the splitter.
    view.toggleVideoPane();
    EXPECT_FALSE(view.topSplitView()->isHidden());
    EXPECT_FALSE(view.videoPane()->isHidden());
    EXPECT_NEAR(split->sizes()[0], 300, 2);
}

TEST_F(ProjectWindow, areaTogglesNeverHideBothAreas)
{
    AnalyserViewController& view = *content();
    // Despite its name the call works as a toggle. The first one hides the visible bottom area and
    // the second one shows it again.
    view.showBottom();
    EXPECT_FALSE(stateOf(view).bottom);
    EXPECT_TRUE(stateOf(view).top);
    view.showBottom();
    EXPECT_TRUE(stateOf(view).bottom);

    // With the bottom hidden, the top is the last area left, which sets up the case in the next
    // line.
    view.toggleBottomArea();
    view.toggleTopArea(); // the top goes, the bottom comes back first
    auto state = stateOf(view);
    EXPECT_FALSE(state.top);
    EXPECT_TRUE(state.bottom);
    // The bottom is visible now, so this call has nothing to rescue and simply shows the top
    // again.
    view.toggleTopArea();
    EXPECT_TRUE(stateOf(view).top);
}

// --- closing

TEST_F(ProjectWindow, unchangedProjectClosesWithoutAQuestion)
{
    window()->close();
    // Closing is awaited, as the window's close event need not have finished the document when
    // close() returns.
    EXPECT_TRUE(waitUntil([&] { return document->isClosing(); }));
    EXPECT_TRUE(alertTexts.isEmpty());
    // The window may be hidden or already gone after the close, and both count as closed.
    EXPECT_FALSE(window() && window()->isVisible());
}

TEST_F(ProjectWindow, closingAnEditedProjectAsksAndCancelKeepsItOpen)
{
    editTimeline();
    answerWithButton(2);
    window()->close();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_TRUE(alertTexts[0].contains(QStringLiteral("Match")));
    // Gives a close that went ahead in spite of the cancel time to show itself before the state is
    // read.
    spinEventLoop(50);
    EXPECT_FALSE(document->isClosing());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(ProjectWindow, dontSaveClosesWithoutWritingTheEditAndNothingSavesWhileItAsks)
{
    const QDir package(packagePath());
    // Takes a picture of the package's top-level files as name, modification time in milliseconds
    // and content. The time is included so that a file rewritten with the same bytes is noticed
    // too. Subfolders are left out.
    const auto contents = [&package] {
        QStringList all;
        for (const QString& name : package.entryList(QDir::Files)) {
            QFile file(package.filePath(name));
            all << name + QLatin1Char('=') + QString::number(QFileInfo(file).lastModified().toMSecsSinceEpoch());
            if (file.open(QIODevice::ReadOnly))
                all << QString::fromUtf8(file.readAll());
        }
        return all;
    };
    const QStringList before = contents();
    // An autosave due while the question is open waits for the answer.
    document->setAutosaveDelayMs(20);
    editTimeline();
    // The answer comes 300 ms after the question, while an autosave falls due 20 ms after the
    // edit. The question is therefore open long after the autosave would have run.
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(300, &alert, [&alert] { alert.pressButton(1); }); };
    window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->isClosing() && !(window() && window()->isVisible()); }));
    spinEventLoop(300); // a second question or an autosave would be on its way
    EXPECT_EQ(alertTexts.size(), 1);
    // Joined into one string each, so that a failure prints a readable comparison of the two
    // package states.
    EXPECT_EQ(contents().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(window() && window()->isVisible());
}

TEST_F(ProjectWindow, saveWritesTheEditAndCloses)
{
    editTimeline();
    answerWithButton(0);
    window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->isClosing(); }));
    EXPECT_FALSE(document->isDocumentEdited());

    // A second document reads the package from disk, so the row it finds was really written and is
    // not merely left in the first document's memory.
    auto reopened = std::make_shared<ProjectDocument>();
    // readFromUrl returns an error if there is one, so a false result means success. The rows
    // arrive later than this call returns, hence the wait for the row by name.
    ASSERT_FALSE(reopened->readFromUrl(packagePath(), QString::fromLatin1(ProjectDocument::typeName)));
    ASSERT_TRUE(waitUntil([&] { return reopened->timeline()->rowNamed(QStringLiteral("Goal")) != nullptr; }));
    reopened->close();
}

TEST_F(ProjectWindow, aCopyOrMoveRefusesTheCloseBeforeALoadingTimeline)
{
    // Both reasons to refuse are set at once. The text of the single alert then shows which one is
    // checked first.
    document->projectAngles().setCopyingOrMoveing(true);
    document->timelineLoadingState().setTimelineIsLoading();
    answerWithButton(0);
    window()->close();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_EQ(alertTexts[0], "There is still a copy/move in progress. Please wait for this to finish!");
    // The message about the loading timeline would follow within this time if the two checks did
    // not stop at the first refusal.
    spinEventLoop(50);
    EXPECT_EQ(alertTexts.size(), 1);
    EXPECT_FALSE(document->isClosing());
    // Both states are cleared again, so that TearDown closes a project with nothing in progress.
    document->projectAngles().setCopyingOrMoveing(false);
    document->timelineLoadingState().timelineLoadingFinished();
}

TEST_F(ProjectWindow, aLoadingTimelineRefusesTheCloseWithAMessage)
{
    document->timelineLoadingState().setTimelineIsLoading();
    answerWithButton(0);
    window()->close();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_EQ(alertTexts[0], "There is still a timeline loading. Please wait for this to finish!");
    spinEventLoop(50);
    EXPECT_FALSE(document->isClosing());
    EXPECT_TRUE(window()->isVisible());
    // Ends the loading state the test began, before TearDown closes the document.
    document->timelineLoadingState().timelineLoadingFinished();
}

// --- menu and hub

TEST_F(ProjectWindow, menuShowsTheProjectsSortingModeAndSport)
{
    QMenuBar* bar = window()->menuBar();
    // Finds a menu item by its "tag" property, through submenus as well. The validity check
    // matters because a missing property converts to 0, which would make untagged items look like
    // items with tag 0.
    const auto itemWithTag = [&](int tag) -> QAction* {
        for (QAction* item : bar->findChildren<QAction*>()) {
            if (item->property("tag").isValid() && item->property("tag").toInt() == tag)
                return item;
        }
        return nullptr;
    };
    document->setSorting(TimelineSorting::colorAsc);
    // The menu is brought up to date explicitly before its checks are read, here and after the
    // later changes to the capture mode and the sport.
    controller()->refreshMenuStates();
    // The sort orders occupy tags 900 to 904 and exactly one may be checked. Of these, 903 stands
    // for colorAsc, 902 for nameDesc and 900 for manual, as the steps further down show.
    for (int tag = 900; tag <= 904; ++tag) {
        ASSERT_NE(itemWithTag(tag), nullptr) << tag;
        EXPECT_EQ(itemWithTag(tag)->isChecked(), tag == 903) << tag;
    }
    ASSERT_NE(itemWithTag(1), nullptr);
    // The item names the mode it would switch to, so it reads "Capture mode" while the project is
    // not capturing and "Playback mode" while it is.
    EXPECT_EQ(itemWithTag(1)->text(), "Capture mode");
    document->setCaptureMode(true);
    controller()->refreshMenuStates();
    EXPECT_EQ(itemWithTag(1)->text(), "Playback mode");
    document->setCaptureMode(false);

    // The sport menu: a detection run, the sports shown by name and identified by raw value, the request; the
    // project's sport checked.
    QAction* sport = itemWithTag(700);
    ASSERT_NE(sport, nullptr);
    ASSERT_NE(sport->menu(), nullptr);
    document->setDetectedSport(SportDetectorType::FieldHockey, 1, 0.7);
    controller()->refreshMenuStates();
    QStringList titles;
    QStringList identifiers;
    for (QAction* item : sport->menu()->actions()) {
        // Separators are kept as "-" so that list positions match menu positions. The 20 entries
        // are the detection run, a separator, 16 sports at 2 to 17, a separator and the request.
        titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        identifiers << item->objectName();
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        // The check mark is compared through the object name, which carries the raw value. The
        // visible title can differ from it, as "Waterpolo" and "Water Polo" below do.
        EXPECT_EQ(item->isChecked(), item->objectName() == "Field Hockey") << item->text().toStdString();
    }
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles[0], "Run detection...");
    EXPECT_EQ(identifiers[0], "");
    EXPECT_EQ(titles[1], "-");
    EXPECT_EQ(titles[2], "Default");
    EXPECT_EQ(titles[5], "Field Hockey");
    EXPECT_EQ(titles[17], "Waterpolo");
    EXPECT_EQ(identifiers[17], "Water Polo");
    EXPECT_EQ(titles[18], "-");
    EXPECT_EQ(titles[19], "Request new sport");
    EXPECT_EQ(identifiers[19], "requestSport");
    document->setDetectedSport(SportDetectorType::Default, 0, 0);

    // Choosing a sort order from the menu sorts the rows and marks the project edited.
    for (const char* name : { "b", "c", "a" })
        document->timeline()->addRow(QString::fromLatin1(name), Qt::red, false);
    // The rows were added as b, c, a and the project is still set to sort by colour, so c, b, a
    // can only come from this choice.
    itemWithTag(902)->trigger();
    EXPECT_EQ(document->sorting(), TimelineSorting::nameDesc);
    QStringList names;
    for (const auto& row : document->timeline()->storedRows())
        names << row->name();
    EXPECT_EQ(names, QStringList({ "c", "b", "a" }));
    EXPECT_TRUE(itemWithTag(902)->isChecked());
    EXPECT_TRUE(document->isDocumentEdited());

    // A row moved by hand makes the order manual.
    ASSERT_TRUE(document->timeline()->moveRow(document->timeline()->storedRows().back(), 0));
    EXPECT_EQ(document->sorting(), TimelineSorting::manual);
    // No refresh is called this time. The menu has to follow the change of order by itself, which
    // may take a turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return itemWithTag(900)->isChecked(); }));

    // Find and Replace opens the timeline pane's panel.
    auto* pane = qobject_cast<TimelineViewController*>(content()->timelinePane()->content());
    ASSERT_NE(pane, nullptr);
    QAction* findReplace = bar->findChild<QAction*>(QStringLiteral("findReplace"));
    ASSERT_NE(findReplace, nullptr);
    findReplace->trigger();
    ASSERT_NE(pane->searchReplacePanel(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return pane->searchReplacePanel()->isVisible(); }));
    // The panel is a window of its own and is closed here, so that it does not stay open into
    // TearDown.
    pane->searchReplacePanel()->close();
}

TEST_F(ProjectWindow, captureModeNamesTheCaptureAfterTheProjectAndClearsTheVideoState)
{
    // Set to ok first, so that the none found below is an effect of entering capture mode and not
    // simply the starting value.
    controller()->setVideoState(MainWindowController::VideoState::ok);
    document->setCaptureMode(true);
    EXPECT_EQ(controller()->videoState(), MainWindowController::VideoState::none);
    ASSERT_TRUE(document->captureName().has_value());
    // The name is the project's name, a space, the date with hyphens and the time with dots, as in
    // 15.04.05. The anchors at both ends rule out a file extension or any other addition.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Match \\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}$"))
                    .match(*document->captureName())
                    .hasMatch())
        << document->captureName()->toStdString();
    // The project mode follows the capture flag in both directions, live while it is set and post
    // once it is cleared. The capture name exists just as long.
    EXPECT_EQ(document->projectMode(), ProjectMode::live);
    document->setCaptureMode(false);
    EXPECT_FALSE(document->captureName().has_value());
    EXPECT_EQ(document->projectMode(), ProjectMode::post);
}

TEST_F(ProjectWindow, subtitleNamesTheDetectedSport)
{
    // With no sport detected yet, a refresh must leave the subtitle empty. Without this step the
    // later wait could be satisfied by a subtitle that had been there from the start.
    controller()->refreshTouchBar();
    spinEventLoop(10);
    EXPECT_TRUE(controller()->subtitle().isEmpty());
    document->setDetectedSport(SportDetectorType::Handball, 1, 0.9);
    controller()->refreshTouchBar();
    ASSERT_TRUE(waitUntil([&] { return !controller()->subtitle().isEmpty(); }));
    // Compared with the localized name and not a fixed text, so the test holds in whatever
    // language the application runs.
    EXPECT_EQ(controller()->subtitle(), localizedName(SportDetectorType::Handball));
    EXPECT_TRUE(window()->windowTitle().contains(controller()->subtitle()));
}

TEST_F(ProjectWindow, timelineEditRefreshesThroughTheProject)
{
    int changes = 0;
    // Passing the timeline as the object limits the count to its own notifications, so changes to
    // another timeline would not be counted.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::timelineChanged, document->timeline().get(), [&](const Notification&) { ++changes; });
    auto row = document->timeline()->addRow(QStringLiteral("Goal"), Qt::red, false);
    auto highlight = row->addHighlight(std::make_shared<Highlight>(row, 10, 20));
    ASSERT_NE(highlight, nullptr);
    highlight->editComment(QStringLiteral("far post"));
    // One notification is enough, because several quick edits may be gathered into a single one.
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
    // The observer refers to a local counter, so it has to be gone before this function returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace

namespace {

// A second saved project shown in its window.
std::shared_ptr<ProjectDocument> showSecondProject(const QString& path)
{
    auto second = std::make_shared<ProjectDocument>();
    // An EXPECT, because gtest's ASSERT returns without a value and cannot be used in a function
    // that returns one. The caller gets a document whose window may still be on its way and has to
    // close it.
    EXPECT_FALSE(projecttest::saveAs(*second, path));
    second->makeWindowControllers();
    second->showWindows();
    return second;
}

} // namespace

TEST_F(ProjectWindow, aSecondWindowIsCascadedAndEveryWindowStaysInsideTheScreen)
{
    const QRect area = window()->screen()->availableGeometry();
    // Leaves space to the right of and below the first window, so the second can be moved away
    // from it and still fit on the screen.
    window()->setGeometry(area.left() + 40, area.top() + 40, 700, 450);
    spinEventLoop(20);
    auto second = showSecondProject(folder.filePath(QStringLiteral("Second.Qorlproject")));
    QMainWindow* other = SkinnedProjectWindows::mainWindowController(*second)->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return other->isVisible(); }));
    // manhattanLength adds the horizontal and the vertical distance, so a shift of 10 pixels each
    // way already gives the 20 required.
    EXPECT_GE((other->geometry().topLeft() - window()->geometry().topLeft()).manhattanLength(), 20)
        << "not exactly on top of the first";
    EXPECT_TRUE(area.contains(other->geometry())) << "inside the available area";
    second->close();

    // A frame kept from a larger screen: the bottom would lie off this one.
    window()->setGeometry(area.left() + 10, area.bottom() - 120, 700, 450);
    // The first window now starts 120 pixels above the bottom of the area and is 450 high, so
    // about 330 pixels of it hang below. A window that took over this frame unchanged would fail
    // the check that follows.
    spinEventLoop(20);
    auto third = showSecondProject(folder.filePath(QStringLiteral("Third.Qorlproject")));
    QMainWindow* low = SkinnedProjectWindows::mainWindowController(*third)->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return low->isVisible(); }));
    EXPECT_TRUE(area.contains(low->geometry())) << "the restored frame is moved inside";
    third->close();
    spinEventLoop(20);
}

TEST_F(ProjectWindow, theWindowMenuListsTheOpenWindows)
{
    auto second = showSecondProject(folder.filePath(QStringLiteral("Second.Qorlproject")));
    QMainWindow* other = SkinnedProjectWindows::mainWindowController(*second)->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return other->isVisible(); }));
    auto* menu = window()->menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu"));
    ASSERT_NE(menu, nullptr);
    // Emitted by hand because the menu is not opened in this test, and its list of windows is
    // brought up to date on this signal.
    emit menu->aboutToShow();
    QStringList titles;
    for (QAction* item : menu->actions()) {
        // The menu holds other commands too, and the object name separates the window entries from
        // them.
        if (item->objectName() == QLatin1String("windowItem"))
            titles << item->text();
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Match"))) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Second"))) << titles.join('|').toStdString();
    second->close();
    spinEventLoop(20);
}
