/*
 * Gives window tests a project with a running remote server and lets them connect devices to it
 * over real sockets. SetUp creates the database before the server, hands the server to the project
 * and returns once it is connected; device() relies on that, as it reads the server's port.
 */
#pragma once

#include "webserver/RemoteServer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "app/ui/AnalyserViewController.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/app/SavedProjectWindow.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

// A project window whose project publishes a remote server, with its own database and web server.
struct RemoteServerWindow : SavedProjectWindow {
    using TestPeer = remoteserverpeer::TestPeer;
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    WebServer web { StreamStores::create() };
    std::shared_ptr<RemoteServer> server;
    std::vector<std::unique_ptr<TestPeer>> peers;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        if (IsSkipped())
            return;
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        server = RemoteServer::start(QStringLiteral("Match"), document.get(), &web);
        document->remoteDispatch()->setRemoteServer(server);
        ASSERT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
    }
    void TearDown() override
    {
        // Null when SetUp was skipped. The shared database is withdrawn last, after the window is
        // torn down and the server released, so both can reach it until then.
        if (server)
            server->stop();
        peers.clear();
        SavedProjectWindow::TearDown();
        server.reset();
        CoreDataController::setShared(nullptr);
    }

    AnalyserViewController& content() const { return *controller()->contentViewController(); }
    TestPeer& device(const QString& name, const QString& deviceID, const QVariantMap& extra = {})
    {
        // Held by pointer, so references returned earlier stay valid when the vector grows.
        peers.push_back(std::make_unique<TestPeer>(*server->port()));
        peers.back()->authenticate(name, deviceID, extra);
        return *peers.back();
    }
};
