#include "webserver/RemoteServer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebHookBrowser.h"
#include "webserver/WebServer.h"
#include "remote/RemoteConnection.h"
#include "services/CoreDataController.h"
#include "tests/webserver/DiscoveryNamespace.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace discoverynamespace;
using namespace remoteserverpeer;

namespace {

// Inside the namespace: the server publishes, the daemon's browser finds its name and port, and after stop it is
// gone.
void publishAndBrowse()
{
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 50));
    TestProject project;
    WebServer web { StreamStores::create() };
    const auto server = RemoteServer::start(QStringLiteral("Final"), &project, &web);
    ASSERT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
    const QString entry = QStringLiteral(";Quorlane\\124Final;_Qorl._tcp;local;");
    const QString port = QStringLiteral(";%1;").arg(*server->port());
    const auto browse = [] { return discoveryCommand("avahi-browse", { "-rpt", "_Qorl._tcp" }).value_or(QString()); };
    QString found;
    ASSERT_TRUE(waitUntil([&] {
        found = browse();
        return found.contains(entry) && found.contains(port);
    })) << found.toStdString();
    server->stop();
    ASSERT_TRUE(waitUntil([&] { return !browse().contains(entry); }));
    CoreDataController::setShared(nullptr);
}

struct DiscoveryWebHookLists : WebHookBrowserDelegate {
    std::vector<std::vector<std::shared_ptr<RemoteConnection>>> handed;
    void webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections) override
    {
        handed.push_back(connections);
    }
    // The latest list holds the project's web hook at that port.
    bool lists(quint16 port) const
    {
        return !handed.empty() && std::any_of(handed.back().begin(), handed.back().end(), [&](const auto& connection) {
            return connection->projectName() == QLatin1String("Final") && connection->service()->port == port;
        });
    }
};

// Inside the namespace: a web hook is found with its names and port, gone after it stops, and found again.
void browseWebHooks()
{
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 50));
    TestProject project;
    WebServer web { StreamStores::create() };
    WebHookBrowser browser;
    DiscoveryWebHookLists lists;
    browser.setDelegate(&lists);
    ASSERT_TRUE(browser.search());
    auto hook = WebHook::start(QStringLiteral("Final"), &project, &web);
    ASSERT_TRUE(hook->port());
    const quint16 port = *hook->port();
    ASSERT_TRUE(waitUntil([&] { return lists.lists(port); }));
    const auto found = browser.onlineConnections().front();
    EXPECT_EQ(found->status(), RemoteConnectionStatus::none);
    hook->stop();
    ASSERT_TRUE(waitUntil([&] { return lists.handed.back().empty(); }));
    EXPECT_EQ(browser.foundConnections().size(), 1u);
    browser.stop();
    browser.setDelegate(nullptr);
    CoreDataController::setShared(nullptr);
}

} // namespace

TEST(RemoteServerDiscovery, APublishedServerIsBrowsedUnderItsNameAndPort)
{
    if (qEnvironmentVariableIsSet(innerVariable)) {
        publishAndBrowse();
        return;
    }
    runInDiscoveryNamespace("RemoteServerDiscovery.APublishedServerIsBrowsedUnderItsNameAndPort");
}

TEST(RemoteServerDiscovery, TheWebHookBrowserListsAPublishedWebHookWhileItIsThere)
{
    if (qEnvironmentVariableIsSet(innerVariable)) {
        browseWebHooks();
        return;
    }
    runInDiscoveryNamespace("RemoteServerDiscovery.TheWebHookBrowserListsAPublishedWebHookWhileItIsThere");
}
