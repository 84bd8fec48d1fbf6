/*
 * Exercises a real main window in two ways: shown and painted into an image, and closed down
 * through its quit action inside a running event loop.
 */
#include "app/MainWindow.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QTimer>

TEST(MainWindow, showsTitledAndRendersOffscreen)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.windowTitle(), "Quorlane");
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.size(), window.size());
    EXPECT_FALSE(window.menuBar()->actions().isEmpty());
}

TEST(MainWindow, quitActionEndsTheEventLoopWithCtrlQ)
{
    MainWindow window;
    EXPECT_EQ(window.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Queued so that the trigger arrives once exec() is running; a quit before that would not end
    // the loop.
    QTimer::singleShot(0, window.quitAction(), &QAction::trigger);
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    watchdog.start(5000);
    // An exit code of 1 comes from the watchdog.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}
