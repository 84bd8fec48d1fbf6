// The chart inspector over a designed report with its real undo manager.
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportInspectorChartGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Operates the chart inspector's widgets and checks what reaches the selected charts, which
// controls are enabled and what one undo restores. The fixture ties an inspector to the report of
// a document that also supplies the undo manager. A test adds charts, which also selects them,
// then calls refresh() so that the widgets show the selection, and only then clicks, chooses or
// types. Before it undoes an edit it calls endStep() to let pending events run.
struct ChartInspected {
    ChartInspected() { inspector.setReport(document.report()); }
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Selects the new chart without deselecting earlier ones, so repeated calls build a multiple
    // selection. The inspector is not refreshed here; the caller does that.
    std::shared_ptr<ReportItemChart> add(ReportItemChartType type)
    {
        auto chart = ReportItemChart::create(type);
        report().appendItem(chart);
        chart->setSelected(true);
        return chart;
    }
    static void choose(QComboBox& popup, int index)
    {
        popup.setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so it is
        // emitted by hand.
        emit popup.activated(index);
    }
    static void endStep() { QCoreApplication::processEvents(); }
    // True only with both controls enabled; one disabled control is enough to make it false.
    // barEnabled() works the same way.
    bool pieEnabled() const { return inspector.pieStartAngle()->isEnabled() && inspector.pieHoleRadius()->isEnabled(); }
    bool barEnabled() const { return inspector.barStacked()->isEnabled() && inspector.showTitles()->isEnabled(); }

    // Declared before the inspector, so the report exists when the constructor hands it over and
    // is destroyed only after the inspector.
    ReportDocument document;
    ReportInspectorChartGeneral inspector;
};

TEST(ReportInspectorChart, EmptyAndMixedSelectionsFillNothingAndDisableTypeControls)
{
    ChartInspected inspected;
    auto& inspector = inspected.inspector;
    // Nothing is selected yet, so the values below are what the widgets fall back on.
    inspector.refresh();
    EXPECT_EQ(inspector.chartType()->currentText(), QStringLiteral("Pie"));
    EXPECT_EQ(inspector.resultOrder()->currentData().toInt(), 0);
    EXPECT_EQ(inspector.legendFontSize()->text(), QStringLiteral("0"));
    EXPECT_EQ(inspector.legendFontSize()->placeholderText(), inspector.multipleLocalizedString());
    EXPECT_FALSE(inspector.showLegend()->isChecked());
    EXPECT_FALSE(inspected.pieEnabled() || inspected.barEnabled());

    auto chart = inspected.add(ReportItemChartType::Pie);
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    inspected.report().appendItem(label);
    label->setSelected(true);
    inspector.refresh();
    // Three entries are the plain types. The additional "Multiple" entry, at index 3, appears only
    // when selected charts disagree, as in the type test below.
    EXPECT_EQ(inspector.chartType()->count(), 3);
    EXPECT_FALSE(inspected.pieEnabled() || inspected.barEnabled());
    inspector.showLegend()->click();
    EXPECT_TRUE(chart->options().showLegend) << "a selection with a label is not edited";
}

TEST(ReportInspectorChart, MixedLegendClicksSetOrClearBoth)
{
    ChartInspected inspected;
    auto a = inspected.add(ReportItemChartType::Pie);
    auto b = inspected.add(ReportItemChartType::Pie);
    // This is a copy: the chart changes only when setOptions() hands it back.
    auto options = b->options();
    options.showLegend = false;
    b->setOptions(options);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    // Charts a (on) and b (off) disagree. The click below turns the legend on only from this mixed
    // state, so the test stops here if it isn't reached.
    ASSERT_EQ(inspector.showLegend()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(inspector.showValueLabels()->checkState(), Qt::Checked) << "agreeing flags show two states";
    inspector.showLegend()->click(); // mixed → on
    EXPECT_TRUE(a->options().showLegend && b->options().showLegend);
    ChartInspected::endStep();
    EXPECT_EQ(inspected.undo().undoActionName(), QStringLiteral("change show legend"));
    // One undo gives each chart its own earlier value back, a on and b off, not a common one.
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_TRUE(a->options().showLegend);
    EXPECT_FALSE(b->options().showLegend);
    // The undo made the charts disagree again, and refresh() puts the box back to mixed. The two
    // clicks then go mixed → on → off.
    inspector.refresh();
    inspector.showLegend()->click();
    inspector.showLegend()->click(); // on → off
    EXPECT_FALSE(a->options().showLegend || b->options().showLegend);
}

TEST(ReportInspectorChart, TypeChangesEnableTheirControlsAndMultipleChangesNothing)
{
    ChartInspected inspected;
    auto pie = inspected.add(ReportItemChartType::Pie);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_TRUE(inspected.pieEnabled());
    EXPECT_FALSE(inspected.barEnabled());
    // Index 1 is Bar. No refresh() follows, so the choice itself has to switch the enabled
    // controls.
    ChartInspected::choose(*inspector.chartType(), 1);
    EXPECT_EQ(pie->chartType(), ReportItemChartType::Bar);
    EXPECT_FALSE(inspected.pieEnabled());
    EXPECT_TRUE(inspected.barEnabled());

    // The first chart is still selected and is a bar chart by now, so the two types disagree.
    auto other = inspected.add(ReportItemChartType::Pie);
    inspector.refresh();
    EXPECT_EQ(inspector.chartType()->currentText(), inspector.multipleLocalizedString());
    EXPECT_FALSE(inspected.pieEnabled() || inspected.barEnabled());
    ChartInspected::choose(*inspector.chartType(), 3);
    ChartInspected::choose(*inspector.resultOrder(), inspector.resultOrder()->count() - 1);
    EXPECT_EQ(pie->chartType(), ReportItemChartType::Bar) << "choosing Multiple keeps each type";
    EXPECT_EQ(other->chartType(), ReportItemChartType::Pie);

    // A size typed over the placeholder goes to both, one step.
    auto options = other->options();
    // The first chart keeps its size of 10, so 10 and 14 disagree and the field shows no text.
    options.legendFontSize = 14;
    other->setOptions(options);
    inspector.refresh();
    EXPECT_TRUE(inspector.legendFontSize()->text().isEmpty());
    inspector.legendFontSize()->setText(QStringLiteral("18"));
    // setText() clears the modified flag, so it is set again to make the text count as typed.
    inspector.legendFontSize()->setModified(true);
    emit inspector.legendFontSize()->editingFinished();
    EXPECT_EQ(pie->options().legendFontSize, 18);
    EXPECT_EQ(other->options().legendFontSize, 18);
    ChartInspected::endStep();
    // The single step held both changes from 18: one undo leads back to 10 and to 14.
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_EQ(pie->options().legendFontSize, 10);
    EXPECT_EQ(other->options().legendFontSize, 14);
}

TEST(ReportInspectorChart, PieSliderCommitsOnRelease)
{
    ChartInspected inspected;
    auto pie = inspected.add(ReportItemChartType::Pie);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_EQ(inspector.pieHoleRadius()->value(), 50);
    // Pressing, moving and releasing are separate here: the option stays at 50 while the slider
    // already stands at 20, and the release writes 20.
    inspector.pieHoleRadius()->setSliderDown(true);
    inspector.pieHoleRadius()->setValue(20);
    EXPECT_EQ(pie->options().pieHoleRadius, 50) << "nothing while the knob is held";
    inspector.pieHoleRadius()->setSliderDown(false);
    EXPECT_EQ(pie->options().pieHoleRadius, 20);
    // With no knob held, a new value is applied at once.
    inspector.pieMaxAngle()->setValue(180);
    EXPECT_EQ(pie->options().pieMaxAngle, 180);
}

} // namespace
