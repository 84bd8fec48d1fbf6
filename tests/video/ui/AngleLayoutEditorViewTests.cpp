/*
 * Drives the layout editor with synthetic mouse, key and drag events and checks the tiles of its
 * current layout. A small canvas helper owns the view, fills it with one layout and sends the
 * events directly, so no window has to be shown. Tile geometry changes in two stages: a drop snaps
 * the rectangle, and the next paint centres all tiles and derives their relative placement. Tests
 * therefore check rectangles before painting where they mean the drop itself, and call paint()
 * where they mean the second stage.
 */
#include "video/ui/AngleLayoutEditorView.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Angle 1 is made with the second argument true, which the context menu test later sees as its
// sound being on; other angles start without it. The rectangle is replaced after make(), so a test
// can use tiles of other than the default size.
AnglePositionPreset layoutEditorTile(qint16 angle, const QRectF& rect, qint16 zIndex = 0)
{
    AnglePositionPreset position = AnglePositionPreset::make(angle, angle == 1, rect.topLeft());
    position.rect = rect;
    position.zIndex = zIndex;
    return position;
}

// A canvas of 800 x 600 that shows one layout of the given tiles.
struct LayoutCanvas {
    AngleLayoutEditorView view;
    // The layout is completed before it is copied into the view, and it must be in the list before
    // index 0 can be made current.
    explicit LayoutCanvas(std::vector<AnglePositionPreset> tiles)
    {
        view.resize(800, 600);
        AngleLayoutPreset layout;
        layout.title = QStringLiteral("Wide");
        layout.positions = std::move(tiles);
        layout.refreshPositionPresets();
        view.layouts().push_back(layout);
        view.setCurrentIndex(0);
        view.updateLayoutInfo();
    }
    std::vector<AnglePositionPreset>& tiles() { return view.currentLayout()->positions; }
    QRectF tile(size_t index) { return tiles()[index].rectValue(); }

    // The changed button is the left one throughout, while `buttons` tells what is held after the
    // event: the left button for a press or a move, none for a release.
    void mouse(QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, view.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void click(const QPointF& point)
    {
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    // Drags tile `index` by its centre so that its top-left corner lands on `corner`.
    void dragTile(size_t index, const QPointF& corner)
    {
        // Both points are computed before the press, because the tile's rectangle changes during
        // the drag. For a tile at (600, 400) of 160 x 90 and a corner of (400, 300), the pointer
        // goes from (680, 445) to (480, 345).
        const QPointF from = tile(index).center();
        const QPointF to = from + (corner - tile(index).topLeft());
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // A Qt event starts out accepted, so false means that the view explicitly ignored the key and
    // left it to others.
    bool pressDelete()
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    // grab() renders the widget at once, even when it is not shown. The tests use it to run the
    // paint pass that centres the tiles and updates x, y and scale.
    void paint() { (void)view.grab(); }
};

} // namespace

TEST(AngleLayoutEditorView, aDroppedTileSnapsAgainstItsNeighbours)
{
    const QRectF a(0, 0, 160, 90);
    // `droppedAt` is the top-left corner the drag aims for, and `expected` is the rectangle right
    // after the release. A drop at (400, 300) closes the gap on both axes and ends corner to
    // corner at (160, 90). A drop at (170, 10) closes 10 pixels sideways and aligns the top edges.
    // At (150, 0) the tiles would overlap by 10 pixels, and the dropped one lands exactly on the
    // other.
    const struct {
        const char* name;
        QRectF start;
        QPointF droppedAt;
        QRectF expected;
    } cases[] = {
        { "right of and below", QRectF(600, 400, 160, 90), { 400, 300 }, QRectF(160, 90, 160, 90) },
        { "overlapping: on top of it", QRectF(600, 400, 160, 90), { 150, 0 }, QRectF(0, 0, 160, 90) },
        { "beside and level", QRectF(600, 400, 160, 90), { 170, 10 }, QRectF(160, 0, 160, 90) },
        { "small inside big stays", QRectF(600, 400, 40, 22.5), { 20, 30 }, QRectF(20, 30, 40, 22.5) },
        { "dropped onto it exactly stays", QRectF(600, 400, 160, 90), { 0, 0 }, QRectF(0, 0, 160, 90) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutCanvas canvas({ layoutEditorTile(1, a), layoutEditorTile(2, c.start) });
        canvas.dragTile(1, c.droppedAt);
        EXPECT_EQ(canvas.tile(0), a);
        EXPECT_EQ(canvas.tile(1), c.expected);
        // The drop ends the selection: Delete then does nothing and goes on.
        EXPECT_FALSE(canvas.view.selectedPosition());
        EXPECT_FALSE(canvas.pressDelete());
        EXPECT_EQ(canvas.tiles().size(), 2u);
    }

    // The next pass centres the union and derives the placement from the tiles.
    LayoutCanvas canvas({ layoutEditorTile(1, a), layoutEditorTile(2, QRectF(600, 400, 160, 90)) });
    canvas.dragTile(1, { 400, 300 });
    canvas.paint();
    // After the snap the union is 320 x 180, so centring it in 800 x 600 shifts everything by
    // (240, 210). The second tile's x is then (400 - 240) / 320 = 0.5 and its y is (300 - 210) /
    // 180 = 0.5. A width of 160 counts as scale 1.
    EXPECT_EQ(canvas.tile(0), QRectF(240, 210, 160, 90));
    EXPECT_EQ(canvas.tile(1), QRectF(400, 300, 160, 90));
    EXPECT_FLOAT_EQ(canvas.tiles()[1].x, 0.5f);
    EXPECT_FLOAT_EQ(canvas.tiles()[1].y, 0.5f);
    EXPECT_FLOAT_EQ(canvas.tiles()[1].scale, 1);
}

TEST(AngleLayoutEditorView, aLoneTileStaysWhereDroppedAndIsCentredAfterwards)
{
    LayoutCanvas canvas({ layoutEditorTile(1, QRectF(0, 0, 80, 45)) });
    canvas.dragTile(0, { 500, 20 });
    EXPECT_EQ(canvas.tile(0), QRectF(500, 20, 80, 45));
    canvas.paint();
    // The centre follows from the canvas size: (800 - 80) / 2 = 360 and (600 - 45) / 2 = 277.5.
    // The width of 80 is half of 160, hence the scale of 0.5 below.
    EXPECT_EQ(canvas.tile(0), QRectF(360, 277.5, 80, 45));
    EXPECT_FLOAT_EQ(canvas.tiles()[0].scale, 0.5f);

    // The next tile goes right of the rightmost one; without tiles the first is centred.
    EXPECT_EQ(canvas.view.nextPositionOrigin(), QPointF(440, 277.5));
    // The origin for a first tile assumes the full 160 x 90 size: (800 - 160) / 2 = 320 and (600 -
    // 90) / 2 = 255.
    LayoutCanvas empty({});
    empty.paint();
    EXPECT_EQ(empty.view.nextPositionOrigin(), QPointF(320, 255));
}

TEST(AngleLayoutEditorView, deleteRemovesTheTileOfAPlainClick)
{
    LayoutCanvas canvas({ layoutEditorTile(1, QRectF(0, 0, 160, 90)), layoutEditorTile(3, QRectF(160, 0, 160, 90)) });
    QSignalSpy edited(&canvas.view, &AngleLayoutEditorView::layoutEdited);
    canvas.click({ 200, 40 });
    // The selection is an index into the tiles, not an angle number: the tile clicked here shows
    // angle 3.
    EXPECT_EQ(canvas.view.selectedPosition(), 1);
    EXPECT_TRUE(canvas.pressDelete());
    ASSERT_EQ(canvas.tiles().size(), 1u);
    EXPECT_EQ(canvas.tiles()[0].angle, 1);
    EXPECT_EQ(canvas.view.currentLayout()->minimumNumberOfAngles, 1);
    EXPECT_EQ(edited.count(), 1);
    // A click on empty canvas selects nothing.
    canvas.click({ 700, 500 });
    EXPECT_FALSE(canvas.pressDelete());
    EXPECT_EQ(canvas.tiles().size(), 1u);
}

TEST(AngleLayoutEditorView, theStackingCommandsRenumberOrSwapWithANeighbour)
{
    // `before` and `after` hold the zIndex by tile index, not in stacking order. Moving tile 1 of
    // four to the top gives the order 0, 2, 3, 1 from back to front, so the tiles are numbered 0,
    // 3, 1, 2. Tiles of equal value keep their list order when renumbered. Moving up or down swaps
    // two values and leaves the others alone; tiles of equal value do not count as neighbours. At
    // the ends of the qint16 range the value must stay and not wrap round.
    const struct {
        const char* name;
        std::vector<qint16> before;
        void (AngleLayoutEditorView::*move)(int);
        int index;
        std::vector<qint16> after;
    } cases[] = {
        { "to top of four", { 0, 1, 2, 3 }, &AngleLayoutEditorView::layoutMoveTop, 1, { 0, 3, 1, 2 } },
        { "to bottom of four", { 0, 1, 2, 3 }, &AngleLayoutEditorView::layoutMoveBottom, 2, { 1, 2, 0, 3 } },
        { "to top of equal ones", { 5, 5, 5 }, &AngleLayoutEditorView::layoutMoveTop, 0, { 2, 0, 1 } },
        { "up swaps with the one above", { 0, 1, 2 }, &AngleLayoutEditorView::layoutMoveUp, 0, { 1, 0, 2 } },
        { "up without a neighbour", { 0, 0, 0 }, &AngleLayoutEditorView::layoutMoveUp, 1, { 0, 0, 0 } },
        { "up at the largest value", { 32767, 0 }, &AngleLayoutEditorView::layoutMoveUp, 0, { 32767, 0 } },
        { "down swaps with the one below", { 0, 1, 2 }, &AngleLayoutEditorView::layoutMoveDown, 2, { 0, 2, 1 } },
        { "down at the smallest value", { -32768, 0 }, &AngleLayoutEditorView::layoutMoveDown, 0, { -32768, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AnglePositionPreset> tiles;
        for (size_t i = 0; i < c.before.size(); ++i)
            tiles.push_back(layoutEditorTile(qint16(i + 1), QRectF(160.0 * double(i), 0, 160, 90), c.before[i]));
        LayoutCanvas canvas(tiles);
        (canvas.view.*c.move)(c.index);
        std::vector<qint16> after;
        for (const auto& tile : canvas.tiles())
            after.push_back(tile.zIndex);
        EXPECT_EQ(after, c.after);
    }
}

TEST(AngleLayoutEditorView, theContextMenuChangesTheTileUnderThePointer)
{
    // The small tile lies on top of the big one: the menu is for the top-most tile.
    LayoutCanvas canvas({ layoutEditorTile(1, QRectF(0, 0, 160, 90), 0), layoutEditorTile(2, QRectF(10, 10, 80, 45), 1) });
    // Set by hand because nothing has painted yet: 80 pixels of width correspond to a scale of
    // 0.5, and the menu's check marks are compared with this value.
    canvas.tiles()[1].scale = 0.5f;
    EXPECT_EQ(canvas.view.menuForPoint({ 500, 500 }), nullptr);
    // The caller owns the returned menu, so it is deleted here at the end of the test.
    std::unique_ptr<QMenu> menu(canvas.view.menuForPoint({ 20, 20 }));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QStringList expected { "Audio", "-", "Move to top", "Move up", "Move down", "Move to bottom", "-", "Scale 100%",
        "Scale 50%", "Scale 25%", "-" };
    for (int angle = 1; angle <= 10; ++angle)
        expected << QStringLiteral("Shows angle %1").arg(angle);
    EXPECT_EQ(titles, expected);
    // An unknown title records a failure and yields the first action, so the test goes on without
    // a null pointer.
    const auto item = [&](const QString& title) {
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
        ADD_FAILURE() << title.toStdString();
        return menu->actions().front();
    };
    EXPECT_FALSE(item("Audio")->isChecked());
    EXPECT_TRUE(item("Scale 50%")->isChecked());
    EXPECT_FALSE(item("Scale 100%")->isChecked());

    // The actions are triggered without showing the menu, and one menu serves several changes to
    // the same tile.
    item("Audio")->trigger();
    item("Scale 25%")->trigger();
    item("Shows angle 10")->trigger();
    item("Move to bottom")->trigger();
    // The reference stays valid because none of the triggered actions adds or removes a tile.
    const AnglePositionPreset& small = canvas.tiles()[1];
    EXPECT_TRUE(small.audio);
    EXPECT_FLOAT_EQ(small.scale, 0.25f);
    // Scaling keeps the top-left corner and takes a quarter of the full size: 160 / 4 = 40 and 90
    // / 4 = 22.5.
    EXPECT_EQ(small.rectValue(), QRectF(10, 10, 40, 22.5));
    EXPECT_EQ(small.angle, 10);
    EXPECT_EQ(small.zIndex, 0);
    EXPECT_EQ(canvas.tiles()[0].zIndex, 1);
    // Several tiles may give the sound.
    EXPECT_TRUE(canvas.tiles()[0].audio);
}

TEST(AngleLayoutEditorView, onlyLayoutFilesAreTakenFromADrag)
{
    LayoutCanvas canvas({});
    QSignalSpy imports(&canvas.view, &AngleLayoutEditorView::importRequested);
    const struct {
        const char* name;
        QList<QUrl> urls;
        // Entering and importing are separate results because they compare the extension
        // differently: the drag is accepted in either case of letters, while the import requires
        // the exact spelling.
        bool entered;
        bool imported;
    } cases[] = {
        { "the extension", { QUrl::fromLocalFile("/tmp/Wide.Qorlanglelayout") }, true, true },
        { "another case of it", { QUrl::fromLocalFile("/tmp/Wide.QORLANGLELAYOUT") }, true, false },
        { "another extension", { QUrl::fromLocalFile("/tmp/Wide.json") }, false, false },
        { "no file", {}, false, false },
        { "a web address", { QUrl("https://example.org/Wide.Qorlanglelayout") }, false, false },
        { "only the first of two", { QUrl::fromLocalFile("/tmp/a.mov"), QUrl::fromLocalFile("/tmp/b.Qorlanglelayout") },
            false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One spy serves all cases, so its count starts again at zero for each.
        imports.clear();
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        else
            data.setText("Wide");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas.view, &enter);
        EXPECT_EQ(enter.isAccepted(), c.entered);
        // The drop is sent even when the drag was refused, which shows that it checks the files
        // for itself.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas.view, &drop);
        EXPECT_EQ(imports.count(), c.imported ? 1 : 0);
        // An accepted drag ends in an accepted drop even when nothing is imported, as with the
        // upper-case extension.
        if (c.entered) {
            EXPECT_TRUE(drop.isAccepted());
        }
    }
}
