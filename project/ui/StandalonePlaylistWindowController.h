#pragma once

#include "app/ui/SkinnedWindowController.h"
#include "playlist/ui/PlaylistViewController.h"
#include "project/PlaylistDocument.h"
#include "project/PlaylistDocumentWindow.h"

#include <QPointer>
#include <QProgressBar>

#include <memory>

class Playlist;

// The window of a stand-alone playlist: its outline, and a progress bar while the items load. Closing the window
// closes the document. Main thread only.
class StandalonePlaylistWindowController : public SkinnedWindowController, public PlaylistDocumentWindow {
    Q_OBJECT
public:
    explicit StandalonePlaylistWindowController(QObject* parent = nullptr);
    ~StandalonePlaylistWindowController() override;

    PlaylistViewController* playlistViewController() const { return m_playlistView; }
    QProgressBar* progressBar() const { return m_progress; }

    // PlaylistDocumentWindow
    void setDocument(PlaylistDocument* document) override;
    void showWindow() override;
    void hideWindow() override;
    void reloadPlaylist() override;
    void showLoading(bool loading, double percent) override;

protected:
    void windowWillClose() override;

private:
    QPointer<PlaylistDocument> m_document;
    QPointer<PlaylistViewController> m_playlistView;
    QPointer<QProgressBar> m_progress;
    std::weak_ptr<Playlist> m_shown;
};
