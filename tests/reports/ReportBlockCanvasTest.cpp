// The block canvas over a designed report with its document's undo: drawing rules, the name lists, the parameter
// controls, the arrangement and the mouse and key editing. Every edit is undone to the exact graph before it.

#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportBlockControls.h"
#include "reports/ui/ReportProgrammingView.h"
#include "reports/ui/ReportSlider.h"
#include "reports/ui/ReportVPMenuView.h"
#include "services/Appearance.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Block = std::shared_ptr<ReportItemVPBlock>;

// A label of a designed report shown on a canvas in a host of 600 × 400, over a timeline with three "Goal" and
// five "Shot" highlights.
struct Canvas {
    // The item exists before this body runs, because its member initializer calls emptyLabel().
    // The view is created as a child of the host, which therefore owns and deletes it.
    Canvas()
    {
        document.report()->appendItem(item);
        auto timeline = Timeline::create(nullptr);
        addRow(*timeline, "Goal", spaced(3));
        addRow(*timeline, "Shot", spaced(5, 300));
        document.report()->setTimeline(ReportTimeline::withTimeline(timeline));
        host.resize(600, 400);
        view = new ReportProgrammingView(&host);
        view->resize(600, 400);
    }
    // Tests add and link blocks before show(). They rely on this setup leaving nothing to undo,
    // since several expect canUndo() to be false right afterwards.
    Block add(VPType type, QPointF position, QVariantMap params = {})
    {
        auto block = addBlock(item, type, std::move(params));
        block->setPosition(position);
        return block;
    }
    // Shows the item and draws it, as the designer does.
    void show()
    {
        view->setSelectedItem(item);
        draw();
        endStep();
    }
    // The image is thrown away, since the call matters for its effects. After changing a selection
    // or undoing, tests draw before they look at the parameter controls or the lines again.
    void draw()
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view->drawGraph(painter, QRectF(view->rect()));
    }
    // Closes the step the event loop would close.
    static void endStep() { QCoreApplication::processEvents(); }
    UndoManager& undo() { return *document.undoManager(); }
    // The stored blocks, readable in a failure.
    std::string graph() const
    {
        // Two graphs are compared as one string, so the order of the blocks counts as well as
        // their parameters, positions and links.
        return QJsonDocument(item->dictionary().value("vpBlocks").toArray()).toJson(QJsonDocument::Compact).toStdString();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports in buttons() the state after the event, so a release carries no button while
        // a press and a move carry the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        // sendEvent delivers at once, so the view has handled the event when this returns and the
        // event may live on the stack.
        QCoreApplication::sendEvent(view, &event);
    }
    // Sends no release, so the view is left in the middle of a press. Callers send the release
    // themselves where they need one.
    void press(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at);
        draw();
    }
    // The whole way is covered by a single move event. The modifiers go with the move and the
    // release but not with the press.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to, modifiers);
        // Runs the work queued by the move before the button is let go. Nothing runs it after the
        // release, so a test that needs that calls endStep() itself.
        endStep();
        mouse(QEvent::MouseButtonRelease, to, modifiers);
        draw();
    }
    void key(Qt::Key key) { QTest::keyClick(view, key); }
    // The value the end point measured, once the item's result is there.
    double result()
    {
        const auto data = item->vpEndPointData();
        // Reads only the first value of the first entry. The counts in these tests are never
        // negative, so -1 can stand for no figure.
        return data && !data->empty() && !data->front()->data.empty() ? data->front()->data.front()->value : -1;
    }

    // Members are destroyed in reverse order, so the host deletes the view while the item and the
    // document it shows are still alive. Keep the host declared after both.
    ReportDocument document;
    std::shared_ptr<ReportItemLabel> item = emptyLabel();
    QWidget host;
    ReportProgrammingView* view = nullptr;
};

// Types into the field as the analyst does, replacing its text.
void type(QLineEdit* field, const char* text)
{
    // The typed text is not yet stored. Tests call commitValue() or hideParameterControls() to
    // have it written to the block.
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(text));
}

// The rectangle is dereferenced unchecked, so the block must have an input connector.
QPointF inputOf(const Block& block)
{
    return block->inputConnectorRect()->center();
}

// Lists of blocks are compared by display name so that a failure prints words instead of pointers.
// The order of the blocks counts.
std::vector<std::string> kinds(const std::vector<Block>& blocks)
{
    std::vector<std::string> names;
    for (const auto& block : blocks)
        names.push_back(block->displayName().toStdString());
    return names;
}

} // namespace

TEST(ReportBlockControls, WriteOnlyAChangedValueAsOneStep)
{
    Canvas canvas;
    const auto range = canvas.add(VPType::Range, { 10, 10 }, { { "rangeType", "IntersectWithStart" }, { "start", 2.0 } });
    canvas.show();
    // Selecting the block is what makes the next draw() show and place its controls.
    range->setSelected(true);
    canvas.draw();
    ReportPopUpButton* popUp = canvas.view->rangeTypePopUpButton();
    ASSERT_TRUE(popUp->isVisibleTo(&canvas.host));
    EXPECT_EQ(popUp->currentText(), "Intersect with start");
    // The block is at (10, 10), so the pop-up sits 5 to the right of its left edge and 40 below
    // its top.
    EXPECT_EQ(popUp->pos(), QPoint(15, 50));

    // Closing the menu unchanged.
    popUp->hidePopup();
    // The event loop must run first, so that an edit made by closing the menu would be there for
    // the check to find.
    canvas.endStep();
    EXPECT_FALSE(canvas.undo().canUndo());

    // An equal number, then a new one.
    ReportNumberField* start = canvas.view->numberField1();
    EXPECT_EQ(start->text(), "2");
    // "2.0" differs from the shown "2" as text but equals it as a number. The comparison is by
    // value, so no step may appear.
    type(start, "2.0");
    start->commitValue();
    EXPECT_FALSE(canvas.undo().canUndo());
    const std::string before = canvas.graph();
    type(start, "2.5");
    start->commitValue();
    canvas.endStep();
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block change params");
    EXPECT_EQ(range->params().value("start").toDouble(), 2.5);
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.graph(), before);
    EXPECT_FALSE(start->isVisibleTo(&canvas.host)) << "let go without writing the undone number";
    // The undo put the controls away, and drawing the still selected block brings them back,
    // filled from the restored parameters.
    canvas.draw();
    EXPECT_EQ(start->text(), "2");

    // Another entry stores its value, not its title; a half-typed number is kept when the controls go.
    popUp->setCurrentIndex(popUp->findText("Intersect with end"));
    // Setting the index plays the analyst's pick and hidePopup() the closing of the menu, as in
    // the unchanged case above.
    popUp->hidePopup();
    EXPECT_EQ(range->params().value("rangeType").toString(), "IntersectWithEnd");
    // A block holding the shown title of the chosen entry counts as holding the entry.
    range->setParams({ { "rangeType", "Intersect with start" } });
    // The block holds the title and the entry stands for "IntersectWithStart". As they count as
    // equal, picking it writes nothing and the title stays stored.
    popUp->setCurrentIndex(popUp->findText("Intersect with start"));
    popUp->hidePopup();
    EXPECT_EQ(range->params().value("rangeType").toString(), "Intersect with start");
    // No commit follows the typing here. Hiding the controls has to write the 9, unlike an undo,
    // which must drop what the field shows.
    type(canvas.view->numberField2(), "9");
    canvas.view->hideParameterControls();
    EXPECT_EQ(range->params().value("end").toDouble(), 9.0);
    EXPECT_FALSE(popUp->isVisibleTo(&canvas.host));
    // Once hidden, the pop-up holds no block, so a later signal from it cannot write to the one
    // edited before.
    EXPECT_FALSE(popUp->block());
}

TEST(ReportBlockControls, OpacityIsWrittenThroughTheSliderAndNamesThroughTheComboBox)
{
    Canvas canvas;
    const auto opacity = canvas.add(VPType::Opacity, { 10, 10 }, { { "opacity", 0.456 } });
    const auto rows = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
    canvas.show();
    // The row rounds 0.456 to two decimals for display only. The field below does the same, while
    // the slider counts in thousandths and stands at 456.
    EXPECT_EQ(canvas.view->textRows(*opacity).front().text, "0.46");
    opacity->setSelected(true);
    canvas.draw();
    ReportCGFloatField* field = canvas.view->alphaField();
    ReportSlider* slider = canvas.view->alphaSlider();
    EXPECT_DOUBLE_EQ(field->value(), 0.46);
    EXPECT_EQ(slider->value(), 456);
    // Leaving the field untouched rounds nothing.
    field->commitValue();
    EXPECT_EQ(opacity->params().value("opacity").toDouble(), 0.456);

    field->selectAll();
    QTest::keyClicks(field, "0.25");
    field->commitValue();
    canvas.endStep();
    // A number typed in the field moves the slider too: 0.25 × 1000 = 250. Both controls take part
    // in the edit, yet a single undo must take it back.
    EXPECT_EQ(slider->value(), 250);
    EXPECT_DOUBLE_EQ(opacity->params().value("opacity").toDouble(), 0.25);
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block change params");
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(opacity->params().value("opacity").toDouble(), 0.456);
    EXPECT_FALSE(canvas.undo().canUndo()) << "one step";
    // The undone value is not written again by the slider that still showed it.
    canvas.view->hideParameterControls();
    EXPECT_EQ(opacity->params().value("opacity").toDouble(), 0.456);
    canvas.draw();
    // Only the new draw reloads the slider, which stood at 250 until then, from the restored
    // 0.456.
    EXPECT_EQ(slider->value(), 456);

    // The name box: the stored suggestion again makes no step, an emptied text removes the key.
    canvas.view->hideParameterControls();
    // Leaves the rows block as the only selected one, so that the next draw shows the name box for
    // it.
    opacity->setSelected(false);
    rows->setSelected(true);
    canvas.draw();
    ReportComboBox* names = canvas.view->highlightComboBox();
    EXPECT_EQ(names->currentText(), "Goal");
    names->setCurrentIndex(names->findText("Goal"));
    // A suggestion picked from the list is committed with commitSelectedValue(), and text typed
    // into the box with commitValue(), as below.
    names->commitSelectedValue();
    canvas.endStep();
    EXPECT_FALSE(canvas.undo().canUndo());
    names->setEditText("");
    names->commitValue();
    // An empty name is not stored as an empty string. The key goes, which leaves the block as if
    // it had never been named.
    EXPECT_FALSE(rows->params().contains("name"));
}

TEST(ReportProgrammingView, GlowsRedWhereABlockCannotTakePartInAResult)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 10, 10 });
    const auto goals = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
    const auto combine = canvas.add(VPType::Combine, { 400, 10 });
    const auto end = canvas.add(VPType::EndPoint, { 600, 10 });
    const auto number = canvas.add(VPType::Number, { 200, 150 }, { { "number", 2.0 } });
    const auto deadEnd = canvas.add(VPType::Limit, { 400, 150 });
    const auto lonelyEnd = canvas.add(VPType::EndPoint, { 600, 150 });
    // The links leave three faults: the Combine block has one input, the Limit block leads nowhere
    // and the number has no output. The second end point stays unlinked on purpose.
    link(start, goals);
    link(goals, combine);
    link(combine, end);
    link(start, deadEnd);
    canvas.show();
    const QColor red(Qt::red);
    EXPECT_EQ(canvas.view->glowColor(*combine), red) << "one input of two";
    EXPECT_EQ(canvas.view->glowColor(*deadEnd), red) << "no way to an end point";
    EXPECT_EQ(canvas.view->glowColor(*number), red) << "no output";
    EXPECT_FALSE(canvas.view->glowColor(*start));
    EXPECT_FALSE(canvas.view->glowColor(*lonelyEnd));
    // The Combine block after this one glows, but this one has an input and a way to an end point.
    // A fault is marked where it lies and does not spread back along the links.
    EXPECT_FALSE(canvas.view->glowColor(*goals));

    // One link cures two faults, as it gives the Combine block its second input and the number its
    // output.
    link(number, combine);
    canvas.draw();
    EXPECT_FALSE(canvas.view->glowColor(*combine));
    EXPECT_FALSE(canvas.view->glowColor(*number)) << "a number needs no Timeline block";
    std::vector<std::optional<int>> badges;
    for (const auto& line : canvas.view->lines()) {
        // The index is optional, and the links into the Combine block must carry one: 0 and 1,
        // counted from zero.
        if (line.output == combine)
            badges.push_back(line.index);
    }
    EXPECT_EQ(badges, (std::vector<std::optional<int>> { 0, 1 }));

    // The skin is shared by the whole process, so it is kept here and put back at the end. The
    // checks between are EXPECT and not ASSERT, so a failing one does not skip the restoring.
    const Appearance::Skin skin = Appearance::shared().skin();
    Appearance::shared().applySkin(QStringLiteral("Light"));
    goals->setSelected(true);
    // The selection colour follows the skin, dark gray on Light and white on Dark. It is worked
    // out at each call, as no draw comes between the two checks.
    EXPECT_EQ(canvas.view->glowColor(*goals), QColor(Qt::darkGray));
    Appearance::shared().applySkin(QStringLiteral("Dark"));
    EXPECT_EQ(canvas.view->glowColor(*goals), QColor(Qt::white));
    Appearance::shared().applySkin(Appearance::textOf(skin));
}

TEST(ReportProgrammingView, RowsShowWhatTheEngineReads)
{
    Canvas canvas;
    // `params` is stored as written, wrong or missing values included, and `texts` lists the
    // expected rows from top to bottom.
    struct Case {
        const char* what;
        VPType type;
        QVariantMap params;
        std::vector<std::string> texts;
    };
    // Missing and odd values take different ways. Without values a Limit block reads start 1 and
    // limit 1, a start of 2.9 is cut to 2 and not rounded to 3, and a limit of 0 is kept. The
    // string "3" is no number, so the row shows its placeholder.
    const std::vector<Case> cases {
        { "an unknown sort order is the engine's", VPType::Limit, { { "limitSortType", "Median" } },
            { "Start time (asc)", "Start: 1, Limit: 1" } },
        { "a missing sort order", VPType::Limit, { { "startValue", 2.9 }, { "limitValue", 0.0 } },
            { "Start time (asc)", "Start: 2, Limit: 0" } },
        { "ranges keep a fraction", VPType::Range, { { "start", 0.0 }, { "end", 2.5 } },
            { "Contain", "0.0s - 2.5s" } },
        { "conditional defaults", VPType::Conditional, {}, { "Count", "= 0" } },
        { "a lower-case operation is the engine's Add", VPType::Combine, { { "combineType", "divide" } }, { "Add" } },
        { "no number", VPType::Number, { { "number", "3" } }, { "Type a number..." } },
        { "no name", VPType::Overlap, {}, { "Contain", "Type name..." } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // textRows() is asked for a given block, so it does not matter that nothing is shown yet
        // and that the blocks pile up in one spot.
        const auto block = canvas.add(one.type, { 10, 10 }, one.params);
        std::vector<std::string> texts;
        for (const auto& row : canvas.view->textRows(*block))
            texts.push_back(row.text.toStdString());
        EXPECT_EQ(texts, one.texts);
    }

    // A selected Limit block moves its title up and shows its choice in the pop-up.
    const auto limit = canvas.add(VPType::Limit, { 10, 10 }, { { "limitSortType", "Median" } });
    canvas.show();
    // The title moves from 20 to 10 when the block is selected, while the pop-up and the number
    // fields appear on it.
    EXPECT_EQ(canvas.view->titleOffset(*limit), 20);
    limit->setSelected(true);
    canvas.draw();
    EXPECT_EQ(canvas.view->titleOffset(*limit), 10);
    EXPECT_EQ(canvas.view->limitTypePopUpButton()->currentText(), "Start time (asc)");
    EXPECT_TRUE(canvas.view->numberField2()->isVisibleTo(&canvas.host));
}

TEST(ReportProgrammingView, NameListsOfferVariableFormsAndNoEventFirst)
{
    Canvas canvas;
    auto timeline = Timeline::create(nullptr);
    const auto attack = addRow(*timeline, "Lions attack", spaced(1));
    addRow(*timeline, "Shot 10", spaced(1, 50));
    addRow(*timeline, "Shot 9", spaced(1, 80));
    // Pass has no time and Cross has one, 101, which decides the list that offers each: Pass the
    // event list and Cross the timed one.
    setEvents(attack->highlights()[0], { { "Pass", {} }, { "Cross", 101 } });
    const auto report = canvas.document.report();
    // Replaces the fixture's timeline, so its "Goal" and "Shot" rows must not turn up in the
    // lists.
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    report->registerVariables("[Team]");
    // The variable is registered in brackets but set by its bare name. Its value "Lions" begins
    // the row name "Lions attack", which is why the list also offers "[Team] attack".
    report->setVariable("Team", "Lions");
    canvas.show();
    const auto joined = [](const QStringList& names) { return names.join(QLatin1Char('|')); };
    // The forms with a variable come first. The plain names follow with numbers compared as
    // numbers, so "Shot 9" stands before "Shot 10", which a plain text order would reverse.
    EXPECT_EQ(joined(canvas.view->highlightComboBoxItems()), "[Team]|[Team] attack|Lions attack|Shot 9|Shot 10");
    EXPECT_EQ(joined(canvas.view->eventComboBoxItems()), "(NO EVENT)|[Team]|Pass");
    EXPECT_EQ(joined(canvas.view->timedEventComboBoxItems()), "(NO EVENT)|[Team]|Cross");
    EXPECT_EQ(canvas.view->numberOfItems(ReportComboBoxType::Event), 3);
    // The list has five entries, 0 to 4, so 5 is the first index past the end and gives no value.
    EXPECT_EQ(canvas.view->objectValue(ReportComboBoxType::Highlight, 5), std::nullopt);
    // The count starts at "(NO EVENT)", which is 0, and "[Team]" is 1.
    EXPECT_EQ(canvas.view->indexOfItem(ReportComboBoxType::TimedEvent, "Cross"), 2);
    EXPECT_EQ(canvas.view->numberOfItems(ReportComboBoxType::None), 0);
}

TEST(ReportProgrammingView, ArrangesByTheLongestPathAsOneStepPerBlock)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 300, 300 });
    const auto first = canvas.add(VPType::Highlights, { 0, 0 });
    const auto second = canvas.add(VPType::Highlights, { 0, 0 });
    const auto middle = canvas.add(VPType::Limit, { 0, 0 });
    const auto joined = canvas.add(VPType::Combine, { 0, 0 });
    const auto apart = canvas.add(VPType::Exclusive, { 0, 0 });
    // Two ways lead to the Combine block: two links through `first`, and three through `second`
    // and `middle`.
    link(start, first);
    link(start, second);
    link(second, middle);
    link(first, joined);
    link(middle, joined);
    canvas.show();
    const std::string before = canvas.graph();
    canvas.view->layoutBlocks();
    EXPECT_EQ(start->position(), QPointF(10, 10));
    // Columns are 175 apart and rows 125 apart, both starting at 10. Hence 10, 185, 360 and 535
    // across, and 10, 135 and 260 down.
    EXPECT_EQ(first->position(), QPointF(185, 10));
    EXPECT_EQ(second->position(), QPointF(185, 135));
    EXPECT_EQ(middle->position(), QPointF(360, 135));
    // The way over `middle` takes three links, so the column is 10 + 3 × 175 = 535. The shorter
    // way would give 360 and put the block level with `middle`, one of its own inputs.
    EXPECT_EQ(joined->position(), QPointF(535, 10)) << "the longer of two paths";
    EXPECT_EQ(apart->position(), QPointF(10, 260)) << "unreached: the extra row";
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block change position");
    EXPECT_GE(canvas.view->width(), 535 + 150 + 10) << "grown to the blocks";
    // A single undo brings back the places of all the blocks, not only of the one moved last.
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.graph(), before);
    // The width is no part of the undo. 695 is the 535 + 150 + 10 reached by the arrangement, more
    // than the 600 the view started with.
    EXPECT_GE(canvas.view->width(), 695) << "never shrunk";

    // A loop ends the walk.
    link(joined, second);
    // `second`, `middle` and `joined` now form a ring, in which a longest path has no end. The
    // call has to return all the same, and the start block keeps its place.
    canvas.view->layoutBlocks();
    EXPECT_EQ(start->position(), QPointF(10, 10));
}

TEST(ReportProgrammingView, ConnectionDragsDimWhatCannotConnectAndSnap)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 10, 10 });
    const auto rows = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
    const auto limit = canvas.add(VPType::Limit, { 400, 10 });
    const auto end = canvas.add(VPType::EndPoint, { 600, 10 });
    const auto spare = canvas.add(VPType::Highlights, { 200, 200 }, named("Shot"));
    const auto number = canvas.add(VPType::Number, { 10, 200 });
    const auto combine = canvas.add(VPType::Combine, { 400, 200 });
    link(start, rows);
    link(rows, limit);
    link(limit, end);
    canvas.show();

    canvas.press(inputOf(limit));
    // Pressing an input dims the blocks that cannot feed it: `rows` feeds it already, `limit` is
    // the block itself, `end` comes after it and a number goes only into a Combine block. The
    // start, the spare rows and the Combine block stay open.
    EXPECT_EQ(kinds(canvas.view->hiddenItems()), kinds({ rows, limit, end, number }));
    canvas.mouse(QEvent::MouseButtonRelease, inputOf(limit));
    canvas.press(number->outputConnector());
    // Six of seven blocks are dimmed, the pressed number among them, which leaves the Combine
    // block.
    EXPECT_EQ(canvas.view->hiddenItems().size(), 6u) << "a number feeds only a Combine block";

    // Released over empty canvas: nothing.
    canvas.mouse(QEvent::MouseMove, { 590, 390 });
    canvas.mouse(QEvent::MouseButtonRelease, { 590, 390 });
    canvas.endStep();
    EXPECT_FALSE(canvas.undo().canUndo());
    // The release must clear the dimming even when it makes no connection.
    EXPECT_TRUE(canvas.view->hiddenItems().empty());

    // 4 points left of the block still connects, as one step.
    const std::string before = canvas.graph();
    // The drop point is outside the frame and 20 below its middle, so the link comes from snapping
    // to the block and not from hitting the connector.
    canvas.drag(spare->outputConnector(), QPointF(limit->frame().left() - 4, limit->frame().center().y() + 20));
    // The new link is added after the existing one, and a Limit block takes more than one input.
    EXPECT_EQ(limit->inputs(), (std::vector<Block> { rows, spare }));
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block new connection");
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.graph(), before);

    // Dropping on the middle of a block connects as well, so the connector need not be hit.
    canvas.drag(number->outputConnector(), combine->frame().center());
    EXPECT_EQ(combine->inputs(), std::vector<Block> { number });
}

// The label shows its figure as soon as the connection that completes its query is made, whichever block that
// connection leaves, without the label being selected again; and shows the figure before as soon as it is undone.
TEST(ReportProgrammingView, TheLabelShowsItsFigureOnceTheLastConnectionIsMade)
{
    enum class Last { fromTheTimeline, intoTheEndPoint, fromANumber };
    struct Case {
        const char* name;
        Last last;
        double before; // -1: no figure
        double after;
    };
    // Goal has three highlights, hence 3. A Combine block with one input passes it on, so the
    // third case already shows 3 before the number makes it 3 + 2 = 5.
    const Case cases[] = {
        { "from the Timeline block", Last::fromTheTimeline, -1, 3 },
        { "into the end point", Last::intoTheEndPoint, -1, 3 },
        { "from a Number into a Combine", Last::fromANumber, 3, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        const auto start = canvas.add(VPType::Timeline, { 10, 10 });
        const auto goals = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
        const auto combine = canvas.add(VPType::Combine, { 400, 10 }, { { "combineType", "Add" } });
        const auto end = canvas.add(VPType::EndPoint, { 600, 10 });
        const auto number = canvas.add(VPType::Number, { 200, 150 }, { { "number", 2.0 } });
        // All links except the one under test are made up front. The number stays unlinked in each
        // case until the drag, and in the first two it plays no part.
        if (c.last != Last::fromTheTimeline)
            link(start, goals);
        link(goals, combine);
        if (c.last != Last::intoTheEndPoint)
            link(combine, end);
        const auto [from, to] = c.last == Last::fromTheTimeline ? std::pair { start, goals }
            : c.last == Last::intoTheEndPoint                   ? std::pair { combine, end }
                                                                : std::pair { number, combine };
        // Each test that waits for result() selects the item first.
        canvas.item->setSelected(true);
        canvas.show();
        // The figure arrives through the event loop, so it is polled for and not read once.
        ASSERT_TRUE(waitUntil([&] { return canvas.result() == c.before; })) << canvas.result();
        const QString shownBefore = canvas.item->computeResult().value.value_or(QString());

        canvas.drag(from->outputConnector(), inputOf(to));
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(to->inputs().empty());
        ASSERT_EQ(to->inputs().back(), from) << canvas.graph();
        EXPECT_TRUE(waitUntil([&] { return canvas.result() == c.after; })) << canvas.result();
        EXPECT_EQ(canvas.item->computeResult().value, QString::number(c.after));

        ASSERT_TRUE(canvas.undo().undo());
        EXPECT_TRUE(waitUntil([&] { return canvas.result() == c.before; })) << canvas.result();
        EXPECT_EQ(canvas.item->computeResult().value, shownBefore);
    }
}

TEST(ReportProgrammingView, PressesSelectMoveAndAltCopies)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 10, 10 });
    const auto lower = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
    // A block is 150 wide and 100 high here, so these two overlap: (210, 20) lies on the lower one
    // alone, (260, 60) on both.
    const auto upper = canvas.add(VPType::Highlights, { 250, 50 }, named("Shot"));
    link(start, lower);
    canvas.show();

    // The block under another comes to the front; a second press keeps the order.
    canvas.press({ 210, 20 });
    // The last block in the list is the front one. Coming to the front means moving to the end of
    // the list.
    EXPECT_EQ(canvas.item->vpBlocks().back(), lower);
    EXPECT_TRUE(lower->selected());
    canvas.mouse(QEvent::MouseButtonRelease, { 210, 20 });
    canvas.press({ 260, 60 });
    // The point lies on both blocks, and the press goes to the one brought to the front before.
    EXPECT_EQ(canvas.item->vpBlocks().back(), lower);
    EXPECT_TRUE(lower->selected());
    EXPECT_FALSE(upper->selected());
    canvas.mouse(QEvent::MouseButtonRelease, { 260, 60 });
    canvas.endStep();
    EXPECT_FALSE(canvas.undo().canUndo()) << "selecting is no edit";

    // Alt-drag on the Timeline block neither copies nor moves.
    canvas.press({ 20, 20 });
    canvas.drag({ 20, 20 }, { 20, 300 }, Qt::AltModifier);
    EXPECT_EQ(start->position(), QPointF(10, 10));
    EXPECT_EQ(canvas.item->vpBlocks().size(), 3u);

    // Alt-drag on another leaves it and moves an unlinked copy; undo twice.
    canvas.press({ 210, 20 });
    // Taken after the press, because a press can move the block to the end of the list, which no
    // undo step records. A graph taken earlier could differ from the undone one in its order.
    const std::string before = canvas.graph();
    canvas.drag({ 210, 20 }, { 210, 320 }, Qt::AltModifier);
    ASSERT_EQ(canvas.item->vpBlocks().size(), 4u);
    const auto copy = canvas.item->vpBlocks().back();
    EXPECT_EQ(lower->position(), QPointF(200, 10));
    // The copy starts on top of its original and takes the whole drag of 300 down: 10 + 300 = 310.
    EXPECT_EQ(copy->position(), QPointF(200, 310));
    EXPECT_TRUE(copy->inputs().empty());
    EXPECT_EQ(copy->params(), lower->params());
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block change position");
    // The drag left two steps. The first undo puts the copy back over its original, the second
    // removes it.
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(copy->position(), QPointF(200, 10));
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "Add VP Block");
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.graph(), before);

    // A plain drag moves and grows the canvas.
    canvas.drag({ 210, 20 }, { 810, 520 });
    EXPECT_EQ(lower->position(), QPointF(800, 510));
    // The canvas grows to the far edges of the block plus a margin of 10: 800 + 150 + 10 = 960 and
    // 510 + 100 + 10 = 620.
    EXPECT_EQ(canvas.view->size(), QSize(960, 620));
}

TEST(ReportProgrammingView, NewBlocksGoIntoTheSelectedLinkOrTheFirstFreeSpot)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 10, 10 });
    canvas.show();
    canvas.view->addBlock(VPType::Highlights);
    const auto second = canvas.item->vpBlocks().back();
    // The new block goes to the right of the first: 10 + 150 for its width + a gap of 35 = 195.
    EXPECT_EQ(second->position(), QPointF(195, 10));
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "Add VP Block");
    for (int more = 0; more < 3; ++more)
        canvas.view->addBlock(VPType::Exclusive);
    canvas.view->addBlock(VPType::Number);
    EXPECT_EQ(canvas.item->vpBlocks().back()->position(), QPointF(10, 140)) << "the row at 75 meets the top row";

    // Into the link from the rows to a Combine block, as its last input.
    Canvas linked;
    const auto from = linked.add(VPType::Timeline, { 10, 10 });
    const auto goals = linked.add(VPType::Highlights, { 10, 200 }, named("Goal"));
    const auto shots = linked.add(VPType::Highlights, { 200, 10 }, named("Shot"));
    const auto combine = linked.add(VPType::Combine, { 400, 100 });
    const auto end = linked.add(VPType::EndPoint, { 600, 100 });
    link(from, goals);
    link(from, shots);
    // The link to be split is made first, so the inputs start as shots, goals. That lets the check
    // below see the new block come last.
    link(shots, combine);
    link(goals, combine);
    link(combine, end);
    linked.item->setSelected(true);
    linked.show();
    ASSERT_TRUE(waitUntil([&] { return linked.result() == 8; }));
    const std::string before = linked.graph();
    // Both links into the Combine block end at the same input. The press is made a quarter of the
    // way from the shots, where they are still apart.
    linked.press(QLineF(shots->outputConnector(), inputOf(combine)).pointAt(0.25));
    ASSERT_TRUE(linked.view->selectedLine());
    linked.view->addBlock(VPType::Limit);
    const auto inserted = linked.item->vpBlocks().back();
    EXPECT_EQ(inserted->type(), VPType::Limit);
    // The block goes on the row of the shots, just right of them: 200 + 150 + 20 = 370.
    EXPECT_EQ(inserted->position(), QPointF(370, 10));
    // The old link is gone, and the new block is added at the end instead of taking its place, so
    // the goals move up.
    EXPECT_EQ(combine->inputs(), (std::vector<Block> { goals, inserted }));
    EXPECT_EQ(inserted->inputs(), std::vector<Block> { shots });
    EXPECT_EQ(shots->outputs(), std::vector<Block> { inserted });
    // Before, Combine added 3 goals and 5 shots to 8. A new Limit block lets one shot through, so
    // 3 + 1 = 4.
    ASSERT_TRUE(waitUntil([&] { return linked.result() == 4; })) << "the Limit keeps one shot";
    linked.endStep();
    // The block and the links changed around it form one step, which a single undo takes back.
    ASSERT_TRUE(linked.undo().undo());
    EXPECT_EQ(linked.graph(), before);
    EXPECT_TRUE(waitUntil([&] { return linked.result() == 8; }));

    // The bar offers the fourteen kinds, titles under pictures only when wide.
    ReportVPMenuView bar;
    std::vector<VPType> added;
    bar.setAddBlock([&added](VPType type) { added.push_back(type); });
    ASSERT_EQ(bar.buttons().size(), 14);
    bar.buttons().front()->click();
    EXPECT_EQ(added, std::vector<VPType> { VPType::Highlights });
    // Qt holds back resize events from a hidden widget, so the bar must be shown before its width
    // can change the buttons.
    bar.show();
    QToolButton* last = bar.buttons().back();
    EXPECT_FALSE(last->icon().isNull());
    // The two sizes stand on either side of the limit: titles appear at 801 and are gone at 800.
    bar.resize(801, 60);
    EXPECT_EQ(last->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    bar.resize(800, 60);
    EXPECT_EQ(last->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(ReportProgrammingView, DeleteRemovesTheSelectedLinkThenBlocksButNeverTheEnds)
{
    Canvas canvas;
    const auto start = canvas.add(VPType::Timeline, { 10, 10 });
    const auto goals = canvas.add(VPType::Highlights, { 200, 10 }, named("Goal"));
    const auto end = canvas.add(VPType::EndPoint, { 400, 10 });
    link(start, goals);
    link(goals, end);
    canvas.item->setSelected(true);
    canvas.show();
    ASSERT_TRUE(waitUntil([&] { return canvas.result() == 3; }));
    const std::string before = canvas.graph();

    // The press is 3 below the middle of the link, so a link can be picked without hitting it
    // exactly.
    canvas.press(QLineF(goals->outputConnector(), inputOf(end)).center() + QPointF(0, 3));
    ASSERT_TRUE(canvas.view->selectedLine());
    canvas.key(Qt::Key_Delete);
    canvas.endStep();
    EXPECT_TRUE(end->inputs().empty());
    EXPECT_EQ(goals->inputs(), std::vector<Block> { start });
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "VP block remove connection");
    // Without its last link the query may give no data at all or some other value. Either shows
    // that the 3 is gone.
    EXPECT_TRUE(waitUntil([&] { return !canvas.item->vpEndPointData() || canvas.result() != 3; }));
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.graph(), before);
    ASSERT_TRUE(waitUntil([&] { return canvas.result() == 3; }));

    // The start and the end point ignore the key even when selected. Backspace is used here and
    // Delete elsewhere in this test, so both keys are covered.
    for (const auto& block : { start, end }) {
        canvas.press(block->frame().center());
        canvas.key(Qt::Key_Backspace);
    }
    EXPECT_EQ(canvas.item->vpBlocks().size(), 3u);
    canvas.press(goals->frame().center());
    canvas.key(Qt::Key_Delete);
    canvas.endStep();
    // Removing the middle block takes its links along and leaves the ends unconnected. One undo
    // brings back the block and its link from the start.
    EXPECT_EQ(kinds(canvas.item->vpBlocks()), kinds({ start, end }));
    EXPECT_TRUE(start->outputs().empty());
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.item->vpBlocks().size(), 3u);
    EXPECT_EQ(goals->inputs(), std::vector<Block> { start });
}

// A picture for the documentation, made on request only, under a display:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_reports
//   --gtest_also_run_disabled_tests --gtest_filter='ReportProgrammingView.DISABLED_*'
TEST(ReportProgrammingView, DISABLED_BlockCanvasScreenshot)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // Without a folder the test stops here, before any window is made or file written.
    ASSERT_FALSE(folder.isEmpty());
    Canvas canvas;
    // The blocks are added without places, as layoutBlocks() sets them below.
    const auto start = canvas.add(VPType::Timeline, {});
    const auto goals = canvas.add(VPType::Highlights, {}, named("Goal"));
    const auto shots = canvas.add(VPType::Highlights, {}, named("Shot"));
    const auto number = canvas.add(VPType::Number, {}, { { "number", 2.0 } });
    const auto combine = canvas.add(VPType::Combine, {}, { { "combineType", "Multiply" } });
    const auto text = canvas.add(VPType::EndPoint, {}, measuring("Count"));
    // Added directly, because Canvas::add() has no parameter for the kind of end point. The item
    // thus gets two end points, fed by different rows.
    const auto background = addBlock(canvas.item, VPType::EndPoint, {}, VPEndPointType::Background);
    link(start, goals);
    link(start, shots);
    link(goals, combine);
    link(number, combine);
    link(combine, text);
    link(shots, background);

    QWidget window;
    window.resize(1000, 560);
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new ReportVPMenuView(&window);
    auto* scroll = new QScrollArea(&window);
    layout->addWidget(bar);
    layout->addWidget(scroll);
    ReportProgrammingView* view = canvas.view;
    // The view leaves the host and the scroll area takes it over. The window is declared after the
    // canvas and so goes first, deleting the view while the item still lives. The host then has no
    // view left to delete.
    view->setParent(nullptr);
    scroll->setWidget(view);
    bar->setAddBlock([view](VPType type) { view->addBlock(type); });
    window.show();
    canvas.item->setSelected(true);
    view->setSelectedItem(canvas.item);
    view->layoutBlocks();
    // No link leads from the Timeline block to the number, so the arrangement puts it in the extra
    // row at the left edge. This moves it to the second column, 185, and the third row, 260,
    // nearer to the Combine block it feeds.
    number->setPosition(QPointF(185, 260));
    combine->setSelected(true);
    view->update();
    // Waits for the figure and for the selected block's pop-up, so that the picture has both.
    ASSERT_TRUE(waitUntil([&] { return canvas.item->vpEndPointData() && view->combineTypePopUpButton()->isVisible(); }));
    // Gives outstanding paint events time to run before the window is grabbed.
    spinEventLoop(300);
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("report-block-canvas.png"))));
}
