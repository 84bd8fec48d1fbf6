#include "app/ui/AnalyserViewController.h"
#include "platform/ModalResponse.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteConnectionAction.h"
#include "tests/app/CaptureProjectPair.h"
#include "tests/webserver/DiscoveryNamespace.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/webserver/WebServerSupport.h"
#include "webserver/RemoteServer.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "webserver/ui/RemoteServerView.h"
#include "webserver/ui/WebHookView.h"
#include "widgets/SkinnedAlert.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <memory>

using Action = RemoteConnectionAction;

namespace {

// Capture projects whose analysts work through the remote-server and web-hook sheets their status buttons open.
// The sheets stay open; every other alert (the questions about arriving devices among them) is answered with its
// first button, Yes.
struct RemoteLinkPanels : CaptureProjectPair {
    std::vector<std::unique_ptr<remoteserverpeer::TestPeer>> companions;

    void SetUp() override
    {
        CaptureProjectPair::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
            if (alert.objectName() != QLatin1String("webHookSheet") && alert.objectName() != QLatin1String("remoteServerSheet"))
                QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
    }
    void TearDown() override
    {
        for (const auto& project : { document, follower }) {
            if (QWidget* window = project ? project->windowForSheet() : nullptr; window && SkinnedAlert::attachedSheet(window))
                SkinnedAlert::endSheet(window, ModalResponse::firstButton);
        }
        if (const auto server = remoteServer())
            server->stop();
        companions.clear();
        CaptureProjectPair::TearDown();
    }

    template <typename Panel> static Panel* openPanel(ProjectDocument& project, QToolButton* button)
    {
        QWidget* window = project.windowForSheet();
        button->click();
        if (!waitUntil([&] { return SkinnedAlert::attachedSheet(window) && SkinnedAlert::attachedSheet(window)->isVisible(); }))
            return nullptr;
        return SkinnedAlert::attachedSheet(window)->findChild<Panel*>();
    }
    static void closePanel(ProjectDocument& project)
    {
        QWidget* window = project.windowForSheet();
        SkinnedAlert::endSheet(window, ModalResponse::firstButton);
        waitUntil([&] { return !SkinnedAlert::attachedSheet(window); });
    }
    std::shared_ptr<RemoteServer> remoteServer() const
    {
        return document ? std::dynamic_pointer_cast<RemoteServer>(document->remoteDispatch()->remoteServer()) : nullptr;
    }
    // A companion app that asks A's server to let it in; the analyst says Yes to the question.
    remoteserverpeer::TestPeer& companion(const QString& name)
    {
        companions.push_back(std::make_unique<remoteserverpeer::TestPeer>(*remoteServer()->port()));
        companions.back()->authenticate(name, name + QStringLiteral("-id"));
        return *companions.back();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Inside the discovery namespace: A starts its web hook and its remote server from the panels; B finds A's web
    // hook in its panel's list and follows it; a companion on A's server is listed, sent a scheme through the
    // chooser and dropped with Delete; then A records and tags and B records, gets the tag and pauses.
    void findFollowAndServe()
    {
        ASSERT_TRUE(capture(*document, QStringLiteral("Tribune"), false));
        ASSERT_TRUE(capture(*follower, QStringLiteral("Goal"), false));
        WebHookView* sender = openPanel<WebHookView>(*document, content(*document).webHookStatusButton());
        ASSERT_TRUE(sender);
        sender->startStopButton()->click();
        ASSERT_TRUE(hook());
        ASSERT_EQ(hook()->status(), RemoteServerStatus::sending);
        const quint16 hookPort = *hook()->port();

        // B's list shows A's web hook as the browser resolved it; the selected row is followed.
        WebHookView* listener = openPanel<WebHookView>(*follower, content(*follower).webHookStatusButton());
        ASSERT_TRUE(listener);
        int row = -1;
        ASSERT_TRUE(waitUntil([&] {
            for (int index = 0; index < int(listener->remoteConnections.size()); ++index) {
                const auto& found = listener->remoteConnections[std::size_t(index)];
                if (found->service() && found->service()->port == hookPort && index < listener->tableView()->rowCount())
                    row = index;
            }
            return row >= 0;
        }, 30000));
        EXPECT_EQ(listener->tableView()->item(row, 1)->text(), QStringLiteral("Match"));
        listener->tableView()->selectRow(row);
        listener->connectButton()->click();
        ASSERT_TRUE(follower->remoteClient());
        const auto link = follower->remoteClient()->connection();
        ASSERT_EQ(link->service()->port, hookPort);
        ASSERT_TRUE(waitUntil([&] { return link->status() == RemoteConnectionStatus::connected; }));
        ASSERT_TRUE(waitUntil([&] { return sender->tableViewClients()->rowCount() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return listener->statusLabel()->text() == QStringLiteral("Connected"); }));
        closePanel(*document);
        closePanel(*follower);

        // A's remote server, started from its panel: a companion is let in, listed, sent a scheme and dropped.
        RemoteServerView* panel = openPanel<RemoteServerView>(*document, content(*document).remoteStatusButton());
        ASSERT_TRUE(panel);
        panel->startStopButton()->click();
        ASSERT_TRUE(remoteServer());
        ASSERT_TRUE(waitUntil([&] { return remoteServer()->status() == RemoteServerStatus::connected; }));
        auto& tablet = companion(QStringLiteral("Bench iPad"));
        ASSERT_TRUE(tablet.waitFor(Action::authenticate));
        ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 1; }));
        EXPECT_EQ(panel->connectedDevicesTableView()->item(0, 0)->text(), QStringLiteral("Bench iPad"));
        const QString scheme = writeFile(QStringLiteral("Pressing.Qorlhighlightscheme"), "scheme bytes");
        panel->sendDocumentButton()->click();
        ASSERT_TRUE(waitUntil([&] { return panel->openDialog() && panel->openDialog()->isVisible(); }));
        panel->openDialog()->selectFile(scheme);
        static_cast<QDialog*>(panel->openDialog())->accept();
        ASSERT_TRUE(tablet.waitFor(Action::highlightScheme));
        EXPECT_EQ(tablet.first(Action::highlightScheme)->value("name").toString(), QStringLiteral("Pressing"));
        EXPECT_EQ(tablet.first(Action::highlightScheme)->value("highlightscheme").toByteArray(), QByteArray("scheme bytes"));
        panel->connectedDevicesTableView()->selectRow(0);
        QTest::keyClick(panel->connectedDevicesTableView(), Qt::Key_Delete);
        ASSERT_TRUE(tablet.waitUntilClosed());
        EXPECT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 0; }));
        closePanel(*document);

        // The follower still follows: A's recording and tag reach it.
        EXPECT_EQ(link->status(), RemoteConnectionStatus::connected);
        recordTagAndPause();
    }
};

} // namespace

TEST_F(RemoteLinkPanels, TheFollowerFindsTheWebHookInItsListWhileACompanionIsServedAndDroppedFromThePanel)
{
    if (qEnvironmentVariableIsSet(discoverynamespace::innerVariable)) {
        findFollowAndServe();
        return;
    }
    // The inner run draws offscreen, so that it does not hang on reaching a display from inside the namespace.
    QProcessEnvironment offscreen;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    discoverynamespace::runInDiscoveryNamespace(
        "RemoteLinkPanels.TheFollowerFindsTheWebHookInItsListWhileACompanionIsServedAndDroppedFromThePanel", offscreen,
        300000);
}

// A recording project whose capture has a live output but no server: starting the server from the panel turns the
// live feed on, and an admitted device's secret fetches the live playlist of the recording angle.
TEST_F(RemoteLinkPanels, StartingTheServerFromThePanelWhileRecordingServesTheLivePlaylistToAnAdmittedDevice)
{
    ASSERT_TRUE(capture(*document, QStringLiteral("Tribune"), false, QStringLiteral("SD 360")));
    videoPane(*document)->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    const auto engine = engines.front();
    EXPECT_FALSE(engine->isLiveFeedOn());

    RemoteServerView* panel = openPanel<RemoteServerView>(*document, content(*document).remoteStatusButton());
    ASSERT_TRUE(panel);
    panel->startStopButton()->click();
    ASSERT_TRUE(remoteServer());
    ASSERT_TRUE(waitUntil([&] { return remoteServer()->status() == RemoteServerStatus::connected; }));
    EXPECT_TRUE(engine->isLiveFeedOn());

    auto& tablet = companion(QStringLiteral("Bench iPad"));
    ASSERT_TRUE(tablet.waitFor(Action::authenticate));
    const QString secret = tablet.first(Action::authenticate)->value("sharedSecret").toString();
    ASSERT_EQ(secret.size(), RemoteServer::sharedSecretLength);
    const auto figures = document->remoteProjectFigures();
    ASSERT_EQ(figures.angles.size(), 1u);
    const auto path = [&](const QUuid& angle) {
        return (QLatin1Char('/') + figures.document.toString(QUuid::WithoutBraces) + QLatin1Char('/')
            + angle.toString(QUuid::WithoutBraces) + QStringLiteral("/index.m3u8"))
            .toUtf8();
    };
    const auto request = [&](const QByteArray& target, const QString& key) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: " + key.toUtf8() + "\r\n\r\n";
    };
    const quint16 port = WebServer::shared().boundPort().value_or(0);
    ASSERT_NE(port, 0);
    webserversupport::Reply reply;
    EXPECT_TRUE(waitUntil([&] {
        reply = webserversupport::exchange(port, request(path(figures.angles.front().second), secret));
        return reply.status == 200 && reply.body.startsWith("#EXTM3U") && reply.body.contains("#EXT-X-MAP");
    }, 60000)) << reply.status << " " << reply.body.toStdString();
    // A stranger's key gets nothing.
    EXPECT_NE(webserversupport::exchange(port, request(path(figures.angles.front().second), QString(32, 'x'))).status, 200);

    // Stopping the server from the panel ends the feed while the recording goes on.
    panel->startStopButton()->click();
    EXPECT_FALSE(remoteServer());
    EXPECT_TRUE(waitUntil([&] { return !engine->isLiveFeedOn(); }));
    EXPECT_TRUE(document->mainVideo()->recording());
}
