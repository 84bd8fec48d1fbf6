// The canvas's context menu and the commands that arrange the selection: stacking, alignment, spacing, one size,
// exclusive triggers and duplication, each one undo step.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeView.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives a canvas on an in-memory board: a test adds buttons, picks a menu entry by title for a
// click point, checks the board and takes the command back through the undo manager. Canvas and
// test share one document, which holds both the board and the history. Entries are triggered
// directly, except in the control-click test, where a polling timer answers the real popup. The
// commands act on the current selection, so add() sets that up first. Tests that check for a
// single undo step empty the history beforehand, since leftovers would keep canUndo() true.
class CanvasArrangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without grouping by event, commands run back to back in one test stay separate steps,
        // and one undo() takes back just the last of them.
        undo()->setGroupsByEvent(false);
        parent.resize(800, 600);
        canvas = new HighlightschemeView(&parent);
        canvas->resize(800, 600);
        canvas->setDocument(&document);
    }

    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Selected by default because the commands work on the selection; pass false for a bystander
    // or for a button that a click is meant to select.
    std::shared_ptr<HighlightButton> add(const QString& name, const QRectF& rect, bool selected = true,
        HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), name, rect);
        button->setType(type);
        button->setSelected(selected);
        return button;
    }
    // Separators appear as "-", so an expected list checks the grouping of the entries as well as
    // their titles.
    QStringList titles(QMenu* menu)
    {
        QStringList found;
        for (QAction* item : menu->actions())
            found << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return found;
    }
    // Chooses the entry of the menu for a click at `point`.
    void choose(const QPointF& point, const QString& title)
    {
        // ASSERT and FAIL return from this helper alone: after a missing menu or entry the calling
        // test still carries on.
        QMenu* menu = canvas->menuForPoint(point);
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            if (item->text() == title) {
                item->trigger();
                return;
            }
        }
        FAIL() << "no entry " << title.toStdString();
    }
    // Names run from the bottom of the stack to the top, so "Move to top" puts a button last.
    QStringList order()
    {
        QStringList names;
        for (const auto& button : scheme().storedHighlightButtons())
            names << button->name();
        return names;
    }

    QStringList selectedNames()
    {
        QStringList names;
        for (const auto& button : scheme().selectedHighlightButtons())
            names << button->name();
        return names;
    }
    // Answers the next menu that pops up: notes the selection it opened with, then chooses `title` or, when
    // empty, closes it.
    void answerMenu(const QString& title)
    {
        // Must be armed before the click, because the menu opens and is answered inside the click.
        // The canvas owns the timer, so one that never meets a menu goes with the canvas.
        auto* poll = new QTimer(canvas);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, title] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Deletion waits until control is back in an event loop, so the timer and the captures
            // stay valid for the rest of this call.
            poll->deleteLater();
            menuShown = true;
            // Noted before anything is chosen, since the command and the end of the click can
            // still change the selection.
            selectedWhileOpen = selectedNames();
            QAction* chosen = nullptr;
            for (QAction* item : menu->actions()) {
                if (item->text() == title)
                    chosen = item;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        poll->start(10);
    }

    // answerMenu() sets this but never clears it; reset it before arming a second answer.
    bool menuShown = false;
    QStringList selectedWhileOpen;
    // Members are destroyed in reverse order: the parent goes first and deletes its child canvas
    // while the document still exists. Keep the document above the parent.
    HighlightschemeDocument document;
    QWidget parent;
    HighlightschemeView* canvas = nullptr;
};

// With nothing selected, a point on empty canvas gives no menu, while a point on a button selects
// that button and then gives the full menu.
TEST_F(CanvasArrangeTest, TheMenuSelectsTheButtonUnderAnEmptySelectionAndOffersItsSize)
{
    auto a = add("A", { 10, 10, 120.7, 40.2 }, false);
    auto b = add("B", { 10, 100, 100, 30 }, false);
    EXPECT_EQ(canvas->menuForPoint({ 400, 400 }), nullptr);

    QMenu* menu = canvas->menuForPoint({ 20, 20 });
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(a->selected());
    // The title cuts the clicked button's size to whole numbers: 120.7 by 40.2 reads 120x40, where
    // rounding would give 121.
    const QStringList all { "Move to top", "Move up", "Move down", "Move to bottom", "-", "Align horizontal",
        "Align vertical", "Seperate horizontal", "Seperate vertical", "-", "Resize all selected buttons to 120x40",
        "-", "Duplicate", "Create exclusive active triggers" };
    EXPECT_EQ(titles(menu), all);
    EXPECT_EQ(canvas->requestedMenu(), menu);

    // With a selection, empty canvas gives the menu without the resize entry.
    QMenu* plain = canvas->menuForPoint({ 400, 400 });
    ASSERT_NE(plain, nullptr);
    QStringList withoutResize = all;
    // The higher index goes first. Removing 9 first would move the resize entry to 9, and removing
    // 10 would then take the separator below it instead.
    withoutResize.removeAt(10);
    withoutResize.removeAt(9);
    EXPECT_EQ(titles(plain), withoutResize);
    EXPECT_FALSE(b->selected());
}

// The clicked button lends its size without joining in: a click on unselected Model keeps A and B
// as the selection. The fractions in the result show that the real size is applied, not the one in
// the title.
TEST_F(CanvasArrangeTest, ResizeAllGivesTheClickedButtonsSizeToTheSelectionInOneStep)
{
    auto model = add("Model", { 300, 10, 120.7, 40.2 }, false);
    auto a = add("A", { 10, 10, 100, 30 });
    auto b = add("B", { 10, 100, 80, 20 });
    choose({ 310, 20 }, "Resize all selected buttons to 120x40");
    EXPECT_EQ(a->size(), QSizeF(120.7, 40.2));
    EXPECT_EQ(b->size(), QSizeF(120.7, 40.2));
    EXPECT_FALSE(model->selected());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change size"));
    undo()->undo();
    EXPECT_EQ(a->size(), QSizeF(100, 30));
    EXPECT_EQ(b->size(), QSizeF(80, 20));
}

TEST_F(CanvasArrangeTest, StackingThroughTheMenuIsOneUndoableStep)
{
    add("A", { 10, 10, 50, 20 }, false);
    add("B", { 10, 40, 50, 20 });
    add("C", { 10, 70, 50, 20 }, false);
    add("D", { 10, 100, 50, 20 }, false);
    struct Case {
        const char* entry;
        QStringList after;
    };
    // B starts second from the bottom. Up and down trade places with one neighbour, C or A; top
    // and bottom go the whole way. As A alone lies below B, the last two cases end alike.
    const Case cases[] = {
        { "Move to top", { "A", "C", "D", "B" } },
        { "Move up", { "A", "C", "B", "D" } },
        { "Move down", { "B", "A", "C", "D" } },
        { "Move to bottom", { "B", "A", "C", "D" } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.entry);
        choose({ 400, 400 }, item.entry);
        EXPECT_EQ(order(), item.after);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change stack order"));
        undo()->undo();
        EXPECT_EQ(order(), (QStringList { "A", "B", "C", "D" }));
    }
}

// Align vertical moves buttons sideways onto one vertical centre line, at the mean x of their
// centres; Align horizontal does the same with y. Sizes stay as they are.
TEST_F(CanvasArrangeTest, AlignmentPutsTheCentresOnTheirMeanInOneStep)
{
    struct Case {
        const char* entry;
        std::vector<QRectF> before;
        std::vector<QPointF> after;
        const char* undoName;
    };
    // First case: centres at x 100, 200 and 300 have the mean 200, so the 100-wide buttons start
    // at 150 and the 50-wide one at 175. Second: centres at y 10, 50 and 120 give 60, hence tops
    // at 50, 40 and 50. Third: 5 and 100 give 52.5, so the narrow button starts at 47.5, while the
    // wide one would start at -47.5 and is held at 0.
    const Case cases[] = {
        { "Align vertical", { { 50, 10, 100, 20 }, { 175, 40, 50, 20 }, { 250, 70, 100, 20 } },
            { { 150, 10 }, { 175, 40 }, { 150, 70 } }, "align vertical" },
        { "Align horizontal", { { 10, 0, 50, 20 }, { 100, 30, 50, 40 }, { 200, 110, 50, 20 } },
            { { 10, 50 }, { 100, 40 }, { 200, 50 } }, "align horizontal" },
        // A centre line left of a wide button's half width puts it at 0.
        { "Align vertical", { { 0, 0, 10, 10 }, { 0, 20, 200, 10 } }, { { 47.5, 0 }, { 0, 20 } }, "align vertical" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.entry);
        // Buttons left from the previous case are still selected and would shift the mean.
        scheme().setStoredHighlightButtons({});
        undo()->removeAllActions();
        std::vector<std::shared_ptr<HighlightButton>> buttons;
        for (const QRectF& rect : item.before)
            buttons.push_back(add("x", rect));
        choose({ 700, 500 }, item.entry);
        for (std::size_t index = 0; index < buttons.size(); ++index) {
            EXPECT_EQ(buttons[index]->position(), item.after[index]) << index;
            EXPECT_EQ(buttons[index]->size(), item.before[index].size());
        }
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(item.undoName));
        undo()->undo();
        for (std::size_t index = 0; index < buttons.size(); ++index)
            EXPECT_EQ(buttons[index]->rect(), item.before[index]);
        // An empty history after one undo() shows that the whole selection moved in a single step,
        // not one per button.
        EXPECT_FALSE(undo()->canUndo());
        undo()->redo();
        EXPECT_EQ(buttons.front()->position(), item.after.front());
    }
}

// Buttons are taken by position along the axis, not by board order. The first stays put, and the
// next starts 10 after the end of the one before it.
TEST_F(CanvasArrangeTest, SpacingLinesTheSelectionUpTenPointsApart)
{
    struct Case {
        const char* entry;
        std::vector<QRectF> before;
        std::vector<QPointF> after;
    };
    // First case: tops 0, 100 and 300 with height 50 become 0, 60 and 120, so the button listed
    // first ends lowest. Second: the 40-wide button stays at x 10, the next starts at 10 + 40 + 10
    // = 60 and the last at 60 + 20 + 10 = 90. Third: the second button goes to 5 + 20 + 10 = 35.
    const Case cases[] = {
        { "Seperate vertical", { { 0, 300, 80, 50 }, { 0, 0, 80, 50 }, { 0, 100, 80, 50 } },
            { { 0, 120 }, { 0, 0 }, { 0, 60 } } },
        { "Seperate horizontal", { { 200, 5, 30, 10 }, { 10, 50, 40, 10 }, { 100, 0, 20, 10 } },
            { { 90, 5 }, { 10, 50 }, { 60, 0 } } },
        // Equal positions keep board order: the first listed stays.
        { "Seperate vertical", { { 5, 5, 10, 20 }, { 5, 5, 10, 30 } }, { { 5, 5 }, { 5, 35 } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.entry);
        scheme().setStoredHighlightButtons({});
        undo()->removeAllActions();
        std::vector<std::shared_ptr<HighlightButton>> buttons;
        for (const QRectF& rect : item.before)
            buttons.push_back(add("x", rect));
        choose({ 700, 500 }, item.entry);
        for (std::size_t index = 0; index < buttons.size(); ++index)
            EXPECT_EQ(buttons[index]->position(), item.after[index]) << index;
        EXPECT_EQ(undo()->undoActionName(), QString(item.entry).toLower());
        undo()->undo();
        for (std::size_t index = 0; index < buttons.size(); ++index)
            EXPECT_EQ(buttons[index]->rect(), item.before[index]);
        EXPECT_FALSE(undo()->canUndo());
    }
}

// Three buttons make 3 x 2 = 6 ordered pairs, and each pair gets one trigger: activating the first
// deactivates the second.
TEST_F(CanvasArrangeTest, ExclusiveTriggersDeactivateEveryOtherButtonOnceInOneStep)
{
    auto a = add("A", { 10, 10, 50, 20 });
    auto b = add("B", { 10, 40, 50, 20 });
    auto c = add("C", { 10, 70, 50, 20 });
    choose({ 700, 500 }, "Create exclusive active triggers");
    ASSERT_EQ(scheme().triggers().size(), 6u);
    for (const auto& trigger : scheme().triggers()) {
        EXPECT_EQ(trigger->type(), HighlightTriggerType::onActivate);
        EXPECT_EQ(trigger->action(), HighlightTriggerActionType::deactivate);
        EXPECT_NE(trigger->triggerButton(), trigger->triggeredButton());
    }
    // Again: nothing new, and no empty step.
    undo()->removeAllActions();
    choose({ 700, 500 }, "Create exclusive active triggers");
    EXPECT_EQ(scheme().triggers().size(), 6u);
    EXPECT_FALSE(undo()->canUndo());

    // An activating trigger between two of them becomes a deactivating one; the step is undone whole.
    scheme().triggers().clear();
    scheme().editTrigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, a, b);
    undo()->removeAllActions();
    choose({ 700, 500 }, "Create exclusive active triggers");
    // Still six: the trigger from A to B is changed and five are added. A second trigger for that
    // pair would make seven.
    EXPECT_EQ(scheme().triggers().size(), 6u);
    EXPECT_EQ(scheme().findTrigger(HighlightTriggerType::onActivate, a.get(), b.get())->action(),
        HighlightTriggerActionType::deactivate);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("create exclusive active triggers"));
    undo()->undo();
    ASSERT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().triggers().front()->action(), HighlightTriggerActionType::activate);
    EXPECT_FALSE(undo()->canUndo());
    undo()->redo();
    EXPECT_EQ(scheme().triggers().size(), 6u);
    EXPECT_EQ(scheme().triggers().front()->action(), HighlightTriggerActionType::deactivate);
    undo()->undo();
    EXPECT_EQ(scheme().triggers().size(), 1u);

    // An Event button cannot be deactivated: it gets none, but still ends the others.
    scheme().triggers().clear();
    // The targets left are A and B, which gives A to B, B to A, C to A and C to B.
    c->setType(HighlightButtonType::Event);
    choose({ 700, 500 }, "Create exclusive active triggers");
    EXPECT_EQ(scheme().triggers().size(), 4u);
    for (const auto& trigger : scheme().triggers())
        EXPECT_NE(trigger->triggeredButton(), c);
}

// Copies go to the end of the board, shifted by 10 both ways, and take over the selection. The
// trigger from A to B is copied too and joins the two copies, not the originals.
TEST_F(CanvasArrangeTest, DuplicateCopiesTheSelectionBesideItAndUndoTakesTheCopiesAway)
{
    auto a = add("A", { 10, 10, 50, 20 });
    auto b = add("B", { 100, 10, 50, 20 });
    auto other = add("Other", { 300, 10, 50, 20 }, false);
    scheme().editTrigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, a, b);
    undo()->removeAllActions();
    const auto changes = scheme().changeCounter();
    choose({ 700, 500 }, "Duplicate");
    ASSERT_EQ(scheme().storedHighlightButtons().size(), 5u);
    // Held by value, the copies outlive the undo that takes them off the board, so the check after
    // redo can tell that the same object came back.
    const auto copyA = scheme().storedHighlightButtons()[3];
    const auto copyB = scheme().storedHighlightButtons()[4];
    EXPECT_EQ(copyA->position(), QPointF(20, 20));
    EXPECT_EQ(copyB->position(), QPointF(110, 20));
    EXPECT_EQ(scheme().selectedHighlightButtons(), (Highlightscheme::ButtonList { copyA, copyB }));
    EXPECT_NE(scheme().findTrigger(HighlightTriggerType::onActivate, copyA.get(), copyB.get()), nullptr);
    EXPECT_GT(scheme().changeCounter(), changes);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("duplicate buttons"));

    undo()->undo();
    EXPECT_EQ(order(), (QStringList { "A", "B", "Other" }));
    EXPECT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().selectedHighlightButtons(), (Highlightscheme::ButtonList { a, b }));
    EXPECT_FALSE(undo()->canUndo());
    undo()->redo();
    EXPECT_EQ(scheme().storedHighlightButtons().back(), copyB);
    EXPECT_EQ(scheme().triggers().size(), 2u);
    EXPECT_FALSE(other->selected());
}

// Called straight on the canvas because the menu can't reach this state: without a selection it is
// either absent or selects the button under the point.
TEST_F(CanvasArrangeTest, CommandsWithoutASelectionChangeNothing)
{
    add("A", { 10, 10, 50, 20 }, false);
    undo()->removeAllActions();
    canvas->alignVertical();
    canvas->seperateHorizontal();
    canvas->resizeAllButtons({ 5, 5 });
    canvas->exclusiveActiveTriggers();
    canvas->duplicateSelectedButtons();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 1u);
}

// Control-click (Meta) is the right click of a one-button mouse: the menu comes at the release.
TEST_F(CanvasArrangeTest, ControlClickShowsTheMenuAtTheReleaseForTheSelectionOfThePress)
{
    parent.show();
    auto a = add("A", { 10, 10, 100, 30 });
    auto b = add("B", { 200, 100, 50, 30 });
    auto c = add("C", { 300, 200, 100, 30 });
    undo()->removeAllActions();

    // On one button of a larger selection the command takes the whole selection; the click then leaves that
    // button alone selected.
    answerMenu(QStringLiteral("Align vertical"));
    // This is the centre of B. The call returns after the menu has been answered, so the checks
    // below need no wait.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::MetaModifier, QPoint(225, 115));
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(selectedWhileOpen, QStringList({ "A", "B", "C" }));
    // Centres at x 60, 225 and 350 add up to 635, which puts the shared line at about 211.67.
    for (const auto& button : { a, b, c })
        EXPECT_DOUBLE_EQ(button->rect().center().x(), (60 + 225 + 350) / 3.0) << button->name().toStdString();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("align vertical"));
    EXPECT_EQ(selectedNames(), QStringList({ "B" }));

    // On an unselected button: that button alone, at the press already.
    menuShown = false;
    answerMenu(QString());
    // A's centre is read afresh, as the alignment has just moved the button.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::MetaModifier, a->rect().center().toPoint());
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(selectedWhileOpen, QStringList({ "A" }));
    EXPECT_EQ(selectedNames(), QStringList({ "A" }));

    // A plain click shows none.
    menuShown = false;
    answerMenu(QString());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, a->rect().center().toPoint());
    // The timer tries every 10 ms, so this leaves it several chances to catch a menu that opens
    // late.
    QTest::qWait(50);
    EXPECT_FALSE(menuShown);
}

} // namespace
