/*
 * Shows the playlist of one document in a window of its own, with a progress bar above the
 * playlist view. A new document and the end of loading both lead to `reloadPlaylist`, which brings
 * the view up to date. Closing the window closes the document as well.
 */
#include "project/ui/StandalonePlaylistWindowController.h"

#include "app/ui/InterfaceIdentifier.h"
#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistViewController.h"
#include "project/PlaylistDocument.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

StandalonePlaylistWindowController::StandalonePlaylistWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("StandalonePlaylist"), parent)
{
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::standalonePlaylistWindowController));
    window->resize(480, 640);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_progress = new QProgressBar(window);
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_playlistView = new PlaylistViewController(window);
    layout->addWidget(m_playlistView, 1);
    setWindow(window);
}

StandalonePlaylistWindowController::~StandalonePlaylistWindowController() = default;

// A null document clears the title and leaves the view without a playlist.
void StandalonePlaylistWindowController::setDocument(PlaylistDocument* document)
{
    m_document = document;
    if (window())
        window()->setWindowTitle(document ? document->displayName() : QString());
    reloadPlaylist();
}

void StandalonePlaylistWindowController::showWindow()
{
    SkinnedWindowController::showWindow();
}

// Hides on the next turn of the event loop; the window may be gone by then, hence the guarded
// pointer.
void StandalonePlaylistWindowController::hideWindow()
{
    QPointer<QWidget> shown = window();
    QTimer::singleShot(0, this, [shown] {
        if (shown)
            shown->hide();
    });
}

// Setting the playlist is kept for a real change; the same playlist, or none both before and now,
// only reloads the view.
void StandalonePlaylistWindowController::reloadPlaylist()
{
    if (!m_playlistView)
        return;
    const auto playlist = m_document ? m_document->playlist() : nullptr;
    if (playlist != m_shown.lock()) {
        m_shown = playlist;
        m_playlistView->setPlaylist(playlist);
    } else {
        m_playlistView->reloadNow();
    }
}

void StandalonePlaylistWindowController::showLoading(bool loading, double percent)
{
    if (!m_progress)
        return;
    // The fraction is cut off: 99.9 shows 99.
    m_progress->setValue(int(percent));
    m_progress->setVisible(loading);
    // The document's playlist may have been filled or replaced while loading, so the view is
    // refreshed at the end.
    if (!loading)
        reloadPlaylist();
}

void StandalonePlaylistWindowController::windowWillClose()
{
    // A document that is already closing is left alone, which keeps the two closes from calling
    // each other in a circle. The close waits for the event loop, so this handler finishes first.
    SkinnedWindowController::windowWillClose();
    // The user closed the window: the document ends with it.
    if (QPointer<PlaylistDocument> document = m_document; document && !document->isClosing())
        QTimer::singleShot(0, document, [document] {
            if (document)
                document->close();
        });
}
