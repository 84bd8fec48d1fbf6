#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "drawing/AnimatedDrawing.h"
#include "remote/RemoteHighlight.h"
#include "timeline/ui/TimelinePopover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolTip>

#include <cstdlib>
#include <functional>
#include <limits>

// Modifiers: Command ↔ Ctrl, Control ↔ Meta.
struct TimelineContextMenu : TimelinePaneFixture {
    // The items of the menu at `point`, disabled ones in brackets; empty without a menu.
    QStringList menuAt(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        std::unique_ptr<QMenu> menu(view()->menuForEvent(point, modifiers));
        QStringList items;
        if (!menu)
            return items;
        for (QAction* action : menu->actions())
            items << (action->isEnabled() ? action->text() : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        return items;
    }
    void playheadAt(double seconds) { view()->setCurrentVideoTime(seconds); }
};

TEST_F(TimelineContextMenu, OffersTheCommandsThatFitTheHighlightAndTheMode)
{
    const auto a = row(QStringLiteral("A"));
    const auto bar = highlight(a, 100, 200);
    const auto other = highlight(a, 300, 400);
    paintAll();
    const QPointF onBar(xOf(150), 15);
    const QStringList all { "Resize", "Split at playhead", "Add/remove events", "Edit comment", "Add to playlist",
        "Remove" };
    const QStringList noSplit { "Resize", "Add/remove events", "Edit comment", "Add to playlist", "Remove" };

    playheadAt(150);
    other->selected = true;
    EXPECT_EQ(menuAt(onBar), all);
    EXPECT_TRUE(bar->selected);
    EXPECT_FALSE(other->selected);

    // Shift keeps the selection and offers no split.
    other->selected = true;
    EXPECT_EQ(menuAt(onBar, Qt::ShiftModifier), noSplit);
    EXPECT_TRUE(other->selected);

    // The play head on an edge, and still frames or drawings on the bar, offer no split either.
    playheadAt(100);
    EXPECT_EQ(menuAt(onBar), noSplit);
    playheadAt(150);
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->objects.push_back(nullptr);
    bar->setAnimatedDrawingInAngle(AnimatedDrawingInAngle { { QUuid::createUuid(), drawing } });
    EXPECT_EQ(menuAt(onBar), noSplit);

    // Empty canvas: no menu, and the selection is gone.
    EXPECT_TRUE(menuAt(QPointF(xOf(250), 15)).isEmpty());
    EXPECT_FALSE(bar->selected);
}

TEST_F(TimelineContextMenu, EventModeGreysTheCommandsThatChangeTimesAndOnEventRowsTheEditors)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20, { QStringLiteral("Pass") });
    highlight(a, 50, 60, { QStringLiteral("Pass"), QStringLiteral("Shot") });
    document->setMode(TimelineMode::event);
    timeline->setChanged(true);
    paintAll();
    playheadAt(55);
    // The event rows' bars: adding to a playlist stays on, as the selection still holds the highlight.
    EXPECT_EQ(menuAt(QPointF(xOf(55), 45)),
        (QStringList { "[Resize]", "[Split at playhead]", "[Add/remove events]", "[Edit comment]", "Add to playlist",
            "[Remove]" }));
}

TEST_F(TimelineContextMenu, ControlClickOpensTheMenuOnlyAwayFromTheEdges)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 100, 130); // 30 points wide
    highlight(a, 200, 212); // 12 points wide
    paintAll();
    struct Case {
        double x;
        bool menu;
    };
    const Case cases[] = { { 105, false }, { 115, true }, { 125.5, false }, { 203, false }, { 206, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(!menuAt(QPointF(xOf(c.x), 15), Qt::MetaModifier).isEmpty(), c.menu);
    }
}

TEST_F(TimelineContextMenu, SplitAtThePlayheadSharesEventsAndCommentAndRemoveKeepsRows)
{
    const auto a = row(QStringLiteral("A"));
    const auto bar = highlight(a, 10, 20, { QStringLiteral("Pass") });
    bar->addTimedEvent(QStringLiteral("Shot"), std::nullopt, 17);
    bar->addTimedEvent(QStringLiteral("Foul"), std::nullopt, 12);
    bar->editComment(QStringLiteral("good"));
    bar->selected = true;
    playheadAt(14);
    view()->splitAtPlayhead();

    ASSERT_EQ(a->highlights().size(), 2U);
    const auto& first = a->highlights()[0];
    const auto& second = a->highlights()[1];
    EXPECT_EQ(first->end(), 14);
    EXPECT_DOUBLE_EQ(second->start(), 14.01);
    EXPECT_EQ(second->end(), 20);
    QStringList secondEvents;
    for (const auto& event : second->events())
        secondEvents << event->name();
    EXPECT_EQ(secondEvents, QStringList({ "Pass", "Shot" }));
    EXPECT_EQ(first->events().size(), 3U);
    EXPECT_EQ(second->comment(), QStringLiteral("good"));

    // Outside the first selected highlight the split does nothing.
    playheadAt(30);
    view()->splitAtPlayhead();
    EXPECT_EQ(a->highlights().size(), 2U);

    // Remove takes the selected highlights (a selected row's count as selected) but never the row.
    first->selected = true;
    view()->contextMenuRemove();
    EXPECT_EQ(a->highlights().size(), 1U);
    a->selected = true;
    view()->contextMenuRemove();
    EXPECT_EQ(timeline->rows().size(), 1U);
    EXPECT_TRUE(a->highlights().empty());
}

TEST_F(TimelineContextMenu, ThePopoverTellsWhatLiesUnderThePointer)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20);
    highlight(a, 30, 40);
    const auto third = highlight(a, 50, 60, { QStringLiteral("Pass"), QStringLiteral("Left") });
    third->editComment(QStringLiteral("late"));
    const auto fourth = highlight(a, 100, 110);
    fourth->storeComment(QString());
    timeline->addGlobalMarker(QStringLiteral("Kick-off"), 75.5);
    paintAll();
    const double barY = TimelineView::rowHeight + 15; // the markers' row comes first

    struct Case {
        QPointF point;
        QString text;
    };
    const Case cases[] = {
        { { xOf(15), barY }, QStringLiteral("#1") },
        { { xOf(55), barY }, QStringLiteral("#3\nPass\nLeft\n\nComment:\nlate") },
        { { xOf(105), barY }, QStringLiteral("#4\n\nComment:\n") },
        { { xOf(75.5), 15 }, QStringLiteral("00:01:15.500: Kick-off") },
        { { xOf(250), barY }, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(view()->hoverText(c.point, {}), c.text);
    }
    // Control held says nothing about a highlight.
    EXPECT_EQ(view()->hoverText(QPointF(xOf(15), barY), Qt::MetaModifier), QString());

    // A move over a bar shows the popover beside the pointer; the next move over empty space closes it.
    QMouseEvent over(QEvent::MouseMove, QPointF(xOf(15), barY), view()->mapToGlobal(QPointF(xOf(15), barY)),
        Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view(), &over);
    ASSERT_TRUE(view()->popover());
    EXPECT_TRUE(view()->popover()->isVisible());
    EXPECT_EQ(view()->popover()->shownText(), QStringLiteral("#1"));
    QMouseEvent away(QEvent::MouseMove, QPointF(xOf(250), barY), view()->mapToGlobal(QPointF(xOf(250), barY)),
        Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view(), &away);
    EXPECT_FALSE(view()->popover()->isVisible());

    // The row's space shows how to draw there; back on a bar, that hint goes and the bar's popover alone is up.
    QHelpEvent ask(QEvent::ToolTip, QPoint(int(xOf(250)), int(barY)), view()->mapToGlobal(QPoint(int(xOf(250)), int(barY))));
    QApplication::sendEvent(view(), &ask);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), TimelineView::rowGestureHint());
    QApplication::sendEvent(view(), &over);
    EXPECT_TRUE(view()->popover()->isVisible());
    // Hidden after the tip's own short fade, long before it would expire by itself.
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }, 2000));
}

// The popover tells of the model as it is: when the highlight it shows goes, by whatever road, it closes; when that
// highlight changes, it says so. Nothing moves the pointer meanwhile, but for the press.
TEST_F(TimelineContextMenu, ThePopoverClosesWithItsHighlightAndFollowsItsChanges)
{
    const QPointF over(xOf(15), 15);
    struct Case {
        const char* road;
        std::function<void(const std::shared_ptr<Row>&, const std::shared_ptr<Highlight>&)> change;
        QString text; // empty: the popover closes
    };
    const Case cases[] = {
        { "the Delete key",
            [&](const auto&, const auto& shown) {
                shown->selected = true;
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                document->handleKeyDown(key);
            },
            {} },
        { "the menu's Remove",
            [&](const auto&, const auto& shown) {
                shown->selected = true;
                view()->contextMenuRemove();
            },
            {} },
        { "undo of its creation", [&](const auto&, const auto&) { document->undoManager()->undo(); }, {} },
        { "a companion device",
            [&](const auto&, const auto&) {
                timeline->removeRemoteHighlight(
                    RemoteHighlight { QStringLiteral("A"), QColor(Qt::red), 10, 20, std::nullopt, {} });
            },
            {} },
        { "its row removed", [&](const auto& a, const auto&) { timeline->removeRowObject(a); }, {} },
        // Transient: a press, here the start of a resize at its edge, closes it.
        { "a press on its edge",
            [&](const auto&, const auto&) {
                press(QPointF(xOf(20) - 1, 15));
                drag(QPointF(xOf(25), 15));
                EXPECT_FALSE(view()->popover()->isVisible()) << "while the edge is dragged";
                release(QPointF(xOf(25), 15));
            },
            {} },
        { "its comment edited",
            [&](const auto&, const auto& shown) { shown->editComment(QStringLiteral("late")); },
            QStringLiteral("#1\n\nComment:\nlate") },
        { "one added before it",
            [&](const auto& a, const auto&) { a->addHighlight(std::make_shared<Highlight>(a, 2, 5)); },
            QStringLiteral("#2") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        timeline->removeAllRows();
        document->undoManager()->removeAllActions();
        const auto a = row(QStringLiteral("A"));
        const auto shown = a->addHighlight(std::make_shared<Highlight>(a, 10, 20));
        ASSERT_TRUE(shown);
        // The pane's span follows the latest end: this one keeps it at the fixture's.
        highlight(row(QStringLiteral("Z")), span - 10, span);
        spinEventLoop(20);
        paintAll();
        QMouseEvent move(QEvent::MouseMove, over, view()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view(), &move);
        ASSERT_TRUE(view()->popover() && view()->popover()->isVisible());
        ASSERT_EQ(view()->popover()->shownText(), QStringLiteral("#1"));

        c.change(a, shown);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return !view()->popover()->isVisible(); }, 5000));
        } else {
            EXPECT_TRUE(waitUntil([&] { return view()->popover()->shownText() == c.text; }, 5000));
            EXPECT_TRUE(view()->popover()->isVisible());
        }
    }
}

// The timeline lies at the bottom of the window, often of the screen: a tip there opens above the pointer and
// keeps inside the screen's right edge, whole, without covering the pointer.
TEST_F(TimelineContextMenu, ThePopoverStaysWholeOnTheScreenNearItsEdges)
{
    const auto a = row(QStringLiteral("A"));
    const auto last = highlight(a, span - 20, span);
    last->storeComment(QString(QStringLiteral("a long comment ")).repeated(40));
    paintAll();
    const QPointF over(xOf(span - 2), 15);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The bar's end to the screen's bottom right corner.
    pane->move(pane->pos() + (area.bottomRight() - QPoint(3, 3)) - view()->mapToGlobal(over.toPoint()));
    spinEventLoop(20);
    paintAll();
    const QPoint pointer = view()->mapToGlobal(over.toPoint());
    ASSERT_TRUE(area.contains(pointer));

    QMouseEvent move(QEvent::MouseMove, over, QPointF(pointer), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view(), &move);
    ASSERT_TRUE(view()->popover() && view()->popover()->isVisible());
    const QRect shown = view()->popover()->geometry();
    EXPECT_GT(shown.height(), 40) << "the comment is shown";
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "×" << shown.height();
    EXPECT_FALSE(shown.contains(pointer));
}

// Each line of the tip reads in its own direction: names and comments in Arabic from the right, the number and
// "Comment:" from the left, as they do beside a Latin name.
namespace {

struct InkLine {
    int left = std::numeric_limits<int>::max();
    int right = -1;
    int bottom = 0;
};

// The lines of text a tip shows: bands of inked rows (a gap of a few rows, as below an Arabic word's dots, joins
// them), with the leftmost and rightmost ink of each.
std::vector<InkLine> inkLines(const QString& content, int* width)
{
    TimelinePopover popover;
    popover.content = content;
    popover.setContent();
    const QImage picture = popover.grab().toImage();
    *width = picture.width();
    const int background = qGray(picture.pixel(1, 1));
    std::vector<InkLine> lines;
    for (int y = 0; y < picture.height(); ++y) {
        InkLine row;
        for (int x = 0; x < picture.width(); ++x) {
            if (std::abs(qGray(picture.pixel(x, y)) - background) > 60) {
                row.left = std::min(row.left, x);
                row.right = std::max(row.right, x);
            }
        }
        if (row.right < 0)
            continue;
        if (lines.empty() || y - lines.back().bottom > 3)
            lines.push_back(row);
        lines.back().left = std::min(lines.back().left, row.left);
        lines.back().right = std::max(lines.back().right, row.right);
        lines.back().bottom = y;
    }
    return lines;
}

} // namespace

TEST(TimelinePopoverLook, EachLineTakesTheDirectionOfItsOwnText)
{
    const int margin = 8;
    int width = 0;
    const auto lines = inkLines(QString::fromUtf8("#1\nتسديدة\n\nComment:\nتعليق باللغة العربية الطويل 0"), &width);
    ASSERT_EQ(lines.size(), 4U) << "#1, the event, Comment: and the comment";
    EXPECT_LE(lines[0].left, margin + 3) << "#1 from the left";
    EXPECT_GE(lines[1].right, width - margin - 4) << "the Arabic event from the right";
    EXPECT_GT(lines[1].left, margin + 20);
    EXPECT_LE(lines[2].left, margin + 3) << "Comment: from the left";
    EXPECT_LT(lines[2].right, width / 2);

    // A marker's or timed event's time comes first, from the left, on one line with its name.
    for (const char* line : { "00:05:45.000: ركنية طويلة", "00:01:15.500: Kick-off" }) {
        const auto timed = inkLines(QString::fromUtf8(line), &width);
        ASSERT_EQ(timed.size(), 1U) << line;
        EXPECT_LE(timed[0].left, margin + 3) << line;
    }
    // A long text wraps at the widest the tip grows.
    inkLines(QString(QStringLiteral("a long comment ")).repeated(20), &width);
    EXPECT_LE(width, TimelinePopover::maximumTextWidth + 2 * margin);
    EXPECT_GT(width, TimelinePopover::maximumTextWidth - 40);
}
