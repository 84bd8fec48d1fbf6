// The designer content: which inspector the selection shows, who holds the report, the block pane's toggle and
// scrollers, the redraw notification and letting go of the data set when the view goes away.
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportInspector.h"
#include "reports/ui/ReportInspectorChartGeneral.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"
#include "reports/ui/ReportProgrammingView.h"
#include "reports/ui/ReportViewController.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {

// Each Designer is one document with its window already laid out. The size is fixed before show()
// and the events are run at once, so that heights read by a test are those of a finished layout.
struct Designer {
    Designer()
    {
        controller.resize(1000, 700);
        controller.show();
        QCoreApplication::processEvents();
    }
    Report& report() { return *document.report(); }
    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> item)
    {
        report().appendItem(item);
        return item;
    }
    // Replaces the selection as a whole and then asks for the refresh itself, since setting the
    // flags on the items is not relied on to do it. Events are run so that queued parts of the
    // refresh are done before a test looks.
    void select(const std::vector<std::shared_ptr<ReportItem>>& items)
    {
        report().deselectAll();
        for (const auto& item : items)
            item->setSelected(true);
        controller.updateInspector();
        QCoreApplication::processEvents();
    }

    // The order of these two members matters: the controller takes the document's address, so the
    // document has to be built first and destroyed last.
    ReportDocument document;
    ReportViewController controller { &document };
};

TEST(ReportDesignerInspector, TheSelectionsOneKindPicksTheInspector)
{
    Designer designer;
    auto a = designer.add(ReportItemLabel::create(ReportItemShapeType::None));
    auto b = designer.add(ReportItemLabel::create(ReportItemShapeType::None));
    auto chart = designer.add(ReportItemChart::create(ReportItemChartType::Pie));
    auto& controller = designer.controller;
    EXPECT_EQ(controller.currentVisibleInspector(), nullptr);

    designer.select({ a });
    ReportInspector* label = controller.currentVisibleInspector();
    ASSERT_EQ(label, controller.inspectorLabelGeneral());
    EXPECT_EQ(label->report(), designer.document.report());
    EXPECT_EQ(controller.programmingView()->selectedItem(), a);

    // Two items of one kind still have one inspector, but the programming view edits a single item
    // and so falls back to none.
    designer.select({ a, b });
    EXPECT_EQ(controller.currentVisibleInspector(), label) << "several labels share the label inspector";
    EXPECT_EQ(controller.programmingView()->selectedItem(), nullptr);

    designer.select({ chart });
    ASSERT_EQ(controller.currentVisibleInspector(), controller.inspectorChartGeneral());
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(label->report(), nullptr) << "the hidden inspector lets go of the report";
    EXPECT_FALSE(controller.currentVisibleInspector()->isHidden());
    // The refresh runs after the switch.
    EXPECT_EQ(controller.inspectorChartGeneral()->chartType()->currentText(), QStringLiteral("Pie"));

    // A label and a chart have no inspector in common. The chart inspector shown until now must
    // also drop its report, as the label's did before.
    designer.select({ a, chart });
    EXPECT_EQ(controller.currentVisibleInspector(), nullptr);
    EXPECT_EQ(controller.inspectorChartGeneral()->report(), nullptr);
    designer.select({});
    EXPECT_EQ(controller.currentVisibleInspector(), nullptr);
}

TEST(ReportDesignerInspector, AnUndoInOneReportRefreshesEveryDesigner)
{
    Designer first;
    Designer second;
    auto label = second.add(ReportItemLabel::create(ReportItemShapeType::None));
    second.select({ label });
    // Changed after the selection, so the font size field has not been refreshed since. The
    // notification names the first designer's report, and the second must still follow it.
    label->setFontSize(30);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateReportInspectors), first.document.report().get());
    QCoreApplication::processEvents();
    EXPECT_EQ(second.controller.inspectorLabelGeneral()->fontSize()->text(), QStringLiteral("30"));
}

TEST(ReportDesignerInspector, BlockPaneToggleAndScrollersFollowThe66PointRule)
{
    Designer designer;
    auto& controller = designer.controller;
    QSplitter* split = controller.bottomSplitView();
    const int total = split->height();
    // The block bar's button, which stays on the collapsed pane's strip.
    QAction* toggle = controller.findChild<QAction*>(QStringLiteral("toggleProgrammingScrollView"));
    ASSERT_NE(toggle, nullptr);
    const auto setLower = [&](int height) {
        // The handle's width is taken off so that the two sizes add up to the splitter's height.
        // Otherwise QSplitter would spread the difference over both panes and the lower one would
        // miss the wanted height.
        split->setSizes({ total - height - split->handleWidth(), height });
        QCoreApplication::processEvents();
        ASSERT_EQ(controller.bottomView()->height(), height);
    };
    // At 65 points the pane counts as collapsed, so the toggle opens it to half of the height.
    setLower(65);
    toggle->trigger();
    QCoreApplication::processEvents();
    EXPECT_NEAR(split->sizes().at(0), total / 2, 2);
    EXPECT_EQ(controller.programmingScrollView()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // One point more and the pane counts as open: the same toggle now shuts it down to a strip of
    // 50 points.
    setLower(66);
    toggle->trigger();
    QCoreApplication::processEvents();
    EXPECT_NEAR(split->sizes().at(0), total - 50, 2);
    EXPECT_EQ(controller.programmingScrollView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A drag of the divider: no scrollers below 66 points, both from 66.
    setLower(40);
    // setSizes() does not emit splitterMoved, so the drag is imitated by emitting it by hand.
    // Handle 1 is the one between the two panes.
    emit split->splitterMoved(total - 40, 1);
    EXPECT_EQ(controller.programmingScrollView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    setLower(66);
    emit split->splitterMoved(total - 66, 1);
    EXPECT_EQ(controller.programmingScrollView()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(ReportDesignerInspector, ClosingLetsGoOfTheDataSet)
{
    Designer designer;
    auto timeline = Timeline::create(nullptr);
    auto source = ReportTimeline::withTimeline(timeline);
    ASSERT_TRUE(source);
    designer.controller.setTimeline(source);
    designer.controller.applyTimeline();
    EXPECT_EQ(designer.report().timeline(), source);
    // Hiding is enough to let go. The test still owns both the timeline and the source, so the
    // null pointers below come from clearing them and not from something having expired.
    designer.controller.hide();
    EXPECT_EQ(designer.report().timeline(), nullptr);
    EXPECT_EQ(source->timeline(), nullptr);
}

} // namespace
