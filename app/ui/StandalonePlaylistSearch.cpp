// The search-and-replace panel of the stand-alone playlist window.
#include "app/ui/StandalonePlaylistWindowController.h"

#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "timeline/ui/TimelineSearchReplaceController.h"

#include <QToolButton>

void StandalonePlaylistWindowController::showSearchReplace()
{
    const auto playlist = m_document ? m_document->playlist() : nullptr;
    if (!playlist || !playlist->searchReplace()) {
        logOnce(QStringLiteral("Document not found."), QStringLiteral("showSearchReplace"));
        return;
    }
    // Closes a panel that is still open before opening another, so that two are not shown at once.
    if (m_searchReplaceHover)
        m_searchReplaceHover->close();
    // Below the toolbar's button of the search item when the window shows one, else at the window.
    QWidget* anchor = nullptr;
    // An action can sit on several objects, also hidden ones such as a button that no longer fits
    // the toolbar. Only a visible button counts, and the last one found wins; with none, anchor
    // stays null.
    for (QObject* each : m_searchReplaceItem->associatedObjects()) {
        if (auto* button = qobject_cast<QToolButton*>(each); button && button->isVisible())
            anchor = button;
    }
    m_searchReplaceHover = PlaylistSearchReplaceController::openPopup(playlist, anchor, window());
}

// Moves the change observer from the playlist in m_shown to the new one, or to none for null. It
// must run before m_shown is replaced, as in reloadPlaylist, or the old playlist would keep its
// observer. An id of 0 means no observer.
void StandalonePlaylistWindowController::observeSearch(const std::shared_ptr<Playlist>& playlist)
{
    if (const auto shown = m_shown.lock(); shown && m_searchObserver)
        shown->removeChangeObserver(m_searchObserver);
    m_searchObserver = 0;
    if (playlist) {
        // The playlist may outlive this window, so the callback holds a weak pointer.
        m_searchObserver = playlist->addChangeObserver(
            [self = QPointer<StandalonePlaylistWindowController>(this)](PlaylistChange change) {
                if (self && change == PlaylistChange::searchState)
                    self->updateSearchButton();
            });
    }
    updateSearchButton();
}

void StandalonePlaylistWindowController::updateSearchButton()
{
    // The toolbar holds the item, also before the window is set.
    auto* bar = m_searchReplaceItem ? qobject_cast<QWidget*>(m_searchReplaceItem->parent()) : nullptr;
    if (!bar)
        return;
    const bool searching
        = PlaylistSearchReplaceController::searching(m_document ? m_document->playlist().get() : nullptr);
    m_searchReplaceItem->setProperty("searching", searching);
    m_searchReplaceItem->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, bar->palette().color(QPalette::ButtonText)));
}
