#include "widgets/ApplicationShortcuts.h"

#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Ctrl+Q and Ctrl+O from a window without those menu items (the preferences, the export queue, the scheme
// editor) reach the application's commands, also with a text field focused; a window whose menu has the item
// keeps its own.
TEST(ApplicationShortcuts, quitAndOpenWorkFromWindowsWithoutTheirMenuItems)
{
    int opened = 0;
    int quitted = 0;
    ApplicationShortcuts shortcuts([&] { ++opened; }, [&] { ++quitted; });

    QWidget plain;
    auto* field = new QLineEdit(&plain);
    (new QVBoxLayout(&plain))->addWidget(field);
    plain.show();
    QApplication::setActiveWindow(&plain);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain, scaledMs(30000)));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(quitted, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(field->text(), QStringLiteral("x")) << "other keys reach the field";

    QMainWindow withMenu;
    int ownQuit = 0;
    QAction* quit = withMenu.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, [&] { ++ownQuit; });
    withMenu.setCentralWidget(new QWidget);
    withMenu.centralWidget()->setFocusPolicy(Qt::StrongFocus);
    withMenu.show();
    QApplication::setActiveWindow(&withMenu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&withMenu, scaledMs(30000)));
    withMenu.centralWidget()->setFocus();
    QTest::keyClick(withMenu.centralWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ownQuit, 1);
    EXPECT_EQ(quitted, 1) << "the window's own item took it";
}
