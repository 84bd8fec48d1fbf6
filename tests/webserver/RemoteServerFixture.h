#pragma once

#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/webserver/RemoteServerPeer.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace remoteserverpeer {

inline std::mutex remoteLinesMutex;
inline QStringList remoteLines;

inline void captureRemoteLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(remoteLinesMutex);
    remoteLines.append(message);
}

// A remote server of a test project in a temporary home: its own database file and web server.
class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRemoteRecordClasses();
        ASSERT_TRUE(documents.isValid());
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        for (const char* key : { "QorlRemoteAutoChoosePort", "QorlRemoteManualPort", "QorlRemoteManualVideoPort" })
            Preferences::remove(QString::fromLatin1(key));
        {
            std::lock_guard lock(remoteLinesMutex);
            remoteLines.clear();
        }
        previousHandler = qInstallMessageHandler(captureRemoteLine);
    }
    void TearDown() override
    {
        for (const auto& server : servers)
            server->stop();
        servers.clear();
        peers.clear();
        spinEventLoop(50);
        qInstallMessageHandler(previousHandler);
        for (const char* key : { "QorlRemoteAutoChoosePort", "QorlRemoteManualPort", "QorlRemoteManualVideoPort" })
            Preferences::remove(QString::fromLatin1(key));
        CoreDataController::setShared(nullptr);
    }

    std::shared_ptr<RemoteServer> start()
    {
        auto server = RemoteServer::start(QStringLiteral("Final"), &project, &web);
        servers.push_back(server);
        EXPECT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
        return server;
    }
    TestPeer& peer(const RemoteServer& server, const QHostAddress& from = QHostAddress::LocalHost)
    {
        peers.push_back(std::make_unique<TestPeer>(*server.port(), from));
        return *peers.back();
    }
    // A peer that sent its authenticate request.
    TestPeer& device(const RemoteServer& server, const std::optional<QString>& name,
        const std::optional<QString>& deviceID, const QVariantMap& extra = {},
        const QHostAddress& from = QHostAddress::LocalHost)
    {
        TestPeer& each = peer(server, from);
        each.authenticate(name, deviceID, extra);
        return each;
    }
    // An entry accepted from this computer's own address unless other addresses are given.
    void list(const QString& name, const QString& deviceID, const QString& rights, bool white,
        const QStringList& addresses = { QStringLiteral("127.0.0.1") })
    {
        RemoteServerWhiteBlackListItem item { 0, name, deviceID, rights, white, addresses };
        ASSERT_TRUE(database->insert(item));
    }
    // "Tablet <i>" with the identity "tablet-<i>" on the allow list, for i below `count`.
    void listTablets(int count)
    {
        database->perform([&] {
            for (int i = 0; i < count; ++i)
                list(QStringLiteral("Tablet %1").arg(i), QStringLiteral("tablet-%1").arg(i), "View & Highlight", true);
        });
    }
    // Those tablets connecting together, each with its authenticate request.
    std::vector<TestPeer*> connectTablets(const RemoteServer& server, int count)
    {
        std::vector<TestPeer*> tablets;
        for (int i = 0; i < count; ++i)
            tablets.push_back(&device(server, QStringLiteral("Tablet %1").arg(i), QStringLiteral("tablet-%1").arg(i)));
        return tablets;
    }
    std::shared_ptr<RemoteConnection> connectionOf(const RemoteServer& server, const QString& deviceID)
    {
        for (const auto& connection : server.readConnectedClients()) {
            if (connection->deviceID == deviceID)
                return connection;
        }
        return nullptr;
    }
    static QString logged()
    {
        std::lock_guard lock(remoteLinesMutex);
        return remoteLines.join(QLatin1Char('\n'));
    }

    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    TestProject project;
    WebServer web { StreamStores::create() };
    std::vector<std::shared_ptr<RemoteServer>> servers;
    std::vector<std::unique_ptr<TestPeer>> peers;
    QtMessageHandler previousHandler = nullptr;
};

// The start of a frame as a peer could announce it: the length and `body` bytes of it.
inline QByteArray announcedFrame(quint32 length, qsizetype body)
{
    QByteArray frame(RemoteFrame::headerLength, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, frame.data());
    frame.append(QByteArray(body, 'x'));
    return frame;
}

} // namespace remoteserverpeer
