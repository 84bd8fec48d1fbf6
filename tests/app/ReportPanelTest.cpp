// The reports panel of the project window on real report files: reading the plain and read-only forms, the tabs,
// the menu, closing, the canvas's sizing and clicks that play highlights, reopening and dropping reports.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/ApplicationTermination.h"
#include "platform/DocumentController.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PropertyList.h"
#include "reports/ReportFile.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "reports/ui/ReportChartView.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include <cmath>

namespace {

// A label counting the highlights of one row, over the given frame.
std::shared_ptr<ReportItemLabel> countingLabel(const QString& row, QRectF frame)
{
    auto label = emptyLabel();
    label->setStringValueResult(true);
    label->setBackgroundColor(QColor(20, 70, 140));
    label->setShape(ReportItemShapeType::RoundedRect);
    label->setPosition(frame.topLeft());
    label->setSize(frame.size());
    label->setFontSize(18);
    // The blocks form the chain Timeline, Highlights of the row, EndPoint. Its result is what the
    // label shows, because the string value was marked as a result above; a title with fixed text
    // passes false there.
    const auto start = addBlock(label, VPType::Timeline);
    const auto rows = addBlock(label, VPType::Highlights, named(row));
    link(start, rows);
    link(rows, addBlock(label, VPType::EndPoint));
    return label;
}

// Gives the bytes as a report file would hold them. When the report cannot be serialised the
// result is empty, and loading such a file ends in the alert for an empty document.
QByteArray reportBytes(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    const auto data = reportWith(items)->data();
    return data ? *data : QByteArray();
}

// Qt leaves a separator's text empty, so it is written as a dash to make its place in the expected
// lists visible.
QStringList actionTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// A project with two video angles, tagged Goal and Shot, in its window; alerts are recorded and dismissed.
struct ReportPanel : SubVideoWindows {
    // Texts of the alerts in the order in which they came up. Many tests end by checking that the
    // list is empty, which turns an unexpected message into a failure.
    QStringList alerts;

    void SetUp() override
    {
        SubVideoWindows::SetUp();
        // A skip or fatal failure inside the base set-up returns from that function alone, so it
        // has to be checked here before the rows and the document are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            // The press is put off to the next turn of the event loop, so the responder returns
            // before the alert is dismissed. With the alert as context, the press is dropped if
            // the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        // Goal gets three highlights, at 1 to 2, 4 to 5 and 7 to 8, and Shot below gets one, at 10
        // to 12. The tests count on these numbers, and on the highlights starting out deselected.
        for (double start : { 1.0, 4.0, 7.0 })
            tag(goal, start, start + 1)->selected = false;
        tag(shot, 10, 12)->selected = false;
        ASSERT_NE(panel(), nullptr);
    }
    void TearDown() override
    {
        // The responder captures the fixture, so it is removed before the fixture goes away. The
        // terminating flag is static state and is reset too, so a test that stopped early cannot
        // pass it on to the next one.
        SkinnedAlert::setTestResponder({});
        ApplicationTermination::setTerminating(false);
        SubVideoWindows::TearDown();
    }

    // Looked up from the document at each call, since two tests close the document and put a
    // reopened one in its place. The result is null when the pane has another type, and canvas()
    // uses it without a check, which is why the tests assert on it again after reopening.
    ReportAnalyserViewController* panel() const
    {
        return dynamic_cast<ReportAnalyserViewController*>(document->reportPane());
    }
    ReportAnalyserView* canvas() const { return panel()->reportView(); }
    QString reportPath(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A name used before gets new content under the same path; the cases of bad files and the test
    // of a file changed on disk rely on this.
    QString writeReport(const char* name, const QByteArray& bytes)
    {
        const QString path = reportPath(name);
        writeBytes(path, bytes);
        return path;
    }
    QString labelReport(const char* name)
    {
        return writeReport(name, reportBytes({ countingLabel(QStringLiteral("Goal"), QRectF(20, 20, 200, 60)) }));
    }
    // The shown report's item at the index, once its result is there.
    std::shared_ptr<ReportItemLabel> computedLabel(size_t index = 0)
    {
        // Results arrive some time after the load, so the wait covers the gap. An index past the
        // end or an item that is not a label is reported as a failure and returned as null. An
        // empty result counts as not yet there, so this does not suit a row without highlights.
        const auto& items = canvas()->report()->reportItems();
        auto label = index < items.size() ? std::dynamic_pointer_cast<ReportItemLabel>(items[index]) : nullptr;
        EXPECT_TRUE(label);
        EXPECT_TRUE(waitUntil([&] { return label && label->currentResult() && !label->currentResult()->empty(); }));
        return label;
    }
    // Gives one flag per highlight in the row's order, so an expectation such as true, false, true
    // names the first and third highlight.
    std::vector<bool> selection(const std::shared_ptr<Row>& row) const
    {
        std::vector<bool> selected;
        for (const auto& highlight : row->highlights())
            selected.push_back(highlight->selected);
        return selected;
    }
    // Reads the settings file inside the project package, not the document's settings in memory,
    // so it shows what has really been saved.
    QByteArray projectSettingsBytes() const
    {
        return fileBytes(folder.filePath(QStringLiteral("Match.Qorlproject/") + ProjectDocument::settingsFileName));
    }
};

TEST_F(ReportPanel, ReadsPlainAndReadOnlyFilesAndSaysWhyOthersFail)
{
    const QByteArray plain = reportBytes({ countingLabel(QStringLiteral("Goal"), QRectF(20, 20, 200, 60)),
        rowChart(ReportItemChartType::Pie, false, { QStringLiteral("Goal"), QStringLiteral("Shot") },
            QRectF(240, 20, 240, 200)) });
    // The read-only form is made from the same plain bytes, so both files must load to equal items
    // although one report says it is read-only and the other does not.
    const auto enciphered = ReportFile::readOnlyData(plain);
    ASSERT_TRUE(enciphered);
    const QString plainPath = writeReport("plain.Qorlreport", plain);
    const QString readOnlyPath = writeReport("locked.Qorlreport", *enciphered);

    ASSERT_TRUE(panel()->loadReport(plainPath));
    const auto plainReport = canvas()->report();
    EXPECT_FALSE(plainReport->readOnly());
    const QJsonObject plainItems = plainReport->dictionary().value(QStringLiteral("items")).toObject();
    ASSERT_TRUE(panel()->loadReport(readOnlyPath));
    EXPECT_TRUE(canvas()->report()->readOnly());
    EXPECT_EQ(canvas()->report()->dictionary().value(QStringLiteral("items")).toObject(), plainItems);
    EXPECT_EQ(plainItems.size(), 2);
    EXPECT_TRUE(alerts.isEmpty());

    const auto shown = canvas()->report();
    const QString failure = QStringLiteral("Error loading the report");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString alert; // exact, or the start of the text when it ends in ". "
    };
    // The failures differ in how far the reading gets: no bytes at all, text that does not parse,
    // and valid JSON whose root is an array where an object is needed, once plain and once in the
    // read-only form. A parse error adds its reason to the alert, while the array cases show the
    // bare text.
    const Case cases[] = {
        { "empty", QByteArray(), QStringLiteral("Empty document") },
        { "short", QByteArray("not json!"), failure + QStringLiteral(". ") },
        { "array", QByteArray("[1, 2]"), failure },
        { "enciphered array", *ReportFile::readOnlyData("[1, 2]"), failure },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        alerts.clear();
        EXPECT_FALSE(panel()->loadReport(writeReport("bad.Qorlreport", test.bytes)));
        // The alert may come up after loadReport has already returned false, so the test waits for
        // it before reading its text.
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        if (test.alert.endsWith(QStringLiteral(". "))) {
            EXPECT_TRUE(alerts.front().startsWith(test.alert)) << alerts.front().toStdString();
            EXPECT_GT(alerts.front().size(), test.alert.size()) << "the reason follows";
        } else {
            EXPECT_EQ(alerts.front(), test.alert);
        }
        EXPECT_EQ(canvas()->report(), shown) << "a failed load keeps the canvas";
    }

    alerts.clear();
    // While the application is terminating, even a good file is refused, and this happens without
    // an alert. The spin afterwards gives a late alert time to show itself before the list is
    // checked.
    ApplicationTermination::setTerminating(true);
    EXPECT_FALSE(panel()->loadReport(plainPath));
    ApplicationTermination::setTerminating(false);
    spinEventLoop(50);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(canvas()->report(), shown);
}

TEST_F(ReportPanel, OpensClosesAndRecordsReportsInTheProject)
{
    const QString first = labelReport("First.Qorlreport");
    const QString second = labelReport("Second.Qorlreport");
    const QString third = labelReport("Third.Qorlreport");
    document->addReport(first);
    document->addReport(second);
    document->addReport(third);
    document->addReport(second); // listed: not opened again
    EXPECT_EQ(panel()->reports(), QStringList({ first, second, third }));
    EXPECT_EQ(document->setting(QStringLiteral("reports")).toStringList(), QStringList({ first, second, third }));
    // Adding second again did not select it either: third, the last report newly opened, remains
    // the shown one.
    EXPECT_EQ(panel()->selectedReport(), third);
    EXPECT_EQ(document->setting(QStringLiteral("lastReport")).toString(), third);

    // The shown report is not read again, even once its file is gone.
    const auto shown = canvas()->report();
    QFile::rename(third, third + QStringLiteral(".moved"));
    EXPECT_TRUE(panel()->openReport(third));
    EXPECT_EQ(canvas()->report(), shown);
    QFile::rename(third + QStringLiteral(".moved"), third);

    // Another tab than the shown one: the shown report stays.
    panel()->closeReport(0);
    // Closing a tab shifts the ones behind it, so third moves from index 2 to 1 and is still the
    // shown report. The later closeReport(1) therefore closes the shown one.
    EXPECT_EQ(panel()->reports(), QStringList({ second, third }));
    EXPECT_EQ(document->setting(QStringLiteral("reports")).toStringList(), QStringList({ second, third }));
    EXPECT_EQ(canvas()->report(), shown);
    // Outside the tabs: nothing.
    panel()->closeReport(7);
    EXPECT_EQ(panel()->reports().size(), 2);
    // The shown one: the first remaining one is shown and recorded.
    panel()->closeReport(1);
    EXPECT_EQ(panel()->selectedReport(), second);
    EXPECT_EQ(document->setting(QStringLiteral("lastReport")).toString(), second);
    EXPECT_NE(canvas()->report(), shown);
    EXPECT_EQ(panel()->tabBar()->currentIndex(), 0);
    // The last one: an empty canvas and the splash.
    panel()->closeReport(0);
    EXPECT_FALSE(panel()->selectedReport());
    EXPECT_EQ(canvas()->report(), nullptr);
    EXPECT_FALSE(panel()->splashView()->isHidden());

    // "Close all" forgets both keys and saves, with no report open too.
    document->addReport(first);
    // The name must first be seen in the file on disk; otherwise its absence at the end could mean
    // that it had not been written in the first place.
    ASSERT_TRUE(waitUntil([&] { return projectSettingsBytes().contains("First.Qorlreport"); }));
    panel()->closeReport(0);
    panel()->closeAllReports();
    // An invalid value means that the key itself is gone, which an empty list of reports would not
    // show.
    EXPECT_FALSE(document->setting(QStringLiteral("reports")).isValid());
    EXPECT_FALSE(document->setting(QStringLiteral("lastReport")).isValid());
    EXPECT_TRUE(waitUntil([&] { return !projectSettingsBytes().contains("First.Qorlreport"); }));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ReportPanel, TabsAndMenuFollowTheReports)
{
    // The recent list keeps report files by their exact extension; it is read once.
    auto& controller = DocumentController::shared();
    const QString recent = labelReport("Recent.Qorlreport");
    const QString lower = labelReport("lower.qorlreport");
    const QString other = writeReport("notes.txt", "x");
    for (const QString& path : { other, lower, recent })
        controller.noteNewRecentDocumentUrl(path);
    // The three paths have to be noted before this first request, because the list is not read a
    // second time. notes.txt is left out, and so is lower.qorlreport, which differs in the case of
    // its extension.
    EXPECT_EQ(panel()->lastLoadedReports(), QStringList({ recent }));
    // The controller is shared by the whole process, so the entries noted here would otherwise
    // still be there for later tests.
    controller.clearRecentDocuments();

    ReportTabControl* tabs = panel()->tabBar();
    // The + tab counts as a tab, so the control holds one more than there are open reports.
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("+"));
    // A width of 0 stands for automatic: standing alone, the + tab takes the whole control. Once a
    // report is open it has a fixed width of 20.
    EXPECT_EQ(tabs->tabWidth(0), 0);
    EXPECT_FALSE(panel()->splashView()->isHidden());
    EXPECT_EQ(actionTexts(*panel()->reportsMenu()), QStringList({ "New", "Open..." }));
    EXPECT_EQ(tabs->segmentMenu(10, tabs->width()), nullptr) << "only the + tab";

    document->addReport(labelReport("Match report.Qorlreport"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Match report"));
    EXPECT_EQ(tabs->tabWidth(1), 20);
    EXPECT_TRUE(panel()->splashView()->isHidden());
    QMenu* menu = panel()->reportsMenu();
    // Edit and Close all join the menu once a report is open, followed by a separator and the open
    // reports with the shown one ticked.
    EXPECT_EQ(actionTexts(*menu), QStringList({ "New", "Open...", "Edit", "Close all", "-", "Match report" }));
    EXPECT_TRUE(menu->actions().back()->isChecked());

    // Two automatic tabs share what the fixed + tab leaves of 220.
    tabs->addTab(QStringLiteral("Extra"));
    // The new tab lands behind the + at index 2, so it is moved to 1 to leave the + last. Its
    // width is then set to 0 so that it shares the space with the report's tab.
    tabs->moveTab(2, 1);
    tabs->setTabWidth(1, 0);
    // Of the 220, the + tab takes 20 and the other two 100 each. Position 99 is still in tab 0,
    // 150 falls in tab 1, and 205 is in the + tab, which has no menu and leaves menuForSegment
    // empty.
    const std::pair<double, std::optional<int>> clicks[] = { { 150, 1 }, { 99, 0 }, { 0, 0 }, { 205, std::nullopt } };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.first);
        QMenu* tabMenu = tabs->segmentMenu(click.first, 220);
        EXPECT_EQ(tabMenu != nullptr, click.second.has_value());
        EXPECT_EQ(tabs->menuForSegment(), click.second);
        if (tabMenu) {
            EXPECT_EQ(actionTexts(*tabMenu), QStringList({ "Edit", "Close" }));
        }
    }
    // This tab has no report behind it, so it is taken away before the tabs are compared with the
    // reports again.
    tabs->removeTab(1);

    // Saving another report reloads nothing.
    const auto shown = canvas()->report();
    // Its address serves as the sender of the notification, one that cannot be the shown report.
    int elsewhere = 0;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::savedReport), &elsewhere);
    spinEventLoop(50);
    EXPECT_EQ(canvas()->report(), shown);

    // The tab menu's "Close" goes to the panel.
    tabs->segmentMenu(5, tabs->width());
    // Works on the tab remembered by the last call of segmentMenu, here tab 0 at position 5, so
    // that call has to come first.
    tabs->remove();
    EXPECT_TRUE(panel()->reports().isEmpty());
    EXPECT_EQ(tabs->count(), 1);
}

TEST_F(ReportPanel, TheCanvasFitsItsItemsAndKeepsItsViews)
{
    QWidget clip;
    clip.resize(400, 300);
    // The clip widget owns the view and deletes it, and its size sets the lower limit for the
    // canvas.
    auto* view = new ReportAnalyserView(&clip);
    auto label = countingLabel(QStringLiteral("Goal"), QRectF(500, 300, 200, 100));
    auto chart = rowChart(ReportItemChartType::Bar, false, { QStringLiteral("Goal") }, QRectF(20, 20, 200, 150));
    const auto report = reportWith({ label, chart });
    view->setReport(report);
    // The label reaches furthest, to 500 + 200 = 700 across and 300 + 100 = 400 down, and the
    // canvas adds 10 to both.
    EXPECT_EQ(view->size(), QSize(710, 410));
    label->setPosition(QPointF(10, 10));
    // With the label moved, the chart reaches furthest, to 220 by 170. With the margin that makes
    // 230 by 180, less than the clip widget's 400 by 300, so the canvas takes the larger size.
    view->fitToItems();
    EXPECT_EQ(view->size(), QSize(400, 300)) << "never smaller than what it is shown in";

    clip.show();
    view->refreshLiveViews();
    // A QPointer becomes null when its object is deleted, which lets the end of the test see that
    // the live view is really gone and not merely detached.
    QPointer<QObject> bars = chart->view(ReportItemChartType::Bar);
    ASSERT_TRUE(bars);
    // Setting the same report again has to keep its live view: the pointer compared below must be
    // the very same object, not a rebuilt one.
    view->setReport(report);
    view->refreshLiveViews();
    EXPECT_EQ(chart->view(ReportItemChartType::Bar), bars.data());
    EXPECT_EQ(qobject_cast<QWidget*>(bars.data())->parentWidget(), view->chartView());
    view->setReport(nullptr);
    EXPECT_FALSE(bars) << "a different report takes the live views away";
}

TEST_F(ReportPanel, ClicksSelectAndPlayTheHighlightsBehindAResult)
{
    // A label turned a quarter about its centre, a chart under a second label, and a stacked chart.
    auto turned = countingLabel(QStringLiteral("Goal"), QRectF(100, 100, 200, 20));
    // The frame runs from 100 to 300 across and from 100 to 120 down, with its centre at (200,
    // 110). After the quarter turn the label covers 190 to 210 across and 10 to 210 down, so (200,
    // 40) and (200, 60) hit it while (120, 110) does not.
    turned->setRotation(M_PI / 2);
    // Covers 380 to 440 across and 40 to 70 down, inside the first chart's frame. It comes after
    // that chart in the report and therefore lies on top.
    auto over = countingLabel(QStringLiteral("Goal"), QRectF(380, 40, 60, 30));
    const QStringList rows { QStringLiteral("Goal"), QStringLiteral("Shot") };
    auto chart = rowChart(ReportItemChartType::Bar, false, rows, QRectF(340, 20, 240, 200));
    auto stacked = rowChart(ReportItemChartType::Bar, true, rows, QRectF(600, 20, 240, 200));
    // The stacked bars split by event: Left, Right, Left.
    for (size_t index = 0; index < goal->highlights().size(); ++index)
        goal->highlights()[index]->addEvent(index % 2 ? QStringLiteral("Right") : QStringLiteral("Left"));
    // The order gives the indexes used below: the turned label 0, the chart 1, the label over it 2
    // and the stacked chart 3.
    document->addReport(writeReport("Clicks.Qorlreport", reportBytes({ turned, chart, over, stacked })));
    ASSERT_NE(canvas()->report(), nullptr);
    // Both labels need their results before a click, since the highlights that a click selects
    // come from them.
    computedLabel(0);
    computedLabel(2);
    const auto shownChart = std::dynamic_pointer_cast<ReportItemChart>(canvas()->report()->reportItems()[1]);
    const auto shownStacked = std::dynamic_pointer_cast<ReportItemChart>(canvas()->report()->reportItems()[3]);
    // Both charts' results: each is computed on its own, and a chart without them has no series yet.
    ASSERT_TRUE(waitUntil([&] {
        return shownChart->orderedResults().has_value() && shownStacked->orderedResults().has_value();
    }));
    canvas()->refreshLiveViews();

    // Outside the turned outline but inside the unturned frame: nothing; inside the turned one: the Goal highlights.
    EXPECT_FALSE(canvas()->itemClicked(QPointF(120, 110)));
    EXPECT_EQ(selection(goal), std::vector<bool>(3, false));
    ASSERT_TRUE(canvas()->itemClicked(QPointF(200, 40)));
    EXPECT_EQ(selection(goal), std::vector<bool>(3, true));
    EXPECT_EQ(document->subVideos().size(), 1u);

    // The Shot bar under the label: the label wins.
    document->deselectAll();
    auto* bars = ReportChartView::of(shownChart->view(ReportItemChartType::Bar));
    ASSERT_NE(bars, nullptr);
    const auto shotBar = bars->highlightsAt(bars->chart()->series().front(), 1, 1);
    ASSERT_TRUE(shotBar && !shotBar->empty());
    // The point (400, 50) lies in the bar chart and also in the label above it. The Shot
    // highlights handed in are passed over for the label's, so Goal is selected.
    canvas()->chartValueSelected(*shotBar, QPointF(400, 50));
    EXPECT_EQ(selection(goal), std::vector<bool>(3, true));
    EXPECT_EQ(selection(shot), std::vector<bool>({ false }));
    // Elsewhere: the bar's own highlights.
    document->deselectAll();
    // This point is still inside the chart, which ends at (580, 220), but clear of the label, so
    // the highlights handed in are the ones selected.
    canvas()->chartValueSelected(*shotBar, QPointF(560, 210));
    EXPECT_EQ(selection(shot), std::vector<bool>({ true }));
    EXPECT_EQ(selection(goal), std::vector<bool>(3, false));

    // A stacked bar's segment by its set; a set or position that holds nothing does nothing.
    document->deselectAll();
    auto* stack = ReportChartView::of(shownStacked->view(ReportItemChartType::Bar));
    ASSERT_NE(stack, nullptr);
    ASSERT_FALSE(stack->chart()->series().isEmpty());
    auto* series = qobject_cast<QAbstractBarSeries*>(stack->chart()->series().front());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 4) << "Left and Right for each bar";
    const size_t before = document->subVideos().size();
    // The argument is a position along the bars. There are two, Goal at 0 and Shot at 1, so 5 lies
    // past the end and must neither select anything nor open a window.
    emit series->barSets().front()->clicked(5);
    EXPECT_EQ(selection(goal), std::vector<bool>(3, false));
    EXPECT_EQ(document->subVideos().size(), before);
    emit series->barSets().front()->clicked(0);
    EXPECT_EQ(selection(goal), std::vector<bool>({ true, false, true })) << "the Goal bar's Left segment";
    EXPECT_EQ(document->subVideos().size(), before + 1);

    // A real click on the turned label plays in a window of its own.
    document->deselectAll();
    // This sends mouse events through the canvas, where the earlier steps called its methods
    // directly. The segment click opened one window and this one opens the second since the count
    // was taken.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_EQ(selection(goal), std::vector<bool>(3, true));
    EXPECT_EQ(document->subVideos().size(), before + 2);
}

TEST_F(ReportPanel, AReopenedProjectShowsItsReportsAndADroppedReportRevealsThePane)
{
    const QString first = labelReport("First.Qorlreport");
    const QString second = labelReport("Second.Qorlreport");
    document->addReport(first);
    document->addReport(second);
    panel()->openReport(first);
    EXPECT_EQ(document->setting(QStringLiteral("lastReport")).toString(), first);

    // Dropped on the timeline with the pane hidden: it opens, is listed and the pane shows.
    auto* content = SkinnedProjectWindows::mainWindowController(*document)->contentViewController();
    // Hides the pane that has been visible so far. The assertion after it makes sure that the
    // later visibility is the work of the drop.
    content->toggleReportPane();
    ASSERT_TRUE(content->reportPane()->isHidden());
    const QString dropped = labelReport("Dropped.Qorlreport");
    auto* timeline = dynamic_cast<TimelineViewController*>(document->timelinePane())->timelineView();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(dropped) });
    // Qt sends a drag enter before a drop, and the test keeps that order by hand. Both events
    // merely point to the mime data, so it has to stay alive until the drop has been handled.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(timeline, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(timeline, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The report may be opened after the drop event has returned, so the list is polled. If it
    // does not appear, the alerts in the message tell what went wrong.
    ASSERT_TRUE(waitUntil([&] { return panel()->reports().contains(dropped); })) << alerts.join(u'|').toStdString();
    EXPECT_FALSE(content->reportPane()->isHidden());
    EXPECT_EQ(panel()->selectedReport(), dropped);
    // Leaves the middle one of the three reports shown, so the reopened project cannot pass by
    // simply showing the first or the last tab.
    panel()->openReport(second);

    // The save returns an error or nothing, so false means success.
    ASSERT_FALSE(projecttest::save(*document));
    const QString package = folder.filePath(QStringLiteral("Match.Qorlproject"));
    document->close();
    document.reset();
    spinEventLoop(50);

    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    // The reopened document takes the place of the fixture's own, so panel(), canvas() and
    // TearDown work on it from here on.
    document = reopened.document;
    document->makeWindowControllers();
    document->showWindows();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->reports(), QStringList({ first, second, dropped }));
    EXPECT_EQ(panel()->selectedReport(), second);
    EXPECT_EQ(panel()->tabBar()->currentIndex(), 1);
    ASSERT_NE(canvas()->report(), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ReportPanel, ShowsAReportOfLabelsAndChartsBesideTheTimeline)
{
    auto title = emptyLabel();
    title->setStringValue(QStringLiteral("Goals"));
    title->setStringValueResult(false);
    title->setPosition(QPointF(10, 10));
    title->setSize(QSizeF(120, 40));
    title->setFontSize(20);
    auto goals = countingLabel(QStringLiteral("Goal"), QRectF(140, 10, 100, 40));
    const QStringList rows { QStringLiteral("Goal"), QStringLiteral("Shot") };
    auto pie = rowChart(ReportItemChartType::Pie, false, rows, QRectF(10, 60, 230, 200));
    auto bars = rowChart(ReportItemChartType::Bar, false, rows, QRectF(250, 10, 230, 250));
    auto* window = SkinnedProjectWindows::mainWindowController(*document)->mainWindow();
    window->resize(1280, 800);
    auto* lower = SkinnedProjectWindows::mainWindowController(*document)->contentViewController()->bottomSplitView();
    lower->setSizes({ 700, 580 });
    document->addReport(writeReport("Match.Qorlreport", reportBytes({ title, goals, pie, bars })));
    computedLabel(1);
    const auto shownBars = std::dynamic_pointer_cast<ReportItemChart>(canvas()->report()->reportItems()[3]);
    // Two results are expected, one for Goal and one for Shot; reading the live views earlier
    // could find a chart with nothing to draw.
    ASSERT_TRUE(waitUntil([&] { return shownBars->orderedResults() && shownBars->orderedResults()->size() == 2; }));
    canvas()->refreshLiveViews();
    spinEventLoop(100);

    // The charts show the results: the Goal bar's colour is there.
    const QImage picture = canvas()->grab().toImage();
    bool goalColour = false;
    // Scans just the bar chart's frame, 250 to 480 across and 10 to 260 down. The pie, which shows
    // the same rows, ends at 240, so its colours cannot be mistaken for a bar. A difference of up
    // to 5 in a channel is accepted, and the search stops at the first match.
    for (int y = 10; y < 260 && !goalColour; ++y) {
        for (int x = 250; x < 480 && !goalColour; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            goalColour = std::abs(pixel.red() - goal->color().red()) < 6
                && std::abs(pixel.green() - goal->color().green()) < 6
                && std::abs(pixel.blue() - goal->color().blue()) < 6;
        }
    }
    EXPECT_TRUE(goalColour);
    if (const QByteArray path = qgetenv("QUORLANE_REPORT_PANEL_SCREENSHOT"); !path.isEmpty()) {
        window->grab().save(QString::fromLocal8Bit(path));
    }
}

TEST_F(ReportPanel, TheCanvasDrawsChartsFromPicturesOfTheirCurrentResults)
{
    const QStringList rows { QStringLiteral("Goal"), QStringLiteral("Shot") };
    auto bars = rowChart(ReportItemChartType::Bar, false, rows, QRectF(20, 20, 300, 240));
    document->addReport(writeReport("Bars.Qorlreport", reportBytes({ bars })));
    ASSERT_NE(canvas()->report(), nullptr);
    const auto shown = std::dynamic_pointer_cast<ReportItemChart>(canvas()->report()->reportItems()[0]);
    ASSERT_TRUE(shown);
    // Gives the value of the first row, Goal, or -1 while there are no results, so that a missing
    // result cannot pass for a count.
    const auto goalCount = [&] {
        const auto results = shown->orderedResults();
        return results && !results->empty() ? results->front()->value : -1.0;
    };
    ASSERT_TRUE(waitUntil([&] { return goalCount() == 3; }));
    spinEventLoop(50);
    auto* view = ReportChartView::of(shown->view(ReportItemChartType::Bar));
    ASSERT_NE(view, nullptr);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->viewport()->graphicsEffect());
    ASSERT_NE(effect, nullptr) << "the live view takes the clicks; the canvas draws its picture";
    // At opacity 0 the view is invisible but still receives mouse events, which a hidden widget
    // would not.
    EXPECT_EQ(effect->opacity(), 0);
    // Counts the pixels close to the row's colour within the chart's frame, 20 to 320 across and
    // 20 to 260 down. The count stands for the size of the bar, so two pictures can be compared by
    // it.
    const auto pixelsOf = [&](const QImage& image, const std::shared_ptr<Row>& row) {
        int count = 0;
        for (int y = 20; y < 260; ++y) {
            for (int x = 20; x < 320; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                count += std::abs(pixel.red() - row->color().red()) < 6
                        && std::abs(pixel.green() - row->color().green()) < 6
                        && std::abs(pixel.blue() - row->color().blue()) < 6
                    ? 1
                    : 0;
            }
        }
        return count;
    };
    const QImage before = canvas()->grab().toImage();
    EXPECT_GT(pixelsOf(before, goal), 500) << "the Goal bar is drawn";
    const int shotBefore = pixelsOf(before, shot);
    EXPECT_GT(shotBefore, 100) << "and the Shot bar";
    // Taken after the first drawing, so an unchanged number after the second one shows that the
    // chart was not built again.
    const quint64 built = view->buildCount();
    EXPECT_EQ(canvas()->grab().toImage(), before) << "drawn again from the same picture";
    EXPECT_EQ(view->buildCount(), built);

    // A fourth goal: the results are asked for again, and the canvas draws the new bar, never the kept picture.
    tag(goal, 20, 21)->selected = false;
    document->refreshTimeline(false);
    ASSERT_TRUE(waitUntil([&] { return goalCount() == 4; }));
    spinEventLoop(50);
    EXPECT_GT(view->buildCount(), built);
    const QImage after = canvas()->grab().toImage();
    EXPECT_NE(after, before);
    // Shot still has its single highlight, so a smaller bar can only come from the chart being
    // laid out anew against four goals.
    EXPECT_LT(pixelsOf(after, shot), shotBefore) << "the Shot bar, a quarter of the Goal bar now, not a third";
}

// A switch shows the new report before the old one lets go of its items; the last report reaches the disk without
// a save of the switch's own, and a project closed right after a switch keeps it.
TEST_F(ReportPanel, ASwitchLetsTheOldReportGoOnceTheNewOneIsDrawnAndTheLastReportLandsOnDisk)
{
    const QString first = labelReport("First.Qorlreport");
    const QString second = labelReport("Second.Qorlreport");
    document->addReport(first);
    document->addReport(second);
    // At this point second is the shown report and is stored as the last one, so finding first on
    // disk later takes a further write.
    ASSERT_FALSE(projecttest::save(*document));
    const QString package = folder.filePath(QStringLiteral("Match.Qorlproject"));
    // Reads the file afresh at each call. A missing file or key gives an empty string, which
    // matches no report, so the waits simply go on.
    const auto storedLastReport = [&] {
        const auto stored = PropertyList::readFile(package + u'/' + QString::fromLatin1(ProjectDocument::settingsFileName));
        return stored ? stored->toMap().value(QStringLiteral("lastReport")).toString() : QString();
    };

    // Holding this pointer keeps the report object alive through the switches, so its state can be
    // looked at after the canvas has moved on.
    const auto old = canvas()->report();
    panel()->openReport(first);
    panel()->openReport(second);
    panel()->openReport(first);
    // The old report computes nothing more, and keeps its items until the canvas has drawn the new one.
    ASSERT_TRUE(old->timeline());
    // The report keeps its own timeline object, but that object is cut off from the project's
    // timeline, which leaves it nothing to compute from.
    EXPECT_EQ(old->timeline()->timeline(), nullptr);
    EXPECT_FALSE(old->reportItems().empty());
    // Makes the canvas draw the new report. The old items may go a little later than the drawing
    // itself, hence the wait after it.
    canvas()->grab();
    EXPECT_TRUE(waitUntil([&] { return old->reportItems().empty(); }));
    EXPECT_TRUE(computedLabel());
    EXPECT_TRUE(waitUntil([&] { return storedLastReport() == first; }));

    // Closed right after a switch: the switch is on disk.
    panel()->openReport(second);
    document->close();
    document.reset();
    spinEventLoop(50);
    // Compared without waiting, unlike the check further up: once the document is closed and
    // released, nothing is left that could still write the setting.
    EXPECT_EQ(storedLastReport(), second);
    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    document = reopened.document;
    document->makeWindowControllers();
    document->showWindows();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->selectedReport(), second);
    EXPECT_TRUE(alerts.isEmpty());
}

// A switch asks for the shown report's results once, as it reads the report: the timeline refresh that its
// selection queues finds the source as it was and asks for none; a tag made afterwards asks again.
TEST_F(ReportPanel, ASwitchAsksForTheResultsOnceAndATagAsksAgain)
{
    const QString first = labelReport("First.Qorlreport");
    document->addReport(first);
    document->addReport(labelReport("Second.Qorlreport"));
    ASSERT_TRUE(panel()->openReport(first));
    // Created after the switch, so the request made while the report was read is not counted and
    // any number above 0 would mean a second request.
    ReportChangeCounter counter(canvas()->report());
    const auto label = computedLabel();
    ASSERT_TRUE(label);
    // Gives the queued timeline refresh time to run; without this the count of 0 would be read
    // before the refresh had its chance to ask.
    spinEventLoop(50);
    EXPECT_EQ(counter.results, 0);
    EXPECT_EQ(label->currentResult()->size(), 3u);

    tag(goal, 20, 21);
    // The four highlights are the three from SetUp and the new one, and the count of 1 shows that
    // a single request was enough to bring it in.
    EXPECT_TRUE(waitUntil([&] { return counter.results == 1 && label->currentResult()->size() == 4; }));
    EXPECT_TRUE(alerts.isEmpty());
}

// A switch back reads the tab's file again: what it holds now is shown, a file changed meanwhile included.
TEST_F(ReportPanel, ASwitchShowsWhatTheTabsFileHoldsNow)
{
    const QString first = labelReport("First.Qorlreport");
    const QString second = labelReport("Second.Qorlreport");
    document->addReport(first);
    document->addReport(second);
    ASSERT_TRUE(panel()->openReport(first));
    ASSERT_TRUE(panel()->openReport(second));
    // The file is replaced while second is shown. It now holds two labels where it had one, so the
    // number of items tells which version was read.
    writeReport("First.Qorlreport",
        reportBytes({ countingLabel(QStringLiteral("Goal"), QRectF(20, 20, 200, 60)),
            countingLabel(QStringLiteral("Shot"), QRectF(20, 100, 200, 60)) }));
    ASSERT_TRUE(panel()->openReport(first));
    EXPECT_EQ(canvas()->report()->reportItems().size(), 2u);
    EXPECT_EQ(computedLabel(1)->currentResult()->size(), 1u) << "the Shot row's one highlight";

    // The same bytes again: a new report of the same items.
    const auto shown = canvas()->report();
    ASSERT_TRUE(panel()->openReport(second));
    ASSERT_TRUE(panel()->openReport(first));
    EXPECT_NE(canvas()->report(), shown);
    EXPECT_EQ(canvas()->report()->reportItems().size(), 2u);
    EXPECT_FALSE(canvas()->report()->readOnly());

    // Emptied: said, and the canvas keeps the second report.
    ASSERT_TRUE(panel()->openReport(second));
    // Kept to show that the failed load leaves this very report object on the canvas, not one read
    // again from the same file.
    const auto kept = canvas()->report();
    writeReport("First.Qorlreport", QByteArray());
    EXPECT_FALSE(panel()->openReport(first));
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // The whole list is compared, so a second alert for the same failure would be noticed as well.
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Empty document") });
    EXPECT_EQ(canvas()->report(), kept);
}
