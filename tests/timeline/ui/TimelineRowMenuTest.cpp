/*
 * Tests the title column of the timeline pane: the context menu of a row, the commands behind it,
 * and selecting, opening and dragging rows with the mouse. Commands that ask for a name show an
 * alert, which a test responder answers through the event loop, so these tests wait before they
 * look at the rows. Results are read from the timeline itself, and undo steps are counted by
 * calling undo and comparing again.
 */
#include "tests/common/AlertAnswerer.h"
#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "drawing/QorlColorPanel.h"

#include <QLineEdit>
#include <QMenu>

namespace {

// Answers every alert with its first button ("Ok"), typing `typed` into its text field first.
struct TypingAnswerer {
    explicit TypingAnswerer(QString text)
        : typed(std::move(text))
    {
        // The text is recorded at once, but the answer waits for the next pass of the event loop.
        // A test that sees a text arrive must therefore let the loop run on before it checks the
        // effect. The alert is the timer's context, so Qt drops the answer if the alert is
        // destroyed first.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            texts << alert.text();
            QTimer::singleShot(0, &alert, [this, &alert] {
                if (auto* field = alert.findChild<QLineEdit*>())
                    field->setText(typed);
                // Pressed after the text is set, so the alert reads the typed name; an alert
                // without a text field just gets the button.
                alert.pressButton(0);
            });
        });
    }
    // The responder captures this object, so it must not stay installed after it.
    ~TypingAnswerer() { SkinnedAlert::setTestResponder({}); }
    QString typed;
    QStringList texts;
};

// Keeps the timeline's order, so comparing the result checks the positions of the rows as well as
// their names.
QStringList rowNames(Timeline& timeline)
{
    QStringList names;
    for (const auto& row : timeline.rows())
        names << row->name();
    return names;
}

} // namespace

struct TimelineRowMenu : TimelinePaneFixture {
    TimelineTitles* titles() const { return pane->timelineTitles(); }
    // The title of row `index` (no global markers: rows start at the top).
    QPointF titleOf(int index) const { return QPointF(100, index * TimelineTitles::titleHeight + 15); }
    void paintTitles() { titles()->repaint(); }
    // The caller owns the menu; the pointer is null where the title column offers none.
    std::unique_ptr<QMenu> menuAt(const QPointF& point) { return std::unique_ptr<QMenu>(titles()->menuForPoint(point)); }
    // Matches the whole text of an action and returns null if there is no such action.
    static QAction* item(QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

TEST_F(TimelineRowMenu, OffersTheRowCommandsAndTheMultiRowOnesOnlyWithTwoSelectedRows)
{
    const auto pass = row(QStringLiteral("Pass"));
    const auto shot = row(QStringLiteral("Shot"));
    highlight(pass, 10, 20, { QStringLiteral("Left") });
    pass->open = true; // a triangle in front of the title
    paintTitles();

    pass->selected = true;
    auto menu = menuAt(titleOf(0));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles,
        QStringList({ "Change name", "Change colour", "Duplicate row", "Remove row", "-",
            "Change colour for selected rows", "Remove selected rows" }));
    // One selected row, the clicked one itself: the commands on all selected rows stay off.
    EXPECT_FALSE(item(*menu, QStringLiteral("Remove selected rows"))->isEnabled());
    EXPECT_FALSE(item(*menu, QStringLiteral("Change colour for selected rows"))->isEnabled());

    shot->selected = true;
    // The triangle gives the title's menu; the menu leaves the selection alone.
    menu = menuAt(QPointF(15, 15));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(item(*menu, QStringLiteral("Remove selected rows"))->isEnabled());
    EXPECT_TRUE(pass->selected && shot->selected);

    // The event sub-row under an open row, and the empty column below, have no menu.
    EXPECT_FALSE(menuAt(titleOf(1)));
    // With Pass open, its event Left takes slot 1 and Shot follows it, so slot 5 lies past the
    // last title.
    EXPECT_FALSE(menuAt(titleOf(5)));
}

TEST_F(TimelineRowMenu, RenameRefusesAnotherRowsNameAndIsOneUndoStep)
{
    // `refused` means that the alert about a taken name appeared, `undoable` that the rename left
    // an undo step. Confirming the row's own name does neither: it is no clash and no change.
    struct Case {
        const char* typed;
        QStringList names;
        bool refused;
        bool undoable;
    };
    const Case cases[] = {
        { "Shot", { "Pass", "Shot" }, true, false },
        { "Pass", { "Pass", "Shot" }, false, false },
        { "Cross", { "Cross", "Shot" }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one document, so each starts again from Pass and Shot alone.
        timeline->removeAll();
        const auto pass = row(QStringLiteral("Pass"));
        row(QStringLiteral("Shot"));
        // Adding the rows may not count here: canUndo below must speak of the rename alone.
        document->undoManager()->removeAllActions();
        TypingAnswerer answers { QString::fromUtf8(c.typed) };
        pass->changeName();
        ASSERT_TRUE(waitUntil([&] { return !answers.texts.isEmpty(); }));
        // The first text is the question for the name. The refusal can appear only after that is
        // answered, so the loop runs on before the texts and names are checked.
        spinEventLoop(50);
        EXPECT_EQ(rowNames(*timeline), c.names);
        EXPECT_EQ(answers.texts.contains(QStringLiteral("There is already a row with this name in the timeline!")),
            c.refused);
        EXPECT_EQ(document->undoManager()->canUndo(), c.undoable);
        if (c.undoable) {
            document->undoManager()->undo();
            EXPECT_EQ(rowNames(*timeline), QStringList({ "Pass", "Shot" }));
        }
    }
}

TEST_F(TimelineRowMenu, DuplicateCopiesEveryHighlightUnderTheProposedNameAndRefusesATakenOne)
{
    const auto pass = row(QStringLiteral("Pass"), QColor(Qt::blue));
    highlight(pass, 10, 20, { QStringLiteral("Left") });
    highlight(pass, 30, 40);
    {
        // The proposed name is taken as it stands.
        AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
        pass->duplicate();
        // The copy is made once the alert has been answered, not when duplicate() returns.
        ASSERT_TRUE(waitUntil([&] { return timeline->rows().size() == 2; }));
    }
    const auto copy = timeline->rowNamed(QStringLiteral("Pass copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->color(), QColor(Qt::blue));
    ASSERT_EQ(copy->highlights().size(), 2U);
    EXPECT_EQ(copy->highlights()[0]->start(), 10);
    EXPECT_EQ(copy->highlights()[0]->events().size(), 1U);
    EXPECT_EQ(copy->highlights()[1]->end(), 40);
    EXPECT_EQ(pass->highlights().size(), 2U);
    // Each copy was its own insertion.
    document->undoManager()->undo();
    // One undo takes back one of the two copied highlights and leaves the new row in place, so the
    // name "Pass copy" is still taken for the next attempt.
    EXPECT_EQ(copy->highlights().size(), 1U);

    TypingAnswerer taken { QStringLiteral("Pass copy") };
    pass->duplicate();
    // Two alerts are due: the question for the name, then the refusal.
    ASSERT_TRUE(waitUntil([&] { return taken.texts.size() >= 2; }));
    EXPECT_EQ(taken.texts.last(), QStringLiteral("There is already a row with this name!"));
    EXPECT_EQ(timeline->rows().size(), 2U);

    TypingAnswerer empty { QString() };
    pass->duplicate();
    ASSERT_TRUE(waitUntil([&] { return !empty.texts.isEmpty(); }));
    // No change is expected, so there is no condition to wait for; the loop runs for a fixed time
    // to let a wrongly added row show up.
    spinEventLoop(50);
    EXPECT_EQ(timeline->rows().size(), 2U);
}

TEST_F(TimelineRowMenu, SelectedRowsAreRemovedInOneStepAndRecolouredTogether)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    const auto c = row(QStringLiteral("C"));
    const auto d = row(QStringLiteral("D"));
    highlight(b, 10, 20);
    a->selected = b->selected = c->selected = true;

    // Opened from the unselected row D: only the selected rows take the colour, each change undoable.
    d->changeColorMulti();
    // The colour panel is shared by the application, and setting its colour acts at once on the
    // rows that asked for it last, as the checks follow without a wait.
    QorlColorPanel::shared().setColor(QColor(Qt::green));
    for (const auto& each : { a, b, c })
        EXPECT_EQ(each->color(), QColor(Qt::green));
    EXPECT_EQ(d->color(), QColor(Qt::red));
    // One colour choice made three undo steps, one for each selected row, so three calls are
    // needed to bring A back to red.
    for (int i = 0; i < 3; ++i)
        document->undoManager()->undo();
    EXPECT_EQ(a->color(), QColor(Qt::red));

    // The panel follows whoever took it last: the row alone.
    d->chooseColor(false);
    QorlColorPanel::shared().setColor(QColor(Qt::yellow));
    EXPECT_EQ(d->color(), QColor(Qt::yellow));
    EXPECT_EQ(a->color(), QColor(Qt::red));

    // Clears the colour changes, so that canUndo() being false after a single undo proves the
    // removal of three rows to be one step.
    document->undoManager()->removeAllActions();
    d->removeSelectedRows();
    EXPECT_EQ(rowNames(*timeline), QStringList({ "D" }));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("remove selected rows"));
    document->undoManager()->undo();
    EXPECT_EQ(rowNames(*timeline), QStringList({ "A", "B", "C", "D" }));
    // The undo restores the content of a row too, not just its name and place.
    EXPECT_EQ(timeline->rowNamed(QStringLiteral("B"))->highlights().size(), 1U);
    EXPECT_FALSE(document->undoManager()->canUndo());

    // Removes the row it is called on, whatever is selected.
    d->removeFromTimeline();
    EXPECT_EQ(rowNames(*timeline), QStringList({ "A", "B", "C" }));
}

// Adds mouse input for the title column. The press, drag and release helpers of the base fixture
// go to the canvas instead, so tests of titles must use these.
struct TimelineRowTitles : TimelineRowMenu {
    void send(QEvent::Type type, const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // Qt gives the buttons still held after the event: none for a release, the left one for a
        // press and during a drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, titles()->mapToGlobal(point), button, buttons, modifiers);
        QApplication::sendEvent(titles(), &event);
    }
    void click(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, point, modifiers);
        send(QEvent::MouseButtonRelease, point, modifiers);
    }
};

TEST_F(TimelineRowTitles, PressesSelectRowsAndTrianglesOnlyOpenThem)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    const auto c = row(QStringLiteral("C"));
    highlight(a, 10, 20, { QStringLiteral("Pass") });
    paintTitles();

    click(titleOf(0));
    EXPECT_TRUE(a->selected);
    // Shift selects the range from the last selected row; a plain press starts again.
    click(titleOf(2), Qt::ShiftModifier);
    // The range runs from row 0 to row 2, so B is selected without having been clicked.
    EXPECT_TRUE(a->selected && b->selected && c->selected);
    click(titleOf(1));
    EXPECT_TRUE(b->selected);
    EXPECT_FALSE(a->selected || c->selected);
    // Command inverts that row alone.
    click(titleOf(2), Qt::ControlModifier);
    EXPECT_TRUE(b->selected && c->selected);

    // The triangle of row A opens it and leaves the selection.
    click(QPointF(15, 15));
    EXPECT_TRUE(a->open);
    EXPECT_TRUE(b->selected && c->selected);
    // A is open but unselected: a press on the triangle is not also taken as a press on the title.
    EXPECT_FALSE(a->selected);
}

TEST_F(TimelineRowTitles, DraggingATitleMovesTheRowAboveOrBelowTheTitleUnderThePointer)
{
    // The row `dragged` is pressed at its title and dropped `overY` points below the top of title
    // `over`; both indexes count in the order before the move.
    struct Case {
        int dragged;
        double overY; // within the target title, from its top
        int over;
        QStringList order;
    };
    const Case cases[] = {
        { 2, 15 + 4.9, 2, { "A", "B", "C", "D" } }, // moves shorter than 5 points are no drag
        { 0, 20, 2, { "B", "C", "A", "D" } }, // lower half: below
        { 0, 15, 2, { "B", "A", "C", "D" } }, // the exact middle counts as above
        { 3, 5, 0, { "D", "A", "B", "C" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.join(',').toStdString());
        timeline->removeAll();
        for (const char* name : { "A", "B", "C", "D" })
            row(QString::fromLatin1(name));
        paintTitles();
        const QPointF from = titleOf(c.dragged);
        // For { 0, 20, 2 } the pointer ends 20 points into the title of C, so A lands below it: B,
        // C, A, D. At 15 points A lands above C: B, A, C, D.
        const QPointF to(100, c.over * TimelineTitles::titleHeight + c.overY);
        send(QEvent::MouseButtonPress, from);
        // A single move has to be enough both to start the drag and to choose the target, as the
        // release comes at the same point.
        send(QEvent::MouseMove, to);
        send(QEvent::MouseButtonRelease, to);
        EXPECT_EQ(rowNames(*timeline), c.order);
    }
    // The move is one undo step.
    document->undoManager()->undo();
    // This undoes the last case, in which D was moved to the top.
    EXPECT_EQ(rowNames(*timeline), QStringList({ "A", "B", "C", "D" }));
}
