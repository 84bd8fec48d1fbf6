// End to end in a shown designer window: one item of every kind added from the toolbar's tools and pop-up menus, a
// label copied and pasted through the Edit menu, two items restacked from the canvas's context menu and one deleted
// with the Delete key; saved in a temporary folder and read back as the same report.
#include "app/ui/ReportWindowController.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;

void clickCanvas(ReportView* canvas, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    canvas->grab();
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(canvas, &event);
        QCoreApplication::processEvents();
    }
}

// The pop-up a tool opened at the pointer.
QMenu* shownPopUp()
{
    QMenu* menu = nullptr;
    waitUntil([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
    return menu;
}

void chooseFromPopUp(QAction* tool, const QString& title)
{
    tool->trigger();
    QMenu* menu = shownPopUp();
    ASSERT_NE(menu, nullptr) << title.toStdString();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << title.toStdString();
    chosen->trigger();
    menu->close();
    QCoreApplication::processEvents();
}

QAction* menuCommand(ReportWindowController& window, const char* name)
{
    return window.window()->findChild<QAction*>(QString::fromLatin1(name));
}

// A right-button press on the canvas and the menu request that follows it.
QMenu* contextMenuAt(ReportView* canvas, QPointF at)
{
    canvas->grab();
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(canvas, &press);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at.toPoint(), canvas->mapToGlobal(at.toPoint()));
    QCoreApplication::sendEvent(canvas, &request);
    return canvas->requestedMenu();
}

// One item of each kind, added as the analyst adds them.
void addEveryKind(ReportWindowController& window)
{
    window.addLabelAction()->trigger();
    for (const char* chart : { "Pie", "Bar", "Horizontal bar" })
        chooseFromPopUp(window.chartsAction(), QString::fromLatin1(chart));
    chooseFromPopUp(window.shapesAction(), QStringLiteral("Oval"));
    window.imageAction()->trigger();
    window.variableSelectorAction()->trigger();
    QCoreApplication::processEvents();
}

TEST(ReportDesignerItemsEndToEnd, EveryKindAddedCopiedRestackedDeletedSavedAndReadBack)
{
    QTemporaryDir folder;
    ReportDocument document;
    ReportWindowController window(&document);
    window.window()->resize(1280, 800);
    window.showWindow();
    ASSERT_TRUE(waitUntil([&] { return window.window()->isVisible(); }));
    const auto report = document.report();
    ReportView* canvas = window.contentViewController()->reportView();

    addEveryKind(window);
    const Items added = report->reportItems();
    ASSERT_EQ(added.size(), 7u);
    const std::vector<ReportItemType> kinds { ReportItemType::label, ReportItemType::chart, ReportItemType::chart,
        ReportItemType::chart, ReportItemType::label, ReportItemType::image, ReportItemType::variableSelector };
    for (size_t index = 0; index < kinds.size(); ++index)
        EXPECT_EQ(added[index]->type(), kinds[index]) << index;

    // The label at (10, 10): clicked, copied and pasted 10 points on.
    const auto label = std::dynamic_pointer_cast<ReportItemLabel>(added[0]);
    label->setStringValue(QStringLiteral("Shots"));
    clickCanvas(canvas, QPointF(20, 20));
    ASSERT_EQ(report->selectedItems(), Items { label });
    menuCommand(window, "copy")->trigger();
    menuCommand(window, "paste")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(report->reportItems().size(), 8u);
    const auto pasted = report->reportItems().back();
    EXPECT_EQ(pasted->position(), QPointF(20, 20));
    EXPECT_EQ(report->selectedItems(), Items { pasted });

    // The pasted copy and the pie, selected together, go to the bottom from the context menu.
    const auto pie = added[1];
    clickCanvas(canvas, pie->frame().center(), Qt::ControlModifier);
    ASSERT_EQ(report->selectedItems().size(), 2u);
    QMenu* menu = contextMenuAt(canvas, pie->frame().center());
    ASSERT_NE(menu, nullptr);
    QAction* bottom = menu->actions().at(3);
    ASSERT_EQ(bottom->text(), QStringLiteral("Move to bottom"));
    bottom->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(report->reportItems().at(0), pie);
    EXPECT_EQ(report->reportItems().at(1), pasted);

    // The variable selector, clicked alone and deleted with the key.
    const auto selector = added[6];
    clickCanvas(canvas, selector->frame().center());
    ASSERT_EQ(report->selectedItems(), Items { selector });
    canvas->setFocus();
    QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, {});
    QCoreApplication::sendEvent(canvas, &remove);
    QCoreApplication::processEvents();
    ASSERT_EQ(report->reportItems().size(), 7u);
    EXPECT_EQ(
        std::find(report->reportItems().begin(), report->reportItems().end(), selector), report->reportItems().end());

    const QString path = folder.filePath(QStringLiteral("Every kind.Qorlreport"));
    std::optional<std::optional<Error>> saved;
    document.saveAs(path, [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    ASSERT_FALSE(*saved) << (*saved)->localizedDescription().toStdString();

    ReportDocument reopened;
    ASSERT_FALSE(reopened.readFromUrl(path, QString::fromLatin1(ReportDocument::typeName)));
    EXPECT_EQ(reopened.report()->dictionary().value(QLatin1String("items")),
        report->dictionary().value(QLatin1String("items")));
    ASSERT_EQ(reopened.report()->reportItems().size(), 7u);
    const auto reread = std::dynamic_pointer_cast<ReportItemLabel>(reopened.report()->reportItems().at(1));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->stringValue(), QStringLiteral("Shots"));
    window.window()->close();
    QGuiApplication::clipboard()->clear();
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='ReportDesignerItemsScreenshots.DISABLED_*'
TEST(ReportDesignerItemsScreenshots, DISABLED_TheItemKindsAndTheContextMenu)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    ReportDocument document;
    ReportWindowController window(&document);
    window.window()->resize(1280, 800);
    window.showWindow();
    ASSERT_TRUE(waitUntil([&] { return window.window()->isVisible(); }));
    ReportView* canvas = window.contentViewController()->reportView();
    addEveryKind(window);
    const Items items = document.report()->reportItems();
    std::dynamic_pointer_cast<ReportItemLabel>(items[0])->setStringValue(QStringLiteral("Shots on goal"));
    std::dynamic_pointer_cast<ReportItemLabel>(items[4])->setStringValue(QStringLiteral("Possession"));
    // Spread over the page as an analyst would lay them out.
    const QPointF places[]
        = { { 30, 30 }, { 30, 90 }, { 220, 90 }, { 410, 90 }, { 600, 90 }, { 790, 90 }, { 30, 280 } };
    for (size_t index = 0; index < items.size(); ++index)
        items[index]->setPosition(places[index]);
    canvas->refreshCanvas();
    // Chosen with the mouse, as the analyst does: the block canvas shows the one selected item's graph.
    clickCanvas(canvas, items[4]->frame().center());
    spinEventLoop(500);
    EXPECT_TRUE(window.window()->grab().save(QDir(shots).filePath(QStringLiteral("report-designer-item-kinds.png"))));

    clickCanvas(canvas, items[1]->frame().center());
    clickCanvas(canvas, items[2]->frame().center(), Qt::ControlModifier);
    QMenu* menu = contextMenuAt(canvas, items[2]->frame().center());
    ASSERT_NE(menu, nullptr);
    spinEventLoop(500);
    // The menu is a window of its own: the screen shows it over the designer.
    const QRect frame = window.window()->frameGeometry();
    const QPixmap screen
        = window.window()->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    EXPECT_TRUE(screen.save(QDir(shots).filePath(QStringLiteral("report-designer-context-menu.png"))));
    menu->close();
    window.window()->close();
}

} // namespace
