/*
 * Gives the playlist tests their common ground: a temporary project with one playlist, builders
 * for clips, headers and trees, and recorders in place of a document and a companion server.
 * PlaylistFixture builds project and playlist before each test, and its builders attach items to
 * that playlist unless another owner is passed. StandalonePackage and RecordingServer do no real
 * work; they count or log the calls they get, and tests read those public fields directly.
 * OwnSettings swaps the process-wide settings for its lifetime.
 */
#pragma once

#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <limits>
#include <memory>

// The items' names in order.
inline QStringList names(const PlaylistHighlight::ItemList& items)
{
    QStringList result;
    for (const auto& item : items)
        result << item->name();
    return result;
}

// Identities as file names and dictionaries write them.
inline QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// Settings of the test's own while it lives, with the registered defaults: what a test stores stays in it.
struct OwnSettings {
    OwnSettings()
    {
        // The fresh store is installed first, so that the defaults are registered while it is the
        // standard one.
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(QDir(dir.path()).filePath("Quorlane.defaults")));
        Preferences::registerDefaults();
    }
    // The destructor body runs before the members go, so the store is replaced before its folder
    // is deleted.
    ~OwnSettings() { UserDefaults::setStandardForTesting(nullptr); }
    // A copy would reset the standard settings when it died, while the first object was still in
    // use.
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;

    QTemporaryDir dir;
};

// The stand-alone playlist package's side of a playlist, as its document will give it: a package folder, an undo
// manager, the stored layouts and what its clean-up is told.
class StandalonePackage : public QObject, public PlaylistDocumentHost {
public:
    explicit StandalonePackage(QString folder)
        : folder(std::move(folder))
    {
        // Each edit becomes an undo step of its own, even when several are made within one event.
        undo.setGroupsByEvent(false);
    }

    QObject* hostObject() override { return this; }
    UndoManager* undoManager() const override { return &undo; }
    QString fileUrl() const override { return folder; }
    bool isClosing() const override { return closing; }
    void dropEventViewerCache() override { ++cacheDrops; }
    std::vector<AngleLayoutPreset>& storedAngleLayouts() override { return stored; }
    // Only counted: nothing is written to the folder, so tests compare numbers of saves and not
    // files.
    void saveDocument() override { ++saves; }
    // The names of successive calls run together in one list; the borders between calls are not
    // kept.
    void confirmDeletedFiles(const QStringList& names) override { deleted << names; }

    QString folder;
    // Mutable because undoManager() is const in the interface but hands out a manager that callers
    // change.
    mutable UndoManager undo;
    bool closing = false;
    int cacheDrops = 0;
    int saves = 0;
    std::vector<AngleLayoutPreset> stored;
    QStringList deleted;
};

// A companion-app server that records what it is sent.
class RecordingServer : public RemoteEndpoint {
public:
    // The first six overrides are empty, so timeline highlights and rows leave no line in the log,
    // and an expected log lists playlist items and broadcasts alone.
    void sendAllHighlights() override { }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override { }
    void highlightDeleted(const std::shared_ptr<Highlight>&) override { }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { }
    void playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item) override
    {
        log << "added " + item->name();
    }
    void playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item) override
    {
        log << "edited " + item->name();
    }
    void playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item) override
    {
        log << "deleted " + item->name();
    }
    void broadcast(int action, const QVariantMap&) override { log << "broadcast " + QString::number(action); }
    // One line per message in the order of arrival, a verb followed by the item's name. Derived
    // recorders append to the same list, which keeps the order across message kinds.
    QStringList log;
};

// A saved project package in a temporary folder with one playlist "Match.Qorlplaylist", undo one step per edit.
class PlaylistFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so tests can use project
        // and playlist without checking them.
        ASSERT_TRUE(folder.isValid());
        package = QDir(folder.path()).filePath("Match.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
        project = std::make_unique<ProjectDocument>();
        project->setFileUrl(package);
        project->undoManager()->setGroupsByEvent(false);
        playlist = Playlist::initWithDocument("Match.Qorlplaylist", "Match", project.get());
    }

    UndoManager& undo() { return *project->undoManager(); }

    std::shared_ptr<PlaylistHighlight> clip(const QString& name, double start, double end,
        const std::shared_ptr<Playlist>& owner = nullptr)
    {
        const auto list = owner ? owner : playlist;
        // Host and playlist document both come from the owning list, so a clip made for another
        // playlist is tied to that one's document and not to the fixture's project.
        auto* host = list->document();
        return PlaylistHighlight::initHighlight(
            name, Qt::red, std::nullopt, nullptr, start, end, host, list->playlistDocument(), list);
    }
    std::shared_ptr<PlaylistHighlight> header(const QString& name, const std::shared_ptr<Playlist>& owner = nullptr)
    {
        return PlaylistHighlight::initHeader(name, 1, Qt::blue, owner ? owner : playlist);
    }
    // Into the header without undo: the tree a loaded playlist has.
    static void adopt(const std::shared_ptr<PlaylistHighlight>& parent,
        std::initializer_list<std::shared_ptr<PlaylistHighlight>> children)
    {
        // Fetched once, so that registration is switched on again on the very manager it was
        // switched off on. A parent may have no manager, and then its children are simply
        // appended, in the order given.
        auto* manager = parent->undoManager();
        if (manager)
            manager->disableUndoRegistration();
        for (const auto& child : children)
            parent->appendChild(child);
        if (manager)
            manager->enableUndoRegistration();
    }
    // Top-level items without undo.
    void top(std::initializer_list<std::shared_ptr<PlaylistHighlight>> items, const std::shared_ptr<Playlist>& owner = nullptr)
    {
        const auto list = owner ? owner : playlist;
        list->setHighlights({ items.begin(), items.end() });
    }

    // A shared playlist with a server listening.
    std::shared_ptr<RecordingServer> listen()
    {
        playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readwrite;
        // The caller gets the same object that is installed and reads its log. Edits made before
        // this call are not in it.
        auto server = std::make_shared<RecordingServer>();
        project->remoteDispatch()->setRemoteServer(server);
        return server;
    }

    static QImage picture(const QColor& color, int size = 16)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }

    // Members are destroyed in reverse order: the playlist reference, then the project, and the
    // folder last, so the package still exists while the project shuts down. Keep the folder
    // declared first.
    QTemporaryDir folder;
    QString package;
    std::unique_ptr<ProjectDocument> project;
    std::shared_ptr<Playlist> playlist;
};
