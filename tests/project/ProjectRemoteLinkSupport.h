#pragma once

// A project served to companion apps on 127.0.0.1: a real project with its file and playlists, its remote server
// with a web server of its own, devices on the allow list, and test peers that speak the link's frames.

#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "platform/UndoManager.h"
#include "platform/Dispatch.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteNetworkThread.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/ioctl.h>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace remotelinktest {

using remoteserverpeer::TestPeer;

// The window's video pane, as far as the remote commands reach it.
class TransportPane : public VideoPane {
public:
    int resumes = 0;
    int pauses = 0;
    void resumePlayback() override { ++resumes; }
    void pausePlayback() override { ++pauses; }
    void togglePlayPause() override { }
    void seekToSeconds(double) override { }
    void reloadPlayerItemAsync() override { }
    Player* mainPlayer() const override { return nullptr; }
};

inline RemoteHighlight record(const QString& name, double start, double end)
{
    RemoteHighlight highlight;
    highlight.name = name;
    highlight.color = Qt::red;
    highlight.start = start;
    highlight.end = end;
    return highlight;
}

class RemoteLinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRemoteRecordClasses();
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<CoreDataController>(folder.filePath("Documents"), 0);
        CoreDataController::setShared(database);
        const QString package = folder.filePath("Final.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
        document = std::make_shared<ProjectDocument>();
        document->setFileUrl(package);
        document->mainVideo()->setMaxVideoTime(200);
        document->setVideoPane(&pane);
        server = startServer();
    }
    void TearDown() override
    {
        peers.clear();
        for (const auto& each : servers)
            each->stop();
        servers.clear();
        document->remoteDispatch()->setRemoteServer(nullptr);
        document->remoteDispatch()->setWebHook(nullptr);
        document->setVideoPane(nullptr);
        spinEventLoop(20);
        document.reset();
        CoreDataController::setShared(nullptr);
    }

    std::shared_ptr<RemoteServer> startServer(bool asRemoteServer = true)
    {
        auto started = RemoteServer::start(QStringLiteral("Final"), document.get(), &web);
        servers.push_back(started);
        EXPECT_TRUE(waitUntil([&] { return started->status() == RemoteServerStatus::connected; }));
        if (asRemoteServer)
            document->remoteDispatch()->setRemoteServer(started);
        return started;
    }
    // A device on the allow list with these rights, accepted; with `confirm` it also sent its "connected".
    TestPeer& device(const QString& id, const QString& rights = QStringLiteral("View & Highlight"),
        const QVariantMap& extra = {}, bool confirm = true, RemoteServer* to = nullptr)
    {
        RemoteServer& target = to ? *to : *server;
        if (!RemoteServerWhiteBlackList::findItem(*RemoteServerWhiteBlackList::items(true), id)) {
            RemoteServerWhiteBlackListItem item { 0, id, id, rights, true, { QStringLiteral("127.0.0.1") } };
            EXPECT_TRUE(database->insert(item));
        }
        peers.push_back(std::make_unique<TestPeer>(*target.port()));
        TestPeer& peer = *peers.back();
        peer.authenticate(id, id, extra);
        EXPECT_TRUE(peer.waitFor(RemoteConnectionAction::authenticate));
        if (confirm) {
            peer.send(RemoteConnectionAction::connected, { { "connected", true } });
            EXPECT_TRUE(waitUntil([&] { return connectionOf(id, target)->status() == RemoteConnectionStatus::connected; }));
            // The snapshot its confirmation sends (a watch gets none) is not the answer to a later request.
            if (extra.value(QStringLiteral("deviceType")).toLongLong() != 1) {
                EXPECT_TRUE(peer.waitFor(RemoteConnectionAction::highlights));
            }
        }
        return peer;
    }
    // Everything the server queued for `peer` until now has reached it: a model change reaches the server through
    // two hops of the main queue, its frames leave from the network thread, and the peer reads them here.
    static void settleSends(TestPeer& peer)
    {
        for (int hop = 0; hop < 3; ++hop) {
            const auto ran = std::make_shared<std::atomic<bool>>(false);
            runOnMain([ran] { *ran = true; });
            ASSERT_TRUE(waitUntil([&] { return ran->load(); }));
        }
        const auto written = std::make_shared<std::atomic<bool>>(false);
        RemoteNetworkThread::post([written] { *written = true; });
        ASSERT_TRUE(waitUntil([&] { return written->load(); }));
        ASSERT_TRUE(waitUntil([&] {
            int queued = 0;
            ::ioctl(int(peer.socket.socketDescriptor()), FIONREAD, &queued);
            return queued == 0 && peer.socket.bytesAvailable() == 0;
        }));
    }
    std::shared_ptr<RemoteConnection> connectionOf(const QString& id, const RemoteServer& of) const
    {
        for (const auto& connection : of.readConnectedClients()) {
            if (connection->deviceID == id)
                return connection;
        }
        return nullptr;
    }
    std::shared_ptr<RemoteConnection> connectionOf(const QString& id) const { return connectionOf(id, *server); }

    // "Name start-end" of every highlight of the timeline, row by row.
    QStringList highlights() const
    {
        QStringList found;
        for (const auto& row : document->timeline()->storedRows()) {
            for (const auto& highlight : row->highlights())
                found << QStringLiteral("%1 %2-%3").arg(row->name()).arg(highlight->start()).arg(highlight->end());
        }
        return found;
    }
    std::shared_ptr<Playlist> sharedPlaylist(const QString& name, SyncedPlaylist::AccessLevel level,
        const QStringList& items)
    {
        auto playlist = document->createPlaylist(name);
        EXPECT_TRUE(playlist);
        playlist->synchedPlaylist.accessLevel = level;
        double start = 1;
        for (const QString& item : items) {
            auto made = PlaylistHighlight::initHighlight(item, Qt::blue, std::nullopt, nullptr, start, start + 2,
                document.get(), nullptr, playlist);
            playlist->addHighlights(made);
            start += 5;
        }
        return playlist;
    }
    // Lets queued messages arrive, for checks that something did not.
    static void settle() { spinEventLoop(150); }

    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> document;
    TransportPane pane;
    WebServer web { StreamStores::create() };
    std::vector<std::shared_ptr<RemoteServer>> servers;
    std::shared_ptr<RemoteServer> server;
    std::vector<std::unique_ptr<TestPeer>> peers;
};

} // namespace remotelinktest
