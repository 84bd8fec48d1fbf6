#pragma once

#include "project/ProjectWindows.h"

#include <QPointer>

#include <functional>
#include <memory>

class EventViewerViewController;
class PlaylistDocument;
class ProjectDocument;
class QAction;
class QToolBar;
class QWidget;

// One open event viewer: its window titled after the document, with a toolbar above the table. The document keeps
// it until the window closes, which tells `closed`. Opening a project's viewer clears the selection on its timeline
// first. The toolbar plays the selected cells, adds their highlights to the current playlist and writes the table
// as CSV; a stand-alone playlist's viewer has no playlist to add to, so that item is disabled. The documents are
// held weakly: once gone, the commands do nothing. Main thread.
class EventViewerWindow : public ProjectWindows::KeptWindow {
public:
    static std::shared_ptr<EventViewerWindow> show(ProjectDocument& document, std::function<void()> closed);
    static std::shared_ptr<EventViewerWindow> show(PlaylistDocument& document, std::function<void()> closed);
    ~EventViewerWindow() override;

    void close() override;
    QWidget* window() const { return m_window.data(); }
    EventViewerViewController* viewController() const;

    // The toolbar's commands.
    void playButton();
    void addToPlaylistButton();
    void exportCSV();
    // The add-to-playlist item loses its image and label, and is disabled without an action.
    void disableAddToPlaylist();
    QToolBar* toolbar() const;
    QAction* addToPlaylist() const;

private:
    EventViewerWindow() = default;
    void makeWindow(const QString& documentName, std::function<void()> closed);

    QPointer<QWidget> m_window;
    QPointer<EventViewerViewController> m_content;
    QPointer<QToolBar> m_toolbar;
    QPointer<QAction> m_addToPlaylist;
    QPointer<ProjectDocument> m_document;
    QPointer<PlaylistDocument> m_playlistDocument;
};
