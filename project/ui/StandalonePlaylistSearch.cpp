// The search-and-replace panel of the stand-alone playlist window.
#include "project/ui/StandalonePlaylistWindowController.h"

#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "timeline/ui/TimelineSearchReplaceController.h"

#include <QToolButton>

// Needs a document whose playlist has a search-and-replace object; otherwise it logs and leaves
// any open popup alone.
void StandalonePlaylistWindowController::showSearchReplace()
{
    const auto playlist = m_document ? m_document->playlist() : nullptr;
    if (!playlist || !playlist->searchReplace()) {
        logOnce(QStringLiteral("Document not found."), QStringLiteral("showSearchReplace"));
        return;
    }
    // The earlier popup is closed first, so that asking again replaces it instead of stacking a
    // second one.
    if (m_searchReplaceHover)
        m_searchReplaceHover->close();
    // Below the toolbar's button of the search item when the window shows one, else at the window.
    QWidget* anchor = nullptr;
    // An action can be attached to menus as well as to several buttons. Only visible tool buttons
    // count, and the last one found wins.
    for (QObject* each : m_searchReplaceItem->associatedObjects()) {
        if (auto* button = qobject_cast<QToolButton*>(each); button && button->isVisible())
            anchor = button;
    }
    m_searchReplaceHover = PlaylistSearchReplaceController::openPopup(playlist, anchor, window());
    // Each change of the search state in the popup redraws the toolbar item.
    connect(m_searchReplaceHover, &PlaylistSearchReplaceController::searchStateChanged, this,
        &StandalonePlaylistWindowController::updateSearchButton);
}

// Does nothing until both the toolbar item and the window exist. Without a document the state is
// asked for a null playlist.
void StandalonePlaylistWindowController::updateSearchButton()
{
    if (!m_searchReplaceItem || !window())
        return;
    const bool searching
        = PlaylistSearchReplaceController::searching(m_document ? m_document->playlist().get() : nullptr);
    m_searchReplaceItem->setProperty("searching", searching);
    m_searchReplaceItem->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, window()->palette().color(QPalette::ButtonText)));
}
