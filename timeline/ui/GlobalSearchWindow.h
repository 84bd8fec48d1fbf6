#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class GlobalSearchEngine;
class Playlist;
class ProjectDocument;
class SubVideo;
struct GlobalSearchHighlight;
class QCheckBox;
class QLineEdit;
class QMimeData;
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
    // Beside found highlights dragged out (as a timeline drag writes them): the package path of their project.
    static constexpr const char* highlightProjectDragType = "com.Quorlane.timelineHighlightProject";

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

    // The found highlights the selected row stands for (a highlight itself, a timeline's, a project's; a marker
    // none), or with no row selected every found highlight; per project (its package path), in outline order.
    std::vector<std::pair<QString, std::vector<GlobalSearchHighlight>>> selectedHighlights() const;
    // Plays the selected highlights in a read-only sub-video window, one per project: the project open in a window
    // is used, any other is read for this window alone (no window of its own, nothing written) and closed with
    // the results. Also the outline's double click.
    void playVideo();
    // Saves the selected highlights (of one project) as a new stand-alone playlist package at a place chosen in a
    // save panel named after the query: their video parts are cut from the project's videos; the new playlist
    // opens in its window once complete.
    void createPlaylist();
    // The same without the panel, into `target`.
    void savePlaylist(const QString& project, const std::vector<GlobalSearchHighlight>& hits, const QString& target);
    // The sub-videos opened from this window that are still open.
    std::vector<std::shared_ptr<SubVideo>> subVideos() const;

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
    // What a row stands for (selectedHighlights), or every found highlight for none.
    std::vector<std::pair<QString, std::vector<GlobalSearchHighlight>>> hitsOf(const QTreeWidgetItem* row) const;
    // The drag of found highlights: as a timeline drag writes them, with their project's package path beside, so
    // that only that project's playlists take them. None for a marker or a row without highlights.
    QMimeData* dragData(const QList<QTreeWidgetItem*>& items) const;
    // Hands `use` the project of the package at `path` with this window's read-only playlist for it, at once when
    // it is at hand, else once read; a package that cannot be read is told.
    void withProject(const QString& path, std::function<void(ProjectDocument&, const std::shared_ptr<Playlist>&)> use);
    // Closes the sub-videos opened here and the projects read for this window.
    void releaseProjects();
    // A playlist export from the project at `path` (`owned` when read for this window) has ended.
    void exportEnded(const QString& path, const ProjectDocument* owned);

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

    // A project the results were played from: read for this window (`owned`) or open in its own window.
    struct Project {
        std::shared_ptr<ProjectDocument> owned;
        QPointer<ProjectDocument> document;
        std::shared_ptr<Playlist> playlist;
        // Stand-alone playlists being exported from it.
        int exports = 0;
    };
    std::map<QString, Project> m_projects;
    std::vector<std::weak_ptr<SubVideo>> m_subVideos;
};
