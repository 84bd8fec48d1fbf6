/*
 * Builds the main window with a File menu whose one entry quits the application; the quit is
 * queued, so it runs from the event loop after the action's signal has been delivered.
 */
#include "app/MainWindow.h"

#include "platform/Localized.h"

#include <QApplication>
#include <QMenuBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorlane"));
    setObjectName(QStringLiteral("MainWindow"));
    resize(1024, 640);

    auto* fileMenu = menuBar()->addMenu(localized("&File", "Menu title"));
    m_quitAction = fileMenu->addAction(localized("&Quit Quorlane", "Menu item that quits the application"));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
}
