#pragma once

#include "timeline/EventViewer.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class EventViewerCache;
class EventViewerTableModel;
class HighlightProtocol;
class PlaylistDocument;
class ProjectDocument;
class QProgressBar;
class QTableView;
class ScrollViewSync;
class VerticalTableHeaderView;

// The content of an event viewer window: the names table beside the data table, scrolling together, each ending in
// the totals line. A click on a cell selects the highlights behind it (on the project's timeline too), a click on a
// name every event cell of its line, Shift or Ctrl adds to the selection or takes out, Escape clears it, a double
// click plays the selection. A new count of the source replaces the table in one step; the selection follows its
// cells by line name and column title. Main thread.
class EventViewerViewController : public QorlViewController {
    Q_OBJECT
public:
    // One selected cell and the highlights behind it, fixed when it was selected.
    struct SelectedCell {
        int column = 0;
        int line = 0;
        QString columnIdentifier;
        QString columnTitle;
        // Empty for the totals line.
        QString lineName;
        std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    };

    explicit EventViewerViewController(QWidget* parent = nullptr);
    ~EventViewerViewController() override;

    // One of the two, before the table is built.
    void setDocument(ProjectDocument* document);
    void setPlaylistDocument(PlaylistDocument* document);
    ProjectDocument* document() const;
    PlaylistDocument* playlistDocument() const;

    // The table is built on a later turn, from the count of the source as it is then.
    void rebuildColumnsAsync();
    void rebuildTable();
    // The count the table shows; null while the first one is made.
    const std::shared_ptr<const EventViewer>& eventViewer() const { return m_shown; }

    void selectCell(int column, int line, bool extend);
    void clearSelection();
    void clickCell(int column, int line);
    void clickName(int line);
    void playSelectedCells();
    void addSelectedToPlaylist();
    // The window closes: the count is let go when no other viewer watches it.
    void closeViewer();

    const std::vector<SelectedCell>& selectedCells() const { return m_selectedCells; }
    double headerHeight() const { return m_headerHeight; }
    int namesWidth() const;
    QTableView* namesTable() const { return m_namesTable; }
    QTableView* dataTable() const { return m_dataTable; }
    QProgressBar* loadingIndicator() const { return m_loading; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventViewerCache* cache() const;
    void watch();
    void show(std::shared_ptr<const EventViewer> viewer);
    SelectedCell makeCell(int column, int line) const;
    bool isSelected(int column, int line) const;
    void markHighlights(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, bool selected) const;
    void refreshProjectTimeline() const;
    std::vector<std::shared_ptr<HighlightProtocol>> selectedHighlights() const;

    QPointer<ProjectDocument> m_document;
    QPointer<PlaylistDocument> m_playlistDocument;
    EventViewerCache* m_watched = nullptr;
    int m_observer = 0;
    std::shared_ptr<const EventViewer> m_shown;
    std::vector<SelectedCell> m_selectedCells;
    double m_headerHeight = 100.0;
    QProgressBar* m_loading = nullptr;
    QTableView* m_namesTable = nullptr;
    QTableView* m_dataTable = nullptr;
    VerticalTableHeaderView* m_namesHeader = nullptr;
    VerticalTableHeaderView* m_dataHeader = nullptr;
    EventViewerTableModel* m_namesModel = nullptr;
    EventViewerTableModel* m_dataModel = nullptr;
    ScrollViewSync* m_scrollSync = nullptr;
    bool m_rebuildQueued = false;
};
