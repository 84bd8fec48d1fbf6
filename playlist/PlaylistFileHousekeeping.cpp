// The files a playlist looks after: its record and images folder when it is deleted, unused pictures at its end.
#include "playlist/Playlist.h"

#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistSearchReplace.h"
#include "services/TrashFiles.h"

#include <QDir>
#include <QFileInfo>

QString Playlist::imagesFolder() const
{
    auto* project = document();
    // An empty name would make the images folder itself the one cleaned.
    const QString name = QFileInfo(filename).fileName();
    if (!project || project->fileUrl().isEmpty() || name.isEmpty() || name == QLatin1String("..")
        || name == QLatin1String("."))
        return {};
    return QDir(project->fileUrl()).filePath(QStringLiteral("images/") + name);
}

void Playlist::deleteItemFiles()
{
    // Still-frame files stay: project highlights share them; the project's close removes those nobody uses.
    if (auto* project = document())
        project->deletePlaylistFile(shared_from_this());
}

void Playlist::cleanupImages()
{
    if (cleanupCalled.exchange(true))
        return;
    shouldSave = false;
    m_changeObservers.clear();
    m_ownDocumentObserver = 0;

    const QString folder = imagesFolder();
    QStringList unused;
    if (!folder.isEmpty())
        unused = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

    ItemList items;
    flattenPlaylistItems(m_highlights, false, items);
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Image && item->imageUUID)
            unused.removeAll(item->imageUUID->toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
        item->standaloneAngles.reset();
    }

    if (!folder.isEmpty() && shouldCleanup) {
        for (const QString& name : unused)
            moveToTrashInside(QDir(folder).filePath(name), folder, QStringLiteral("Playlist"));
    }
    m_searchReplace.reset();
}
