// The item canvas's keys, context menu, commands on the selection, picture drops and device outline, over a report
// of a document with its real undo manager.
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportView.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportCanvasSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;

// The event goes straight to the view, so neither focus nor a shown window is needed. When this
// returns, the step is complete and a caller can read its name or undo it at once.
void pressKey(ReportView& view, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &event);
    QCoreApplication::processEvents(); // the key's undo group closes with the event
}

// A right-button press and the menu request that follows it.
QMenu* rightClick(ReportItemCanvasFixture& canvas, QPointF at)
{
    // Painting comes first, as in the fixture's press(), so that the click meets handles drawn for
    // the items as they are now.
    canvas.view->grab();
    // The right button is named twice: once as the buttons held down and once, last, as the button
    // that caused the event. Without the last argument the fixture would report a left press.
    canvas.send(QEvent::MouseButtonPress, at, Qt::RightButton, {}, Qt::RightButton);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at.toPoint(), canvas.view->mapToGlobal(at.toPoint()));
    QCoreApplication::sendEvent(canvas.view, &request);
    // Null when the click led to no menu, which is what a click on empty space with nothing
    // selected must give.
    return canvas.view->requestedMenu();
}

// A separator has no text of its own, so it is written as "-". That way a comparison with a list
// also checks the grouping of the entries, not just their order.
QStringList titles(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Finds the first entry whose text is exactly the title, or null if there is none. Callers trigger
// the result without a check, so the title has to match the menu letter for letter.
QAction* entry(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Does for any kind of item what the fixture's add() does for labels. The frame is set before the
// item joins the report and the selection after it; the same pointer is handed back, so that a
// caller can create and add in one expression.
std::shared_ptr<ReportItem> addOf(
    ReportItemCanvasFixture& canvas, std::shared_ptr<ReportItem> item, QRectF frame, bool selected)
{
    item->setPosition(frame.topLeft());
    item->setSize(frame.size());
    canvas.report().appendItem(item);
    item->setSelected(selected);
    return item;
}

TEST(ReportCanvasCommands, DeleteKeysRemoveTheSelectionAndOneUndoBringsItBack)
{
    // Each key gets its own canvas, so the undo stack holds nothing but that one deletion.
    for (const int key : { Qt::Key_Delete, Qt::Key_Backspace }) {
        ReportItemCanvasFixture canvas;
        auto a = canvas.add(QRectF(0, 0, 50, 50), true);
        // An unselected item between the selected ones makes the order count: an undo that only
        // appended the removed items would give kept, a, b, c instead of a, kept, b, c.
        auto kept = canvas.add(QRectF(100, 0, 50, 50));
        auto b = canvas.add(QRectF(200, 0, 50, 50), true);
        auto c = canvas.add(QRectF(300, 0, 50, 50), true);
        pressKey(*canvas.view, key);
        EXPECT_EQ(canvas.report().reportItems(), (Items { kept }));
        EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "remove item");
        ASSERT_TRUE(canvas.undo().undo());
        // The lists hold shared pointers, so equality means that the very same item objects are
        // back at their old places, not copies of them.
        EXPECT_EQ(canvas.report().reportItems(), (Items { a, kept, b, c }));
        EXPECT_FALSE(canvas.undo().canUndo()) << "the three removals are one step";
    }
}

TEST(ReportCanvasCommands, ADeletedChartsViewGoesAndComesBackWithTheUndo)
{
    ReportItemCanvasFixture canvas;
    // A child widget counts as visible only while its ancestors are shown, so without this both
    // checks for a visible chart view would fail.
    canvas.host.show();
    auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    addOf(canvas, chart, QRectF(0, 0, 150, 150), true);
    // The chart's view is looked up only after the canvas has been painted once, and again after
    // the undo the canvas is painted before the view is expected to be visible.
    canvas.view->grab();
    auto* view = qobject_cast<QWidget*>(chart->view(ReportItemChartType::Pie));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    pressKey(*canvas.view, Qt::Key_Delete);
    EXPECT_FALSE(view->isVisible());
    ASSERT_TRUE(canvas.undo().undo());
    canvas.view->grab();
    EXPECT_TRUE(view->isVisible());
}

TEST(ReportCanvasCommands, ArrowKeysNudgeByOnePointWhateverTheModifier)
{
    // Screen coordinates grow downwards, so Up takes y from 50 to 49 and Down to 51. The item
    // starts at (50, 50), and the other coordinate must stay as it was.
    const std::pair<int, QPointF> cases[] = {
        { Qt::Key_Up, { 50, 49 } },
        { Qt::Key_Down, { 50, 51 } },
        { Qt::Key_Left, { 49, 50 } },
        { Qt::Key_Right, { 51, 50 } },
    };
    for (const auto& [key, expected] : cases) {
        for (const Qt::KeyboardModifiers modifiers :
            { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier) }) {
            // Four keys, each with and without Shift, make eight rounds. A new canvas in each
            // keeps one nudge from adding to the next.
            ReportItemCanvasFixture canvas;
            auto item = canvas.add(QRectF(50, 50, 50, 50), true);
            pressKey(*canvas.view, key, modifiers);
            EXPECT_EQ(item->position(), expected) << key << " shift " << modifiers.testFlag(Qt::ShiftModifier);
            EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "move items");
        }
    }
}

TEST(ReportCanvasCommands, RightClickOffersTheMenuForTheItemUnderIt)
{
    ReportItemCanvasFixture canvas;
    // The fractions tell cutting from rounding: the menu title reads 150x25, where a rounded width
    // would read 151, while the command must pass on the full 150.7 x 25.2.
    auto item = canvas.add(QRectF(0, 0, 150.7, 25.2));
    auto other = canvas.add(QRectF(300, 0, 40, 40));
    // On empty space with nothing selected there is no menu.
    EXPECT_EQ(rightClick(canvas, QPointF(250, 300)), nullptr);
    // The point lies inside the first item, which was not selected before. The click has to select
    // it first, since the menu's commands work on the selection.
    QMenu* menu = rightClick(canvas, QPointF(20, 10));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(item->selected());
    EXPECT_FALSE(other->selected());
    // Thirteen entries with the separators. Away from the items the count drops to eleven, as the
    // resize entry and one separator go.
    EXPECT_EQ(titles(menu),
        QStringList({ "Move to top", "Move up", "Move down", "Move to bottom", "-", "Copy VP Blocks", "-",
            "Align horizontal", "Align vertical", "Seperate horizontal", "Seperate vertical", "-",
            "Resize all selected items to 150x25" }));
    menu->close();

    // The entries act on the whole selection: the size of the item under the pointer, as it is.
    other->setSelected(true);
    // menuForPoint() is asked directly, without a press, so the selection of two items set up here
    // is what the menu acts on.
    menu = canvas.view->menuForPoint(QPointF(20, 10));
    ASSERT_NE(menu, nullptr);
    // The point picks the item that gives the size; the other selected item receives it. So the
    // second item goes from 40 x 40 to 150.7 x 25.2.
    entry(menu, QStringLiteral("Resize all selected items to 150x25"))->trigger();
    EXPECT_EQ(other->size(), QSizeF(150.7, 25.2));
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "change size");
    entry(canvas.view->menuForPoint(QPointF(20, 10)), QStringLiteral("Move to bottom"))->trigger();
    EXPECT_EQ(canvas.report().reportItems().size(), 2u);
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "change stack order");
    // Outside every item the resize entry is missing.
    EXPECT_EQ(titles(canvas.view->menuForPoint(QPointF(700, 500))).size(), 11);
}

TEST(ReportCanvasCommands, BlockEntriesFollowTheSelectionAndTheSource)
{
    ReportItemCanvasFixture canvas;
    auto selector = addOf(canvas, ReportItemVariableSelector::create(), QRectF(0, 0, 150, 25), true);
    auto label = canvas.add(QRectF(0, 100, 150, 25));
    auto chart = addOf(canvas, ReportItemChart::create(ReportItemChartType::Pie), QRectF(300, 0, 150, 150), false);
    // The point is outside all three items, so the answer depends only on the selection and the
    // remembered source. A menu is made for each question, because its entries follow the state at
    // that moment.
    const auto has = [&canvas](const char* title) {
        return titles(canvas.view->menuForPoint(QPointF(700, 500))).contains(QString::fromLatin1(title));
    };
    EXPECT_FALSE(has("Copy VP Blocks")) << "a lone selector has no blocks";

    canvas.report().deselectAll();
    label->setSelected(true);
    // Copying remembers the selected item itself as the source, which is why the report can be
    // asked for the same pointer afterwards.
    canvas.view->copyBlocks();
    EXPECT_EQ(canvas.report().reportItemToCopy(), label);
    EXPECT_TRUE(has("Paste VP Blocks"));
    // The label stays selected, so the selection now mixes a label and a chart. One item that the
    // source does not fit is enough to take the paste entry away.
    chart->setSelected(true);
    EXPECT_FALSE(has("Paste VP Blocks")) << "a label's blocks fit no chart";

    // Two selected forget the source.
    canvas.view->copyBlocks();
    EXPECT_EQ(canvas.report().reportItemToCopy(), nullptr);
    EXPECT_FALSE(has("Paste VP Blocks"));

    canvas.report().deselectAll();
    chart->setSelected(true);
    canvas.view->copyBlocks();
    // The new chart is selected in addition to the source. A pie and a bar chart count as the same
    // kind of item here, so the blocks of one can go to the other.
    auto secondChart = addOf(canvas, ReportItemChart::create(ReportItemChartType::Bar), QRectF(500, 0, 150, 150), true);
    EXPECT_TRUE(has("Paste VP Blocks"));
    entry(canvas.view->menuForPoint(QPointF(700, 500)), QStringLiteral("Paste VP Blocks"))->trigger();
    // Equal counts must hold before the loop, which uses one index for both lists. The uuids are
    // compared because pasted blocks keep those of the source's blocks.
    ASSERT_EQ(secondChart->vpBlocks().size(), chart->vpBlocks().size());
    for (size_t index = 0; index < chart->vpBlocks().size(); ++index)
        EXPECT_EQ(secondChart->vpBlocks()[index]->uuid(), chart->vpBlocks()[index]->uuid());
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "Copy VP Blocks");
    (void)selector;
}

TEST(ReportCanvasCommands, AlignAndSeparateAsOneStepEach)
{
    // The command is a pointer to a member of the view, so that one loop can run all four. Frames
    // and expected positions are matched by index, in the order in which the items are added.
    struct Case {
        const char* name;
        void (ReportView::*command)();
        std::vector<QRectF> frames;
        std::vector<QPointF> expected;
        const char* step;
    };
    // Aligning moves the centres to their mean: centres at x 100 and 200 meet at 150, so the
    // widths 100 and 50 start at 100 and 125. Separating takes the gap between the first two items
    // by position and repeats it: 10 to 40 and 50 to 70 leave 10, so the third moves from 200 to
    // 80. The frames are not listed in that order, so the commands must sort them.
    const Case cases[] = {
        { "align vertical", &ReportView::alignVertical, { { 50, 0, 100, 20 }, { 175, 80, 50, 20 } },
            { { 100, 0 }, { 125, 80 } }, "align vertical" },
        { "align horizontal", &ReportView::alignHorizontal, { { 0, 90, 50, 20 }, { 80, 180, 50, 40 } },
            { { 0, 140 }, { 80, 130 } }, "align horizontal" },
        { "seperate vertical", &ReportView::seperateVertical,
            { { 0, 50, 40, 20 }, { 30, 10, 40, 30 }, { 60, 200, 40, 20 } }, { { 0, 50 }, { 30, 10 }, { 60, 80 } },
            "seperate vertical" },
        { "seperate horizontal", &ReportView::seperateHorizontal,
            { { 50, 0, 20, 40 }, { 10, 30, 30, 40 }, { 200, 60, 20, 40 } }, { { 50, 0 }, { 10, 30 }, { 80, 60 } },
            "seperate horizontal" },
    };
    for (const Case& c : cases) {
        ReportItemCanvasFixture canvas;
        Items items;
        for (const QRectF& frame : c.frames)
            items.push_back(canvas.add(frame, true));
        (canvas.view->*c.command)();
        // The command was called directly and not through an event, so the pending events are run
        // here to close its undo step before the step is read.
        QCoreApplication::processEvents();
        for (size_t index = 0; index < items.size(); ++index)
            EXPECT_EQ(items[index]->position(), c.expected[index]) << c.name << " item " << index;
        EXPECT_EQ(canvas.undo().undoActionName().toStdString(), c.step) << c.name;
        ASSERT_TRUE(canvas.undo().undo()) << c.name;
        for (size_t index = 0; index < items.size(); ++index)
            EXPECT_EQ(items[index]->position(), c.frames[index].topLeft()) << c.name << " undone " << index;
        EXPECT_FALSE(canvas.undo().canUndo()) << c.name;
    }
}

TEST(ReportCanvasCommands, RightAndMetaClicksOpenTheMenuOverTheWholeSelection)
{
    ReportItemCanvasFixture canvas;
    auto a = canvas.add(QRectF(0, 0, 50, 50), true);
    auto b = canvas.add(QRectF(100, 0, 50, 50), true);
    ASSERT_NE(rightClick(canvas, QPointF(20, 20)), nullptr);
    EXPECT_TRUE(a->selected());
    EXPECT_TRUE(b->selected());
    canvas.view->requestedMenu()->close();
    // The fixture's click uses the left button, so here it is the modifier alone that asks for the
    // menu. On macOS Qt reports the Control key as Meta, which makes this the usual Control-click.
    canvas.click(QPointF(20, 20), Qt::MetaModifier);
    ASSERT_NE(canvas.view->requestedMenu(), nullptr);
    EXPECT_TRUE(canvas.view->requestedMenu()->isVisible());
    EXPECT_TRUE(a->selected());
    EXPECT_TRUE(b->selected());
    canvas.view->requestedMenu()->close();
    // Ctrl extends the selection and opens nothing.
    auto c = canvas.add(QRectF(200, 0, 50, 50));
    // A guarded pointer, because the menu may be deleted during the next click. It then turns null
    // instead of dangling, and the checks below accept either a closed menu or none.
    const QPointer<QMenu> before = canvas.view->requestedMenu();
    canvas.click(QPointF(220, 20), Qt::ControlModifier);
    EXPECT_TRUE(c->selected());
    EXPECT_EQ(canvas.view->requestedMenu(), before.data());
    EXPECT_FALSE(before && before->isVisible());
}

// --- drops

QString pictureFile(const QTemporaryDir& folder, const char* name, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::red);
    const QString path = folder.filePath(QString::fromLatin1(name));
    picture.save(path, "PNG");
    return path;
}

TEST(ReportCanvasCommands, DroppedPictureBecomesAnImageItemAtTheDropPoint)
{
    QTemporaryDir folder;
    // The longer side is brought down to 200 and the other follows in proportion: 400 x 100 is
    // halved to 200 x 50. A picture that fits already, such as 120 x 80, is not enlarged.
    const std::pair<QSize, QSizeF> cases[] = {
        { { 400, 100 }, { 200, 50 } },
        { { 100, 400 }, { 50, 200 } },
        { { 120, 80 }, { 120, 80 } },
    };
    for (const auto& [size, expected] : cases) {
        ReportItemCanvasFixture canvas;
        // Selected beforehand, to show that the dropped picture takes over the selection instead
        // of joining it.
        auto before = canvas.add(QRectF(0, 0, 50, 50), true);
        const QString path = pictureFile(folder, "picture.png", size);
        ASSERT_TRUE(canvas.view->dropFiles({ path }, QPointF(300, 200)));
        const auto image = std::dynamic_pointer_cast<ReportItemImage>(canvas.report().reportItems().back());
        ASSERT_NE(image, nullptr);
        // The drop point becomes the top left corner of the frame, not its centre. Only the frame
        // is scaled down; the item keeps the picture in its full size.
        EXPECT_EQ(image->frame(), QRectF(QPointF(300, 200), expected));
        ASSERT_TRUE(image->image());
        EXPECT_EQ(image->image()->size(), size);
        EXPECT_FALSE(before->selected());
        EXPECT_TRUE(image->selected());
        QCoreApplication::processEvents();
        EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "add item");
        ASSERT_TRUE(canvas.undo().undo());
        EXPECT_EQ(canvas.report().reportItems().size(), 1u);
    }

    // Through the drop events: the first of several files.
    ReportItemCanvasFixture canvas;
    // The drag and drop events keep only a pointer to this data, so it has to outlive both of
    // them.
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(pictureFile(folder, "first.png", { 30, 20 })),
        QUrl::fromLocalFile(pictureFile(folder, "second.png", { 60, 60 })) });
    // Qt creates drag and drop events as ignored, so an accepted one shows that the view took it.
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas.view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas.view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Only the first file counts: its 30 x 20 picture gives the frame, and the 60 x 60 one adds no
    // second item.
    ASSERT_EQ(canvas.report().reportItems().size(), 1u);
    EXPECT_EQ(canvas.report().reportItems().front()->frame(), QRectF(40, 40, 30, 20));
}

TEST(ReportCanvasCommands, AFileThatIsNoPictureAddsNothingAndSaysSo)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    {
        // The block ends the file object, which writes out and closes the file before the view
        // tries to read it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shots on goal");
    }
    // Larger than any picture is read: sparse, so it takes no room.
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(70LL * 1024 * 1024));
    }
    // In place before the first drop, so that the alerts are answered and their texts collected
    // instead of waiting for a user.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    ReportItemCanvasFixture canvas;
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(text) });
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas.view, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "a text file is no picture to drag in";
    // Here the files skip the drag events, so dropFiles() has to refuse them by itself: the first
    // for its content, the second for its size despite the picture's file ending.
    for (const QString& path : { text, huge }) {
        EXPECT_FALSE(canvas.view->dropFiles({ path }, QPointF(10, 10)));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(canvas.report().reportItems().empty());
    EXPECT_FALSE(canvas.undo().canUndo());
    // The alerts may come up after dropFiles() has returned, so their number is waited for. The
    // texts are then read by index, in the order of the drops.
    ASSERT_TRUE(waitUntil([&answerer] { return answerer.texts.size() == 2; }))
        << answerer.texts.join('|').toStdString();
    EXPECT_TRUE(answerer.texts[0].contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(answerer.texts[1].contains(QStringLiteral("huge.png")));
    EXPECT_TRUE(answerer.texts[1].contains(QStringLiteral("too large")));
}

TEST(ReportCanvasCommands, ADeviceLayoutIsOutlinedAndTheSameChoiceHidesIt)
{
    QMainWindow window;
    // The window takes ownership with setCentralWidget(). The view gets no report, as the outline
    // does not need one.
    auto* view = new ReportView;
    window.setCentralWidget(view);
    QMenu* viewMenu = window.menuBar()->addMenu(QStringLiteral("View"));
    viewMenu->addMenu(HighlightschemeDeviceMenu::make(
        QStringLiteral("Device Bounds"), viewMenu, [view](QAction* item) { view->setDeviceBoundsFrom(item); }));
    QAction* landscape = nullptr;
    // Each device has a submenu with its orientations. The first one is taken, and the check below
    // makes sure that it really is the landscape one.
    for (QAction* device : HighlightschemeDeviceMenu::find(&window)->menu()->actions()) {
        if (device->text() == QStringLiteral("iPad"))
            landscape = device->menu()->actions().front();
    }
    ASSERT_NE(landscape, nullptr);
    ASSERT_EQ(HighlightschemeDeviceMenu::orientation(landscape), QStringLiteral("landscape"));
    landscape->trigger();
    // The iPad's landscape screen is 1024 x 648; the outline leaves out the 25-point bar.
    EXPECT_EQ(view->deviceBounds(), QSizeF(1024, 623));
    EXPECT_TRUE(landscape->isChecked());
    // The action that opens the device menu is ticked as well while an outline is shown.
    EXPECT_TRUE(HighlightschemeDeviceMenu::find(&window)->isChecked());
    // Choosing the ticked entry again switches the outline off, so the bounds are empty afterwards
    // rather than set anew to the same size.
    landscape->trigger();
    EXPECT_FALSE(view->deviceBounds());
    EXPECT_FALSE(landscape->isChecked());
}

} // namespace
