// The immediate tooltips of the tooltip controls and the function objects of the callback controls.

#include "services/ui/CallbackButton.h"
#include "services/ui/CallbackTableView.h"
#include "services/ui/NSButtonTooltip.h"
#include "services/ui/NSButtonTooltipPopover.h"
#include "services/ui/NSPopUpButtonToolTip.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// sendEvent() runs the handlers before it returns and no real pointer moves, so the popover can be
// checked on the next line and enter and leave can come in any order.
void enter(QWidget& control)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), control.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&control, &event);
}

void leave(QWidget& control)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&control, &event);
}

struct TooltipBar : ::testing::Test {
    TooltipBar()
    {
        bar.setGeometry(0, 0, 300, 40);
        auto* layout = new QHBoxLayout(&bar);
        // The layout makes the controls children of the bar, which deletes them; the fixture must
        // not.
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(popUp);
        bar.show();
    }
    // The popover is shared by the whole process, so it is hidden here for the next test to start
    // without one.
    ~TooltipBar() override { NSButtonTooltipPopover::shared().hide(); }

    QWidget bar;
    NSButtonTooltip* first = new NSButtonTooltip;
    NSButtonTooltip* second = new NSButtonTooltip;
    NSPopUpButtonToolTip* popUp = new NSPopUpButtonToolTip;
};

TEST_F(TooltipBar, ATooltipSetInCodeShowsAtOnceInThePopoverAndNeverAsThePlatformsOwn)
{
    auto& popover = NSButtonTooltipPopover::shared();
    enter(*first);
    EXPECT_FALSE(popover.isVisible());
    leave(*first);

    first->setToolTip(QStringLiteral("Add a highlight"));
    // Qt shows its own tooltip from this text, so it stays empty and the control keeps the words
    // in toolTipText().
    EXPECT_TRUE(first->toolTip().isEmpty());
    EXPECT_EQ(first->toolTipText(), QStringLiteral("Add a highlight"));
    enter(*first);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.text(), QStringLiteral("Add a highlight"));
    EXPECT_EQ(popover.connectedObject(), first);

    popUp->setToolTip(QStringLiteral("Layout"));
    EXPECT_TRUE(popUp->toolTip().isEmpty());
    EXPECT_EQ(popUp->toolTipText(), QStringLiteral("Layout"));
}

TEST_F(TooltipBar, TheAnchorSpansTheBarAcrossItsEdge)
{
    // With maxY the control gives the x and width and the bar gives the y and height; with minX it
    // is the other way round.
    const QRect below = NSButtonTooltipPopover::anchorRect(*second, NSButtonTooltipPopover::maxY);
    EXPECT_EQ(below, QRect(second->x(), 0, second->width(), bar.height()));
    const QRect beside = NSButtonTooltipPopover::anchorRect(*second, NSButtonTooltipPopover::minX);
    EXPECT_EQ(beside, QRect(0, second->y(), bar.width(), second->height()));
}

TEST_F(TooltipBar, LeavingAControlAfterEnteringItsNeighbourKeepsTheNeighboursTooltip)
{
    first->setToolTip(QStringLiteral("One"));
    second->setToolTip(QStringLiteral("Two"));
    enter(*first);
    enter(*second);
    // The popover now belongs to the second control, so this late leave must not close it.
    leave(*first);
    auto& popover = NSButtonTooltipPopover::shared();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.text(), QStringLiteral("Two"));
    leave(*second);
    EXPECT_FALSE(popover.isVisible());
}

TEST(CallbackControls, RunTheirFunctionOnClickAndNothingWithoutOne)
{
    CallbackButton button;
    button.click(); // no function: nothing
    int calls = 0;
    button.callback = [&calls] { ++calls; };
    button.click();
    EXPECT_EQ(calls, 1);

    CallbackTableView table;
    QStandardItemModel model(2, 1);
    table.setModel(&model);
    table.resize(200, 100);
    table.show();
    // The table has to be on screen before its cell positions can be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table, scaledMs(30000)));
    // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // table.
    const QRect cell = table.visualRect(model.index(0, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    table.callback = [&calls] { ++calls; };
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    // One call from the button and one from the table; the click made before the table had a
    // function adds none.
    EXPECT_EQ(calls, 2);
}

} // namespace
