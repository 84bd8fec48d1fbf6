/*
 * Checks how the project window tells the analyst about a waiting device and carries out the
 * answer. A peer connects and gives its name, the status strip shows it, a click on the label
 * opens a popover, and press() chooses the rights and a button. The tests then compare what the
 * peer sees, a message or a closed socket, with the server's waiting connections and the lists of
 * allowed and denied devices. While a sheet is attached to the window the question comes as an
 * alert instead, which a test responder answers. List sizes are counted from zero, relying on the
 * new database each SetUp makes.
 */
#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "app/ui/AnalyserViewController.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/UserNotifications.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/app/RemoteServerWindow.h"
#include "tests/common/TestSupport.h"

#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace remoteserverpeer;

namespace {

using Answer = RemoteServerIncomingConnectionPopOver::Answer;

// The project window's status controls while devices come and wait.
struct RemoteStatus : RemoteServerWindow {
    QString statusColor() const { return content().remoteStatusButton()->property("statusColor").toString(); }
    // The label names the device and the button flashes.
    bool waitingFor(const QString& name)
    {
        // The text and the flashing are awaited together. The address is fixed, so this fits only
        // peers that connect from 127.0.0.1.
        return waitUntil([&] {
            return content().remoteStatusLabel()->text() == "Incoming Qorl Remote connection from " + name + " at 127.0.0.1"
                && content().flashStatusRemoteServerTimer() && content().flashStatusRemoteServerTimer()->isActive();
        });
    }
    // Returns null when the click opened nothing.
    RemoteServerIncomingConnectionPopOver* openPopover()
    {
        content().remoteStatusLabel()->click();
        return content().remoteClientHover();
    }
    void press(RemoteServerIncomingConnectionPopOver& popover, Answer answer, const QString& rights)
    {
        // The rights are set first, because the button click acts on the choice as it stands.
        popover.connectionType()->setCurrentText(rights);
        // int(answer) is the index, so the names must keep the order of the Answer values;
        // otherwise another button is pressed. The alert shown over a sheet has its own order,
        // with Always at 1 and Never at 3.
        static const char* names[] = { "yesButton", "noButton", "neverButton", "alwaysButton" };
        popover.findChild<QPushButton*>(QString::fromLatin1(names[int(answer)]))->click();
    }
    std::vector<RemoteServerWhiteBlackListItem> entries(bool white) const
    {
        // True reads the allowed devices and false the denied ones. A missing result counts as an
        // empty list.
        return RemoteServerWhiteBlackList::items(white).value_or(std::vector<RemoteServerWhiteBlackListItem>());
    }
};

} // namespace

TEST_F(RemoteStatus, TheButtonShowsWhetherDevicesAreConnected)
{
    ASSERT_TRUE(waitUntil([&] { return statusColor() == "orange"; }));
    peers.push_back(std::make_unique<TestPeer>(*server->port())); // arrived, not yet authenticated
    ASSERT_TRUE(waitUntil([&] { return statusColor() == "green"; }));
    // With the server stopped and taken out of the project, the colour property becomes empty
    // rather than naming a third colour, and the button keeps an icon.
    server->stop();
    document->remoteDispatch()->setRemoteServer(nullptr);
    content().updateConnectionStatus();
    ASSERT_TRUE(waitUntil([&] { return statusColor().isEmpty(); }));
    EXPECT_FALSE(content().remoteStatusButton()->icon().isNull());
}

TEST_F(RemoteStatus, EachAnswerOfThePopoverActsOnTheDeviceAndTheLists)
{
    struct Case {
        Answer answer;
        bool accepted;
        // Expected sizes after the case, not changes: the lists carry over from one case to the
        // next. That is why "never" still expects the one allowed entry that "always" added before
        // it.
        std::size_t allowed, denied;
    };
    const Case cases[] = {
        { Answer::yes, true, 0, 0 },
        { Answer::no, false, 0, 0 },
        { Answer::always, true, 1, 0 },
        { Answer::never, false, 1, 1 },
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each round uses a new name and ID, so that an entry made by an earlier answer cannot
        // decide for the next device.
        const QString name = QStringLiteral("Device %1").arg(++number);
        TestPeer& peer = device(name, QStringLiteral("device-%1").arg(number));
        ASSERT_TRUE(waitingFor(name));
        ASSERT_TRUE(waitUntil([&] { return UserNotifications::lastBody() == "From: " + name + " at 127.0.0.1"; }));
        EXPECT_EQ(UserNotifications::lastTitle(), QStringLiteral("Incoming Qorl Remote connection"));
        auto* popover = openPopover();
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->nameLabel()->text(), name);
        EXPECT_EQ(popover->addressLabel()->text(), QStringLiteral("127.0.0.1"));
        press(*popover, c.answer, QStringLiteral("View only"));
        if (c.accepted) {
            // The reply that lets the device in also carries the rights chosen in the popover.
            ASSERT_TRUE(peer.waitFor(RemoteConnectionAction::authenticate));
            EXPECT_EQ(peer.first(RemoteConnectionAction::authenticate)->value("security"), QVariant("View only"));
        } else {
            ASSERT_TRUE(peer.waitUntilClosed());
        }
        EXPECT_TRUE(server->readIncomingConnections().empty());
        EXPECT_EQ(entries(true).size(), c.allowed);
        EXPECT_EQ(entries(false).size(), c.denied);
        // The popover and the flashing must both be gone before the next round, or it could meet
        // leftovers of this one.
        ASSERT_TRUE(waitUntil([&] { return !content().remoteClientHover() && !content().flashStatusRemoteServerTimer(); }));
        EXPECT_TRUE(content().remoteStatusLabel()->text().isEmpty());
    }
    EXPECT_EQ(entries(true).front().securityRaw, QStringLiteral("View only"));
    // Always binds the entry to the address the device was accepted from.
    EXPECT_EQ(entries(true).front().acceptedAddresses, QStringList { QStringLiteral("127.0.0.1") });
    // "Never" is the fourth case, hence device-4.
    EXPECT_EQ(entries(false).front().deviceID, QStringLiteral("device-4"));
}

TEST_F(RemoteStatus, ADeviceThatLeftBeforeTheAnswerChangesNoListAndTheNextIsAsked)
{
    TestPeer& first = device("First iPad", "first");
    ASSERT_TRUE(waitingFor("First iPad"));
    device("Second iPad", "second");
    // Both devices must be waiting before the popover opens, so that a next one is in line when
    // the first leaves.
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 2; }));
    auto* popover = openPopover();
    ASSERT_TRUE(popover);
    // The popover stays open for a device that is no longer there; its "Always" must neither list
    // that device nor fall to the second one.
    first.socket.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    press(*popover, Answer::always, QStringLiteral("View & Highlight"));
    EXPECT_TRUE(entries(true).empty());
    ASSERT_TRUE(waitingFor("Second iPad"));
}

TEST_F(RemoteStatus, ASecondAlwaysForOneDeviceKeepsTheFirstEntry)
{
    TestPeer& first = device("iPad", "ipad-1");
    ASSERT_TRUE(waitingFor("iPad"));
    // The same device ID under another name. The different names let waitingFor() tell which of
    // the two connections the strip is showing.
    TestPeer& second = device("iPad (2)", "ipad-1");
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 2; }));
    press(*openPopover(), Answer::always, QStringLiteral("Highlight only"));
    ASSERT_TRUE(first.waitFor(RemoteConnectionAction::authenticate));
    ASSERT_TRUE(waitingFor("iPad (2)"));
    press(*openPopover(), Answer::always, QStringLiteral("View only"));
    ASSERT_TRUE(second.waitFor(RemoteConnectionAction::authenticate));
    ASSERT_EQ(entries(true).size(), 1u);
    // The second "Always" came with "View only", yet the rights of the first answer stand and
    // there is still one entry.
    EXPECT_EQ(entries(true).front().securityRaw, QStringLiteral("Highlight only"));
}

TEST_F(RemoteStatus, WhileASheetIsOpenTheAnalystIsAskedAtOnce)
{
    QStringList questions;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        // The responder sees the open sheet as well and has to leave it unanswered, or it would
        // close before the device arrives.
        if (!alert.text().startsWith("Do you want to accept"))
            return;
        questions << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(3); }); // Never
    });
    // The sheet has to be attached before the device connects; that is what turns the question
    // into an alert.
    auto* sheet = new SkinnedAlert(window());
    sheet->setText(QStringLiteral("An open sheet"));
    sheet->addButtonWithTitle(QStringLiteral("Ok"));
    sheet->beginSheet(window(), {});
    TestPeer& peer = device("Bench iPad", "ipad-1");
    ASSERT_TRUE(peer.waitUntilClosed());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Do you want to accept a Qorl Remote connection from Bench iPad at 127.0.0.1 for project " + document->displayName() + "?");
    ASSERT_EQ(entries(false).size(), 1u);
    EXPECT_TRUE(server->readIncomingConnections().empty());
    // The strip must not go on asking what the alert has already settled.
    EXPECT_TRUE(waitUntil([&] { return content().remoteStatusLabel()->text().isEmpty(); }));
    sheet->endAlert(ModalResponse::firstButton);
}

TEST_F(RemoteStatus, AQuestionAskedWhileASheetIsOpenEndsWhenItsDeviceLeaves)
{
    // The responder is installed before the peer exists, so it captures this pointer by reference
    // and reads it when the timer fires.
    TestPeer* peer = nullptr;
    std::optional<int> answer;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        if (!alert.text().startsWith("Do you want to accept"))
            return;
        // The device leaves while the question is up; an analyst would press "Always" a while later.
        QTimer::singleShot(0, &alert, [&] { peer->socket.disconnectFromHost(); });
        // Reached only if the question outlives its device. It would then end with a button's
        // result instead of stop. Both timers belong to the alert and lapse with it.
        QTimer::singleShot(scaledMs(5000), &alert, [&alert] { alert.pressButton(1); });
        QObject::connect(&alert, &QDialog::finished, &alert, [&answer](int result) { answer = result; });
    });
    auto* sheet = new SkinnedAlert(window());
    sheet->setText(QStringLiteral("An open sheet"));
    sheet->addButtonWithTitle(QStringLiteral("Ok"));
    sheet->beginSheet(window(), {});
    peer = &device("Bench iPad", "ipad-1");
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // The result must be stop, which tells an alert ended by the program from one ended by a
    // button.
    EXPECT_EQ(*answer, ModalResponse::stop);
    EXPECT_TRUE(server->readIncomingConnections().empty());
    EXPECT_TRUE(entries(true).empty());
    sheet->endAlert(ModalResponse::firstButton);
}

// With QUORLANE_SCREENSHOT_DIR set, the window with a waiting device and its open popover is written there.
TEST_F(RemoteStatus, AScreenshotOfAWaitingDevice)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QUORLANE_SCREENSHOT_DIR is not set";
    device("Bench iPad", "ipad-1");
    ASSERT_TRUE(waitingFor("Bench iPad"));
    auto* popover = openPopover();
    ASSERT_TRUE(popover);
    // Gives the window and the popover time to finish drawing before they are grabbed.
    spinEventLoop(700);
    QImage shot = window()->grab().toImage();
    QPainter painter(&shot);
    // Grabbing the window does not include the popover, so it is drawn on top at its own place,
    // converted from screen to window coordinates.
    painter.drawPixmap(window()->mapFromGlobal(popover->pos()), popover->grab());
    painter.end();
    QDir().mkpath(shots);
    EXPECT_TRUE(shot.save(QDir(shots).filePath("remote-incoming-connection.png")));
}

// A name is the device's own words: whatever it holds, the strip shows it on one line, with the address the
// connection really came from; a listed name from a new address is said to be listed from other addresses.
TEST_F(RemoteStatus, APeersNameIsShownOnOneLineWithTheSocketsAddress)
{
    // The name imitates the strip's own wording, complete with an address, and its thirty line
    // breaks would push the real address out of sight.
    const QString forged = QStringLiteral("Allowed at 127.0.0.1") + QString(30, QLatin1Char('\n')) + QStringLiteral("&more");
    RemoteServerWhiteBlackListItem listed {
        0, forged, QStringLiteral("ipad-1"), QStringLiteral("View only"), true, { QStringLiteral("127.0.0.1") } };
    ASSERT_TRUE(database->insert(listed));
    // Measured before the device arrives, as the height that the label must still have with the
    // name in it.
    const int singleLine = content().remoteStatusLabel()->sizeHint().height();
    peers.push_back(std::make_unique<TestPeer>(*server->port(), QHostAddress(QStringLiteral("127.0.0.66"))));
    peers.back()->authenticate(forged, QStringLiteral("ipad-1"));
    // The genuine address comes last, after everything the device wrote. waitingFor() can't be
    // used here, as it expects 127.0.0.1.
    ASSERT_TRUE(waitUntil([&] { return content().remoteStatusLabel()->text().endsWith(QStringLiteral(" at 127.0.0.66")); }));
    const QString shown = content().remoteStatusLabel()->text();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n'))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Incoming Qorl Remote connection from Allowed at 127.0.0.1\\u000a"))) << shown.toStdString();
    // The name is cut (each escaped break counts as one of its characters).
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(content().remoteStatusLabel()->sizeHint().height(), singleLine);
    auto* popover = openPopover();
    ASSERT_TRUE(popover);
    EXPECT_FALSE(popover->nameLabel()->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(popover->addressLabel()->text(), QStringLiteral("127.0.0.66"));
    // isVisibleTo() asks whether the label would show with its popover, whatever the state of the
    // windows around it.
    EXPECT_TRUE(popover->listedElsewhereLabel()->isVisibleTo(popover));

    // "Yes" lets it in for this run only: the entry keeps the addresses it had.
    press(*popover, Answer::yes, QStringLiteral("View only"));
    ASSERT_TRUE(peers.back()->waitFor(RemoteConnectionAction::authenticate));
    EXPECT_EQ(RemoteServerWhiteBlackList::item(true, QStringLiteral("ipad-1"))->acceptedAddresses,
        QStringList { QStringLiteral("127.0.0.1") });
    // "Always" adds the address to the entry.
    peers.push_back(std::make_unique<TestPeer>(*server->port(), QHostAddress(QStringLiteral("127.0.0.67"))));
    peers.back()->authenticate(forged, QStringLiteral("ipad-1"));
    ASSERT_TRUE(waitUntil([&] { return content().remoteStatusLabel()->text().endsWith(QStringLiteral(" at 127.0.0.67")); }));
    press(*openPopover(), Answer::always, QStringLiteral("View only"));
    ASSERT_TRUE(peers.back()->waitFor(RemoteConnectionAction::authenticate));
    EXPECT_EQ(RemoteServerWhiteBlackList::item(true, QStringLiteral("ipad-1"))->acceptedAddresses,
        (QStringList { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.67") }));
}

// With a device waiting at the remote server and a computer at the web hook, a click on the strip answers the one
// it names.
TEST_F(RemoteStatus, AClickOnTheStripAnswersThePeerItNames)
{
    const auto hook = WebHook::start(QStringLiteral("Match"), document.get(), &web);
    ASSERT_TRUE(hook && hook->port());
    document->remoteDispatch()->setWebHook(hook);
    TestPeer& ipad = device("Bench iPad", "ipad-1");
    ASSERT_TRUE(waitingFor("Bench iPad"));
    // The web hook listens on a port of its own, so this peer goes there and not through device().
    peers.push_back(std::make_unique<TestPeer>(*hook->port()));
    TestPeer& mac = *peers.back();
    mac.authenticate(QStringLiteral("Mac B"), QStringLiteral("mac-b"));
    // The later arrival takes over the strip although the device at the remote server is still
    // waiting.
    ASSERT_TRUE(waitUntil([&] {
        return content().remoteStatusLabel()->text() == QStringLiteral("Incoming web hook connection from Mac B at 127.0.0.1");
    }));
    auto* popover = openPopover();
    ASSERT_TRUE(popover);
    // The object name shows that the popover belongs to the web hook and not to the remote server.
    EXPECT_EQ(popover->objectName(), QStringLiteral("WebHookIncomingConnectionPopOver"));
    EXPECT_EQ(popover->nameLabel()->text(), QStringLiteral("Mac B"));
    popover->answer(Answer::no);
    ASSERT_TRUE(mac.waitUntilClosed());
    // Turning the computer away must leave the device connected and still waiting, as its own
    // question has not been answered.
    EXPECT_FALSE(ipad.closed());
    EXPECT_EQ(server->readIncomingConnections().size(), 1u);
    // Now the strip names the device again, and a click answers it.
    ASSERT_TRUE(waitingFor("Bench iPad"));
    popover = openPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->nameLabel()->text(), QStringLiteral("Bench iPad"));
    // TearDown knows only the remote server, so the web hook is stopped and taken out of the
    // project here.
    hook->stop();
    document->remoteDispatch()->setWebHook(nullptr);
}
