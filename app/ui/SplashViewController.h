#pragma once

#include "widgets/QorlViewController.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QAction;
class QPushButton;
class QToolButton;
class RecentDocumentItem;

// The splash window's content: the running version, the buttons that create or open documents, and the recent
// documents as tiles, filled afresh each time the view is shown. A double click, Return or the keypad's Enter
// opens the selected tile. Main thread only.
class SplashViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit SplashViewController(QWidget* parent = nullptr);

    static constexpr int rowHeight = 50;

    QLabel* versionLabel() const { return m_versionLabel; }
    QListWidget* tableView() const { return m_tableView; }
    const QStringList& recentDocumentURLs() const { return m_recentDocumentURLs; }
    // The tile of a row, or null outside the list.
    RecentDocumentItem* itemAt(int row) const;

    // Reads the recent documents of the shared document controller again.
    void reloadRecentDocuments();
    void loadRecentItem();

    QPushButton* createProjectButton() const { return m_createProject; }
    QPushButton* createHighlightSchemeButton() const { return m_createHighlightScheme; }
    QPushButton* openDocumentButton() const { return m_openDocument; }
    QPushButton* newCaptureButton() const { return m_newCapture; }
    QPushButton* createStandalonePlaylistButton() const { return m_createStandalonePlaylist; }
    QPushButton* createReportButton() const { return m_createReport; }
    // Opens the application's menu, which the start window has no bar for.
    QToolButton* applicationMenuButton() const { return m_applicationMenuButton; }
    // The application's preferences command, shown as a button under the document commands.
    void setPreferencesAction(QAction* action);
    QPushButton* preferencesButton() const { return m_preferences; }

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_versionLabel = nullptr;
    QListWidget* m_tableView = nullptr;
    QPushButton* m_createProject = nullptr;
    QPushButton* m_createHighlightScheme = nullptr;
    QPushButton* m_openDocument = nullptr;
    QPushButton* m_newCapture = nullptr;
    QPushButton* m_preferences = nullptr;
    QPushButton* m_createStandalonePlaylist = nullptr;
    QPushButton* m_createReport = nullptr;
    QToolButton* m_applicationMenuButton = nullptr;
    QStringList m_recentDocumentURLs;
};
