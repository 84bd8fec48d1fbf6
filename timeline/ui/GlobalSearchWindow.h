#pragma once

#include <QElapsedTimer>
#include <QWidget>

class GlobalSearchEngine;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window that searches every project package of a folder: the folder (with or without its sub-folders), the
// query and the search options, a button that starts and stops the run, and an outline of the projects found,
// their timelines and, per timeline, the matching markers above the matching highlights. The options are settings,
// written as each box is clicked and when the window closes. Main thread.
class GlobalSearchWindow : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSearchWindow(QWidget* parent = nullptr);
    ~GlobalSearchWindow() override;

    // The one window of the application, made on first use and let go when it closes; brought to the front.
    static GlobalSearchWindow* showShared();

    // Starts a run, or stops the one under way. A press within a second of the last accepted search or clear is
    // ignored, so a double click cannot start and stop at once; the first press of a new window always counts.
    void search();
    // Stops and empties the results (the same one-second rule).
    void clearResults();
    void setFolder(const QString& path);

    GlobalSearchEngine* engine() const { return m_engine; }
    QTreeWidget* outline() const { return m_outline; }
    QLineEdit* queryField() const { return m_query; }
    QCheckBox* includeSubFolders() const { return m_subFolders; }
    QPushButton* searchButton() const { return m_searchButton; }
    QProgressBar* progressBar() const { return m_progress; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool acceptClick();
    void chooseFolder();
    void storeSettings() const;
    void showSearching(bool searching);
    void rebuildOutline();
    void updateProject(int index);

    GlobalSearchEngine* m_engine = nullptr;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_subFolders = nullptr;
    QLineEdit* m_query = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_fullWordMatch = nullptr;
    QPushButton* m_searchButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QTreeWidget* m_outline = nullptr;
    QElapsedTimer m_lastStart;
};
