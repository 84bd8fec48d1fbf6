/*
 * Builds an angle layout through the editor's buttons, menus, sheets and mouse drags, then exports
 * it, removes it, imports it again and looks for it in the project's window. The fixture passes
 * each alert to the current `respond` and presses the chosen button later, from the event loop, so
 * steps that raise an alert have to wait for a visible result. makeCoachView() comes first in both
 * tests, since it opens the editor and fills in the pointers they use.
 */
#include "app/AppDelegate.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "tests/app/DelegateProjectWindow.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/ui/AngleLayoutEditorView.h"
#include "video/ui/VideoViewController.h"
#include "widgets/ColorWell.h"
#include "widgets/HotKeyField.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>

namespace {

// A saved project of four angles in its window beside the application's delegate and a database of the test's
// own; every alert is recorded and answered by `respond` (the first button unless it says otherwise).
struct AngleLayoutEditorEndToEnd : DelegateProjectWindow {
    // May be replaced between steps; it can fill in the alert's accessory view before it returns
    // the index of the button to press. Empty means button 0.
    std::function<int(SkinnedAlert& alert)> respond;

    void SetUp() override
    {
        DelegateProjectWindow::SetUp();
        // A skip or a failed assertion in the base SetUp() leaves only that function, so it is
        // checked here before angles are added to a project that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 1; i <= 4; ++i)
            addAngle(MediaFixtures::indexedMp4(), QStringLiteral("angle%1.mp4").arg(i));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            const int index = respond ? respond(alert) : 0;
            // The press waits for the event loop, so the responder has returned before the alert
            // is answered. With the alert as the timer's context, an alert destroyed earlier is
            // not touched.
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        });
    }
    // For alerts whose accessory view is itself the line edit. A failed assertion here leaves this
    // helper, not the test that called it.
    static void typeName(SkinnedAlert& alert, const QString& name)
    {
        auto* field = qobject_cast<QLineEdit*>(alert.accessoryView());
        ASSERT_NE(field, nullptr) << alert.text().toStdString();
        field->setText(name);
    }
    // Finds the button by its object name, so a renamed widget is reported by name instead of
    // being clicked through a null pointer.
    static void click(QWidget* root, const char* name)
    {
        auto* button = root->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // `buttons` is the state after the event: the left button for a press or a move, none for the
    // release. sendEvent() delivers at once, so the view has handled the event when this returns.
    static void mouse(QWidget* view, QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, view->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    // Goes through the middle of the way, so the view sees a movement and not a jump: from (100,
    // 50) to (200, 150) the first move is at (150, 100). The short spin lets work queued by the
    // release run.
    static void drag(AngleLayoutEditorView* view, const QPointF& from, const QPointF& to)
    {
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
        spinEventLoop(20);
    }
    static void chooseFromMenu(AngleLayoutEditorView* view, const QPointF& point, const QString& title)
    {
        // The caller owns the menu, so it is freed on leaving. The action is triggered without
        // showing the menu, which would otherwise wait for a user.
        std::unique_ptr<QMenu> menu(view->menuForPoint(point));
        ASSERT_TRUE(menu) << title.toStdString();
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << title.toStdString();
    }
    // Waits for a visible file dialog with this object name and returns null when the wait runs
    // out, so callers check the result before using it.
    QFileDialog* shownPanel(const char* name) const
    {
        QFileDialog* panel = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                    dialog && dialog->isVisible() && dialog->objectName() == QLatin1String(name))
                    panel = dialog;
            }
            return panel != nullptr;
        });
        return panel;
    }
    // The titles in the project window's angle selector. The list is empty while the pane holds
    // something other than a video view, so a wait on contains() just goes on.
    QStringList offeredLayouts() const
    {
        auto* pane = qobject_cast<VideoViewController*>(controller()->contentViewController()->videoPane()->content());
        QStringList titles;
        if (!pane)
            return titles;
        for (int i = 0; i < pane->angleSelector()->count(); ++i)
            titles << pane->angleSelector()->itemText(i);
        return titles;
    }

    // Null until makeCoachView() has run. The controller comes from the delegate, and the fixture
    // does not delete any of these.
    AngleLayoutEditorWindowController* editor = nullptr;
    QWidget* editorWindow = nullptr;
    AngleLayoutEditorView* canvas = nullptr;
    QAction* show = nullptr;

    // Opens the editor from the Window menu and makes "Coach view": four tiles, three of them at 25 % inside the
    // first, the fourth giving the sound, with a colour and a hot key; and an empty "Coach View".
    void makeCoachView()
    {
        ASSERT_EQ(document->projectAngles().angles()->items.size(), 4u);
        show = window()->findChild<QAction*>(QStringLiteral("showAngleLayoutEditor"));
        ASSERT_NE(show, nullptr);
        show->trigger();
        editor = delegate->angleLayoutEditorWindowController();
        ASSERT_NE(editor, nullptr);
        editorWindow = editor->window();
        ASSERT_TRUE(waitUntil([&] { return editorWindow->isVisible(); }));
        editorWindow->resize(900, 620);
        canvas = editor->canvas();
        EXPECT_EQ(editor->layoutPopUp()->count(), 0);

        // Add Angle without a layout asks for one; a taken name is refused and asked again.
        QStringList names { "Coach view", "Coach view", "Coach View" };
        // Names are used up in order: "Coach view" for the first layout, "Coach view" again for
        // the second, which is refused, then "Coach View", which differs in case and is taken.
        respond = [&](SkinnedAlert& alert) {
            if (alert.text() == "Please fill in the name for the new Angle Layout.")
                typeName(alert, names.takeFirst());
            return 0;
        };
        click(editorWindow, "addAngle");
        ASSERT_TRUE(waitUntil([&] { return editor->layoutPopUp()->count() == 1; }));
        EXPECT_EQ(editor->layoutPopUp()->itemText(0), "Coach view");
        click(editorWindow, "newLayout");
        ASSERT_TRUE(waitUntil([&] { return editor->layoutPopUp()->count() == 2; }));
        EXPECT_TRUE(alerts.contains("The name Coach view already exists in your Angle layout presets."));
        EXPECT_EQ(editor->layoutPopUp()->itemText(1), "Coach View");
        // The new, empty layout is current at this point. The first one is loaded explicitly, so
        // the canvas does not depend on how the pop-up reports a change made in code.
        editor->layoutPopUp()->setCurrentIndex(0);
        editor->loadLayout(0);
        // Adding the first angle made the layout and its first tile together, so three more clicks
        // give four tiles.
        ASSERT_EQ(canvas->currentLayout()->positions.size(), 1u);
        EXPECT_TRUE(canvas->currentLayout()->positions[0].audio);

        // Four tiles in a row; three go to 25 % and into the first tile's corners, the fourth shows angle 4's sound.
        for (int i = 0; i < 3; ++i) {
            spinEventLoop(20);
            click(editorWindow, "addAngle");
        }
        spinEventLoop(50);
        // A reference into the live layout, so the checks below see what the menu and the drags
        // change. It holds as long as this layout keeps its positions.
        auto& tiles = canvas->currentLayout()->positions;
        ASSERT_EQ(tiles.size(), 4u);
        for (size_t i = 0; i < tiles.size(); ++i) {
            // Tiles take the angle numbers 1 to 4 in the order they were added, and the first
            // alone gives the sound.
            EXPECT_EQ(tiles[i].angle, qint16(i + 1));
            EXPECT_EQ(tiles[i].audio, i == 0);
        }
        EXPECT_EQ(tiles[1].rectValue().left(), tiles[0].rectValue().right());
        for (size_t i = 1; i < 4; ++i) {
            // The centre is read when the tile's turn comes, so the menu opens on the tile that is
            // to be scaled.
            chooseFromMenu(canvas, tiles[i].rectValue().center(), "Scale 25%");
            canvas->repaint();
        }
        const QRectF big = tiles[0].rectValue();
        // The targets lie 30 and 20 inside the big tile's corners. A quarter of a 160 by 90 tile
        // is 40 by 22.5, so half of it, 20 by 11.25, fits between the target and the edges, and
        // the small tile ends up wholly inside.
        drag(canvas, tiles[1].rectValue().center(), big.topRight() + QPointF(-30, 20));
        drag(canvas, tiles[2].rectValue().center(), big.bottomRight() + QPointF(-30, -20));
        drag(canvas, tiles[3].rectValue().center(), big.bottomLeft() + QPointF(30, -20));
        canvas->repaint();
        for (size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(tiles[0].rectValue().contains(tiles[i].rectValue())) << i;
        // The point has to hit the first tile and none of the three lying on it. In a 160 by 90
        // tile it is (40, 45), while the small tile at the bottom left is centred on (30, 70) and
        // begins at 58.75.
        chooseFromMenu(canvas, tiles[0].rectValue().center() - QPointF(40, 0), "Move to bottom");
        // "Audio" switches one tile at a time: the fourth is turned on here, and the first, which
        // had the sound from the start, needs its own click to lose it.
        chooseFromMenu(canvas, tiles[3].rectValue().center(), "Audio");
        chooseFromMenu(canvas, tiles[0].rectValue().center() - QPointF(40, 0), "Audio");
        EXPECT_EQ(tiles[0].zIndex, 0);
        EXPECT_TRUE(tiles[3].audio);
        EXPECT_FALSE(tiles[0].audio);

        // A colour and a hot key.
        respond = [](SkinnedAlert& alert) {
            // One responder serves both sheets. The colour well is searched for inside the
            // accessory view, while the hot key field is the accessory view itself, so each branch
            // passes over the other's sheet.
            if (auto* well = alert.accessoryView() ? alert.accessoryView()->findChild<ColorWell*>() : nullptr)
                well->setColor(QColor(0x1E, 0x90, 0xFF));
            if (auto* field = qobject_cast<HotKeyField*>(alert.accessoryView()))
                field->setHotKey(HotKey(QStringLiteral("K"), KeyCodes::Key::K, 0));
            return 0;
        };
        click(editorWindow, "color");
        // The colour is set when the sheet's button is pressed from the event loop, not when
        // click() returns.
        ASSERT_TRUE(waitUntil([&] { return canvas->currentLayout()->color.has_value(); }));
        EXPECT_EQ(*canvas->currentLayout()->color, QColor(0x1E, 0x90, 0xFF));
        click(editorWindow, "hotkey");
        ASSERT_TRUE(waitUntil([&] { return canvas->currentLayout()->hotkey.has_value(); }));
        EXPECT_EQ(editorWindow->findChild<QLabel*>("hotkey")->text(), "K");
        EXPECT_FALSE(editorWindow->findChild<QLabel*>("colorImage")->pixmap().isNull());
    }
};

} // namespace

TEST_F(AngleLayoutEditorEndToEnd, ALayoutMadeExportedRemovedAndImportedIsOfferedByTheProject)
{
    makeCoachView();
    // A failed assertion in makeCoachView() ends that function alone; going on could use pointers
    // that were not set.
    if (HasFatalFailure())
        return;
    // A copy, because the layout on the canvas is removed below and the import is compared with it
    // afterwards.
    const AngleLayoutPreset made = *canvas->currentLayout();

    // Exported, removed (after the question), imported again from the file.
    const QString file = folder.filePath(QStringLiteral("Coach view.Qorlanglelayout"));
    click(editorWindow, "exportLayout");
    QFileDialog* save = shownPanel("exportLayoutPanel");
    ASSERT_NE(save, nullptr);
    save->selectFile(file);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(save, "accept");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));
    respond = [](SkinnedAlert&) { return 0; };
    click(editorWindow, "removeLayout");
    ASSERT_TRUE(waitUntil([&] { return editor->layoutPopUp()->count() == 1; }));
    EXPECT_TRUE(alerts.contains("Are you sure you want to remove the angle layout Coach view?"));
    // The remaining layout takes the removed one's place on the canvas.
    EXPECT_EQ(canvas->currentLayout()->title, "Coach View");
    click(editorWindow, "importLayout");
    QFileDialog* open = shownPanel("importLayoutPanel");
    ASSERT_NE(open, nullptr);
    open->selectFile(file);
    QMetaObject::invokeMethod(open, "accept");
    ASSERT_TRUE(waitUntil([&] { return editor->layoutPopUp()->count() == 2; }));
    const AngleLayoutPreset* imported = canvas->currentLayout();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->title, "Coach view");
    // A new uuid shows that the import made a layout of its own and did not bring the removed one
    // back.
    EXPECT_NE(imported->uuid, made.uuid);
    EXPECT_EQ(imported->color, made.color);
    EXPECT_FALSE(imported->hotkey) << "a file carries no hot key";
    ASSERT_EQ(imported->positions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(imported->positions[i].angle, made.positions[i].angle);
        EXPECT_EQ(imported->positions[i].audio, made.positions[i].audio);
        EXPECT_FLOAT_EQ(imported->positions[i].scale, made.positions[i].scale);
    }
    // The same file again is a second copy under a free title.
    editor->importLayout(file);
    EXPECT_EQ(editor->layoutPopUp()->itemText(2), "Coach view [1]");

    // Closing tells the open project, whose layout menu then offers the new layouts.
    EXPECT_FALSE(offeredLayouts().contains("Coach view"));
    editorWindow->close();
    ASSERT_TRUE(waitUntil([&] { return offeredLayouts().contains("Coach view [1]"); }));
    EXPECT_TRUE(offeredLayouts().contains("Coach view"));
    EXPECT_TRUE(offeredLayouts().contains("Coach View")) << "an empty layout needs one angle";
    const auto stored = CoreDataController::shared()->fetch<AngleLayoutPreset>();
    ASSERT_TRUE(stored);
    // "Coach View", the imported "Coach view" and its copy; the removed layout no longer counts.
    EXPECT_EQ(stored->size(), 3u);

    // Shown again, the editor reads the stored layouts anew.
    show->trigger();
    ASSERT_TRUE(waitUntil([&] { return editorWindow->isVisible(); }));
    EXPECT_EQ(editor->layoutPopUp()->count(), 3);
    EXPECT_EQ(canvas->currentLayout()->title, "Coach view [1]");
    editorWindow->close();
}

// The picture for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='AngleLayoutEditorEndToEnd.DISABLED_*'
TEST_F(AngleLayoutEditorEndToEnd, DISABLED_TheEditorWithAFourAngleLayout)
{
    // This local hides the fixture's temporary `folder`, so the picture goes to the directory
    // named in the environment.
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    makeCoachView();
    if (HasFatalFailure())
        return;
    QDir().mkpath(folder);
    // Gives the window time to draw the finished layout before it is grabbed.
    spinEventLoop(300);
    EXPECT_TRUE(editorWindow->grab().save(QDir(folder).filePath(QStringLiteral("angle-layout-editor.png"))));
    editorWindow->close();
}
