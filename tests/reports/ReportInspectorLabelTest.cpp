// The label inspector over a designed report with its real undo manager: the several-item display, the
// actions and the rotation gesture.
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"
#include "scheme/ui/VariableTextField.h"
#include "widgets/ColorWell.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Works the label inspector's controls and checks the selected labels, the texts and states shown
// for several items, the report's change counter and the undo steps. The fixture connects an
// inspector to the report of a document that also owns the undo manager. Labels are selected as
// they are added, refresh() carries the selection into the widgets, and a widget's edit goes back
// to each selected label. Tests call endStep() after an edit and before undoing it, and compare
// changeCounter() values to show that some actions edit nothing.
struct Inspected {
    Inspected()
    {
        inspector.setReport(document.report());
    }
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Leaves earlier labels selected, so three calls give a selection of three. The inspector
    // shows them only after the next refresh().
    std::shared_ptr<ReportItemLabel> add(ReportItemShapeType shape = ReportItemShapeType::None)
    {
        auto label = ReportItemLabel::create(shape);
        report().appendItem(label);
        label->setSelected(true);
        return label;
    }
    // Chooses the entry as a user does.
    static void choose(QComboBox& popup, int index)
    {
        popup.setCurrentIndex(index);
        emit popup.activated(index);
    }
    static void endStep() { QCoreApplication::processEvents(); }

    // Must come before the inspector: its report is passed on in the constructor and has to
    // outlive the inspector.
    ReportDocument document;
    ReportInspectorLabelGeneral inspector;
};

TEST(ReportInspectorLabel, WithoutReportOrWithAChartSelectedOnlyResets)
{
    Inspected inspected;
    auto label = inspected.add();
    auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    inspected.report().appendItem(chart);
    chart->setSelected(true);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    // The popup has its entries even though this selection can't be edited.
    EXPECT_EQ(inspector.shape()->count(), 8);
    EXPECT_TRUE(inspector.text()->placeholderText().isEmpty()) << "nothing filled";
    // Taken after refresh(), so only the two attempted edits could move it.
    const qint64 before = inspected.report().changeCounter();
    inspector.textColor()->setColor(Qt::red);
    inspector.overwriteText()->click();
    EXPECT_NE(label->textColor(), QColor(Qt::red));
    EXPECT_EQ(inspected.report().changeCounter(), before) << "a mixed selection is not edited";

    // With the chart deselected, the label alone would be editable; now only the missing report
    // keeps the colour from reaching it.
    chart->setSelected(false);
    inspector.setReport(nullptr);
    inspector.refresh();
    inspector.textColor()->setColor(Qt::blue);
    EXPECT_NE(label->textColor(), QColor(Qt::blue));
}

TEST(ReportInspectorLabel, DisagreeingLabelsShowMultipleUntilASingleRefresh)
{
    Inspected inspected;
    auto a = inspected.add();
    auto b = inspected.add();
    auto c = inspected.add();
    // Sets up one disagreement per control: c differs in draw style, a in text, overwrite flag and
    // bold. The font size is left alone so that one control still agrees.
    a->setDrawStyle(ReportItemDrawStyle::Fill);
    b->setDrawStyle(ReportItemDrawStyle::Fill);
    c->setDrawStyle(ReportItemDrawStyle::Stroke);
    a->setStringValue(QStringLiteral("one"));
    a->setStringValueResult(false);
    a->setBold(true);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    const QString multiple = inspector.multipleLocalizedString();
    EXPECT_EQ(multiple, QStringLiteral("Multiple"));
    EXPECT_EQ(inspector.drawStyle()->currentText(), multiple);
    // Four styles and the additional "Multiple" entry, which takes the last index, 4.
    EXPECT_EQ(inspector.drawStyle()->count(), 5);
    EXPECT_EQ(inspector.text()->text(), QString());
    EXPECT_EQ(inspector.text()->placeholderText(), multiple);
    EXPECT_EQ(inspector.fontSize()->text(), QStringLiteral("12")) << "the font size agrees";
    EXPECT_EQ(inspector.overwriteText()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(inspector.textDecoration()->isSelected(0)) << "bold on one of three";

    // Choosing "Multiple" changes nothing.
    const qint64 before = inspected.report().changeCounter();
    Inspected::choose(*inspector.drawStyle(), 4);
    EXPECT_EQ(c->drawStyle(), ReportItemDrawStyle::Stroke);

    // Bold on all three, one step.
    inspector.textDecoration()->segment(0)->click();
    Inspected::endStep();
    EXPECT_TRUE(b->bold() && c->bold());
    EXPECT_EQ(inspected.undo().undoActionName(), QStringLiteral("change text decoration"));
    // The count starts before "Multiple" was chosen, so exactly 2 also shows that this choice
    // counted nothing, and that the bold edit isn't counted once per label.
    EXPECT_EQ(inspected.report().changeCounter(), before + 2) << "the edit and the inspector's own count";
    // Bold goes back label by label: a had it before the click and keeps it, b and c lose it.
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_TRUE(a->bold());
    EXPECT_FALSE(b->bold() || c->bold());

    // The mixed box applies off unless it turns on.
    inspector.refresh();
    // The box is mixed, as only a has the flag off. One click takes it to checked and turns the
    // flag on for a.
    inspector.overwriteText()->click();
    EXPECT_EQ(inspector.overwriteText()->checkState(), Qt::Checked);
    EXPECT_TRUE(a->stringValueResult());

    // Only a stays selected, so everything that stood for a disagreement has to go: the fifth
    // entry, the third box state and the placeholder.
    b->setSelected(false);
    c->setSelected(false);
    inspector.refresh();
    EXPECT_EQ(inspector.drawStyle()->count(), 4);
    // Each entry carries its enum value as data, so the check doesn't depend on the order of
    // entries.
    EXPECT_EQ(inspector.drawStyle()->currentData().toInt(), int(ReportItemDrawStyle::Fill));
    EXPECT_FALSE(inspector.overwriteText()->isTristate());
    EXPECT_TRUE(inspector.text()->placeholderText().isEmpty());
    EXPECT_EQ(inspector.text()->text(), QStringLiteral("one"));
}

TEST(ReportInspectorLabel, ShapeNoneDisablesTheBackgroundControls)
{
    Inspected inspected;
    auto label = inspected.add(ReportItemShapeType::None);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_FALSE(inspector.backgroundColor()->isEnabled());
    EXPECT_FALSE(inspector.overwriteBackground()->isEnabled());
    EXPECT_FALSE(inspector.drawStyle()->isEnabled());
    // Looked up by its text, so the test doesn't rely on the entry's position. The controls must
    // be enabled by the choice itself, as no refresh() follows.
    Inspected::choose(*inspector.shape(), inspector.shape()->findText(QStringLiteral("Rectangle")));
    EXPECT_EQ(label->shape(), ReportItemShapeType::Rect);
    EXPECT_TRUE(inspector.backgroundColor()->isEnabled());
    EXPECT_TRUE(inspector.overwriteBackground()->isEnabled());
    EXPECT_TRUE(inspector.drawStyle()->isEnabled());
}

TEST(ReportInspectorLabel, TextFontSizeAndColourApplyToEverySelectedLabel)
{
    Inspected inspected;
    auto a = inspected.add();
    auto b = inspected.add();
    // Different starting colours show that undo restores each label's own colour.
    a->setTextColor(Qt::green);
    b->setTextColor(Qt::blue);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    inspector.textColor()->setColor(Qt::red);
    EXPECT_EQ(a->textColor(), QColor(Qt::red));
    EXPECT_EQ(b->textColor(), QColor(Qt::red));
    Inspected::endStep();
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_EQ(a->textColor(), QColor(Qt::green));
    EXPECT_EQ(b->textColor(), QColor(Qt::blue));

    inspector.text()->setText(QStringLiteral("Goals"));
    // setText() resets the modified flag, and without the flag editingFinished counts as a mere
    // loss of focus, as the end of this test shows.
    inspector.text()->setModified(true);
    emit inspector.text()->editingFinished();
    inspector.fontSize()->setText(QStringLiteral("20"));
    inspector.fontSize()->setModified(true);
    emit inspector.fontSize()->editingFinished();
    // The text is checked on a and the size on b, so each label proves one of the two edits.
    EXPECT_EQ(a->stringValue(), QStringLiteral("Goals"));
    EXPECT_EQ(b->fontSize(), 20);
    // An unmodified field that loses the focus is no edit.
    const qint64 before = inspected.report().changeCounter();
    emit inspector.text()->editingFinished();
    EXPECT_EQ(inspected.report().changeCounter(), before);
}

TEST(ReportInspectorLabel, RotationDragIsOneStepBackToEachStartingAngle)
{
    Inspected inspected;
    auto a = inspected.add();
    auto b = inspected.add();
    // Angles are in radians. As 0.2 and 0.5 disagree, the slider rests at 0.
    a->setRotation(0.2);
    b->setRotation(0.5);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_EQ(inspector.rotation()->value(), 0);
    // A gesture runs pressed, dragged, committed. Undo has to lead back to the angles held before
    // this call, not to those of the preview.
    inspector.rotationPressed();
    const int degrees45 = 45 * ReportInspectorLabelGeneral::rotationStepsPerDegree;
    const qint64 before = inspected.report().changeCounter();
    // Half of 45 degrees is 22.5, or π/8 ≈ 0.393 radians. The integer division is exact only while
    // rotationStepsPerDegree is even; an odd value would miss the tolerance of 1e-9.
    inspector.rotationDragged(degrees45 / 2);
    EXPECT_NEAR(a->rotation(), std::numbers::pi / 8, 1e-9) << "live preview";
    // One count for the drag, although it turned two labels.
    EXPECT_EQ(inspected.report().changeCounter(), before + 1);
    inspector.rotationCommitted(degrees45);
    Inspected::endStep();
    EXPECT_NEAR(b->rotation(), std::numbers::pi / 4, 1e-9);
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_DOUBLE_EQ(a->rotation(), 0.2);
    EXPECT_DOUBLE_EQ(b->rotation(), 0.5);
    // Nothing is left to undo, so the preview did not register a step of its own.
    EXPECT_FALSE(inspected.undo().canUndo());
}

} // namespace
