#pragma once

#include "platform/WeakHost.h"
#include "playlist/PlaylistDocumentHost.h"
#include "project/ProjectWindows.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EditEventsWindowController;
class Highlight;
class Playlist;
class PlaylistHighlight;
class ProjectDocument;
class QWidget;

// The event editing sheet of one opening: it makes the sheet's window, fills it with the events of the edited
// timeline highlights of a project, or of playlist items, and lets go of everything once it is closed. The
// opener keeps it (the project in its `eventEditWindow`). Exactly one of the two documents and one of the two
// lists is in use. Main thread only.
class EditEvents : public QObject, public ProjectWindows::EventEditSheet {
    Q_OBJECT
public:
    using HighlightList = std::vector<std::shared_ptr<Highlight>>;
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;

    // The timeline highlights of a project; `show` shows the window on its own at once.
    EditEvents(ProjectDocument* document, HighlightList highlights, bool show);
    // Playlist items: of the playlist's project, or else of its stand-alone playlist document.
    EditEvents(const std::shared_ptr<Playlist>& playlist, ItemList items, bool show);
    ~EditEvents() override;

    // Hands the window its document, items and the lists of their events.
    void configure();
    // Later on the main queue, opens the window as a sheet (window-modal) on `parent`; `completion` runs once when
    // it ends, saved or not. Nothing without a window.
    void showWindow(QWidget* parent, std::function<void()> completion);
    // Ends the sheet without saving and drops the window, the items and the documents.
    void close() override;

    EditEventsWindowController* windowController() const;
    ProjectDocument* document() const { return m_document.data(); }
    PlaylistDocumentHost* playlistDocument() const { return m_playlistDocument.get(); }
    const std::optional<HighlightList>& highlights() const { return m_highlights; }
    const std::optional<ItemList>& playlistHighlights() const { return m_playlistHighlights; }

private:
    void makeWindow(const QString& count, const QString& owner, bool show);
    // The window ended (Save, Cancel, Escape or closed): the completion once, then let go.
    void windowEnded();

    QPointer<ProjectDocument> m_document;
    WeakHost<PlaylistDocumentHost> m_playlistDocument;
    std::optional<HighlightList> m_highlights;
    std::optional<ItemList> m_playlistHighlights;
    QPointer<EditEventsWindowController> m_windowController;
    QPointer<EditEventsWindowController> m_closedWindow;
    std::function<void()> m_completion;
    bool m_closing = false;
};
