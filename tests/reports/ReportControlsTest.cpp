// The block colour well and opacity slider with the document's undo, and the variable selector's combo box.

#include "drawing/QorlColorPanel.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportColorWell.h"
#include "reports/ui/ReportItemDelegate.h"
#include "reports/ui/ReportSlider.h"
#include "reports/ui/ReportVariableComboBox.h"
#include "scheme/HighlightVariable.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A label of a designed report with one block of the kind.
struct DesignedBlock {
    // The label joins the report before the block is added to it. This setup leaves no undo step
    // behind, so the tests can begin by expecting an empty stack.
    explicit DesignedBlock(VPType type, QVariantMap params)
    {
        document.report()->appendItem(label);
        block = addBlock(label, type, std::move(params));
    }
    UndoManager& undo() { return *document.undoManager(); }
    // Closes the step the event loop would close.
    void endStep() { QCoreApplication::processEvents(); }

    // The document is declared first and so destroyed last, after the label and block that the
    // test holds.
    ReportDocument document;
    std::shared_ptr<ReportItemLabel> label = emptyLabel();
    std::shared_ptr<ReportItemVPBlock> block;
};

// A slider on an "Opacity" block, placed as the block canvas places it: showing the stored value.
struct OpacitySlider {
    // Binds block, key and field before setting the value, so the value travels the same path as a
    // real one. It equals what the block already stores, hence no step is recorded; processing the
    // events leaves nothing open for the test to inherit.
    explicit OpacitySlider(double opacity)
        : designed(VPType::Opacity, { { "opacity", opacity } })
    {
        slider.setBlock(designed.block);
        slider.setParamKey(QStringLiteral("opacity"));
        slider.setUpdateElement(&field);
        slider.setDoubleValue(opacity);
        designed.endStep();
    }
    // The tests unpack this struct with structured bindings, which go by position. Reordering the
    // members would silently change what each name refers to.
    DesignedBlock designed;
    ReportSlider slider;
    QDoubleSpinBox field;
};

// Counts the notifications and keeps the last arguments. The pointers are strong, so a test that
// expects the item to die has to clear `lastItem` first.
struct CountingDelegate : ReportItemDelegate {
    void variableChanged(const std::shared_ptr<Report>& report, const std::shared_ptr<ReportItem>& item) override
    {
        ++calls;
        lastReport = report;
        lastItem = item;
    }
    int calls = 0;
    std::shared_ptr<Report> lastReport;
    std::shared_ptr<ReportItem> lastItem;
};

QString variableValue(const Report& report, const QString& name)
{
    // Returns distinct texts for a variable that is absent and for one without a replacement, so a
    // failed comparison shows which of the two happened.
    for (const auto& variable : report.variables()) {
        if (variable->name() == name)
            return variable->replacementName().value_or(QStringLiteral("(none)"));
    }
    return QStringLiteral("(missing)");
}

} // namespace

TEST(ReportColorWell, ANewColourReplacesOnlyTheColourInOneStep)
{
    DesignedBlock designed(VPType::Color, { { "color", QColor(Qt::red) }, { "name", "kept" } });
    ReportColorWell well;
    well.setColor(Qt::blue); // not bound yet: nothing to edit
    designed.endStep();
    EXPECT_FALSE(designed.undo().canUndo());

    well.setBlock(designed.block);
    well.setParamKey(QStringLiteral("color"));
    // The well showed blue until now and the block holds red. No step follows, so the new colour
    // is compared with the block's value and not with what the well showed before.
    well.setColor(Qt::red);
    designed.endStep();
    EXPECT_FALSE(designed.undo().canUndo()) << "the colour it holds";

    well.setColor(Qt::yellow);
    designed.endStep();
    EXPECT_EQ(designed.block->params().value("color").value<QColor>(), QColor(Qt::yellow));
    // The edit replaces one entry of the parameter map; the others have to survive it.
    EXPECT_EQ(designed.block->params().value("name"), "kept");
    EXPECT_EQ(designed.undo().undoActionName(), "VP block change params");
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_EQ(designed.block->params().value("color").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(designed.undo().canUndo());

    // A colour the well already shows is still committed when the block holds another.
    well.commitColor();
    designed.endStep();
    EXPECT_EQ(designed.block->params().value("color").value<QColor>(), QColor(Qt::yellow));

    // A colour picked in the shared panel while the well is its target.
    well.takeColorPanel();
    EXPECT_FALSE(QorlColorPanel::shared().showsAlpha());
    QorlColorPanel::shared().setColor(Qt::green);
    EXPECT_EQ(designed.block->params().value("color").value<QColor>(), QColor(Qt::green));
    // The panel is shared by the whole process. The target is cleared before the local well goes
    // away, and alpha is switched back on for later users.
    QorlColorPanel::shared().setTarget(nullptr);
    QorlColorPanel::shared().setShowsAlpha(true);
}

TEST(ReportSlider, ADragIsOneStepFromPressToRelease)
{
    OpacitySlider bound(1.0);
    auto& [designed, slider, field] = bound;
    EXPECT_FALSE(designed.undo().canUndo()) << "the value it holds";

    // Pressing the handle opens the drag. Until the release, moves change the block's value but
    // record no step.
    slider.setSliderDown(true);
    for (int position : { 900, 700, 500 }) {
        slider.setSliderPosition(position);
        // Positions are thousandths of the value: 900 stands for 0.9 and 500 for 0.5.
        EXPECT_DOUBLE_EQ(field.value(), position / 1000.0);
        EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), position / 1000.0) << "live";
    }
    // The event loop may run in the middle of a real drag, and that must not close a step early.
    designed.endStep();
    EXPECT_FALSE(designed.undo().canUndo()) << "nothing before the release";
    slider.setSliderDown(false);
    designed.endStep();
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 0.5);
    // Returns to 1.0, the value before the press, and not to 0.7, the last stop before the
    // release.
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 1.0);
    EXPECT_FALSE(designed.undo().canUndo()) << "one step for the drag";
    ASSERT_TRUE(designed.undo().redo());
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 0.5);
}

TEST(ReportSlider, DetachingCommitsAChangeAndRecordsNothingWithout)
{
    OpacitySlider bound(0.5);
    auto& [designed, slider, field] = bound;
    slider.show();
    // Detaching hides the slider and drops its block and field but keeps the parameter key. That
    // is why setting the block alone is enough to bind it again further down.
    slider.detach();
    designed.endStep();
    EXPECT_FALSE(designed.undo().canUndo());
    EXPECT_FALSE(slider.isVisible());
    EXPECT_FALSE(slider.block());
    EXPECT_FALSE(slider.updateElement());
    EXPECT_EQ(slider.paramKey(), "opacity");

    // Unbound, it moves alone.
    slider.setDoubleValue(0.2);
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 0.5);

    // A drag under way when the canvas hides the slider is committed then.
    slider.setBlock(designed.block);
    // The slider still shows 0.2 here while the block holds 0.5. The undo below returns to 0.5, so
    // the step starts from the block's value and not from the slider's.
    slider.setSliderDown(true);
    slider.setSliderPosition(300);
    // Detaching with the handle still down stores 0.3 first and only then lets go of the block.
    slider.detach();
    designed.endStep();
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 0.3);
    ASSERT_TRUE(designed.undo().undo());
    EXPECT_DOUBLE_EQ(designed.block->params().value("opacity").toDouble(), 0.5);
    slider.setSliderDown(false); // the release after the hide finds no block
    designed.endStep();
    EXPECT_FALSE(designed.undo().canUndo());
}

TEST(ReportVariableComboBox, AChosenValueSetsTheVariableAndTellsTheDelegateOnce)
{
    const auto selector = ReportItemVariableSelector::create();
    selector->setVariableName(QStringLiteral("Team"));
    const auto report = reportWith({ selector });
    selector->setVariableValue(QStringLiteral("Home"));
    selector->setShowCustomValues(true);
    selector->setCustomValues({ "Home", "Away" });
    // The report and the test share this table, so a value the report writes is visible here
    // directly.
    auto globals = std::make_shared<QHash<QString, QString>>();
    report->setGlobalVariables(globals);

    QWidget canvas;
    auto* box = ReportVariableComboBox::of(selector, &canvas);
    // Asking again for the same item and canvas returns the existing box, so repeated calls do not
    // pile up widgets.
    EXPECT_EQ(ReportVariableComboBox::of(selector, &canvas), box);
    EXPECT_EQ(box->lineEdit()->placeholderText(), "[Team]");
    EXPECT_EQ(box->count(), 2);
    CountingDelegate delegate;
    box->setReportDelegate(&delegate);

    // Index 0 is "Home", the current value; -1 is Qt's index for no selection; 2 equals the count
    // and so lies one past the last entry.
    box->selectionChanged(0);
    box->selectionChanged(-1);
    box->selectionChanged(2);
    EXPECT_EQ(delegate.calls, 0) << "the current value, no value, and past the end";
    EXPECT_TRUE(globals->isEmpty());

    // One choice has to reach four places: the selector, the report's variable, the global table
    // and the delegate, which is told once.
    box->selectionChanged(1);
    EXPECT_EQ(selector->variableValue(), "Away");
    EXPECT_EQ(variableValue(*report, "Team"), "Away");
    EXPECT_EQ(globals->value("Team"), "Away");
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.lastReport, report);
    EXPECT_EQ(delegate.lastItem, selector);

    // Typed text need not be among the custom values. It is taken over when editing ends and
    // follows the same path as a chosen entry.
    box->setEditText("Visitors");
    box->editingEnded();
    EXPECT_EQ(globals->value("Team"), "Visitors") << "an entry present is replaced";
    EXPECT_EQ(delegate.calls, 2);
}

TEST(ReportVariableComboBox, AnUnnamedSelectorStoresTheValueAndStillTellsTheDelegate)
{
    auto selector = ReportItemVariableSelector::create();
    const auto report = reportWith({ selector });
    // Held by a pointer so the test can destroy the parent, and with it the combo box, before the
    // end.
    auto box = std::make_unique<QWidget>();
    auto* combo = ReportVariableComboBox::of(selector, box.get());
    EXPECT_EQ(combo->lineEdit()->placeholderText(), "[Not set]");
    CountingDelegate delegate;
    combo->setReportDelegate(&delegate);
    combo->setEditText("Typed");
    combo->editingEnded();
    EXPECT_EQ(selector->variableValue(), "Typed");
    // Without a name there is nothing to store a variable under, so the value stays in the
    // selector alone.
    EXPECT_TRUE(report->variables().empty());
    EXPECT_EQ(delegate.calls, 1);

    // Box and item let each other go.
    QPointer<ReportVariableComboBox> guard(combo);
    // The report, the local pointer and the delegate's last item each keep the selector alive. All
    // three must release it before the box, which holds it weakly, reports no item.
    report->tearDown();
    selector.reset();
    delegate.lastItem.reset();
    EXPECT_FALSE(combo->item());
    // With its item gone the box ignores the edit, so the delegate's count stays at 1.
    combo->setEditText("Later");
    combo->editingEnded();
    EXPECT_EQ(delegate.calls, 1);
    // Deleting the parent deletes the combo box too, and the QPointer turns null when that
    // happens.
    box.reset();
    EXPECT_FALSE(guard);
}
