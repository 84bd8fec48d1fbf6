// The tool pane's commands on a whole playlist: renaming, removing (undoably, through the Trash) and the export of
// its record as a playlist file.
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {

void showPlaylistCommandAlert(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// Puts a file or folder back from the Trash and drops the Trash's note about it; false when it stays there.
bool restoreFromTrash(const QString& original, const QString& inTrash)
{
    // An item now standing at the original path wins: the rename is not even tried, so nothing is
    // overwritten and the trashed item stays where it is.
    if (QFileInfo::exists(original) || !QDir().rename(inTrash, original)) {
        logInternal(QStringLiteral("ProjectDocument"), QStringLiteral("Could not bring back from the Trash: ") + original);
        return false;
    }
    const QFileInfo trashed(inTrash);
    // The note is found from the name the item had in the Trash, which may differ from its
    // original name: for "files/a.json" it is "files/../info/a.json.trashinfo". It goes only after
    // the rename has worked, since an item still in the Trash needs it.
    QFile::remove(QDir(trashed.absolutePath()).filePath(QStringLiteral("../info/") + trashed.fileName()
        + QStringLiteral(".trashinfo")));
    return true;
}

} // namespace

void ProjectDocument::renamePlaylist(const std::shared_ptr<Playlist>& playlist, const QString& name)
{
    if (!playlist || name.isEmpty())
        return;
    playlist->setName(name);
    playlist->scheduleSave(true);
    if (playlist->isShared())
        m_remoteDispatch->playlistEdited(playlist);
}

void ProjectDocument::removePlaylist(const std::shared_ptr<Playlist>& playlist)
{
    const auto place = std::find(m_playlists.begin(), m_playlists.end(), playlist);
    // A playlist that is not in the list, such as one already removed, ends here before any tab or
    // file is touched.
    if (!playlist || place == m_playlists.end())
        return;
    // Kept as a number because undo needs the position long after the erase has made the iterator
    // invalid.
    const auto index = std::distance(m_playlists.begin(), place);
    auto* windows = ProjectWindows::shared();
    if (ToolPane* tools = windows ? windows->toolPane(*this) : nullptr)
        tools->removePlaylistTab(playlist);
    // This drops the playlist's unsaved record and waits for pending writes, so no earlier save
    // can recreate the file. The pairs it returns (original path, path in the Trash) are what undo
    // needs to move things back.
    const auto trashed = trashPlaylistFiles(*playlist);
    m_playlists.erase(m_playlists.begin() + index);
    if (playlist->isShared())
        m_remoteDispatch->playlistDeleted(playlist);
    UndoManager* undo = undoManager();
    if (!undo)
        return;
    // The closure owns the playlist, which keeps it alive after it has left the list, but holds
    // the document only weakly, so an undo entry that outlives the project does nothing.
    undo->registerUndo(this, [document = QPointer<ProjectDocument>(this), playlist, index, trashed] {
        if (!document)
            return;
        // A failed restore is logged and the loop goes on.
        for (const auto& [original, inTrash] : trashed)
            restoreFromTrash(original, inTrash);
        auto& list = document->m_playlists;
        // The list may have shrunk since the removal: index 4 with two playlists left becomes
        // min(4, 2) = 2, the end of the list.
        list.insert(list.begin() + std::min<std::ptrdiff_t>(index, std::ssize(list)), playlist);
        // The record is written again from memory: a file the Trash kept no more comes back all the same.
        document->savePlaylist(playlist);
        document->showPlaylistTab(playlist, true);
        if (UndoManager* redo = document->undoManager()) {
            // Redo runs the whole removal again, which finds a new index and new Trash paths and
            // registers its own undo.
            redo->registerUndo(document.data(), [document, playlist] {
                if (document)
                    document->removePlaylist(playlist);
            });
        }
    });
    undo->setActionName(localized("Remove playlist", "toolview"));
}

// An empty result means success; otherwise it is the message to show.
std::optional<QString> ProjectDocument::writePlaylistExport(const Playlist& playlist, const QString& path)
{
    const QByteArray data = QJsonDocument(playlist.jsonRecord(true)).toJson(QJsonDocument::Compact);
    const std::optional<QString> reason = AtomicFile::write(path, data);
    if (!reason)
        return std::nullopt;
    return localized("There was an error exporting the playlist file.", "export playlist") + QStringLiteral("\n")
        + *reason;
}

void ProjectDocument::exportPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    auto* windows = ProjectWindows::shared();
    if (!playlist || !windows)
        return;
    // The closure shares ownership of the playlist, and the record is taken only once a path is
    // chosen.
    windows->runPlaylistSavePanel(localized("Choose the location to save the playlist file.", "export playlist"),
        playlist->name(), QString::fromLatin1(playlistExtension), [playlist](std::optional<QString> path) {
            if (!path)
                return;
            if (const auto failure = writePlaylistExport(*playlist, *path))
                showPlaylistCommandAlert(*failure);
        });
}

void ProjectDocument::exportPlaylistMenu()
{
    if (const auto playlist = currentSelectedPlaylist())
        exportPlaylist(playlist);
    else
        showPlaylistCommandAlert(localized("There is no playlist to export in the project.", "export playlist"));
}

void ProjectDocument::exportStandalonePlaylistMenu()
{
    if (const auto playlist = currentSelectedPlaylist())
        exportStandalonePlaylist(playlist, std::nullopt);
    else
        showPlaylistCommandAlert(
            localized("There is no playlist to export as standalone playlist in the project.", "export playlist"));
}
