// Editing item properties through Report::setItemValue: the catalogue of cases, the participants, the per-item
// undo and redo, and the notifications, with a report document's real undo manager.
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "scheme/HighlightVariable.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;
using L = ReportItemLabelImageSetValueForType;
using C = ReportItemChartSetValueForType;
using V = ReportItemVariableSelectorSetValueForType;
using F = ReportItemSetValueForType;

struct Edited {
    ReportDocument document;
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Runs the pending events. The tests call it between an edit and the look at its undo step, so
    // that the step is closed before it is named or undone.
    static void endStep() { QCoreApplication::processEvents(); }
    template <class T> T add(T item)
    {
        report().appendItem(item);
        return item;
    }
};

std::shared_ptr<ReportItemLabel> newLabel() { return ReportItemLabel::create(ReportItemShapeType::None); }

enum class Kind { label, image, chart, selector };

std::shared_ptr<ReportItem> makeItem(Kind kind)
{
    switch (kind) {
    case Kind::label:
        return newLabel();
    case Kind::image:
        return ReportItemImage::create();
    case Kind::chart:
        return ReportItemChart::create(ReportItemChartType::Pie);
    case Kind::selector:
        return ReportItemVariableSelector::create();
    }
    return nullptr;
}

QImage redPicture()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

struct CatalogueCase {
    SetValueForReportItemType kind;
    Kind item;
    // Its type counts as well as its value: the variant's alternative is the type under which the
    // property is read back.
    ReportItemEditValue value;
    // A written none leaves the value (false: it clears it).
    bool noneKeeps = true;
};

// Each row is written, read back under its own type and under another, and then overwritten with a
// blank. Where the property belongs to certain kinds of item, an item of a foreign kind gets the
// same write and must not change.
TEST(ReportItemValue, EveryCaseWritesReadsKeepsOnNoneAndIgnoresOtherKindsAndTypes)
{
    const std::vector<CatalogueCase> cases = {
        { F::rect, Kind::label, QRectF(1, 2, 30, 40) },
        { F::size, Kind::chart, QSizeF(30, 40) },
        { F::height, Kind::label, 33.0 },
        { F::width, Kind::selector, 44.0 },
        { F::positionX, Kind::image, 5.0 },
        { F::positionY, Kind::label, 6.0 },
        { F::valueFormatter, Kind::chart, ReportValueFormatterType::Percentage },
        { L::rotation, Kind::label, 0.5 },
        { L::shape, Kind::label, ReportItemShapeType::Oval },
        { L::drawStyle, Kind::image, ReportItemDrawStyle::Stroke },
        { L::stringValue, Kind::label, QStringLiteral("x") },
        { L::stringValueResult, Kind::label, false },
        { L::textColor, Kind::label, QColor(Qt::red) },
        { L::textColorResult, Kind::label, true },
        { L::backgroundColor, Kind::image, QColor(Qt::blue) },
        { L::backgroundColorResult, Kind::label, false },
        { L::alignment, Kind::label, TextContextAlignment::maxYRight },
        { L::fontSize, Kind::label, qint32(31) },
        { L::textDecorationBold, Kind::label, true },
        { L::textDecorationItalic, Kind::label, true },
        { L::textDecorationUnderline, Kind::label, true },
        { L::textDecorationStrikethrough, Kind::label, true },
        { L::backgroundImage, Kind::image, redPicture(), false },
        { C::chartType, Kind::chart, ReportItemChartType::Bar },
        { C::resultOrder, Kind::chart, ReportItemResultOrder::ValueDesc },
        { C::showLegend, Kind::chart, false },
        { C::showValueLabels, Kind::chart, false },
        { C::legendFontSize, Kind::chart, 17.0 },
        { C::valueFontSize, Kind::chart, 18.0 },
        { C::titlesFontSize, Kind::chart, 19.0 },
        { C::barAlwaysStartAt0, Kind::chart, false },
        { C::barShowGrid, Kind::chart, false },
        { C::barShowAxis, Kind::chart, false },
        { C::barStacked, Kind::chart, true },
        { C::barShowTitles, Kind::chart, false },
        { C::barInverted, Kind::chart, true },
        { C::pieHoleRadius, Kind::chart, 20.0 },
        { C::pieStartAngle, Kind::chart, 90.0 },
        { C::pieMaxAngle, Kind::chart, 180.0 },
        { V::variableName, Kind::selector, QStringLiteral("team"), false },
        { V::variableValue, Kind::selector, QStringLiteral("A") },
        { V::showHighlightValues, Kind::selector, true },
        { V::showEventValues, Kind::selector, true },
        { V::showCustomValues, Kind::selector, true },
    };
    int index = 0;
    for (const auto& c : cases) {
        // The rows carry no names, so a failure is located by the row's position, counted from 0.
        SCOPED_TRACE(index++);
        const auto item = makeItem(c.item);
        const std::size_t own = c.value.index();
        // A type the property does not hold: bool, or QString where the property is itself a bool.
        // For the rotation row, a double, the other value is true; for the bold row it is the
        // text.
        const std::size_t other = own == reportItemEditValueIndex<bool>() ? reportItemEditValueIndex<QString>()
                                                                           : reportItemEditValueIndex<bool>();
        const ReportItemEditValue otherValue = own == reportItemEditValueIndex<bool>()
            ? ReportItemEditValue(QStringLiteral("text"))
            : ReportItemEditValue(true);
        // A value of another type writes as none does.
        for (const std::optional<ReportItemEditValue>& blank : { std::optional(otherValue), std::optional<ReportItemEditValue>() }) {
            // Written anew in both passes, because a blank in the first pass clears the properties
            // that do not keep their value.
            c.kind.setValue(*item, c.value);
            EXPECT_EQ(c.kind.getValue(*item, own), c.value);
            EXPECT_EQ(c.kind.getValue(*item, other), std::nullopt) << "another value type reads none";
            c.kind.setValue(*item, blank);
            if (c.noneKeeps)
                EXPECT_EQ(c.kind.getValue(*item, own), c.value) << "none keeps";
            else
                EXPECT_EQ(c.kind.getValue(*item, own), std::nullopt) << "none clears";
        }

        // Items of another kind have no such property: they read none and are left alone.
        const Kind stranger = c.item == Kind::chart ? Kind::selector : Kind::chart;
        // The F cases are left out, as those properties are not tied to one kind of item. For the
        // rest, a chart is the stranger to label, image and selector cases, and a selector is the
        // stranger to chart cases. An image would not do for a label case, since the L properties
        // serve both.
        if (!std::holds_alternative<ReportItemSetValueForType>(c.kind.kind())) {
            const auto foreign = makeItem(stranger);
            // The whole dictionary is compared, so a write that ends up in some other stored
            // property is noticed too.
            const QJsonObject before = foreign->dictionary();
            c.kind.setValue(*foreign, c.value);
            EXPECT_EQ(c.kind.getValue(*foreign, own), std::nullopt);
            EXPECT_EQ(foreign->dictionary(), before);
        }
    }
    // position has no value type of its own: it reads none and a write only commits the frame.
    const auto moved = newLabel();
    moved->setPosition(QPointF(7, 8));
    // The rectangle passed is ignored: the frame stays at (7, 8) and is only recorded as the old
    // rectangle.
    SetValueForReportItemType(F::position).setValue(*moved, QRectF(0, 0, 1, 1));
    EXPECT_EQ(moved->oldRect(), moved->frame());
    EXPECT_EQ(moved->position(), QPointF(7, 8));
    EXPECT_EQ(SetValueForReportItemType(F::position).getValue(*moved, reportItemEditValueIndex<QRectF>()), std::nullopt);

    // The picture is for image items only.
    const auto label = newLabel();
    // The L family serves labels as well, so this property has to tell a label from an image
    // itself.
    SetValueForReportItemType(L::backgroundImage).setValue(*label, redPicture());
    EXPECT_EQ(SetValueForReportItemType(L::backgroundImage).getValue(*label, 5), std::nullopt);
}

TEST(ReportItemValue, VariableNameAndValueWriteTheReportVariableOnlyWithAName)
{
    Edited edited;
    auto selector = edited.add(ReportItemVariableSelector::create());
    edited.report().setItemValueString({ selector }, V::variableValue, QStringLiteral("A"));
    EXPECT_EQ(selector->variableValue(), QStringLiteral("A"));
    EXPECT_TRUE(edited.report().variables().empty()) << "no name, no variable";
    // Naming the selector creates the variable and gives it the value the selector already holds,
    // the A written before there was a name.
    edited.report().setItemValueString({ selector }, V::variableName, QStringLiteral("team"));
    ASSERT_EQ(edited.report().variables().size(), 1u);
    EXPECT_EQ(edited.report().variables()[0]->replacementName(), QStringLiteral("A"));
    // With the name in place, a new value goes on to the same variable: the count stays 1 and A
    // becomes B.
    edited.report().setItemValueString({ selector }, V::variableValue, QStringLiteral("B"));
    ASSERT_EQ(edited.report().variables().size(), 1u);
    EXPECT_EQ(edited.report().variables()[0]->replacementName(), QStringLiteral("B"));
    edited.report().setItemValueString({ selector }, V::variableName, std::nullopt);
    EXPECT_EQ(selector->variableName(), std::nullopt);
    EXPECT_EQ(edited.report().variables().size(), 1u) << "clearing the name leaves the variables";
}

TEST(ReportItemValue, DragsAndRotationDragsAreOneStepBackToTheirStart)
{
    Edited edited;
    auto& report = edited.report();
    auto a = edited.add(newLabel());
    a->setPosition(QPointF(10, 10));
    // Plays the part of a drag: the old rectangle records the start, then the position changes
    // without any undo step.
    a->setOldRect(a->frame());
    a->setPosition(QPointF(50, 10));
    // The item already has this frame when the edit is made, so comparing with the present value
    // would find nothing to change. The undo has to come from the old rectangle, which leads back
    // to x 10 and not 50.
    report.setItemValueRect({ a }, a->frame());
    Edited::endStep();
    EXPECT_EQ(edited.undo().undoActionName(), QStringLiteral("change rect"));
    ASSERT_TRUE(edited.undo().undo());
    EXPECT_EQ(a->position(), QPointF(10, 10));
    // The undo leaves the old rectangle equal to the frame, so a next drag starts from a matching
    // pair.
    EXPECT_EQ(a->oldRect(), a->frame());

    auto b = edited.add(newLabel());
    a->setRotation(0);
    b->setRotation(30);
    for (const auto& label : { a, b }) {
        // Rotation keeps its start separately for each item. Both labels show 45 when the edit is
        // made, yet one goes back to 0 and the other to 30.
        label->setLastRotation(label->rotation());
        label->setRotation(45);
    }
    report.setItemValueCGFloat({ a, b }, L::rotation, 45.0);
    Edited::endStep();
    EXPECT_EQ(edited.undo().undoActionName(), QStringLiteral("change rotation"));
    ASSERT_TRUE(edited.undo().undo());
    EXPECT_EQ(a->rotation(), 0);
    EXPECT_EQ(b->rotation(), 30);
    EXPECT_EQ(b->lastRotation(), 30);
}

TEST(ReportItemValue, OnlyDifferingItemsTakePartAndAgreementMakesNoStep)
{
    Edited edited;
    auto& report = edited.report();
    std::vector<std::shared_ptr<ReportItemLabel>> labels;
    for (const int size : { 10, 12, 12 }) {
        labels.push_back(edited.add(newLabel()));
        labels.back()->setFontSize(size);
    }
    const Items items(labels.begin(), labels.end());
    // Read after the setup, so the items added and the sizes set before do not count.
    const qint64 start = report.changeCounter();
    // Of the sizes 10, 12 and 12 only the first differs from the new value, so labels[0] alone
    // takes part.
    report.setItemValueInt32(items, L::fontSize, 12);
    Edited::endStep();
    EXPECT_EQ(report.changeCounter(), start + 1);
    EXPECT_EQ(edited.undo().undoActionName(), QStringLiteral("change font size"));
    // The others are touched neither by the edit nor by its undo.
    labels[1]->setFontSize(14);
    ASSERT_TRUE(edited.undo().undo());
    EXPECT_EQ(labels[0]->fontSize(), 10);
    EXPECT_EQ(labels[1]->fontSize(), 14);
    EXPECT_EQ(labels[2]->fontSize(), 12);
    // Empties the history, so that canUndo() below speaks only of the next edit.
    edited.undo().removeAllActions();

    const qint64 before = report.changeCounter();
    report.setItemValueInt32({ labels[2] }, L::fontSize, 12);
    Edited::endStep();
    EXPECT_FALSE(edited.undo().canUndo());
    EXPECT_EQ(report.changeCounter(), before);
}

TEST(ReportItemValue, UndoAndRedoRestoreEachColourCountAndNotifyFirst)
{
    Edited edited;
    auto& report = edited.report();
    const QColor colours[] = { Qt::green, Qt::blue, Qt::yellow };
    std::vector<std::shared_ptr<ReportItemLabel>> labels;
    for (const QColor& colour : colours) {
        labels.push_back(edited.add(newLabel()));
        labels.back()->setTextColor(colour);
    }
    auto chart = edited.add(ReportItemChart::create(ReportItemChartType::Bar));
    const QJsonObject chartBefore = chart->dictionary();
    Items items(labels.begin(), labels.end());
    items.push_back(chart);

    std::vector<QColor> seenAtNotification;
    // Records the first label's colour at the moment of each notification, which tells whether it
    // was sent before or after the colours were written.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateReportInspectors), &report,
        [&](const Notification&) { seenAtNotification.push_back(labels[0]->textColor()); });
    const qint64 start = report.changeCounter();
    report.setItemValueColor(items, L::textColor, QColor(Qt::red));
    Edited::endStep();
    EXPECT_TRUE(seenAtNotification.empty()) << "an edit posts nothing";
    // One edit gave the labels the same red, so the undo needs a colour for each label to return
    // green, blue and yellow.
    ASSERT_TRUE(edited.undo().undo());
    for (size_t index = 0; index < labels.size(); ++index)
        EXPECT_EQ(labels[index]->textColor(), colours[index]);
    ASSERT_TRUE(edited.undo().redo());
    for (const auto& label : labels)
        EXPECT_EQ(label->textColor(), QColor(Qt::red));
    EXPECT_EQ(chart->dictionary(), chartBefore) << "the chart takes part without effect";
    // Edit, undo and redo count one each, although four items are passed.
    EXPECT_EQ(report.changeCounter(), start + 3);
    EXPECT_EQ(edited.undo().undoActionName(), QStringLiteral("change text colour"));
    // The notification of the undo went out before the colours were back.
    ASSERT_EQ(seenAtNotification.size(), 2u);
    // Still red, the colour of the edit; a notification sent after the restoring would have seen
    // green. The second entry belongs to the redo.
    EXPECT_EQ(seenAtNotification[0], QColor(Qt::red));
    // The redo must have set up a fresh undo that again holds a colour for each label.
    ASSERT_TRUE(edited.undo().undo());
    EXPECT_EQ(labels[2]->textColor(), colours[2]);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ReportItemValue, ACallersGroupIsOneStepUnderItsName)
{
    Edited edited;
    auto& report = edited.report();
    auto a = edited.add(newLabel());
    auto b = edited.add(newLabel());
    b->setPosition(QPointF(0, 40));
    edited.undo().beginUndoGrouping();
    report.setItemValueBool({ a }, L::textDecorationBold, true);
    report.setItemValueCGFloat({ a, b }, F::positionX, 30.0);
    // Set after the edits, which name their steps themselves, and before the group closes, so the
    // caller's name is the one the step keeps.
    edited.undo().setActionName(QStringLiteral("mirror"));
    edited.undo().endUndoGrouping();
    Edited::endStep();
    EXPECT_EQ(edited.undo().undoActionName(), QStringLiteral("mirror"));
    // One undo reverses both edits: the bold of one label and the x of two, from 30 back to 0,
    // with b's y of 40 untouched throughout.
    ASSERT_TRUE(edited.undo().undo());
    EXPECT_FALSE(a->bold());
    EXPECT_EQ(a->position(), QPointF(0, 0));
    EXPECT_EQ(b->position(), QPointF(0, 40));
    EXPECT_FALSE(edited.undo().canUndo());
}

TEST(ReportItemValue, WithoutDocumentValuesAreWrittenAndCounted)
{
    // There is no document here whose undo manager could take a step, so neither the write nor the
    // counter may depend on one.
    const auto report = Report::create(nullptr);
    auto label = newLabel();
    report->appendItem(label);
    const qint64 start = report->changeCounter();
    report->setItemValueShape({ label }, L::shape, ReportItemShapeType::Rect);
    EXPECT_EQ(label->shape(), ReportItemShapeType::Rect);
    EXPECT_EQ(report->changeCounter(), start + 1);
}

} // namespace
