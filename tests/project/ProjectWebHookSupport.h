/*
 * Sets up and takes down what the web hook tests share, and offers the steps they are written in.
 * startHook starts a hook and connects it to the document's dispatch, record puts the project into
 * a run, and mac or follower connects a peer through a socket. What a test then changes on the
 * timeline goes through the dispatch to the hook and on to the peers. The log handler, the shared
 * database and the preferences belong to the whole process, so TearDown has to undo them before
 * the next test.
 */
#pragma once

// A capture project with its web hook on 127.0.0.1: a real project with its file, a web server of its own for the
// last reached address, a temporary database for the web hook's lists and Macs that speak the link's frames.

#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QTemporaryDir>

#include <mutex>

#include <gtest/gtest.h>

namespace webhooktest {

using remoteserverpeer::TestPeer;
using Action = RemoteConnectionAction;

// Guards lines(), because Qt calls a message handler on whichever thread logs.
inline std::mutex& linesMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Callers hold linesMutex() while they use the list.
inline QStringList& lines()
{
    static QStringList all;
    return all;
}
// Keeps the message without passing it to the previous handler, so what is logged during a test
// can be read through logged().
inline void captureLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(linesMutex());
    lines().append(message);
}

class WebHookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRemoteRecordClasses();
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<CoreDataController>(folder.filePath("Documents"), 0);
        CoreDataController::setShared(database);
        for (const char* key : { "WebHookAutoChoosePort", "WebHookManualPort", "WebHookDeviceName" })
            Preferences::remove(QString::fromLatin1(key));
        {
            // The scope frees the mutex before the handler is installed; captureLine takes the
            // same mutex, and locking it twice on one thread would hang.
            std::lock_guard lock(linesMutex());
            lines().clear();
        }
        previousHandler = qInstallMessageHandler(captureLine);
        const QString package = folder.filePath("Final.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
        document = std::make_shared<ProjectDocument>();
        document->setFileUrl(package);
    }
    void TearDown() override
    {
        // The hooks were given plain pointers to the document and the web server, so they are
        // stopped and released while both still exist. The event loop then runs briefly for work
        // already queued, and the document goes after that. The log handler stays until then to
        // catch what the shutdown logs.
        peers.clear();
        for (const auto& each : hooks)
            each->stop();
        hooks.clear();
        document->remoteDispatch()->setWebHook(nullptr);
        spinEventLoop(20);
        document.reset();
        qInstallMessageHandler(previousHandler);
        for (const char* key : { "WebHookAutoChoosePort", "WebHookManualPort", "WebHookDeviceName" })
            Preferences::remove(QString::fromLatin1(key));
        CoreDataController::setShared(nullptr);
    }

    std::shared_ptr<WebHook> startHook()
    {
        auto started = WebHook::start(QStringLiteral("Final"), document.get(), &web);
        hooks.push_back(started);
        EXPECT_EQ(started->status(), RemoteServerStatus::sending);
        // Without this the hook runs, but changes to the timeline have no way to it.
        document->remoteDispatch()->setWebHook(started);
        return started;
    }
    // Capture mode, recording since a run that began at `previous` seconds, the video now `length` long.
    void record(double previous, double length)
    {
        // The length is set twice on purpose: the first value is where the run begins, the second
        // is how far the video has come. record(120, 200) gives a run from 120 to 200.
        document->setCaptureMode(true);
        document->mainVideo()->setMaxVideoTime(previous);
        document->mainVideo()->didStartRecording();
        document->mainVideo()->setMaxVideoTime(length);
    }
    void list(const QString& deviceID, bool white)
    {
        // The last value is the list of addresses the device was accepted from. It matches the
        // address mac connects from by default, so an allowed Mac gets in without being asked
        // about.
        WebHookWhiteBlackListItem item { 0, deviceID, deviceID, white, { QStringLiteral("127.0.0.1") } };
        ASSERT_TRUE(database->insert(item));
    }
    TestPeer& mac(const WebHook& hook, const QString& id, const QVariantMap& extra = {},
        const QHostAddress& from = QHostAddress::LocalHost)
    {
        // The peers are held by pointer, so a reference returned here stays valid when more are
        // added. The call does not wait for an answer.
        peers.push_back(std::make_unique<TestPeer>(*hook.port(), from));
        peers.back()->authenticate(id, id, extra);
        return *peers.back();
    }
    // An allowed Mac that confirmed and got its snapshot (or, when the project does not record, none).
    TestPeer& follower(const WebHook& hook, const QString& id, const QVariantMap& extra = {})
    {
        // The entry must be in the list before the Mac connects, or it would have to wait to be
        // accepted.
        list(id, true);
        TestPeer& peer = mac(hook, id, extra);
        EXPECT_TRUE(peer.waitFor(Action::authenticate));
        peer.send(Action::connected, { { "connected", true } });
        // Waits for the hook's side of the link to change. The snapshot may still be on its way,
        // so a test that needs it waits for it separately.
        EXPECT_TRUE(waitUntil([&] { return connectionOf(hook, id)->status() == RemoteConnectionStatus::connected; }));
        return peer;
    }
    // Null when no connected client has this identity.
    static std::shared_ptr<RemoteConnection> connectionOf(const WebHook& hook, const QString& id)
    {
        for (const auto& connection : hook.readConnectedClients()) {
            if (connection->deviceID == id)
                return connection;
        }
        return nullptr;
    }
    std::shared_ptr<Highlight> tag(const QString& row, double start, double end)
    {
        if (!document->timeline()->rowNamed(row))
            document->timeline()->addRow(row, Qt::red, false);
        auto made = std::make_shared<Highlight>(document->timeline()->rowNamed(row), start, end, std::nullopt);
        // Added through the row, unlike a direct change to its list, so the change is also sent
        // out by a hook that is running.
        return document->timeline()->rowNamed(row)->addHighlight(made);
    }
    static std::optional<RemoteHighlight> recordOf(const QVariant& value)
    {
        return ArchivedRemoteHighlight::fromVariant(value);
    }
    // A message with nothing but its action.
    static bool bare(const QVariantMap& payload) { return payload.size() == 1 && payload.contains("action"); }
    static QString logged()
    {
        std::lock_guard lock(linesMutex());
        return lines().join(QLatin1Char('\n'));
    }
    // For checks that something did not happen, where there is no condition to wait for.
    static void settle() { spinEventLoop(150); }

    // Members are destroyed in reverse order: the folder goes after the database inside it, and
    // the web server after the hooks that point to it.
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> document;
    WebServer web { StreamStores::create() };
    std::vector<std::shared_ptr<WebHook>> hooks;
    std::vector<std::unique_ptr<TestPeer>> peers;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace webhooktest
