/*
 * Drives the remote server sheet of a real project window with peers that connect over local
 * sockets. The fixture starts the server through its base class and then installs an alert
 * responder, so openPanel() can open the sheet and accepted() can bring in a device whose question
 * is answered without a user. From there the tests act on the panel's widgets and compare three
 * things: what the panel shows, what each peer received, and the texts gathered in panelAlerts.
 * The sheet has to be open before a device connects, because the question comes as an alert only
 * while a sheet is attached. Results that travel through sockets or timers are awaited, and a
 * claim that nothing happened follows a fixed spin of the event loop.
 */
#include "app/ui/AnalyserViewController.h"
#include "platform/ModalResponse.h"
#include "playlist/Playlist.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/CallbackPopUpButton.h"
#include "tests/app/RemoteServerWindow.h"
#include "webserver/RemoteServer.h"
#include "webserver/ui/RemoteLinkWidgets.h"
#include "webserver/ui/RemoteServerView.h"
#include "widgets/HelpButton.h"
#include "widgets/SkinnedAlert.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Action = RemoteConnectionAction;

namespace {

// The remote server sheet of a project window, opened from its status button. A device that arrives while it is
// open is asked about at once and accepted; other alerts are recorded and answered with their first button.
struct RemoteServerPanel : RemoteServerWindow {
    // Texts in the order the alerts appeared. The sheet itself and the device questions are left
    // out, so a test can check the exact number of complaints; it clears the list where a new
    // stage should count from zero.
    QStringList panelAlerts;
    // How often the analyst was asked to accept a device, which shows whether a returning device
    // was let in unasked.
    int questions = 0;

    void SetUp() override
    {
        RemoteServerWindow::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so without this
        // check the code below would run on with no window or server.
        if (IsSkipped() || HasFatalFailure())
            return;
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            // The panel's sheet is a SkinnedAlert too. Answering it would press its one button,
            // Close, and take the panel away before a test could use it.
            if (alert.objectName() == QLatin1String("remoteServerSheet"))
                return;
            if (!alert.text().startsWith(QLatin1String("Do you want to accept")))
                panelAlerts << alert.text();
            else
                ++questions;
            // The press waits for the event loop, so it comes after this responder has returned.
            // With the alert as the timer's context, a destroyed alert cancels the press and the
            // captured reference is not used too late.
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
    }

    // Looked up anew on each call, so it turns null once the sheet has closed; the tests use that
    // to see the closing.
    SkinnedAlert* sheet() const { return SkinnedAlert::attachedSheet(window()); }
    // Gives null when the sheet does not appear in time, so callers assert the result before they
    // use it.
    RemoteServerView* openPanel()
    {
        content().remoteStatusButton()->click();
        if (!waitUntil([&] { return sheet() && sheet()->isVisible(); }))
            return nullptr;
        return sheet()->findChild<RemoteServerView*>();
    }
    // A device of that build accepted through the question the open sheet asks.
    TestPeer& accepted(const QString& name, qint64 build)
    {
        // The count is taken before the device connects, so the wait below works however many
        // devices have already joined.
        const std::size_t before = server->readConnectedClients().size();
        // The name serves as the device ID as well: a second call with the same name is the same
        // device coming back.
        TestPeer& peer = device(name, name, { { QStringLiteral("build"), build }, { QStringLiteral("version"), "4.5 (beta)" } });
        // These are EXPECTs because a fatal assertion can't be used in a function that returns a
        // value; a failure is reported and the test goes on.
        EXPECT_TRUE(peer.waitFor(Action::authenticate)) << name.toStdString();
        EXPECT_TRUE(waitUntil([&] { return server->readConnectedClients().size() == before + 1; }));
        return peer;
    }
    // The file lands in the temporary folder that also holds the database. Empty bytes give an
    // empty file.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(documents.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as it goes out of scope here, which flushes the bytes before the caller
        // hands the path on.
        return path;
    }
    // Turns the completion callback of sendFile into a wait. True means that the send has
    // finished, not that a device took the document: a refused document completes as well.
    bool send(RemoteServerView& panel, const QString& path)
    {
        bool done = false;
        panel.sendFile(path, [&] { done = true; });
        return waitUntil([&] { return done; });
    }
    // A cell without an item reads as an empty string, so a comparison fails plainly instead of
    // crashing.
    static QString cell(RemoteServerView& panel, int row, int column)
    {
        const auto* item = panel.connectedDevicesTableView()->item(row, column);
        return item ? item->text() : QString();
    }
    static void select(RemoteServerView& panel, std::initializer_list<int> rows)
    {
        auto* table = panel.connectedDevicesTableView();
        // Each select() below adds to the selection, so the old one has to go first. Working on
        // the selection model allows several separate rows, as in { 0, 1, 3 }, without simulated
        // clicks.
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

TEST_F(RemoteServerPanel, TheStatusButtonOpensTheSheetThatListsDevicesAndEscapeClosesIt)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(sheet()->text(), QStringLiteral("Enable or disable the remote server for the Qorl Remote iOS app. Once "
                                              "enabled you can connect your iOS devices to this project."));
    // Fatal, because front() on an empty list in the next line would be undefined.
    ASSERT_EQ(sheet()->alertButtons().size(), 1);
    EXPECT_EQ(sheet()->alertButtons().front()->text(), QStringLiteral("Close"));
    // Its topic in the manual is the heading on letting devices join, which names the server.
    auto* help = sheet()->findChild<HelpButton*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->anchor(), QStringLiteral("qorl remote server"));
    ASSERT_TRUE(waitUntil([&] { return panel->statusLabel()->text() == "Server is active without connections"; }));
    EXPECT_EQ(panel->statusImage()->property("statusImage"), QVariant("NSImageNameStatusPartiallyAvailable"));
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Stop server"));
    EXPECT_EQ(panel->serverInfoLabel()->text(),
        QStringLiteral("You can manually connect to one of the following IP's on port %1:").arg(*server->port()));
    // Only addresses a tablet can reach: each one the server answers on.
    for (const QString& line : panel->serverInfoIPsLabel()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The public address belongs to the outer side of the network, so it need not be reachable
        // from this machine.
        if (line.startsWith(QStringLiteral("WAN: ")))
            continue;
        SCOPED_TRACE(line.toStdString());
        // Text that is no address parses to a null QHostAddress, whose protocol is not IPv4, so a
        // stray line fails here.
        EXPECT_EQ(QHostAddress(line).protocol(), QAbstractSocket::IPv4Protocol);
        QTcpSocket probe;
        // The system completes the connection for a listening socket, so the blocking wait
        // succeeds without the event loop running. The probe sends no name and closes at the end
        // of the round; the table is later expected to hold just the one accepted device.
        probe.connectToHost(QHostAddress(line), *server->port());
        EXPECT_TRUE(probe.waitForConnected(scaledMs(5000)));
    }

    accepted(QStringLiteral("Bench iPad"), 4500);
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 1; }));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Server is active with connections"));
    EXPECT_EQ(panel->statusImage()->property("statusImage"), QVariant("NSImageNameStatusAvailable"));
    EXPECT_EQ(cell(*panel, 0, 0), QStringLiteral("Bench iPad"));
    // The expected title is derived from clientAt(0), which ties the table row to the client the
    // panel returns for the same index.
    EXPECT_EQ(cell(*panel, 0, 2), remoteConnectionStatusTitle(panel->clientAt(0)->status()));
    // The device reported "4.5 (beta)"; the column shows the version without the part in brackets.
    EXPECT_EQ(cell(*panel, 0, 1), QStringLiteral("4.5"));

    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheet(); }));
}

TEST_F(RemoteServerPanel, StartAndStopRunTheProjectsServerAndTheAddressesAreFilledOncePerStart)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->startStopButton()->text() == "Stop server"; }));
    // A marker that no refill would produce: if setStatus() filled the addresses again for a
    // server that is already running, it would be overwritten.
    panel->serverInfoIPsLabel()->setText(QStringLiteral("kept"));
    panel->setStatus();
    spinEventLoop(50);
    EXPECT_EQ(panel->serverInfoIPsLabel()->text(), QStringLiteral("kept"));

    panel->startStopButton()->click();
    // The project lets go of the server within the click itself, while the label follows later and
    // is awaited. The fixture's own pointer keeps the stopped server alive, so its status can
    // still be read.
    EXPECT_FALSE(document->remoteDispatch()->remoteServer());
    EXPECT_EQ(server->status(), RemoteServerStatus::inactive);
    ASSERT_TRUE(waitUntil([&] { return panel->statusLabel()->text() == "Server is inactive"; }));
    EXPECT_EQ(panel->startStopButton()->text(), QStringLiteral("Start server"));
    EXPECT_TRUE(panel->serverInfoLabel()->text().isEmpty());

    panel->startStopButton()->click();
    // The second click makes a new server. The fixture's member still points to the stopped one,
    // so the new one is fetched from the project.
    const auto started = std::dynamic_pointer_cast<RemoteServer>(document->remoteDispatch()->remoteServer());
    ASSERT_TRUE(started);
    EXPECT_EQ(panel->remoteServer.lock(), started);
    ASSERT_TRUE(waitUntil([&] { return panel->startStopButton()->text() == "Stop server"; }));
    // The marker is gone, which shows that a new start does fill the addresses again.
    EXPECT_NE(panel->serverInfoIPsLabel()->text(), QStringLiteral("kept"));
    // The project window's button follows.
    EXPECT_TRUE(waitUntil([&] { return content().remoteStatusButton()->property("statusColor") == QVariant("orange"); }));
    // TearDown stops only the server the fixture holds, so this one is stopped and taken out of
    // the project here.
    started->stop();
    document->remoteDispatch()->setRemoteServer(nullptr);
}

TEST_F(RemoteServerPanel, AServerThatLostItsPortNamesTheManualPortsAndLeavesTheProject)
{
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteAutoChoosePort), false);
    // A port the system chose, so that nothing of this test ever listens on a port of its own choosing.
    QTcpServer free;
    ASSERT_TRUE(free.listen(QHostAddress::AnyIPv4, 0));
    // The listening socket serves to learn a port number and is closed at once, so the number is
    // unused when it goes into the setting.
    const qint64 manual = free.serverPort();
    free.close();
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteManualPort), manual);
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    // Stopped behind the panel's back rather than with its button. The next setStatus() therefore
    // meets a server that went down by itself and reports a failure, where the button leads to
    // "Server is inactive".
    server->stop();
    panel->setStatus();
    ASSERT_TRUE(waitUntil([&] { return panel->statusLabel()->text().startsWith("Unable"); }));
    EXPECT_EQ(panel->statusLabel()->text(),
        QStringLiteral("Unable to start service at manual ports %1 and/or %2").arg(manual).arg(WebServer::port()));
    EXPECT_EQ(panel->statusImage()->property("statusImage"), QVariant("NSImageNameStatusUnavailable"));
    EXPECT_FALSE(document->remoteDispatch()->remoteServer());
    // Turns the automatic choice on again for whatever reads the setting afterwards.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemoteAutoChoosePort), true);
}

TEST_F(RemoteServerPanel, DocumentsGoToTheDevicesWhoseBuildTakesThem)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    // The builds lie around the two limits. A highlight scheme reaches 19 and 201 but not 18 or
    // 12; a report reaches 201 but not 19.
    TestPeer& old = accepted(QStringLiteral("Old iPad"), 18);
    TestPeer& schemes = accepted(QStringLiteral("Scheme iPad"), 19);
    TestPeer& older = accepted(QStringLiteral("Older iPhone"), 12);
    TestPeer& current = accepted(QStringLiteral("New iPad"), 201);
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 4; }));
    const QByteArray bytes("scheme bytes");

    // Nothing selected: every device, and one alert names both devices too old.
    ASSERT_TRUE(send(*panel, writeFile(QStringLiteral("Attack.Qorlhighlightscheme"), bytes)));
    ASSERT_TRUE(schemes.waitFor(Action::highlightScheme));
    ASSERT_TRUE(current.waitFor(Action::highlightScheme));
    // The name sent is the file name without its extension: Attack.Qorlhighlightscheme arrives as
    // "Attack".
    EXPECT_EQ(current.first(Action::highlightScheme)->value("name"), QVariant("Attack"));
    EXPECT_EQ(current.first(Action::highlightScheme)->value("highlightscheme").toByteArray(), bytes);
    // One alert for the whole send, although two devices were passed over.
    ASSERT_EQ(panelAlerts.size(), 1);
    EXPECT_EQ(panelAlerts[0],
        "Error: Failed to send the document Attack.Qorlhighlightscheme to the following iOS devices: \n\nOld iPad\n"
        "Older iPhone \n\nPlease update Qorl Remote to the latest version available on the AppStore.");

    // A report only from build 201, to the selected rows only.
    select(*panel, { 1, 3 });
    ASSERT_TRUE(send(*panel, writeFile(QStringLiteral("Half time.Qorlreport"), "report bytes")));
    ASSERT_TRUE(current.waitFor(Action::report));
    EXPECT_EQ(current.first(Action::report)->value("name"), QVariant("Half time"));
    ASSERT_EQ(panelAlerts.size(), 2);
    EXPECT_TRUE(panelAlerts[1].contains("\n\nScheme iPad \n\n")) << panelAlerts[1].toStdString();
    // Leaves time for an unwanted message to arrive; checked at once, its absence would prove
    // nothing.
    spinEventLoop(100);
    EXPECT_FALSE(schemes.first(Action::report));
    EXPECT_FALSE(old.first(Action::highlightScheme));
    EXPECT_FALSE(older.first(Action::highlightScheme));
}

TEST_F(RemoteServerPanel, ADocumentThatCannotBeSharedIsRefusedWithItsReason)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    // Without a server, and then without a device, there is nothing to send to.
    panel->remoteServer.reset();
    panel->sendDocumentButton()->click();
    panel->remoteServer = server;
    panel->sendDocumentButton()->click();
    // Asserted without waiting: both alerts are on record by the time the clicks return.
    ASSERT_EQ(panelAlerts.size(), 2);
    EXPECT_EQ(panelAlerts[0], "Start the Qorl Remote server and connect your iOS devices first.");
    EXPECT_EQ(panelAlerts[1], "Connect your iOS device using the Qorl Remote app and select it in the list below.");
    // The next stage counts its alerts from zero.
    panelAlerts.clear();

    TestPeer& peer = accepted(QStringLiteral("Bench iPad"), 5000);
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 1; }));
    QFile big(writeFile(QStringLiteral("Huge.Qorlreport"), {}));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    // Resizing sets the length without writing the content, so a file one byte over the limit
    // costs next to nothing to make.
    ASSERT_TRUE(big.resize(RemoteServerView::maximumDocumentBytes + 1));
    big.close();
    // The second path was never created, so one document fails for its size and the other because
    // it can't be found. The two alerts share their first line and must differ after it.
    for (const QString& path : { big.fileName(), QDir(documents.path()).filePath("Missing.Qorlreport") })
        ASSERT_TRUE(send(*panel, path));
    ASSERT_EQ(panelAlerts.size(), 2);
    EXPECT_TRUE(panelAlerts[0].startsWith("Error: Unable to share this document.\n\n"));
    EXPECT_TRUE(panelAlerts[1].startsWith("Error: Unable to share this document.\n\n"));
    EXPECT_NE(panelAlerts[0], panelAlerts[1]);

    // Through the chooser, as the analyst sends one.
    const QString path = writeFile(QStringLiteral("Board.Qorlreport"), "board");
    panel->sendDocumentButton()->click();
    // The click returns while the chooser is still open, so the test can pick the file itself. The
    // dialog may not exist yet on the first rounds, hence the null check before isVisible().
    ASSERT_TRUE(waitUntil([&] { return panel->openDialog() && panel->openDialog()->isVisible(); }));
    panel->openDialog()->selectFile(path);
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog*>(panel->openDialog())->accept();
    ASSERT_TRUE(peer.waitFor(Action::report));
    EXPECT_EQ(peer.first(Action::report)->value("report").toByteArray(), QByteArray("board"));
    // Still the two refusals from before: the document sent through the chooser raised no alert.
    EXPECT_EQ(panelAlerts.size(), 2);
}

TEST_F(RemoteServerPanel, RightsChangeFromThePopUpAndDeleteDisconnectsTheSelectedDevices)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    std::vector<TestPeer*> devices;
    for (const char* name : { "One", "Two", "Three", "Four" })
        devices.push_back(&accepted(QString::fromLatin1(name), 5000));
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 4; }));
    // Four devices fill rows 0 to 3, so index 4 is the first one past the end and gives null.
    EXPECT_FALSE(panel->clientAt(4));

    auto* rights = qobject_cast<QComboBox*>(panel->connectedDevicesTableView()->cellWidget(1, 3));
    ASSERT_TRUE(rights);
    const auto client = panel->clientAt(1);
    rights->setCurrentText(QStringLiteral("View only"));
    EXPECT_EQ(client->security(), RemoteConnectionSecurity::view);
    // The test does not assume which peer stands in row 1, so it is enough that one of them is
    // told of its new rights.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(devices.begin(), devices.end(), [](TestPeer* peer) {
            return peer->last(Action::security) && peer->last(Action::security)->value("security") == QVariant("View only");
        });
    }));

    // Remembered by name because the rows move up: once rows 0, 1 and 3 are gone, the former row 2
    // is row 0.
    const QString kept = cell(*panel, 2, 0);
    select(*panel, { 0, 1, 3 });
    panel->connectedDevicesTableView()->setFocus();
    QTest::keyClick(panel->connectedDevicesTableView(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] {
        return std::count_if(devices.begin(), devices.end(), [](TestPeer* peer) { return peer->closed(); }) == 3;
    }));
    // Awaited apart from the closed sockets, since the peers and the table learn of the
    // disconnection separately.
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 1; }));
    EXPECT_EQ(cell(*panel, 0, 0), kept);
}

// A companion app reconnects at once when its link drops: dropped by the analyst, it must not rejoin unasked.
TEST_F(RemoteServerPanel, ADeviceDroppedWithDeleteIsAskedAboutAgainWhenItComesBack)
{
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    TestPeer& first = accepted(QStringLiteral("Tablet"), 5000);
    EXPECT_EQ(questions, 1);
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 1; }));
    select(*panel, { 0 });
    panel->connectedDevicesTableView()->setFocus();
    QTest::keyClick(panel->connectedDevicesTableView(), Qt::Key_Delete);
    ASSERT_TRUE(first.waitUntilClosed());
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 0; }));

    // The same name means the same device ID. Had the earlier acceptance still counted, the device
    // would be let in without a question and the count would stay at 1.
    TestPeer& back = accepted(QStringLiteral("Tablet"), 5000);
    EXPECT_TRUE(back.first(Action::authenticate));
    EXPECT_EQ(questions, 2);
}

TEST_F(RemoteServerPanel, ASharingLevelAnnouncesThePlaylistOnlyWhenItChanges)
{
    // Plain character order would give Alpha, Game 10, game 2. The expected Alpha, game 2, Game 10
    // needs letters compared without case and digits compared as numbers.
    for (const char* name : { "Game 10", "game 2", "Alpha" })
        ASSERT_TRUE(document->createPlaylist(QString::fromLatin1(name)));
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    auto* table = panel->playlistTableView();
    ASSERT_EQ(table->rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << table->item(row, 0)->text();
    EXPECT_EQ(names, QStringList({ "Alpha", "game 2", "Game 10" }));

    TestPeer& peer = accepted(QStringLiteral("Bench iPad"), 5000);
    auto* level = qobject_cast<QComboBox*>(table->cellWidget(0, 1));
    ASSERT_TRUE(level);
    // The first playlist belongs to row 0, the row whose pop-up is used here; both are "Alpha".
    const auto playlist = panel->playlists.front();
    // Chooses by the identifier stored with the entry, not by its visible title. An unknown
    // identifier gives -1, which clears the choice.
    const auto choose = [&](const char* identifier) { level->setCurrentIndex(level->findData(QString::fromLatin1(identifier))); };
    // Each step crosses a different border: from not shared to shared adds the playlist, from one
    // shared level to another edits it, and back to none deletes it.
    choose("readonly");
    ASSERT_TRUE(peer.waitFor(Action::playlistAdd));
    choose("readwrite");
    ASSERT_TRUE(peer.waitFor(Action::playlistEdit));
    EXPECT_EQ(playlist->synchedPlaylist.accessLevel, SyncedPlaylist::AccessLevel::readwrite);
    choose("none");
    ASSERT_TRUE(peer.waitFor(Action::playlistDelete));
    EXPECT_EQ(peer.first(Action::playlistDelete)->value("playlist").toUuid(), playlist->synchedPlaylist.uuid);
    // The same level again: the pop-up's callback runs, nothing goes out.
    const std::size_t before = peer.received.size();
    // Setting a combo box to the index it already has emits no change, so the callback is called
    // directly to reach the code that compares the levels.
    if (auto* button = dynamic_cast<CallbackPopUpButton*>(level); button && button->callback)
        button->callback(*button);
    spinEventLoop(200);
    // One add, one edit and one delete from the steps above, and no fourth message. The comparison
    // below covers every other kind of message too.
    EXPECT_EQ(peer.count(Action::playlistAdd) + peer.count(Action::playlistEdit) + peer.count(Action::playlistDelete), 3);
    EXPECT_EQ(peer.received.size(), before);
}

// A look-up service on this machine answering every request with `body`; counts the requests.
struct RemoteServerPanelLookUp {
    QTcpServer server;
    QByteArray body;
    int requests = 0;
    RemoteServerPanelLookUp()
    {
        // Without a port argument the system picks a free one, which the test reads back with
        // serverPort() to build the address it sets.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            // Counted per connection. The answer announces "Connection: close" and hangs up, so
            // each request has to open its own.
            ++requests;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // The length is computed from the body, so every case is a well-formed reply and
                // can be refused only for its content or size.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // Qt sends what is still waiting to be written before it closes, so the reply is
                // not cut off.
                socket->disconnectFromHost();
            });
        });
    }
};

TEST_F(RemoteServerPanel, ThePublicAddressIsAskedOnlyWhenSetAndShownOnlyAsAnAddress)
{
    RemoteServerPanelLookUp lookUp;
    const QString key = QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemotePublicAddressURL);
    QObject receiver;
    // Without a value the callback has not run, which is different from a run with an empty
    // address. ask() clears it so that no result carries over from the case before.
    std::optional<QString> shown;
    const auto ask = [&] {
        shown.reset();
        lookUpPublicAddress(&receiver, [&](const QString& address) { shown = address; });
    };
    ask(); // no setting: nobody is asked
    spinEventLoop(200);
    EXPECT_EQ(lookUp.requests, 0);
    Preferences::set(key, QStringLiteral("http://127.0.0.1:%1/ip").arg(lookUp.server.serverPort()));
    // A case without an address expects that the callback does not run at all.
    struct Case {
        QByteArray body;
        std::optional<QString> address;
    };
    // The refused bodies are an address wrapped in markup, a list instead of an object, and a
    // correct address followed by padding. The last is 30 + 5000 + 2 = 5032 bytes long, against 21
    // for the accepted one.
    for (const Case& c : { Case { R"({"ip": "203.0.113.7"})", QStringLiteral("203.0.113.7") },
             Case { R"({"ip": "<b>203.0.113.7</b>"})", std::nullopt }, Case { R"(["203.0.113.7"])", std::nullopt },
             Case { R"({"ip": "203.0.113.7", "pad": ")" + QByteArray(5000, 'x') + QByteArray(R"("})"), std::nullopt } }) {
        SCOPED_TRACE(c.body.left(40).toStdString());
        lookUp.body = c.body;
        const int before = lookUp.requests;
        ask();
        ASSERT_TRUE(waitUntil([&] { return lookUp.requests == before + 1; }));
        // A refused reply gives no event to wait for, so each case gets the same fixed time after
        // its request was seen.
        spinEventLoop(300);
        EXPECT_EQ(shown, c.address);
    }
    // The panel appends it under the local addresses.
    lookUp.body = R"({"ip": "203.0.113.7"})";
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(waitUntil([&] { return panel->serverInfoIPsLabel()->text().endsWith("\nWAN: 203.0.113.7"); }));
    // Taken out again, so that a panel opened later does not ask for a public address.
    Preferences::remove(key);
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='RemoteServerPanel.DISABLED_*:WebHookPanel.DISABLED_*'
TEST_F(RemoteServerPanel, DISABLED_AScreenshotOfThePanel)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    for (const char* name : { "Set pieces", "Pressing", "Counter attacks" })
        ASSERT_TRUE(document->createPlaylist(QString::fromLatin1(name)));
    RemoteServerView* panel = openPanel();
    ASSERT_TRUE(panel);
    accepted(QStringLiteral("Bench iPad"), 5000);
    accepted(QStringLiteral("Coach iPhone"), 5000);
    ASSERT_TRUE(waitUntil([&] { return panel->connectedDevicesTableView()->rowCount() == 2; }));
    // The table sorts by name, so row 1 is "Pressing"; its level is changed so that the picture
    // does not show three equal rows.
    qobject_cast<QComboBox*>(panel->playlistTableView()->cellWidget(1, 1))->setCurrentIndex(1);
    panel->connectedDevicesTableView()->resizeColumnsToContents();
    spinEventLoop(500);
    EXPECT_TRUE(sheet()->grab().save(QDir(folder).filePath(QStringLiteral("remote-server-panel.png"))));
}
