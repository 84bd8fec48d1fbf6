// End to end in a shown designer window: the inspectors of every item kind worked as the analyst works them (two
// labels recoloured together, a chart's type changed, custom values imported from a CSV file), the Variables menu
// and its insertion into the field being edited; saved in a temporary folder and read back.
#include "app/ui/ReportWindowController.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportInspectorChartGeneral.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"
#include "reports/ui/ReportInspectorVariableSelectorGeneral.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "scheme/ui/VariableTextField.h"
#include "tests/common/TestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/SegmentedControl.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;

// Works the canvas through real mouse events instead of setting the selection on the report, so
// the canvas's own hit testing and modifier handling take part. The events are delivered
// synchronously, and the closing spin gives queued follow-up work time to run before the caller
// asks for the visible inspector.
void inspectorClick(ReportView* canvas, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    // The picture is thrown away; grabbing it forces the canvas to paint before the click arrives.
    canvas->grab();
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        // As in Qt's own events, the release still names the left button as its cause but no
        // longer lists it among the buttons held down.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(canvas, &event);
        QCoreApplication::processEvents();
    }
    spinEventLoop(20);
}

// A designer window over a report of every kind, spread over the page, with its inspector pane shown.
struct InspectedWindow {
    InspectedWindow()
    {
        window.window()->resize(1280, 800);
        window.showWindow();
        waitUntil([this] { return window.window()->isVisible(); });
        const auto report = document.report();
        labels[0] = ReportItemLabel::create(ReportItemShapeType::None);
        labels[1] = ReportItemLabel::create(ReportItemShapeType::Rect);
        labels[0]->setStringValue(QStringLiteral("Shots on goal"));
        labels[1]->setStringValue(QStringLiteral("Possession"));
        // The second label starts out green, so finding red on it later proves that the colour
        // reached this label too.
        labels[1]->setTextColor(Qt::darkGreen);
        chart = ReportItemChart::create(ReportItemChartType::Pie);
        selector = ReportItemVariableSelector::create();
        // The order fixes the indexes that the read-back relies on: labels at 0 and 1, the chart
        // at 2, the image at 3 and the selector at 4. The entries of places run in parallel to it.
        const Items all { labels[0], labels[1], chart, ReportItemImage::create(), selector };
        const QPointF places[] = { { 30, 30 }, { 30, 80 }, { 220, 80 }, { 410, 80 }, { 30, 260 } };
        for (size_t index = 0; index < all.size(); ++index) {
            report->addItemWithUndo(QStringLiteral("add item"), all[index], places[index], false);
        }
        selector->setSize(QSizeF(150, 25));
        // Whatever adding the items may have selected is dropped, so the first click of a test
        // starts from an empty selection.
        report->deselectAll();
        canvas()->refreshCanvas();
        window.inspectorAction()->trigger();
        QCoreApplication::processEvents();
    }
    ~InspectedWindow() { window.window()->close(); }
    ReportView* canvas() const { return window.contentViewController()->reportView(); }
    ReportViewController* content() const { return window.contentViewController(); }

    // Declared before the window, which takes its address: members are destroyed in reverse order,
    // so the document outlives the window.
    ReportDocument document;
    ReportWindowController window { &document };
    std::shared_ptr<ReportItemLabel> labels[2];
    std::shared_ptr<ReportItemChart> chart;
    std::shared_ptr<ReportItemVariableSelector> selector;
};

TEST(ReportInspectorEndToEnd, LabelsRecolouredChartRetypedValuesImportedSavedAndReadBack)
{
    QTemporaryDir folder;
    InspectedWindow shown;
    auto& report = *shown.document.report();
    ReportView* canvas = shown.canvas();

    // Two labels, clicked together: one colour for both, one undo step.
    inspectorClick(canvas, shown.labels[0]->frame().center());
    // Control extends the selection where a plain click would replace it, and the count of 2
    // depends on that.
    inspectorClick(canvas, shown.labels[1]->frame().center(), Qt::ControlModifier);
    ASSERT_EQ(report.selectedItems().size(), 2u);
    auto* label = qobject_cast<ReportInspectorLabelGeneral*>(shown.content()->currentVisibleInspector());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    // The labels hold different texts, Shots on goal and Possession, so the field shows a
    // placeholder and neither of the two.
    EXPECT_EQ(label->text()->placeholderText(), QStringLiteral("Multiple"));
    label->textColor()->setColor(Qt::red);
    EXPECT_EQ(shown.labels[0]->textColor(), QColor(Qt::red));
    EXPECT_EQ(shown.labels[1]->textColor(), QColor(Qt::red));
    spinEventLoop(20);
    EXPECT_EQ(shown.document.undoManager()->undoActionName(), QStringLiteral("change text colour"));

    // The chart alone: its inspector, and Bar chosen from the type pop-up.
    inspectorClick(canvas, shown.chart->frame().center());
    auto* chart = qobject_cast<ReportInspectorChartGeneral*>(shown.content()->currentVisibleInspector());
    ASSERT_NE(chart, nullptr);
    // The label inspector still exists after the selection has moved to the chart, but it has let
    // go of the report and so can no longer change the labels through it.
    EXPECT_EQ(label->report(), nullptr);
    const int bar = chart->chartType()->findText(QStringLiteral("Bar"));
    chart->chartType()->setCurrentIndex(bar);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is sent by hand to complete the simulated choice.
    emit chart->chartType()->activated(bar);
    EXPECT_EQ(shown.chart->chartType(), ReportItemChartType::Bar);
    EXPECT_TRUE(chart->barStacked()->isEnabled());

    // The selector: custom values from a CSV file.
    inspectorClick(canvas, shown.selector->frame().center());
    auto* selector = qobject_cast<ReportInspectorVariableSelectorGeneral*>(shown.content()->currentVisibleInspector());
    ASSERT_NE(selector, nullptr);
    const QString csvPath = folder.filePath(QStringLiteral("teams.csv"));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("team;coach\nReds;Ann\nBlues;Bob\n");
    csv.close();
    // Stands in for the user's choice of column. With the headers team and coach it returns 0, so
    // Reds and Blues are imported while Ann and Bob are left out, and the header row itself is no
    // value.
    selector->setColumnChooser([](const QStringList& headers) -> std::optional<int> {
        return static_cast<int>(headers.indexOf(QStringLiteral("team")));
    });
    bool imported = false;
    // Connected before the import starts, so the signal is caught even if it is emitted during the
    // call.
    QObject::connect(selector, &ReportInspectorVariableSelectorGeneral::importFinished, [&] { imported = true; });
    selector->importCSVFile(csvPath);
    ASSERT_TRUE(waitUntil([&] { return imported; }));
    EXPECT_EQ(shown.selector->customValues(), (QStringList { "Reds", "Blues" }));
    spinEventLoop(20);
    EXPECT_EQ(selector->customValues()->count(), 2);

    const QString path = folder.filePath(QStringLiteral("Inspected.Qorlreport"));
    // The outer optional tells whether the callback has run, the inner one whether the save
    // failed. Empty means still saving; a value that holds an empty optional means success, which
    // is why the assertion below expects *saved to be false.
    std::optional<std::optional<Error>> saved;
    shown.document.saveAs(path, [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    ASSERT_FALSE(*saved) << (*saved)->localizedDescription().toStdString();
    ReportDocument reopened;
    ASSERT_FALSE(reopened.readFromUrl(path, QString::fromLatin1(ReportDocument::typeName)));
    const auto items = reopened.report()->reportItems();
    // The items come back in the order in which InspectedWindow added them. Index 3 is the image,
    // which this test leaves unchanged and does not inspect.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(std::dynamic_pointer_cast<ReportItemLabel>(items[0])->textColor(), QColor(Qt::red));
    EXPECT_EQ(std::dynamic_pointer_cast<ReportItemLabel>(items[1])->textColor(), QColor(Qt::red));
    EXPECT_EQ(std::dynamic_pointer_cast<ReportItemChart>(items[2])->chartType(), ReportItemChartType::Bar);
    EXPECT_EQ(
        std::dynamic_pointer_cast<ReportItemVariableSelector>(items[4])->customValues(), (QStringList { "Reds", "Blues" }));
}

// Gives the texts in menu order. A separator appears as an empty string, so positions in the list
// match positions in menu->actions().
QStringList inspectorMenuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    return titles;
}

TEST(ReportInspectorEndToEnd, TheVariablesMenuListsSortedAndInsertsIntoTheEditedField)
{
    InspectedWindow shown;
    auto& report = *shown.document.report();
    // The caller owns the menu that makeVariablesMenu returns. With no variable set it holds its
    // fixed entry alone, without a separator.
    std::unique_ptr<QMenu> empty(shown.window.makeVariablesMenu());
    EXPECT_EQ(inspectorMenuTitles(empty.get()), QStringList { QStringLiteral("Show all used variables") });

    report.setVariable(QStringLiteral("b"), std::nullopt);
    report.setVariable(QStringLiteral("A"), std::nullopt);
    std::unique_ptr<QMenu> menu(shown.window.makeVariablesMenu());
    // b was set first but A is listed first, so the order does not come from the order of setting.
    EXPECT_EQ(inspectorMenuTitles(menu.get()), (QStringList { "Show all used variables", "", "A", "b" }));

    inspectorClick(shown.canvas(), shown.labels[0]->frame().center());
    auto* label = qobject_cast<ReportInspectorLabelGeneral*>(shown.content()->currentVisibleInspector());
    ASSERT_NE(label, nullptr);
    shown.window.variablesUse(QStringLiteral("A"));
    EXPECT_EQ(label->text()->text(), QStringLiteral("Shots on goal")) << "no field edited: nothing";
    label->text()->setFocus();
    // Focus may arrive later than the setFocus call, for instance while the window is still
    // becoming active, and the insertion goes to the field that has it.
    ASSERT_TRUE(waitUntil([&] { return label->text()->hasFocus(); }));
    // The name is inserted at the cursor, so position 0 puts it ahead of the existing text.
    label->text()->setCursorPosition(0);
    // Index 2 is A: the fixed entry is at 0 and the separator at 1.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(label->text()->text(), QStringLiteral("[A]Shots on goal"));

    inspectorClick(shown.canvas(), shown.selector->frame().center());
    auto* selector = qobject_cast<ReportInspectorVariableSelectorGeneral*>(shown.content()->currentVisibleInspector());
    ASSERT_NE(selector, nullptr);
    selector->variableName()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return selector->variableName()->hasFocus(); }));
    shown.window.variablesUse(QStringLiteral("b"));
    // The selector's field names a variable and takes the bare b, where the label's text received
    // the name in brackets.
    EXPECT_EQ(selector->variableName()->text(), QStringLiteral("b"));
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='ReportInspectorScreenshots.DISABLED_*'
TEST(ReportInspectorScreenshots, DISABLED_LabelChartAndSelectorInspectors)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    InspectedWindow shown;
    // These values are set before the first click, so the inspectors find them in place when a
    // selection brings them up.
    shown.labels[0]->setBold(true);
    shown.selector->setVariableName(QStringLiteral("team"));
    shown.selector->setCustomValues({ QStringLiteral("Reds"), QStringLiteral("Blues"), QStringLiteral("Greens") });
    shown.selector->setShowCustomValues(true);
    // A failed save is reported with EXPECT, so the remaining pictures are still made.
    const auto shoot = [&](const char* name) {
        spinEventLoop(400);
        EXPECT_TRUE(shown.window.window()->grab().save(QDir(shots).filePath(QString::fromLatin1(name))));
    };
    inspectorClick(shown.canvas(), shown.labels[0]->frame().center());
    inspectorClick(shown.canvas(), shown.labels[1]->frame().center(), Qt::ControlModifier);
    shoot("report-inspector-label.png");
    inspectorClick(shown.canvas(), shown.chart->frame().center());
    shoot("report-inspector-chart.png");
    inspectorClick(shown.canvas(), shown.selector->frame().center());
    shoot("report-inspector-selector.png");
}

} // namespace
