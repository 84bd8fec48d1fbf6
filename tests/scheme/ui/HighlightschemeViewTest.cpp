// The scheme editor's canvas: selection, hits, trigger drags, line picking, snapping, deleting and copying.

#include "scheme/ui/HighlightschemeView.h"
#include "drawing/BoundingBox.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/ui/HighlightschemeViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Mods = Qt::KeyboardModifiers;
// Named after the Mac keys. On macOS Qt reports Command as ControlModifier and the Control key as
// MetaModifier, so the constants command and control look swapped but are not.
constexpr Mods none = Qt::NoModifier;
constexpr Mods command = Qt::ControlModifier;
constexpr Mods shift = Qt::ShiftModifier;
constexpr Mods option = Qt::AltModifier;
constexpr Mods control = Qt::MetaModifier;

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With grouping by event off, steps registered without a return to the event loop stay
        // separate, and a test can undo them one at a time. Snapping is off as well, so that drags
        // move by exact amounts; the snapping tests turn it on themselves.
        undo()->setGroupsByEvent(false);
        parent.resize(800, 600);
        canvas = new HighlightschemeView(&parent);
        canvas->resize(800, 600);
        canvas->setDocument(&document);
        canvas->setSnap(false);
    }

    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Clears the whole undo stack, so creating a button leaves no step behind. A call in the
    // middle of a test therefore also discards the steps made before it.
    std::shared_ptr<HighlightButton> add(
        const QString& name, const QRectF& rect, HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), name, rect);
        button->setType(type);
        undo()->removeAllActions();
        return button;
    }
    // What the last paint drew: handles and automation lines.
    void paint() { canvas->grab(); }
    // Delivers the event synchronously, so its effects can be checked as soon as this returns. A
    // move carries no causing button, only the held ones; a release passes an empty set of held
    // buttons because the left one is already up.
    void send(QEvent::Type type, const QPointF& point, Mods mods, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, canvas->mapToGlobal(point),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(canvas, &event);
    }
    void press(const QPointF& point, Mods mods = none) { send(QEvent::MouseButtonPress, point, mods, Qt::LeftButton); }
    void dragTo(const QPointF& point, Mods mods = none) { send(QEvent::MouseMove, point, mods, Qt::LeftButton); }
    void release(const QPointF& point, Mods mods = none) { send(QEvent::MouseButtonRelease, point, mods, {}); }
    // Press and release at the same point with no move between, which is what tells a click from a
    // drag.
    void click(const QPointF& point, Mods mods = none)
    {
        press(point, mods);
        release(point, mods);
    }
    void key(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // The flags follow the stored order of the buttons, which is the order in which a test added
    // them.
    std::vector<bool> selection()
    {
        std::vector<bool> flags;
        for (const auto& button : scheme().storedHighlightButtons())
            flags.push_back(button->selected());
        return flags;
    }

    // The order matters on destruction: parent goes first and deletes the canvas, its child, while
    // the document the canvas refers to still exists.
    HighlightschemeDocument document;
    QWidget parent;
    HighlightschemeView* canvas = nullptr;
};

TEST_F(CanvasTest, ButtonsHiddenByASearchAreNotDrawn)
{
    auto shot = add("Shot", QRectF(10, 10, 100, 30));
    auto pass = add("Pass", QRectF(10, 60, 100, 30));
    shot->setBackgroundColor(Qt::red);
    pass->setBackgroundColor(Qt::red);
    // An undrawn spot shows the window colour of the palette, so the checks compare with that and
    // need not know how a red button is shaded.
    const QColor empty = canvas->palette().color(QPalette::Window);
    const auto colourAt = [&](const QPoint& point) { return canvas->grab().toImage().pixelColor(point); };
    ASSERT_NE(colourAt({ 60, 25 }), empty);

    // (60, 25) lies in Shot and (60, 75) in Pass. Only the name Pass matches, so the first spot
    // must turn empty and the second stay painted until the search stops.
    scheme().searchReplace()->search("Pass");
    EXPECT_EQ(colourAt({ 60, 25 }), empty);
    EXPECT_NE(colourAt({ 60, 75 }), empty);
    scheme().searchReplace()->stop();
    EXPECT_NE(colourAt({ 60, 25 }), empty);
}

TEST_F(CanvasTest, SelectionRules)
{
    auto a = add("A", { 10, 10, 100, 30 });
    auto b = add("B", { 10, 60, 100, 30 });
    auto c = add("C", { 10, 110, 100, 30 });
    // One row per rule: the selection of A, B and C beforehand, the gesture, and the selection
    // expected after the release.
    struct Case {
        const char* what;
        std::vector<bool> before;
        Mods mods;
        bool drag;
        std::vector<bool> after;
    };
    // Several rows start from the same selection and differ only in whether a move follows the
    // press. With B alone selected, a click deselects it but a drag keeps it, so the press by
    // itself cannot settle the result.
    const std::vector<Case> cases {
        { "plain click on unselected", { true, false, false }, none, false, { false, true, false } },
        { "Cmd-click on unselected adds", { true, false, false }, command, false, { true, true, false } },
        { "Shift-click on unselected adds", { true, false, false }, shift, false, { true, true, false } },
        { "click on the only selected deselects", { false, true, false }, none, false, { false, false, false } },
        { "Cmd-click on the only selected deselects", { false, true, false }, command, false, { false, false, false } },
        { "dragging the only selected keeps it", { false, true, false }, none, true, { false, true, false } },
        { "click on one of three keeps it alone", { true, true, true }, none, false, { false, true, false } },
        { "dragging one of three keeps all", { true, true, true }, none, true, { true, true, true } },
        { "Cmd-click on one of three drops it", { true, true, true }, command, false, { true, false, true } },
        { "click on empty canvas clears", { true, true, false }, none, false, { false, false, false } },
        { "Shift-click on empty canvas keeps", { true, true, false }, shift, false, { true, true, false } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        a->setSelected(item.before[0]);
        b->setSelected(item.before[1]);
        c->setSelected(item.before[2]);
        paint();
        // The row's text picks the point: one that contains the word empty is pressed at (400,
        // 400), where there is no button, and the rest at (60, 75), the centre of B. Rewording a
        // row can therefore change what it tests.
        const QPointF point
            = std::string(item.what).find("empty") != std::string::npos ? QPointF(400, 400) : QPointF(60, 75);
        press(point, item.mods);
        if (item.drag)
            dragTo(point + QPointF(1, 0), item.mods);
        release(point + QPointF(item.drag ? 1 : 0, 0), item.mods);
        EXPECT_EQ(selection(), item.after);
    }
    // Moved by the drag of three: every one went one point right.
    EXPECT_EQ(a->position().x(), 11);
    // B is not checked along with A and C, because it is also moved by the row that drags it alone
    // and so ends at 12.
    EXPECT_EQ(c->position().x(), 11);
}

TEST_F(CanvasTest, HitsPreferTheTopButtonAndFollowTheTurn)
{
    auto below = add("Below", { 10, 10, 100, 40 });
    auto above = add("Above", { 60, 20, 100, 40 });
    // (80, 30) lies in both rectangles, as Below reaches x 110 and Above starts at x 60. The
    // button added later is on top and takes the click.
    click({ 80, 30 });
    EXPECT_TRUE(above->selected());
    EXPECT_FALSE(below->selected());

    auto turned = add("Turned", { 300, 300, 100, 100 });
    // Turned by 45 degrees about (350, 350), the square becomes a diamond reaching about 70.7
    // points from its centre along each axis. (305, 305) has offsets of 45 and 45, which add up to
    // 90 and fall outside; (350, 300) is 50 above the centre and falls inside.
    turned->setRotation(std::numbers::pi / 4);
    click({ 305, 305 }); // a corner of the unturned square lies outside the turned one
    EXPECT_FALSE(turned->selected());
    click({ 350, 300 }); // the turned square reaches above its old top edge in the middle
    EXPECT_TRUE(turned->selected());
}

TEST_F(CanvasTest, TriggerDragsBySideModifierAndKind)
{
    // The source spans x 200 to 300 with its centre at 250. A drag from x 210 thus starts on the
    // left half and one from x 290 on the right half.
    auto source = add("Source", { 200, 10, 100, 30 }, HighlightButtonType::Event);
    auto target = add("Target", { 10, 200, 100, 30 }, HighlightButtonType::Highlight);
    auto visual = add("Visual", { 400, 200, 100, 30 }, HighlightButtonType::Visual);
    auto rightTarget = add("Right", { 500, 10, 100, 30 }, HighlightButtonType::Highlight);
    struct Case {
        const char* what;
        double startX; // where the drag leaves the source
        Mods mods;
        QPointF releaseAt;
        // Empty when the drag must leave no trigger behind.
        std::optional<HighlightTriggerActionType> made;
    };
    const std::vector<Case> cases {
        { "right of an Event button's centre starts nothing", 290, shift, { 550, 20 }, std::nullopt },
        { "Shift deactivates", 210, shift, { 50, 210 }, HighlightTriggerActionType::deactivate },
        { "Control activates", 210, control, { 50, 210 }, HighlightTriggerActionType::activate },
        { "Command toggles", 210, command, { 50, 210 }, HighlightTriggerActionType::toggle },
        { "Shift wins over Command", 210, shift | command, { 50, 210 }, HighlightTriggerActionType::deactivate },
        { "over a Visual button nothing", 210, control, { 450, 210 }, std::nullopt },
        { "over the source itself nothing", 210, control, { 250, 20 }, std::nullopt },
        { "over empty canvas nothing", 210, control, { 600, 500 }, std::nullopt },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // Every row starts without triggers, so a size of 1 can only come from its own drag. The
        // buttons' positions are not reset, so a row that moved the source would upset the rows
        // after it.
        scheme().triggers().clear();
        scheme().deselectAllButtons();
        source->setSelected(true);
        paint();
        press({ item.startX, 20 }, item.mods);
        // The first move stays inside the source, which ends at y 40, and the second carries the
        // pointer to the release point.
        dragTo({ item.startX, 25 }, item.mods);
        dragTo(item.releaseAt, item.mods);
        release(item.releaseAt, item.mods);
        if (item.made) {
            ASSERT_EQ(scheme().triggers().size(), 1u);
            const auto& trigger = scheme().triggers().front();
            EXPECT_EQ(trigger->type(), HighlightTriggerType::onActivate);
            EXPECT_EQ(trigger->action(), *item.made);
            EXPECT_EQ(trigger->triggeredButton(), target);
        } else {
            EXPECT_TRUE(scheme().triggers().empty());
        }
        // The pending trigger must be gone after the release whether or not a real one was made.
        EXPECT_FALSE(canvas->dragTrigger());
    }
    // Right of the centre, only Highlight and Toggle buttons start an on-deactivate trigger.
    source->setType(HighlightButtonType::Toggle);
    scheme().triggers().clear();
    scheme().deselectAllButtons();
    source->setSelected(true);
    paint();
    press({ 290, 20 }, control);
    dragTo({ 290, 25 }, control);
    dragTo({ 50, 210 }, control);
    release({ 50, 210 }, control);
    ASSERT_EQ(scheme().triggers().size(), 1u);
    EXPECT_EQ(scheme().triggers().front()->type(), HighlightTriggerType::onDeactivate);
    (void)visual;
    (void)rightTarget;
}

TEST_F(CanvasTest, LinesArePickedWithinFivePointsAndGlowInsteadOfBeingListed)
{
    // At x 50 the line is at y 25. Points 4 above or below it, at 21 and 29, hit; points 6 away,
    // at 19 and 31, miss, being about 5.4 from the line at right angles.
    EXPECT_TRUE(HighlightschemeView::lineHit({ 0, 0 }, { 100, 50 }, { 50, 21 }));
    EXPECT_FALSE(HighlightschemeView::lineHit({ 0, 0 }, { 100, 50 }, { 50, 19 }));
    EXPECT_TRUE(HighlightschemeView::lineHit({ 0, 0 }, { 100, 50 }, { 50, 29 }));
    EXPECT_FALSE(HighlightschemeView::lineHit({ 0, 0 }, { 100, 50 }, { 50, 31 }));
    // A nearly vertical line is hit anywhere in its box widened by 5.
    EXPECT_TRUE(HighlightschemeView::lineHit({ 10, 0 }, { 12, 100 }, { 16, 50 }));

    auto from = add("From", { 10, 10, 100, 30 });
    auto to = add("To", { 300, 200, 100, 30 });
    // This local hides the modifier constant of the same name for the rest of the test. The
    // default argument of click still means the constant, since it was bound where click is
    // declared.
    auto none = add("None", { 300, 400, 100, 30 });
    auto trigger = scheme().editTrigger(
        HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, from, to);
    scheme().triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
        HighlightTriggerActionType::none, HighlightTriggerOrder::after, 0, from, none));
    canvas->setShowAllAutomations(true);
    paint();
    // The none trigger is neither drawn nor listed.
    ASSERT_EQ(canvas->automationLines().size(), 1u);
    // A copy, because the next paint rebuilds the list. The line runs from the left middle of From
    // to the top centre of To, so its middle is (180, 112.5).
    const auto line = canvas->automationLines().front();
    EXPECT_EQ(line.startPoint, QPointF(10, 25));
    EXPECT_EQ(line.endPoint, QPointF(350, 200));
    const QPointF middle = (line.startPoint + line.endPoint) / 2;
    click(middle + QPointF(0, -4));
    ASSERT_TRUE(canvas->selectedAutomationLine());
    EXPECT_EQ(canvas->selectedAutomationLine()->element.get(), trigger.get());
    // After this paint the picked line is drawn as a glow and is missing from the list, while
    // selectedAutomationLine still holds it.
    paint();
    EXPECT_TRUE(canvas->automationLines().empty());
    // Further away than 5 points picks nothing.
    click(middle + QPointF(0, -7));
    EXPECT_FALSE(canvas->selectedAutomationLine());
}

TEST_F(CanvasTest, TriggerLineEndsTurnWithTheirButtons)
{
    auto from = add("From", { 100, 100, 100, 20 });
    from->setRotation(std::numbers::pi / 2);
    // The centre is (150, 110). The left middle lies 50 to its left, and a quarter turn carries it
    // 50 above, to (150, 60). The top centre goes from 10 above to 10 right, at (160, 110).
    const QPointF start = HighlightschemeView::buttonPoint(*from, HighlightschemeView::ButtonPoint::leftMiddle);
    EXPECT_NEAR(start.x(), 150, 1e-9);
    EXPECT_NEAR(start.y(), 60, 1e-9);
    const QPointF top = HighlightschemeView::buttonPoint(*from, HighlightschemeView::ButtonPoint::topCenter);
    EXPECT_NEAR(top.x(), 160, 1e-9);
    EXPECT_NEAR(top.y(), 110, 1e-9);
}

TEST_F(CanvasTest, SnappingMoves)
{
    canvas->setSnap(true);
    auto fixed = add("Fixed", { 100, 100, 100, 30 });
    auto moving = add("Moving", { 300, 300, 80, 20 });
    moving->setSelected(true);
    struct Case {
        const char* what;
        QPointF start; // the moving button's position before the step
        QPointF step;
        QPointF expected;
        std::vector<double> guidesX;
        std::vector<double> guidesY;
    };
    // Fixed covers x 100 to 200 and y 100 to 130. In the first row the left edge lands at 100.6
    // and snaps to 100, but the guide is expected at 101, the whole number next to the unsnapped
    // edge. In the second the top lands at 139, a gap of 9 below 130, and snaps to 140 with the
    // guide there too.
    const std::vector<Case> cases {
        { "left edge within 1 aligns", { 300, 300 }, { -199.4, 0 }, { 100, 300 }, { 101 }, {} },
        { "gap of 9 becomes 10", { 300, 300 }, { -50, -161 }, { 250, 140 }, {}, { 140 } },
        { "gap of 11 becomes 10", { 300, 300 }, { -50, -159 }, { 250, 140 }, {}, { 140 } },
        { "alignment beats spacing", { 300, 300 }, { -200.5, -161 }, { 100, 140 }, { 100 }, { 140 } },
        { "nothing in reach moves exactly", { 300, 300 }, { 20, 20 }, { 320, 320 }, {}, {} },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        moving->setPosition(item.start);
        // With the origin as the start, the second point equals the step. The position is set anew
        // for each row, and the last row expects no guides, so those of an earlier move must not
        // linger.
        canvas->moveSelectedButtons({ 0, 0 }, item.step);
        EXPECT_NEAR(moving->position().x(), item.expected.x(), 1e-9);
        EXPECT_NEAR(moving->position().y(), item.expected.y(), 1e-9);
        EXPECT_EQ(canvas->snapLinesX(), item.guidesX);
        EXPECT_EQ(canvas->snapLinesY(), item.guidesY);
    }

    // Each position stops at 0 on its own; a locked button stays.
    fixed->setSelected(false);
    canvas->setSnap(false);
    auto left = add("Left", { 0, 400, 20, 20 });
    auto right = add("Right", { 50, 400, 20, 20 });
    auto locked = add("Locked", { 100, 400, 20, 20 });
    locked->setLockPosition(true);
    scheme().deselectAllButtons();
    for (const auto& button : { left, right, locked })
        button->setSelected(true);
    // Left would reach -30 and stops at 0, while Right still goes the full way from 50 to 20. The
    // distance between the two is therefore not kept at the edge.
    canvas->moveSelectedButtons({ 0, 0 }, { -30, 0 });
    EXPECT_EQ(left->position().x(), 0);
    EXPECT_EQ(right->position().x(), 20);
    EXPECT_EQ(locked->position().x(), 100);

    // A turned button is a target through its box.
    scheme().deselectAllButtons();
    auto turned = add("Turned", { 500, 100, 100, 100 });
    turned->setRotation(std::numbers::pi / 4);
    moving->setSelected(true);
    moving->setPosition({ 700, 300 });
    canvas->setSnap(true);
    // The box of the turned square reaches 50 times the root of 2, about 70.7, from its centre at
    // x 550. The step stops 0.5 right of that edge, within snapping reach.
    const double boxLeft = 550 - 50 * std::sqrt(2.0);
    canvas->moveSelectedButtons({ 0, 0 }, { boxLeft - 700 + 0.5, 0 });
    EXPECT_NEAR(moving->position().x(), boxLeft, 1e-9);
}

TEST_F(CanvasTest, SnappingResizes)
{
    canvas->setSnap(true);
    add("Fixed", { 100, 100, 100, 30 });
    auto resized = add("Resized", { 300, 300, 80, 20 });
    resized->setSelected(true);
    // A side shrunk below 5 points becomes 20.
    canvas->resizeSelectedButtons(BoundingBoxAnchor::S, false, { 340, 320 }, { 340, 302 });
    EXPECT_EQ(resized->size().height(), 20);

    // The top edge comes within 1 of the other's bottom plus the spacing; the guide marks where it was.
    resized->setRect({ 300, 300, 80, 20 });
    // The bottom of Fixed is 130, and a spacing of 10 puts the target at 140. The top is pulled to
    // 140.6, so it snaps to 140 and the guide stands at 141.
    canvas->resizeSelectedButtons(BoundingBoxAnchor::N, false, { 340, 300 }, { 340, 140.6 });
    EXPECT_NEAR(resized->rect().top(), 140, 1e-9);
    EXPECT_TRUE(canvas->snapLinesX().empty());
    EXPECT_EQ(canvas->snapLinesY(), std::vector<double> { 141 });

    // With the aspect kept nothing snaps and no guides show.
    resized->setRect({ 300, 300, 80, 20 });
    canvas->resizeSelectedButtons(BoundingBoxAnchor::SE, true, { 380, 320 }, { 420, 330 });
    EXPECT_NEAR(resized->size().width() / resized->size().height(), 4, 1e-9);
    EXPECT_TRUE(canvas->snapLinesX().empty() && canvas->snapLinesY().empty());

    // A turned button is a resize target through its unturned rectangle, not its box.
    auto turned = add("Turned", { 500, 200, 100, 100 });
    turned->setRotation(std::numbers::pi / 4);
    resized->setRect({ 620, 300, 80, 20 });
    // The unturned top is at 200, so 200.5 snaps to it. The pull further down ends 0.5 below the
    // top of the turned box, about 179.3, and must stay exactly where it was put.
    canvas->resizeSelectedButtons(BoundingBoxAnchor::N, false, { 660, 300 }, { 660, 200.5 });
    EXPECT_NEAR(resized->rect().top(), 200, 1e-9);
    resized->setRect({ 620, 300, 80, 20 });
    const double boxTop = 250 - 50 * std::sqrt(2.0);
    canvas->resizeSelectedButtons(BoundingBoxAnchor::N, false, { 660, 300 }, { 660, boxTop + 0.5 });
    EXPECT_NEAR(resized->rect().top(), boxTop + 0.5, 1e-9);

    // The E handle of a button turned by 90 degrees widens it along the screen's y axis.
    canvas->setSnap(false);
    resized->setRect({ 300, 300, 80, 20 });
    resized->setRotation(std::numbers::pi / 2);
    // The centre is (340, 310), and the quarter turn moves the E handle from 40 right of it to 40
    // below, at (340, 350). Pulling it 20 down lengthens the button from 80 to 100.
    canvas->resizeSelectedButtons(BoundingBoxAnchor::E, false, { 340, 350 }, { 340, 370 });
    EXPECT_NEAR(resized->size().width(), 100, 1e-9);
}

TEST_F(CanvasTest, DeleteRemovesTheSelectionAndThePickedLineInOneUndoableStep)
{
    auto a = add("A", { 10, 10, 100, 30 });
    auto b = add("B", { 10, 60, 100, 30 });
    auto c = add("C", { 10, 110, 100, 30 });
    auto d = add("D", { 300, 300, 100, 30 });
    auto e = add("E", { 300, 400, 100, 30 });
    auto kept = scheme().editTrigger(
        HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, d, e);
    auto involving = scheme().editTrigger(
        HighlightTriggerType::onActivate, HighlightTriggerActionType::activate, std::nullopt, a, d);
    undo()->removeAllActions();
    // Turned on only after the setup, so that the many changes made by one key press fall into a
    // single undo group.
    undo()->setGroupsByEvent(true);
    canvas->setShowAllAutomations(true);
    paint();
    const auto line = std::find_if(canvas->automationLines().begin(), canvas->automationLines().end(),
        [&kept](const auto& drawn) { return drawn.element.get() == kept.get(); });
    ASSERT_NE(line, canvas->automationLines().end());
    // The line runs from (300, 315) to (350, 400), so its middle lies in the gap between D and E
    // and meets no button. The line is picked before the buttons are selected, because a click on
    // the canvas can change the selection.
    click((line->startPoint + line->endPoint) / 2);
    ASSERT_TRUE(canvas->selectedAutomationLine());
    for (const auto& button : { a, b, c })
        button->setSelected(true);
    key(Qt::Key_Backspace);
    EXPECT_EQ(scheme().storedHighlightButtons(), (Highlightscheme::ButtonList { d, e }));
    EXPECT_TRUE(scheme().triggers().empty());
    // Returning to the event loop lets the event's undo group close before it is undone.
    spinEventLoop(10);
    undo()->undo();
    // One undo must restore the buttons in their old order, not append them at the end, and bring
    // back both triggers: the one picked as a line and the one that went with A.
    EXPECT_EQ(scheme().storedHighlightButtons(), (Highlightscheme::ButtonList { a, b, c, d, e }));
    EXPECT_EQ(scheme().triggers().size(), 2u);
    (void)involving;
}

TEST_F(CanvasTest, OptionDragCopiesOnceAndUndoRemovesTheCopies)
{
    auto a = add("A", { 10, 10, 100, 30 });
    auto b = add("B", { 10, 60, 100, 30 });
    a->setSelected(true);
    b->setSelected(true);
    paint();
    press({ 50, 20 }, option);
    // Three moves follow the press, but only the first may create copies; with a copy per move the
    // board would hold more than four buttons.
    dragTo({ 60, 20 }, option);
    dragTo({ 70, 20 }, option);
    dragTo({ 80, 20 }, option);
    release({ 80, 20 }, option);
    const auto& buttons = scheme().storedHighlightButtons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(a->position(), QPointF(10, 10));
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(buttons[2]->selected());
    // The copies are expected 10 right of the originals, although the pointer travels 30 in all.
    EXPECT_EQ(buttons[2]->position(), QPointF(20, 10));
    EXPECT_EQ(buttons[3]->position(), QPointF(20, 60));
    EXPECT_EQ(buttons[2]->rawName(), QStringLiteral("A"));
    // Steps recorded after the copying are undone first. Each copy is a step of its own, so the
    // two undos that follow take the count from 4 to 3 and then to 2.
    while (undo()->canUndo() && undo()->undoActionName() != QStringLiteral("copy button"))
        undo()->undo();
    undo()->undo();
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 3u);
    undo()->undo();
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 2u);

    // With nothing selected Option-drag copies nothing.
    scheme().deselectAllButtons();
    paint();
    press({ 400, 400 }, option);
    dragTo({ 410, 410 }, option);
    release({ 410, 410 }, option);
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 2u);
}

TEST_F(CanvasTest, APlainClickRecordsTheUnchangedRectsAndArrowsNudgeInOneStep)
{
    auto a = add("A", { 10, 10, 100, 30 });
    click({ 50, 20 });
    // Even a click without movement leaves an undo step, so the stack is cleared before the arrow
    // keys are tested.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change rect"));
    undo()->removeAllActions();
    a->setSelected(true);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(a->position(), QPointF(11, 11));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("move buttons"));
    // Each arrow press moves by 1 and is undone by itself: this takes back the Down and leaves the
    // Right, giving (11, 10).
    undo()->undo();
    EXPECT_EQ(a->position(), QPointF(11, 10));
}

TEST_F(CanvasTest, TheFrameGrowsToItsButtonsAndNeverShrinks)
{
    canvas->resize(10, 10);
    canvas->updateFrameSize();
    EXPECT_EQ(canvas->size(), parent.size());
    auto far = add("Far", { 1000, 900, 100, 30 });
    canvas->updateFrameSize();
    // The margin on this canvas is 5: 1000 + 100 + 5 = 1105 and 900 + 30 + 5 = 935. Moving the
    // button back to (10, 10) afterwards must leave that size alone.
    EXPECT_EQ(canvas->size(), QSize(1105, 935));
    far->setPosition({ 10, 10 });
    canvas->updateFrameSize();
    EXPECT_EQ(canvas->size(), QSize(1105, 935));
}

TEST_F(CanvasTest, HandlesOfATurnedButtonTurnForAnyAngle)
{
    auto button = add("Turned", { 100, 100, 100, 40 });
    button->setSelected(true);
    // Both directions are tried, so that a check for a turn that only accepts positive angles
    // would show up.
    for (double angle : { 0.5, -0.5 }) {
        button->setRotation(angle);
        paint();
        ASSERT_EQ(canvas->boundingBoxes().size(), 8u);
        EXPECT_EQ(canvas->boundingBoxes().front().anchor, BoundingBoxAnchor::N);
        EXPECT_DOUBLE_EQ(canvas->boundingBoxes().front().rotation, angle);
    }
    // Unturned handles keep the anchor's own cursor and an axis-aligned outline.
    const BoundingBox plain(BoundingBoxAnchor::E, QPointF(10, 10), 0.0, QRectF(-3, -3, 6, 6));
    EXPECT_EQ(plain.rotation, 0);
    EXPECT_EQ(plain.bounds.boundingRect(), QRectF(7, 7, 6, 6));
    const BoundingBox turned(BoundingBoxAnchor::E, QPointF(10, 10), 0.5, QRectF(-3, -3, 6, 6));
    EXPECT_EQ(turned.cursor.hotSpot(), QPoint(turned.cursor.pixmap().width() / 2, turned.cursor.pixmap().height() / 2));
    // A locked button shows its frame but no handles.
    button->setLockPosition(true);
    paint();
    EXPECT_TRUE(canvas->boundingBoxes().empty());
}

TEST_F(CanvasTest, RemovingAPushStateLineIsUndoableAndCounted)
{
    auto owner = add("Owner", { 10, 10, 100, 30 });
    auto pushed = add("Pushed", { 10, 100, 100, 30 });
    auto states = std::make_shared<HighlightButtonPushStates>(owner);
    owner->setPushStates(states);
    // Added straight to the list, without an undo step. The line for it is then listed because its
    // owner is selected, without the show-all setting.
    states->elements().push_back(std::make_shared<HighlightButtonPushState>(
        QStringLiteral("Next"), std::nullopt, nullptr, pushed, HighlightButtonPushActionType::activate, states));
    owner->setSelected(true);
    paint();
    ASSERT_EQ(canvas->automationLines().size(), 1u);
    const auto line = canvas->automationLines().front();
    scheme().deselectAllButtons();
    undo()->removeAllActions();
    const auto counter = scheme().changeCounter();
    // The undo stack was emptied just before, so the single undo that follows can only take back
    // this removal. The change counter must rise too, since the removal alters the board.
    line.element->removeAutomation();
    EXPECT_TRUE(states->elements().empty());
    EXPECT_GT(scheme().changeCounter(), counter);
    undo()->undo();
    EXPECT_EQ(states->elements().size(), 1u);
    undo()->redo();
    EXPECT_TRUE(states->elements().empty());
}

TEST(CanvasWithoutDocument, DoesNothing)
{
    QWidget parent;
    // Created outside the fixture, whose setup would give the canvas a document. A press, the
    // Delete key and a paint must all cope without a board, and a move hands back its target point
    // unchanged.
    auto* canvas = new HighlightschemeView(&parent);
    canvas->resize(200, 200);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &event);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(canvas, &key);
    canvas->grab();
    EXPECT_FALSE(canvas->highlightscheme());
    EXPECT_EQ(canvas->moveSelectedButtons({ 0, 0 }, { 5, 5 }), QPointF(5, 5));
}

TEST(SchemeEditorWindows, EachViewControllerFollowsOnlyItsOwnBoard)
{
    HighlightschemeDocument first;
    HighlightschemeDocument second;
    HighlightschemeViewController one(&first);
    HighlightschemeViewController two(&second);
    one.show();
    two.show();
    spinEventLoop(20);
    // The spies are attached after both windows have been shown and settled, so refreshes caused
    // by opening them are not counted.
    QSignalSpy oneRefreshed(&one, &HighlightschemeViewController::inspectorRefreshed);
    QSignalSpy twoRefreshed(&two, &HighlightschemeViewController::inspectorRefreshed);
    // The board is passed as the sender, and that is what lets the second controller ignore the
    // notification. The refresh arrives through the event loop, hence the wait.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateInspectors), first.highlightscheme().get());
    ASSERT_TRUE(waitUntil([&] { return oneRefreshed.count() >= 1; }));
    spinEventLoop(10); // and nothing more
    EXPECT_EQ(oneRefreshed.count(), 1);
    EXPECT_EQ(twoRefreshed.count(), 0);
    // Undo of the second document refreshes only the second.
    second.highlightscheme()->addNewButton(QStringLiteral("add button"), HighlightButtonType::Event, {}, {}, true);
    second.undoManager()->undo();
    ASSERT_TRUE(waitUntil([&] { return twoRefreshed.count() >= 1; }));
    spinEventLoop(10); // and nothing for the first
    EXPECT_EQ(oneRefreshed.count(), 1);
    // Hidden, a controller follows nothing.
    one.hide();
    spinEventLoop(10);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateInspectors), first.highlightscheme().get());
    spinEventLoop(10);
    EXPECT_EQ(oneRefreshed.count(), 1);
}

} // namespace

namespace {

// Records the buttons that a paint reaches and still paints them through the base class.
class CountingCanvas : public HighlightschemeView {
public:
    using HighlightschemeView::HighlightschemeView;
    std::vector<HighlightButton*> drawn;

protected:
    void drawButton(HighlightButton& button, QPainter& painter, bool linked) override
    {
        drawn.push_back(&button);
        HighlightschemeView::drawButton(button, painter, linked);
    }
};

// Relies on real paint events in a shown window, because grab would paint the whole canvas and
// hide the difference.
TEST(CanvasRepaint, ADragStepPaintsOnlyWhatItMoved)
{
    HighlightschemeDocument document;
    QWidget parent;
    parent.resize(800, 600);
    auto* canvas = new CountingCanvas(&parent);
    canvas->resize(800, 600);
    canvas->setDocument(&document);
    canvas->setSnap(false);
    auto moved = addButton(*document.highlightscheme(), QStringLiteral("Moved"), QRectF(10, 10, 100, 30));
    addButton(*document.highlightscheme(), QStringLiteral("Far"), QRectF(500, 400, 100, 30));
    addButton(*document.highlightscheme(), QStringLiteral("Farther"), QRectF(600, 500, 100, 30));
    moved->setSelected(true);
    parent.show();
    spinEventLoop(50);
    const auto send = [canvas](QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, canvas->mapToGlobal(point),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, { 50, 20 }, Qt::LeftButton);
    spinEventLoop(20);
    // Cleared after the press has been repainted, so that only the paint caused by the move is
    // recorded.
    canvas->drawn.clear();
    send(QEvent::MouseMove, { 60, 30 }, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !canvas->drawn.empty(); }));
    spinEventLoop(20); // and nothing else
    // The button moves from (10, 10) to (20, 20), far from the other two. The exact comparison
    // rules out both a repaint of those and a second paint of the moved one.
    EXPECT_EQ(canvas->drawn, std::vector<HighlightButton*> { moved.get() });
    send(QEvent::MouseButtonRelease, { 60, 30 }, {});
    EXPECT_EQ(moved->position(), QPointF(20, 20));
}

} // namespace
