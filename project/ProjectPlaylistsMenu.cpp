// The playlists a selection can be sent to: the project's, by name with the current one first, then the open
// stand-alone playlists, each with its group headers as submenus.

#include "project/ProjectDocument.h"

#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>

namespace {

// Builds one menu level and calls itself for the level below, so submenus nest as deeply as the
// headers do. Items that aren't headers are passed over along with anything under them. For
// example, a list of a clip, header A holding a clip and header B, and another clip gives a single
// entry A whose submenu holds B. Every entry carries the same playlist and tag, so a choice at any
// depth still tells which playlist it belongs to.
PlaylistMenu headerMenu(const PlaylistHighlight::ItemList& items, const std::shared_ptr<Playlist>& playlist,
    std::optional<int> tag)
{
    PlaylistMenu entries;
    for (const auto& item : items) {
        if (!item || item->type != PlaylistHighlightItemType::Header)
            continue;
        PlaylistMenuEntry entry;
        entry.title = item->name();
        entry.playlist = playlist;
        entry.header = item;
        entry.tag = tag;
        entry.submenu = headerMenu(item->children(), playlist, tag);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The playlist must not be null, since its highlights are read here. Its header field stays unset,
// which tells the playlist itself from one of its headers.
PlaylistMenuEntry playlistEntry(const QString& title, const std::shared_ptr<Playlist>& playlist, std::optional<int> tag)
{
    PlaylistMenuEntry entry;
    entry.title = title;
    entry.playlist = playlist;
    entry.tag = tag;
    entry.submenu = headerMenu(playlist->highlights(), playlist, tag);
    return entry;
}

// The pointers don't own their documents, so use the result at once and don't keep it past a
// document's closing. Documents without a playlist are left out, which lets callers pass
// playlist() straight to playlistEntry.
std::vector<const PlaylistDocument*> savedStandalonePlaylists()
{
    std::vector<const PlaylistDocument*> found;
    for (const auto& document : DocumentController::shared().documents()) {
        const auto* standalone = dynamic_cast<const PlaylistDocument*>(document.get());
        if (standalone && standalone->playlist())
            found.push_back(standalone);
    }
    return found;
}

// An untitled one (a duplicate not saved yet) has no name of its own.
QString menuTitle(const PlaylistDocument& document)
{
    if (document.Document::fileUrl().isEmpty())
        return localized("Standalone playlist", "name of a stand-alone playlist without a file");
    return QFileInfo(document.Document::fileUrl()).completeBaseName();
}

} // namespace

PlaylistMenu standalonePlaylistsMenu(std::optional<int> tag)
{
    std::vector<const PlaylistDocument*> documents = savedStandalonePlaylists();
    QCollator collator;
    // Digits compare as numbers, so "Match 2" comes before "Match 10".
    collator.setNumericMode(true);
    std::stable_sort(documents.begin(), documents.end(), [&collator](const auto* a, const auto* b) {
        return collator.compare(a->displayName(), b->displayName()) < 0;
    });
    PlaylistMenu entries;
    for (const auto* document : documents)
        entries.push_back(playlistEntry(menuTitle(*document), document->playlist(), tag));
    return entries;
}

PlaylistMenu ProjectDocument::playlistsMenu(std::optional<int> tag, const std::shared_ptr<Playlist>& leaveOut)
{
    // Sorted for the menu only: the project keeps its own order of playlists.
    PlaylistList sorted = playlists();
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    // With a playlist left out, none is moved to the top and the first separator isn't added.
    const std::shared_ptr<Playlist> current = leaveOut ? nullptr : currentSelectedPlaylist();
    PlaylistMenu entries;
    for (const auto& playlist : sorted) {
        // The null test has to come before playlistEntry, which reads the playlist's highlights.
        if (!playlist || playlist == leaveOut)
            continue;
        PlaylistMenuEntry entry = playlistEntry(playlist->name(), playlist, tag);
        // With A, B, C sorted and B current, the list grows as A, then B A, then B A C, and the
        // separator below makes it B, separator, A, C.
        if (playlist == current)
            entries.insert(entries.begin(), std::move(entry));
        else
            entries.push_back(std::move(entry));
    }
    if (current && entries.size() > 1) {
        PlaylistMenuEntry separator;
        separator.separator = true;
        entries.insert(entries.begin() + 1, std::move(separator));
    }
    bool first = true;
    for (const auto* standalone : savedStandalonePlaylists()) {
        // The separator waits for the first stand-alone playlist, so without one the menu doesn't
        // end in a divider.
        if (first) {
            PlaylistMenuEntry separator;
            separator.separator = true;
            entries.push_back(std::move(separator));
            first = false;
        }
        entries.push_back(playlistEntry(menuTitle(*standalone), standalone->playlist(), tag));
    }
    return entries;
}
