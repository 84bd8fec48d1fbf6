#pragma once

#include <QMainWindow>

class QAction;

// The application's main window; the project window replaces it as the shell grows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QAction* quitAction() const { return m_quitAction; }

private:
    QAction* m_quitAction = nullptr;
};
