#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "platform/DragType.h"
#include "project/TimelineFiles.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/TimelineJsonFile.h"

#include <QTemporaryDir>

// Modifiers: Command ↔ Ctrl, Control ↔ Meta, Option ↔ Alt.
using TimelineViewEditing = TimelinePaneFixture;

TEST_F(TimelineViewEditing, ClicksSelectToggleAndClear)
{
    const auto a = row(QStringLiteral("A"));
    const auto first = highlight(a, 10, 20);
    const auto second = highlight(a, 100, 120);
    paintAll();
    const QPointF onFirst(xOf(15), 15);
    const QPointF onSecond(xOf(110), 15);

    press(onFirst);
    release(onFirst);
    EXPECT_TRUE(first->selected);
    // A plain click elsewhere replaces the selection; Command adds and toggles.
    press(onSecond);
    release(onSecond);
    EXPECT_FALSE(first->selected);
    EXPECT_TRUE(second->selected);
    press(onFirst, Qt::ControlModifier);
    release(onFirst, Qt::ControlModifier);
    EXPECT_TRUE(first->selected);
    EXPECT_TRUE(second->selected);
    press(onFirst, Qt::ControlModifier);
    release(onFirst, Qt::ControlModifier);
    EXPECT_FALSE(first->selected);
    // Empty space clears.
    press(QPointF(xOf(300), 15));
    release(QPointF(xOf(300), 15));
    EXPECT_FALSE(second->selected);
    EXPECT_FALSE(timeline->hasSelectedHighlights());
}

TEST_F(TimelineViewEditing, ResizeStopsAtTheNeighboursAndUndoesAsOneStep)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 10, 20);
    const auto middle = highlight(a, 50, 60);
    highlight(a, 100, 120);
    paintAll();

    // Control-press near the end, drag past the next highlight's start.
    press(QPointF(xOf(59), 15), Qt::MetaModifier);
    drag(QPointF(xOf(150), 15), Qt::MetaModifier);
    EXPECT_DOUBLE_EQ(middle->end(), 100);
    release(QPointF(xOf(150), 15));
    EXPECT_DOUBLE_EQ(middle->end(), 100);
    document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(middle->end(), 60);

    // The start stops at the previous highlight's end.
    paintAll();
    press(QPointF(xOf(51), 15), Qt::MetaModifier);
    drag(QPointF(xOf(0), 15), Qt::MetaModifier);
    release(QPointF(xOf(0), 15));
    EXPECT_DOUBLE_EQ(middle->start(), 20);
}

// Without Meta, as Linux video editors do: the resize cursor over a bar's edges, a plain drag there resizes; the
// bar's middle stays for clicks and dragging out.
TEST_F(TimelineViewEditing, APlainDragFromABarsEdgeResizesIt)
{
    const auto a = row(QStringLiteral("A"));
    const auto bar = highlight(a, 100, 160);
    document->undoManager()->removeAllActions();
    paintAll();
    view()->setCursor(Qt::ArrowCursor);
    const auto hoverAt = [&](const QPointF& point, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent move(QEvent::MouseMove, point, view()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(view(), &move);
        return view()->cursor().shape();
    };
    EXPECT_EQ(hoverAt(QPointF(xOf(101), 15)), Qt::SizeHorCursor);
    EXPECT_EQ(hoverAt(QPointF(xOf(158), 15)), Qt::SizeHorCursor);
    EXPECT_EQ(hoverAt(QPointF(xOf(130), 15)), Qt::ArrowCursor);
    EXPECT_TRUE(view()->toolTip().isEmpty()) << "over a bar";
    EXPECT_EQ(hoverAt(QPointF(xOf(300), 15)), Qt::ArrowCursor);
    EXPECT_EQ(view()->toolTip(), TimelineView::rowGestureHint()) << "over the row's empty space";
    EXPECT_EQ(hoverAt(QPointF(xOf(101), 15), Qt::ControlModifier), Qt::IBeamCursor) << "Command keeps its cursor";

    // The middle of the bar prepares no resize; a click on an edge selects and changes nothing.
    press(QPointF(xOf(130), 15));
    EXPECT_EQ(view()->editHighlight(), nullptr);
    release(QPointF(xOf(130), 15));
    press(QPointF(xOf(159), 15));
    release(QPointF(xOf(159), 15));
    EXPECT_TRUE(bar->selected);
    EXPECT_FALSE(document->undoManager()->canUndo());

    press(QPointF(xOf(159), 15));
    drag(QPointF(xOf(200), 15));
    release(QPointF(xOf(200), 15));
    EXPECT_DOUBLE_EQ(bar->end(), 200);
    press(QPointF(xOf(101), 15));
    drag(QPointF(xOf(90), 15));
    release(QPointF(xOf(90), 15));
    EXPECT_DOUBLE_EQ(bar->start(), 90);
    document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(bar->start(), 100);
    document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(bar->end(), 160);
}

TEST_F(TimelineViewEditing, ResizingToNothingRemovesTheHighlightAndUndoBringsItBackAsItWas)
{
    const auto a = row(QStringLiteral("A"));
    const auto only = highlight(a, 50, 60);
    paintAll();
    press(QPointF(xOf(59), 15), Qt::MetaModifier);
    drag(QPointF(xOf(30), 15), Qt::MetaModifier);
    EXPECT_DOUBLE_EQ(only->end(), only->start());
    release(QPointF(xOf(30), 15));
    EXPECT_TRUE(a->highlights().empty());
    document->undoManager()->undo();
    ASSERT_EQ(a->highlights().size(), 1u);
    EXPECT_DOUBLE_EQ(a->highlights().front()->start(), 50);
    EXPECT_DOUBLE_EQ(a->highlights().front()->end(), 60) << "not the zero-length sliver of the drag";
}

// Two tags of a button that keeps highlights apart: the second one's start was moved past the first. A drag of its
// end past its start removes it; undo brings it back where the rule had put it (not at its press time, where it
// would overlap the first and the next tag would fold the two into one), and so does the saved timeline file.
TEST_F(TimelineViewEditing, UndoOfAResizeToNothingBringsBackTheTimesTheRowGaveTheHighlight)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString package = folder.filePath(QStringLiteral("Match.Qorlproject"));
    ASSERT_FALSE(projecttest::saveAs(*document, package).has_value());

    const auto attack = row(QStringLiteral("Attack"));
    const auto tag = [&](double start, double end, const QString& event) {
        const auto added = attack->addHighlight(std::make_shared<Highlight>(attack, start, end), { .allowOverlap = false });
        if (added)
            added->addEvent(event);
    };
    tag(56.48, 63.58, QStringLiteral("first"));
    tag(60.68, 67.88, QStringLiteral("second"));
    ASSERT_EQ(attack->highlights().size(), 2u);
    ASSERT_DOUBLE_EQ(attack->highlights()[1]->start(), 63.59);

    paintAll();
    press(QPointF(xOf(67.5), 15), Qt::MetaModifier);
    drag(QPointF(xOf(40), 15), Qt::MetaModifier);
    release(QPointF(xOf(40), 15));
    ASSERT_EQ(attack->highlights().size(), 1u);
    document->undoManager()->undo();
    ASSERT_EQ(attack->highlights().size(), 2u);
    EXPECT_DOUBLE_EQ(attack->highlights()[1]->start(), 63.59);
    EXPECT_DOUBLE_EQ(attack->highlights()[1]->end(), 67.88);

    tag(66, 75, QStringLiteral("third"));
    const auto times = [](const Row& row) {
        QStringList result;
        for (const auto& highlight : row.highlights()) {
            QStringList events;
            for (const auto& event : highlight->events())
                events << event->name();
            result << QStringLiteral("%1-%2 %3").arg(highlight->start()).arg(highlight->end()).arg(events.join(','));
        }
        return result.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_EQ(times(*attack), "56.48-63.58 first; 63.59-67.88 second; 67.89-75 third");

    ASSERT_FALSE(projecttest::save(*document).has_value());
    const auto saved = TimelineJsonFile::readFile(
        TimelineFiles::timelineFilePath(package, QString::fromLatin1(ProjectDocument::defaultTimelineName)));
    ASSERT_TRUE(saved) << saved.error().localizedDescription().toStdString();
    const auto reread = std::make_unique<ProjectDocument>();
    std::optional<bool> finished;
    TimelineJsonFile::importData(reread->timeline(), *saved, {}, [&](bool done) { finished = done; });
    ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
    const auto readRow = reread->timeline()->rowNamed(QStringLiteral("Attack"));
    ASSERT_TRUE(readRow);
    EXPECT_EQ(times(*readRow), "56.48-63.58 first; 63.59-67.88 second; 67.89-75 third");
}

TEST_F(TimelineViewEditing, CommandDragDrawsAHighlightUndoneInOneStep)
{
    const auto a = row(QStringLiteral("A"));
    highlight(a, 300, 310);
    paintAll();
    // Leaving the pressed row first makes nothing; back in it the highlight follows the pointer.
    press(QPointF(xOf(100), 15), Qt::ControlModifier);
    drag(QPointF(xOf(120), 200), Qt::ControlModifier);
    EXPECT_EQ(view()->tempHighlightOnDrag(), nullptr);
    drag(QPointF(xOf(140), 15), Qt::ControlModifier);
    drag(QPointF(xOf(80), 15), Qt::ControlModifier);
    release(QPointF(xOf(80), 15));

    ASSERT_EQ(a->highlights().size(), 2u);
    EXPECT_NEAR(a->highlights()[0]->start(), 80, 1e-9);
    EXPECT_NEAR(a->highlights()[0]->end(), 100, 1e-9);
    document->undoManager()->undo();
    EXPECT_EQ(a->highlights().size(), 1u);
}

TEST_F(TimelineViewEditing, DrawnHighlightsNeverStartBeforeZero)
{
    const auto a = row(QStringLiteral("A"));
    paintAll();
    press(QPointF(xOf(20), 15), Qt::ControlModifier);
    drag(QPointF(xOf(30), 15), Qt::ControlModifier);
    drag(QPointF(-40, 15), Qt::ControlModifier);
    release(QPointF(-40, 15));
    ASSERT_EQ(a->highlights().size(), 1u);
    EXPECT_EQ(a->highlights()[0]->start(), 0);
    EXPECT_NEAR(a->highlights()[0]->end(), 20, 1e-9);
}

TEST_F(TimelineViewEditing, OptionDragCopiesToAnotherRowOnly)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    highlight(a, 10, 20);
    paintAll();
    // Released on its own row: nothing.
    press(QPointF(xOf(15), 15), Qt::AltModifier);
    drag(QPointF(xOf(15), 16), Qt::AltModifier);
    release(QPointF(xOf(15), 16));
    EXPECT_TRUE(b->highlights().empty());
    EXPECT_EQ(a->highlights().size(), 1u);

    press(QPointF(xOf(15), 15), Qt::AltModifier);
    drag(QPointF(xOf(15), 45), Qt::AltModifier);
    EXPECT_EQ(view()->dragOffset(), 30);
    release(QPointF(xOf(15), 45));
    ASSERT_EQ(b->highlights().size(), 1u);
    EXPECT_EQ(b->highlights()[0]->start(), 10);
    EXPECT_EQ(b->highlights()[0]->end(), 20);
    EXPECT_EQ(view()->tempHighlightOnDrag(), nullptr);
}

TEST_F(TimelineViewEditing, RubberBandSelectsWhatItTouchesAndShiftAdds)
{
    const auto a = row(QStringLiteral("A"));
    const auto b = row(QStringLiteral("B"));
    const auto inA = highlight(a, 10, 20);
    const auto inB = highlight(b, 12, 22);
    const auto far = highlight(b, 300, 320);
    paintAll();
    far->selected = true;

    // Dragged from bottom right to top left, over both rows' first bars, with Shift from the press on.
    press(QPointF(xOf(40), 55), Qt::ShiftModifier);
    drag(QPointF(xOf(5), 5), Qt::ShiftModifier);
    ASSERT_TRUE(view()->selectionBox().has_value());
    EXPECT_EQ(view()->selectionBox()->rect(), QRectF(QPointF(xOf(5), 5), QPointF(xOf(40), 55)));
    release(QPointF(xOf(5), 5), Qt::ShiftModifier);
    EXPECT_TRUE(inA->selected);
    EXPECT_TRUE(inB->selected);
    EXPECT_TRUE(far->selected) << "Shift keeps the selection";
    EXPECT_FALSE(view()->selectionBox().has_value());

    press(QPointF(xOf(40), 25));
    drag(QPointF(xOf(5), 5));
    release(QPointF(xOf(5), 5));
    EXPECT_TRUE(inA->selected);
    EXPECT_FALSE(inB->selected);
    EXPECT_FALSE(far->selected);
}

TEST_F(TimelineViewEditing, ClickWhereARemovedHighlightWasSelectsNothing)
{
    const auto a = row(QStringLiteral("A"));
    const auto gone = highlight(a, 10, 20);
    paintAll();
    a->mutableHighlights().clear();
    // Bars are looked up in the rows as they are: the removed one is not hit, even before the next paint.
    press(QPointF(xOf(15), 15));
    release(QPointF(xOf(15), 15));
    EXPECT_FALSE(gone->selected);
    EXPECT_EQ(findEventLocation(view()->eventLocations(), QPointF(xOf(15), 15), { EventContentType::highlight }),
        nullptr);
}
