/*
 * Operates the web-hook sheet of one capture project through its widgets and checks which role the
 * project ends up in: sending with its own hook, following another one, or neither. A TestPeer
 * plays a machine that follows the project, while a second hook in the fixture is the one the
 * project can follow. One button starts the hook, stops it or ends the following, depending on the
 * current role, so the order of clicks matters. SetUp() has to enable capture mode and install the
 * alert responder before a panel is opened, and TearDown() ends links and hooks before the window
 * and the shared database go.
 */
#include "app/ui/AnalyserViewController.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "webserver/ui/WebHookView.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using Action = RemoteConnectionAction;

namespace {

// The web-hook sheet of a capture project's window, opened from its status button. A Mac that arrives while it is
// open is asked about at once and accepted.
struct WebHookPanel : SavedProjectWindow {
    // Declared before database, so the folder is removed only after the fixture has released its
    // reference to the controller.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::vector<std::unique_ptr<remoteserverpeer::TestPeer>> peers;
    // Another machine's web hook to follow.
    remoteserverpeer::TestProject elsewhere;
    WebServer web { StreamStores::create() };
    // Started with plain pointers to elsewhere and web. Being declared after both, this reference
    // is released before they are destroyed.
    std::shared_ptr<WebHook> other;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // The base set-up can skip the test, and GoogleTest still calls TearDown() then. That is
        // why TearDown() checks document and other before using them.
        if (IsSkipped())
            return;
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
            // Leaves the panel itself open and answers any other alert with its first button, from
            // the event loop rather than inside the responder call.
            if (alert.objectName() != QLatin1String("webHookSheet"))
                QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        // Outside capture mode the status button shows a refusal instead of the sheet, so
        // openPanel() would return null.
        document->setCaptureMode(true);
        other = WebHook::start(QStringLiteral("Elsewhere"), &elsewhere, &web);
        // Tests dereference this optional port directly, so a hook without one must stop them
        // here.
        ASSERT_TRUE(other->port());
    }
    void TearDown() override
    {
        if (document) {
            document->setRemoteClient(nullptr);
            if (const auto& hook = document->remoteDispatch()->webHook()) {
                hook->stop();
                // Stopping the hook does not by itself clear it from the dispatch, so the
                // reference is taken away as well before the project closes.
                document->remoteDispatch()->setWebHook(nullptr);
            }
        }
        if (other)
            other->stop();
        peers.clear();
        SavedProjectWindow::TearDown();
        // Withdrawn last, so the shared controller is still set while the window and its project
        // are taken down.
        CoreDataController::setShared(nullptr);
    }

    AnalyserViewController& content() const { return *controller()->contentViewController(); }
    SkinnedAlert* sheet() const { return SkinnedAlert::attachedSheet(window()); }
    WebHookView* openPanel()
    {
        content().webHookStatusButton()->click();
        if (!waitUntil([&] { return sheet() && sheet()->isVisible(); }))
            return nullptr;
        return sheet()->findChild<WebHookView*>();
    }
    // Null both when the dispatch has no server and when its server is not a WebHook, so a check
    // of hook() covers the type too.
    std::shared_ptr<WebHook> hook() const { return std::dynamic_pointer_cast<WebHook>(document->remoteDispatch()->webHook()); }
    std::shared_ptr<RemoteConnection> followed() const
    {
        return document->remoteClient() ? document->remoteClient()->connection() : nullptr;
    }
    // setText() bypasses key input, so even a port that a validator would refuse while typing
    // reaches the connect button.
    void type(WebHookView& panel, const QString& host, const QString& port)
    {
        panel.manualIP()->setText(host);
        panel.manualPort()->setText(port);
    }
};

} // namespace

// Follows the sending role from start to stop: the labels and the port, a follower being listed,
// its capture checkbox, and the return to the idle state.
TEST_F(WebHookPanel, StartingTheWebHookShowsItsPortAndTheMacsThatFollowIt)
{
    WebHookView* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(sheet()->text(), QStringLiteral("You can start a web hook to send information for other web hooks or start "
                                              "listening to a web hook in your network."));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("No web hook active"));
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Activate web hook"));

    panel->startStopButton()->click();
    ASSERT_TRUE(hook());
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Web hook active"));
    EXPECT_EQ(panel->statusImage()->property("statusImage"), QVariant("square.and.arrow.up"));
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Stop web hook"));
    EXPECT_EQ(panel->tabView()->currentWidget(), panel->serverPage());
    EXPECT_EQ(panel->serverInfoLabel()->text(),
        QStringLiteral("You can manually connect to one of the following IP's on port %1:").arg(*hook()->port()));

    // A Mac asks, is accepted through the question the open sheet asks, and is listed following the capture.
    peers.push_back(std::make_unique<remoteserverpeer::TestPeer>(*hook()->port()));
    peers.back()->authenticate(QStringLiteral("Mac B"), QStringLiteral("mac-b"));
    ASSERT_TRUE(peers.back()->waitFor(Action::authenticate));
    auto* clients = panel->tableViewClients();
    // A row can exist before its cells are filled, and item() returns null for an empty cell, so
    // both are awaited before the text is read.
    ASSERT_TRUE(waitUntil([&] { return clients->rowCount() == 1 && clients->item(0, 0); }));
    EXPECT_EQ(clients->item(0, 0)->text(), QStringLiteral("Mac B"));
    // Column 3 holds a widget rather than an item, so it is read with cellWidget(); the cast gives
    // null if it is not a checkbox.
    auto* capture = qobject_cast<QCheckBox*>(clients->cellWidget(0, 3));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->isChecked());
    // The box starts checked, so one click clears it, and the change must reach the hook's own
    // connection object at once.
    capture->click();
    EXPECT_FALSE(hook()->readConnectedClients().front()->controlCapture);

    panel->startStopButton()->click();
    EXPECT_FALSE(hook());
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("No web hook active"));
    EXPECT_TRUE(panel->serverInfoLabel()->text().isEmpty());
    // Stopping the hook leaves the sheet open; Escape closes it, and the wait covers a close that
    // finishes in the event loop.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheet(); }));
}

TEST_F(WebHookPanel, ASelectedWebHookBeatsATypedAddressAndABadPortConnectsNothing)
{
    WebHookView* panel = openPanel();
    ASSERT_TRUE(panel);
    // The service name holds two parts divided by a bar: "Mac A|Elsewhere" fills column 0 with
    // "Mac A" and column 1 with "Elsewhere".
    const auto found = RemoteConnection::initWithService({ QStringLiteral("Mac A|Elsewhere"), QStringLiteral("127.0.0.1"), *other->port() });
    // Hands the result to the panel directly, so the test does not depend on discovery in the
    // network.
    panel->webHookBrowserConnections({ found });
    ASSERT_EQ(panel->tableView()->rowCount(), 1);
    EXPECT_EQ(panel->tableView()->item(0, 0)->text(), QStringLiteral("Mac A"));
    EXPECT_EQ(panel->tableView()->item(0, 1)->text(), QStringLiteral("Elsewhere"));

    panel->tableView()->selectRow(0);
    // Port 1 is within the accepted range, so this address could be followed by itself. Getting
    // the very same object as found proves that the selected row won.
    type(*panel, QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    panel->connectButton()->click();
    EXPECT_EQ(followed(), found);
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Stop receiving"));
    ASSERT_TRUE(waitUntil([&] { return !other->readIncomingConnections().empty(); }));
    EXPECT_FALSE(panel->tableView()->item(0, 2)->text().isEmpty());

    // Typed by hand: only a host with a port from 1 to 65535 is followed; else what was followed is dropped.
    panel->tableView()->clearSelection();
    struct Case {
        const char* host;
        const char* port;
        bool follows;
    };
    // The first case starts while the selected hook is still followed, so its null result also
    // shows that a bad port drops the old link. 65536 is one above the highest port, and the empty
    // host fails despite a good port.
    for (const Case& c : { Case { "127.0.0.1", "abc", false }, Case { "127.0.0.1", "65536", false },
             Case { "", "4000", false }, Case { "localhost", "4000", true } }) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        type(*panel, QString::fromLatin1(c.host), QString::fromLatin1(c.port));
        panel->connectButton()->click();
        // An ASSERT, because the lines below dereference followed(). Only the chosen target is
        // checked; the test starts no listener on port 4000, so no link is expected.
        ASSERT_EQ(bool(followed()), c.follows);
        if (c.follows) {
            EXPECT_EQ(followed()->host(), QStringLiteral("localhost"));
            EXPECT_EQ(followed()->port(), 4000);
        }
    }
    EXPECT_EQ(panel->manualIP()->maxLength(), 253);

    // Start while following stops following and starts nothing.
    panel->startStopButton()->click();
    EXPECT_FALSE(followed());
    EXPECT_FALSE(hook());
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Activate web hook"));
}

TEST_F(WebHookPanel, OutsideCaptureModeTheButtonRefusesAndOpensNothing)
{
    document->setCaptureMode(false);
    QStringList refused;
    // Replaces the fixture's responder to record the text of each alert. The press is still
    // queued, so the refusal gets closed.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        refused << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    content().webHookStatusButton()->click();
    // Exactly one alert is expected, and the size is asserted before the first entry is read.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("You can only start the web hook in capture mode."));
    EXPECT_FALSE(sheet());
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='WebHookPanel.DISABLED_*'
TEST_F(WebHookPanel, DISABLED_ScreenshotsOfBothPages)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An unset folder is a failure here rather than a skip, since the test runs only when asked
    // for.
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    WebHookView* panel = openPanel();
    ASSERT_TRUE(panel);
    // Only the first entry has a running hook behind it; the second just fills the list, and row 0
    // is the one selected.
    panel->webHookBrowserConnections({
        RemoteConnection::initWithService({ QStringLiteral("Tribune Mac|Cup final"), QStringLiteral("127.0.0.1"), *other->port() }),
        RemoteConnection::initWithService({ QStringLiteral("Bench laptop|Cup final"), QStringLiteral("127.0.0.2"), 32540 }),
    });
    panel->tableView()->selectRow(0);
    panel->connectButton()->click();
    panel->tableView()->resizeColumnsToContents();
    spinEventLoop(500);
    EXPECT_TRUE(sheet()->grab().save(QDir(folder).filePath(QStringLiteral("web-hook-panel-listen.png"))));

    // Two clicks on purpose: the first ends the following, the second starts the project's own
    // hook.
    panel->startStopButton()->click();
    panel->startStopButton()->click();
    ASSERT_TRUE(hook());
    peers.push_back(std::make_unique<remoteserverpeer::TestPeer>(*hook()->port()));
    peers.back()->authenticate(QStringLiteral("Bench laptop"), QStringLiteral("mac-b"), { { "version", "8.2 (8200)" } });
    ASSERT_TRUE(waitUntil([&] { return panel->tableViewClients()->rowCount() == 1; }));
    // Columns are fitted once the row has arrived, so their widths follow its content, and the
    // pause lets the sheet repaint before the grab.
    panel->tableViewClients()->resizeColumnsToContents();
    spinEventLoop(500);
    EXPECT_TRUE(sheet()->grab().save(QDir(folder).filePath(QStringLiteral("web-hook-panel-server.png"))));
}
