// The playlist menu's commands: rename, remove, import and export the project's playlists.
#include "scheme/ui/ToolView.h"

#include "export/ui/ExportPanels.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"

#include <QPointer>
#include <QTabWidget>

namespace {

// The items as the exports take them.
std::vector<std::shared_ptr<HighlightProtocol>> exportedHighlights(const PlaylistViewController::ItemList& items)
{
    // Copies the shared pointers into a list of the base type the exports expect; the items
    // themselves are shared, not duplicated. An empty selection gives an empty list.
    return { items.begin(), items.end() };
}

} // namespace

// The answer comes later, so the callback holds the playlist itself, checks that the view still
// exists and looks at the project again. Cancelling and an empty name both leave the old name.
void ToolView::renamePlaylistTabViewItem()
{
    const auto playlist = currentSelectedPlaylist();
    if (!m_document || !playlist)
        return;
    Functions::askTextOkCancel(localized("Please fill in the name for the new playlist.", "toolview"),
        playlist->name(), false, m_document->windowForSheet(),
        [self = QPointer<ToolView>(this), playlist](std::optional<QString> name) {
            if (!self || !self->m_document || !name || name->isEmpty())
                return;
            // The tab's title and the menu follow the playlist's change.
            self->m_document->renamePlaylist(playlist, *name);
            self->rebuildMenu();
        });
}

// Closes the tabs that show `playlist`, without removing it from the project, then takes the
// selected playlist from whichever tab is now shown, or none if that is not a playlist tab.
void ToolView::removePlaylistTab(const std::shared_ptr<Playlist>& playlist)
{
    // Runs backwards because removing a tab shifts the ones after it. With matches at 1 and 3, tab
    // 3 goes first and 1 is still in place.
    for (int index = m_tabView->count() - 1; index >= 0; --index) {
        ToolViewPlaylistViewController* tab = playlistTab(index);
        if (!tab || tab->playlist() != playlist)
            continue;
        m_tabView->removeTab(index);
        // `removeTab` does not delete the page and `deleteLater` waits for the event loop, so the
        // page is detached from the playlist for the time in between.
        tab->setPlaylist(nullptr);
        tab->deleteLater();
    }
    ToolViewPlaylistViewController* shown = playlistTab(m_tabView->currentIndex());
    m_currentSelectedPlaylist = shown ? shown->playlist() : nullptr;
    rebuildMenu();
}

// Only the branch for a shown playlist tab asks for confirmation and removes the playlist from the
// project.
void ToolView::removePlaylistTabViewItem()
{
    ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex());
    if (!tab) {
        // Another kind of tab shown: the first playlist tab only closes.
        for (int index = 0; index < m_tabView->count(); ++index) {
            if (ToolViewPlaylistViewController* first = playlistTab(index)) {
                m_tabView->removeTab(index);
                first->setPlaylist(nullptr);
                first->deleteLater();
                rebuildMenu();
                return;
            }
        }
        return;
    }
    if (!m_document)
        return;
    Functions::confirmAsync(
        localized("Are you sure you want to remove this playlist? This action can not be undone!", "toolview"),
        m_document->windowForSheet(), [self = QPointer<ToolView>(this), held = QPointer(tab)](bool yes) {
            // Both the view and the tab may have gone while the question was open, and either one
            // missing ends the command.
            if (!self || !held || !yes)
                return;
            if (const auto playlist = held->playlist(); playlist && self->m_document) {
                // Its tabs close with it.
                self->m_document->removePlaylist(playlist);
            } else {
                // A tab without a playlist, or a view without a project, leaves nothing to remove
                // there, so just the page goes. Its index is looked up now because tabs may have
                // moved during the question.
                self->m_tabView->removeTab(self->m_tabView->indexOf(held));
                held->deleteLater();
                self->rebuildMenu();
            }
        });
}

void ToolView::removeAllPlaylistTabViewItem()
{
    if (!m_document)
        return;
    Functions::confirmAsync(
        localized("Are you sure you want to remove all playlists? This action can not be undone!", "toolview"),
        m_document->windowForSheet(), [self = QPointer<ToolView>(this)](bool yes) {
            if (!self || !yes || !self->m_document)
                return;
            // The playlists are gathered before the first removal, since removing one closes its
            // tabs and would shift the indices of a loop still running over them.
            std::vector<std::shared_ptr<Playlist>> shown;
            for (int index = 0; index < self->m_tabView->count(); ++index) {
                if (ToolViewPlaylistViewController* tab = self->playlistTab(index); tab && tab->playlist())
                    shown.push_back(tab->playlist());
            }
            // Removed in one turn of the main loop: one undo step brings them all back.
            for (const auto& playlist : shown)
                self->m_document->removePlaylist(playlist);
            // Takes away the playlist tabs still left, such as those that had no playlist and so
            // were not gathered above.
            for (int index = self->m_tabView->count() - 1; index >= 0; --index) {
                if (ToolViewPlaylistViewController* tab = self->playlistTab(index)) {
                    self->m_tabView->removeTab(index);
                    tab->deleteLater();
                }
            }
            self->m_currentSelectedPlaylist.reset();
            self->rebuildMenu();
        });
}

void ToolView::importPlaylist()
{
    if (!m_document)
        return;
    m_document->importPlaylistMenu();
    m_document->showTopRightView();
}

void ToolView::exportPlaylist()
{
    if (const auto playlist = currentSelectedPlaylist(); playlist && m_document)
        m_document->exportPlaylist(playlist);
}

void ToolView::exportStandalonePlaylist()
{
    if (const auto playlist = currentSelectedPlaylist(); playlist && m_document)
        m_document->exportStandalonePlaylist(playlist, std::nullopt);
}

// Exports the items selected in the shown playlist tab, not the whole playlist. The playlist's
// name goes along when there is one; with another kind of tab shown nothing happens.
void ToolView::exportVideo()
{
    ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex());
    if (!tab)
        return;
    const auto playlist = tab->playlist();
    ExportPanels::exportHighlightsAsVideo(exportedHighlights(tab->selectedItems()),
        playlist ? std::optional<QString>(playlist->name()) : std::nullopt, window());
}

void ToolView::exportVideoParts()
{
    if (ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex()))
        ExportPanels::exportHighlightsAsVideoParts(exportedHighlights(tab->selectedItems()), window());
}
