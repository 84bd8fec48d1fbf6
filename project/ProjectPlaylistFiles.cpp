// The playlist files of a project: one JSON file per playlist in "playlists", made, written, deleted, imported and
// read when the project opens; the playlists' clean-up when it closes.
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "platform/SerialQueue.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/ProjectPackageWriter.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/TrashFiles.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <set>

namespace {

const QString playlistFilesCategory = QStringLiteral("ProjectDocument");

QString newPlaylistFileName()
{
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return QStringLiteral("playlist-") + QString::number(seconds, 'g', QLocale::FloatingPointShortest)
        + QStringLiteral(".") + QLatin1String(ProjectDocument::playlistExtension);
}

bool writePlaylistFile(const QString& path, const QString& package, const QByteArray& data)
{
    if (auto error = PackageFiles::write(path, package, data)) {
        logInternal(playlistFilesCategory, error->localizedDescription());
        return false;
    }
    return true;
}

// The whole file as JSON, bounded by the size the project takes; none when it does not read or parse.
std::optional<QJsonDocument> readPlaylistJson(const QString& path)
{
    const auto bytes = RegularFile::read(path, Playlist::maximumFileSize);
    if (!bytes) {
        logInternal(playlistFilesCategory,
            QStringLiteral("Playlist file %1 not read: %2")
                .arg(path, RegularFile::describe(bytes.error(), Playlist::maximumFileSize)));
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

void showPlaylistAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

} // namespace

std::optional<QString> ProjectDocument::createPlaylistFile(
    const QString& name, const std::optional<QString>& preferredFileName)
{
    if (fileUrl().isEmpty())
        return std::nullopt;
    const QString folder = packageEntryPath(QString::fromLatin1(playlistsFolderName));
    if (!PackageFiles::makeFolder(folder, fileUrl()))
        return std::nullopt;
    const QString target
        = Functions::uniqueFileURL(folder, preferredFileName.value_or(newPlaylistFileName()), 99);
    if (QFileInfo::exists(target))
        return std::nullopt;
    const QByteArray data = QJsonDocument(QJsonObject { { "name", name } }).toJson(QJsonDocument::Compact);
    if (!writePlaylistFile(target, fileUrl(), data))
        return std::nullopt;
    return QFileInfo(target).fileName();
}

std::shared_ptr<Playlist> ProjectDocument::createPlaylist(const QString& name)
{
    const auto file = createPlaylistFile(name);
    if (!file)
        return nullptr;
    auto playlist = Playlist::initWithDocument(*file, name, this);
    playlist->shouldCleanup = true;
    m_playlists.push_back(playlist);
    savePlaylist(playlist);
    return playlist;
}

void ProjectDocument::newPlaylist()
{
    Functions::askTextOkCancel(localized("Please fill in the name for the new playlist.", "toolview"),
        localized("Playlist", "Default playlist name"), false, windowForSheet(),
        [document = QPointer<ProjectDocument>(this)](std::optional<QString> name) {
            if (!document || !name || name->isEmpty())
                return;
            auto playlist = document->createPlaylist(*name);
            if (!playlist) {
                showPlaylistAlert(localized("Error creating the playlist, please try again.", "toolview error"),
                    AlertStyle::warning);
                return;
            }
            // The newest playlist comes first.
            std::erase(document->m_playlists, playlist);
            document->m_playlists.insert(document->m_playlists.begin(), playlist);
            document->showPlaylistTab(playlist, true);
            document->showTopRightView();
        });
}

void ProjectDocument::showPlaylistTab(const std::shared_ptr<Playlist>& playlist, bool activate)
{
    auto* windows = ProjectWindows::shared();
    ToolPane* tools = windows ? windows->toolPane(*this) : nullptr;
    if (!tools || !playlist)
        return;
    tools->addPlaylistTab(playlist);
    if (activate)
        tools->activatePlaylist(playlist);
}

void ProjectDocument::savePlaylist(const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist || fileUrl().isEmpty() || !shouldSave())
        return;
    const QString name = QFileInfo(playlist->filename).fileName(); // a plain name inside "playlists"
    if (name.isEmpty()) {
        showPlaylistAlert(localized("Error saving the playlist!", "save playlist"), AlertStyle::critical);
        return;
    }
    // Taken now, so the file holds the playlist as it is. It is written by the package's next save, with that
    // save's generation and before its timeline: a package read after a crash is one save, its playlists included.
    m_unsavedPlaylists[name] = playlist->jsonRecord(false);
    if (m_pendingSnapshots.empty())
        saveDocument();
}

std::vector<std::pair<QString, QString>> ProjectDocument::trashPlaylistFiles(const Playlist& playlist)
{
    std::vector<std::pair<QString, QString>> trashed;
    const QString name = QFileInfo(playlist.filename).fileName();
    // A record not saved yet would bring the file back.
    m_unsavedPlaylists.erase(name);
    if (fileUrl().isEmpty() || name.isEmpty())
        return trashed;
    // Written saves of it land first, so none recreates the file afterwards.
    waitForPendingWrites();
    const QString playlists = packageEntryPath(QString::fromLatin1(playlistsFolderName));
    if (resolvesInside(playlists, fileUrl()))
        QFile::remove(Playlist::keptCopyPath(QDir(playlists).filePath(name)));
    for (const char* entry : { playlistsFolderName, imagesFolderName }) {
        const QString folder = packageEntryPath(QString::fromLatin1(entry));
        const QString path = QDir(folder).filePath(name);
        QString inTrash;
        // A folder that leads out of the package is not the package's: nothing in it goes.
        if (resolvesInside(folder, fileUrl()) && moveToTrashInside(path, folder, playlistFilesCategory, &inTrash)
            && !inTrash.isEmpty())
            trashed.emplace_back(path, inTrash);
    }
    return trashed;
}

void ProjectDocument::deletePlaylistFile(const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist)
        return;
    trashPlaylistFiles(*playlist);
    std::erase(m_playlists, playlist);
    if (playlist->isShared())
        m_remoteDispatch->playlistDeleted(playlist);
}

void ProjectDocument::readPlaylistFile(const QString& path)
{
    const auto json = readPlaylistJson(path);
    if (!json) {
        showPlaylistAlert(localized("There was an error importing the playlist file.", "import playlist"),
            AlertStyle::critical);
        return;
    }
    if (!json->isObject())
        return;
    auto playlist = Playlist::initWithDocument(newPlaylistFileName(), QFileInfo(path).completeBaseName(), this);
    // Its loader is stopped and waited for if the project closes first.
    m_openingPlaylists.push_back(playlist);
    Playlist::loadForImport(json->object(), playlist, [document = QPointer<ProjectDocument>(this), playlist](bool ok) {
        if (document)
            document->importPlaylist(ok, playlist);
    });
}

void ProjectDocument::importPlaylist(bool ok, const std::shared_ptr<Playlist>& playlist)
{
    std::erase(m_openingPlaylists, playlist);
    if (!ok || !playlist) {
        showPlaylistAlert(localized("There was an error importing the playlist file.", "import playlist"),
            AlertStyle::critical);
        return;
    }
    playlist->scheduleSave(true);
    m_playlists.push_back(playlist);
    logInternal(QStringLiteral("ToolView"), QStringLiteral("loadPlaylist(playlist:)"));
    showPlaylistTab(playlist, true);
}

void ProjectDocument::importPlaylistMenu()
{
    auto* windows = ProjectWindows::shared();
    if (!windows)
        return;
    windows->runOpenPanel(localized("Choose the playlist to import.", "import playlist"),
        { QStringLiteral("application/x-qorlplaylist") },
        [document = QPointer<ProjectDocument>(this)](std::optional<QString> path) {
            if (document && path)
                document->readPlaylistFile(*path);
        });
}

void ProjectDocument::readPlaylists(qint64 generation)
{
    if (!m_playlistGenerations)
        m_playlistGenerations = std::make_shared<ProjectPlaylistGenerations>();
    m_playlistGenerations->committed = generation;
    const QString folder = packageEntryPath(QString::fromLatin1(playlistsFolderName));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // A folder that leads out of the package is no playlist folder: the project opens without its playlists.
    if (!resolvesInside(folder, fileUrl())) {
        logInternal(playlistFilesCategory,
            localized("“%@” is a link out of the package and was not read.", "a file of a package is a link",
                QString::fromLatin1(playlistsFolderName)));
        return;
    }
    // Links are listed whatever they name, so that reading one refuses it by name.
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.suffix() != QLatin1String(playlistExtension) || (file.isDir() && !file.isSymLink()))
            continue;
        // Read, parsed and built off the main thread; a file that does not read is left out.
        auto playlist = Playlist::initWithDocument(file.fileName(), QStringLiteral("playlist"), this);
        m_openingPlaylists.push_back(playlist);
        m_playlistFileOrder << file.fileName();
        Playlist::loadFileForProjectOpen(
            file.absoluteFilePath(), playlist,
            [document = QPointer<ProjectDocument>(this), playlist](bool ok) {
                if (document)
                    document->showPlaylist(ok, playlist);
            },
            generation);
    }
}

void ProjectDocument::showPlaylist(bool ok, const std::shared_ptr<Playlist>& playlist)
{
    std::erase(m_openingPlaylists, playlist);
    if (!ok)
        return;
    // Loads end in any order; the list keeps the order of the files.
    const auto place = [this](const std::shared_ptr<Playlist>& each) {
        const qsizetype index = m_playlistFileOrder.indexOf(each->filename);
        return index < 0 ? m_playlistFileOrder.size() : index;
    };
    const auto before = std::find_if(
        m_playlists.begin(), m_playlists.end(), [&](const auto& each) { return place(each) > place(playlist); });
    m_playlists.insert(before, playlist);
    logInternal(QStringLiteral("ToolView"), QStringLiteral("loadPlaylist(playlist:)"));
    showPlaylistTab(playlist, setting(QStringLiteral("lastplaylist")).toString() == playlist->filename);
}

void ProjectDocument::stopPlaylistLoads()
{
    // A loader builds its items with this project as their host: it must end before the project does.
    for (const auto& playlist : m_openingPlaylists) {
        playlist->cleanupCalled = true;
        playlist->waitForLoad();
    }
}

void ProjectDocument::closePlaylists()
{
    for (const auto& playlist : m_playlists)
        playlist->saveIfQueued();
    // A record that a save passed over (the timeline was importing) is written now.
    if (!m_unsavedPlaylists.empty() && m_pendingSnapshots.empty())
        saveDocument();
    const PlaylistList loading = m_openingPlaylists;
    for (const auto& playlist : loading) {
        playlist->cleanupImages();
        playlist->waitForLoad();
    }
    m_openingPlaylists.clear();
    // Their last records are on disk before any of their files is cleaned.
    waitForPendingWrites();
    for (const auto& playlist : m_playlists)
        playlist->cleanupImages();
}

bool ProjectDocument::stillFrameIsShared(const StillFrameTimeRange& frame) const
{
    for (const auto& playlist : m_playlists) {
        PlaylistHighlight::ItemList items;
        flattenPlaylistItems(playlist->highlights(), false, items);
        for (const auto& item : items) {
            for (const auto& [layout, frames] : item->stillFramesInAngle()) {
                for (const auto& held : frames) {
                    if (held.get() == &frame || (held->uuid && held->uuid == frame.uuid))
                        return true;
                }
            }
        }
    }
    return false;
}

void ProjectDocument::trashUnusedStillFrames()
{
    const QString folder = stillFramesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !resolvesInside(folder, fileUrl()))
        return;
    std::set<QString> referenced;
    const auto take = [&](const StillFramesInAngle& frames) {
        for (const auto& [layout, list] : frames) {
            for (const auto& frame : list) {
                if (frame && frame->uuid)
                    referenced.insert(frame->uuid->toString(QUuid::WithoutBraces).toUpper());
            }
        }
    };
    for (const auto& highlight : m_timeline->highlightsOfAllRows())
        take(highlight->stillFramesInAngle());
    for (const auto& playlist : m_playlists) {
        PlaylistHighlight::ItemList items;
        flattenPlaylistItems(playlist->highlights(), false, items);
        for (const auto& item : items)
            take(item->stillFramesInAngle());
    }
    // The timelines not loaded and the playlist files may name a frame too: a file named in any of them stays.
    // A file that cannot be read may name one: then nothing is trashed.
    QByteArray named;
    const auto readAll = [&](const QFileInfoList& files) {
        for (const QFileInfo& file : files) {
            auto bytes = PackageFiles::read(file.absoluteFilePath(), fileUrl(), Playlist::maximumFileSize);
            if (!bytes && bytes.error().kind != PackageFiles::Failure::Kind::missing) {
                logInternal(playlistFilesCategory, QStringLiteral("Still frames kept: ") + bytes.error().message);
                return false;
            }
            if (bytes)
                named += *bytes;
        }
        return true;
    };
    const QString playlists = packageEntryPath(QString::fromLatin1(playlistsFolderName));
    if (!readAll(QDir(fileUrl()).entryInfoList({ QStringLiteral("*.json") }, QDir::Files))
        || (QFileInfo(playlists).isDir() && !resolvesInside(playlists, fileUrl()))
        || !readAll(QDir(playlists).entryInfoList(QDir::Files)))
        return;
    named = named.toUpper();

    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        const QString name = file.fileName().toUpper();
        // Only pictures named by an identity are ours to judge.
        if (QUuid(name).isNull() || referenced.contains(name) || named.contains(name.toUtf8()))
            continue;
        if (moveToTrashInside(file.absoluteFilePath(), folder, playlistFilesCategory))
            logInternal(playlistFilesCategory, QStringLiteral("Trashed unused still frame ") + file.fileName());
    }
}
