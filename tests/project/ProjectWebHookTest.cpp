/*
 * Runs a web hook against peers on real sockets and checks what each Mac receives and what state
 * the hook keeps for it. A Mac first sends its identity; the lists, its address and earlier
 * acceptances decide whether it is answered, closed or left waiting. After the reply it confirms,
 * and from then on it counts as connected and gets the snapshot and later changes, in seconds from
 * the start of the current run. Since messages arrive asynchronously, the tests wait for an
 * expected message and use settle or a later message to show that another did not come.
 */
#include "tests/project/ProjectWebHookSupport.h"

#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"

#include <QTcpServer>

#include <algorithm>

using namespace webhooktest;

// The manual port is one the system chose and this test holds (another program's), the next one the process's
// own: the hook goes past both, and the test never meets a program on the default port.
TEST_F(WebHookFixture, AManualPortSkipsPortsInUseAndIsReleasedOnStop)
{
    QTcpServer held;
    // Port 0 lets the system choose a free port, which stays taken for as long as `held` listens.
    ASSERT_TRUE(held.listen(QHostAddress::AnyIPv4, 0));
    const int base = held.serverPort();
    Preferences::set(QStringLiteral("WebHookAutoChoosePort"), false);
    Preferences::set(QStringLiteral("WebHookManualPort"), qint64(base));
    // A reference to the process's own list, so the entry added here has to be removed again at
    // the end. Nothing listens on base + 1: the hook can learn that it is taken from this list
    // alone.
    auto& inUse = RemoteServer::remoteServerPortsInUse();
    inUse.push_back(base + 1);
    const auto hook = startHook();
    ASSERT_TRUE(hook->port());
    const int port = *hook->port();
    // With base at 50000, for example, 50000 is bound and 50001 is listed, so 50002 is the first
    // the hook may take.
    EXPECT_GT(port, base + 1);
    EXPECT_EQ(std::count(inUse.begin(), inUse.end(), port), 1);
    EXPECT_EQ(hook->serviceName(), QStringLiteral("Quorlane|Final"));
    EXPECT_TRUE(logged().contains(QStringLiteral("Starting on port %1").arg(port)));
    hook->stop();
    EXPECT_EQ(hook->status(), RemoteServerStatus::inactive);
    // Stopping gives the port back; left in the list, it would be skipped by later hooks in this
    // process.
    EXPECT_EQ(std::count(inUse.begin(), inUse.end(), port), 0);
    std::erase(inUse, base + 1);

    // A manual port outside 1-65535 is not a port: the default is taken.
    Preferences::set(QStringLiteral("WebHookManualPort"), qint64(70000));
    // The preference is read at the call, so the new value counts although the hook was started
    // with another and has stopped.
    EXPECT_EQ(hook->manualPort(), WebHook::defaultManualPort);
    Preferences::set(QStringLiteral("WebHookManualPort"), qint64(0));
    EXPECT_EQ(hook->manualPort(), WebHook::defaultManualPort);
}

TEST_F(WebHookFixture, AnAllowedMacGetsTheAuthenticateReplyAndTheCurrentRunsSnapshot)
{
    Preferences::set(QStringLiteral("WebHookDeviceName"), QStringLiteral("Tribune Mac"));
    // The address last reached is expected at the front of the addresses offered to the Mac, which
    // is checked further down.
    web.setSuccesfullIp(QStringLiteral("127.0.0.1"));
    const auto hook = startHook();
    record(120, 200);
    tag("Goal", 100, 110); // before the run
    tag("Goal", 120, 125); // at its start: not strictly after it
    tag("Goal", 130, 135);
    tag("Goal", 150, 150); // no length
    tag("Shot", 190, 210); // past the video's end
    // Lets what the new highlights set off finish before a Mac connects, so that it learns of them
    // from its snapshot.
    settle();

    list("mac-b", true);
    TestPeer& peer = mac(*hook, "mac-b");
    ASSERT_TRUE(peer.waitFor(Action::authenticate));
    const QVariantMap reply = *peer.first(Action::authenticate);
    EXPECT_EQ(reply.value("sharedSecret").toString().size(), 32);
    EXPECT_EQ(reply.value("hostName"), QVariant("Tribune Mac"));
    EXPECT_EQ(reply.value("name"), QVariant("Final"));
    EXPECT_EQ(reply.value("mode").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(reply.value("totalTime").toDouble(), 200);
    EXPECT_TRUE(reply.value("version").toString().contains(QLatin1Char('(')));
    EXPECT_TRUE(reply.contains("build") && reply.contains("macOS") && reply.contains("captureStart"));
    const QStringList addresses = reply.value("availableIPs").toStringList();
    // Which addresses are offered depends on the machine, so the order is checked only where this
    // one is among them.
    if (addresses.contains(QStringLiteral("127.0.0.1"))) {
        EXPECT_EQ(addresses.front(), QStringLiteral("127.0.0.1"));
    }
    EXPECT_FALSE(logged().contains(reply.value("sharedSecret").toString())) << "the secret is never logged";
    EXPECT_EQ(connectionOf(*hook, "mac-b")->deviceType, RemoteClientDeviceType::WebHook);
    // The reply alone does not complete the link: the hook keeps it at connecting until the Mac
    // confirms.
    EXPECT_EQ(connectionOf(*hook, "mac-b")->status(), RemoteConnectionStatus::connecting);
    EXPECT_FALSE(peer.first(Action::highlights)) << "no snapshot before the confirmation";

    peer.send(Action::connected, { { "connected", true } });
    ASSERT_TRUE(peer.waitFor(Action::highlights));
    const QVariantList records = peer.first(Action::highlights)->value("highlights").toList();
    // Of the five highlights one passes: 130-135 lies after the start at 120, has a length and
    // ends before 200. Less 120 it goes out as 10-15.
    ASSERT_EQ(records.size(), 1);
    const auto only = recordOf(records.front());
    ASSERT_TRUE(only);
    EXPECT_DOUBLE_EQ(only->start, 10);
    EXPECT_DOUBLE_EQ(only->end, 15);
    EXPECT_EQ(connectionOf(*hook, "mac-b")->status(), RemoteConnectionStatus::connected);
}

TEST_F(WebHookFixture, ChangesGoOutShiftedByThePreviousCaptureDuration)
{
    const auto hook = startHook();
    record(120, 200);
    TestPeer& peer = follower(*hook, "mac-b");
    // The timeline is still empty, yet a snapshot comes. Waiting for it keeps it apart from the
    // changes counted below.
    ASSERT_TRUE(peer.waitFor(Action::highlights));

    // Through the model: the row's dispatch reaches the web hook.
    const auto inRun = tag("Goal", 130, 135);
    ASSERT_TRUE(waitUntil([&] { return peer.count(Action::highlightAdd) == 1; }));
    auto added = recordOf(peer.last(Action::highlightAdd)->value("highlight"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("Goal"));
    EXPECT_DOUBLE_EQ(added->start, 10);
    EXPECT_DOUBLE_EQ(added->end, 15);
    // The version to count from; the null add further down is compared with it.
    const qint64 first = peer.last(Action::highlightAdd)->value("version").toLongLong();

    // At the run's start: add, edit and delete carry it as 0-5.
    const auto atStart = tag("Goal", 120, 125);
    ASSERT_TRUE(waitUntil([&] { return peer.count(Action::highlightAdd) == 2; }));
    // 120 - 120 = 0. A highlight exactly at the run's start is sent as a change, whereas the
    // snapshot leaves it out.
    EXPECT_DOUBLE_EQ(recordOf(peer.last(Action::highlightAdd)->value("highlight"))->start, 0);
    hook->sendHighlightEdited(*atStart, *inRun);
    hook->sendHighlightDeleted(*atStart);
    // The edit was sent before the deletion on the same link, so once the deletion is here the
    // edit is too and can be read without waiting.
    ASSERT_TRUE(waitUntil([&] { return peer.count(Action::highlightDelete) == 1; }));
    const QVariantMap edit = *peer.last(Action::highlightEdit);
    EXPECT_DOUBLE_EQ(recordOf(edit.value("highlight"))->start, 0);
    EXPECT_DOUBLE_EQ(recordOf(edit.value("newHighlight"))->start, 10);
    EXPECT_DOUBLE_EQ(recordOf(peer.last(Action::highlightDelete)->value("highlight"))->end, 5);

    // Before the run: the add is announced with a null record, edits and deletes of it are not sent.
    const auto before = tag("Goal", 100, 110);
    ASSERT_TRUE(waitUntil([&] { return peer.count(Action::highlightAdd) == 3; }));
    const QVariantMap nullAdd = *peer.last(Action::highlightAdd);
    EXPECT_FALSE(nullAdd.contains("highlight")) << "no record: the link carries no null";
    // Four messages follow the first add: the add at the run's start, its edit, its deletion and
    // this one. Each raises the version by one.
    EXPECT_EQ(nullAdd.value("version").toLongLong(), first + 4) << "the null add is counted";
    // It is enough that one side of an edit lies before the run: neither the edit from `before`
    // nor the one to it goes out.
    hook->sendHighlightEdited(*before, *inRun);
    hook->sendHighlightEdited(*inRun, *before);
    hook->sendHighlightDeleted(*before);

    // Rows: the colour as six upper-case hex digits; a deletion by name.
    document->timeline()->rowNamed("Goal")->setColor(QColor(0x12, 0xab, 0xef));
    // No row of this name exists on the timeline; the message needs the name alone. It also marks
    // the end of the sequence: when it arrives, an edit or deletion sent earlier would have
    // arrived as well, so the counts of 1 below are final.
    document->remoteDispatch()->rowDeleted(QStringLiteral("Shot"));
    ASSERT_TRUE(waitUntil([&] { return peer.count(Action::rowDelete) == 1; }));
    EXPECT_EQ(peer.count(Action::highlightEdit), 1);
    EXPECT_EQ(peer.count(Action::highlightDelete), 1);
    ASSERT_TRUE(peer.last(Action::rowEdit));
    EXPECT_EQ(peer.last(Action::rowEdit)->value("color"), QVariant("12ABEF"));
    EXPECT_EQ(peer.last(Action::rowDelete)->value("row"), QVariant("Shot"));
}

TEST_F(WebHookFixture, CaptureStartAndPauseReachOnlyTheMacsThatFollowTheCapture)
{
    const auto hook = startHook();
    // Capture mode without a recording: the project could record but has no capture start yet.
    document->setCaptureMode(true);
    // A confirmed Mac follows the capture until it is unticked.
    TestPeer& following = follower(*hook, "mac-b");
    TestPeer& watching = follower(*hook, "mac-c");
    // Unticked on the hook's own connection, the side that decides who is told about the capture.
    connectionOf(*hook, "mac-c")->controlCapture = false;

    // Not recording: no snapshot to a Mac that confirmed, a start without capture times.
    hook->sendCaptureStart(connectionOf(*hook, "mac-b"));
    ASSERT_TRUE(following.waitFor(Action::startCapture));
    // The action alone, because there is no capture start to report.
    EXPECT_TRUE(bare(*following.first(Action::startCapture)));
    hook->sendProject();
    ASSERT_TRUE(following.waitFor(Action::project));
    EXPECT_FALSE(following.first(Action::project)->contains("captureStart"));
    EXPECT_FALSE(following.first(Action::highlights));

    document->mainVideo()->didStartRecording();
    // The first of the two is the one sent by hand above; this one comes from the recording
    // itself.
    ASSERT_TRUE(waitUntil([&] { return following.count(Action::startCapture) == 2; }));
    const QVariantMap started = *following.last(Action::startCapture);
    // The message carries seconds and the project milliseconds, hence the division and the
    // tolerance of one millisecond.
    EXPECT_NEAR(started.value("captureStart").toDouble(),
        double(document->mainVideo()->captureStartTime()->toMSecsSinceEpoch()) / 1000.0, 1e-3);
    EXPECT_TRUE(started.contains("currentTime"));
    document->mainVideo()->didStopRecording();
    ASSERT_TRUE(following.waitFor(Action::pauseCapture));
    // The other Mac should have received nothing, so it gets time to receive something before that
    // is checked.
    settle();
    EXPECT_FALSE(watching.first(Action::startCapture));
    EXPECT_FALSE(watching.first(Action::pauseCapture));
}

TEST_F(WebHookFixture, AConfirmationWithAnErrorRecordsAKnownErrorOnly)
{
    const auto hook = startHook();
    // Code 1 is a known error and is kept; code 7 is not, and leaves the connection without an
    // error.
    for (const auto& [id, code, expected] : { std::tuple { "mac-1", 1, std::optional(RemoteConnectionErrorCode::AccessDenied) },
             std::tuple { "mac-7", 7, std::optional<RemoteConnectionErrorCode>() } }) {
        list(QString::fromLatin1(id), true);
        TestPeer& peer = mac(*hook, QString::fromLatin1(id));
        ASSERT_TRUE(peer.waitFor(Action::authenticate));
        const auto connection = connectionOf(*hook, QString::fromLatin1(id));
        // Puts another error there first, so that an empty error code after code 7 shows it was
        // cleared and not merely unset from the start.
        connection->recordError(RemoteConnectionErrorCode::Cancelled, QString());
        peer.send(Action::connected, { { "connected", false }, { "error", qint64(code) } });
        // The hook answers a refused confirmation with a second authenticate message that holds
        // nothing but its action.
        ASSERT_TRUE(waitUntil([&] { return peer.count(Action::authenticate) == 2; })) << id;
        EXPECT_TRUE(bare(*peer.last(Action::authenticate))) << id;
        EXPECT_EQ(connection->errorCode(), expected) << id;
        EXPECT_EQ(connection->status(),
            expected ? RemoteConnectionStatus::error : RemoteConnectionStatus::connecting) << id;
    }
    // A Mac never answered: its confirmation is ignored and brings no snapshot.
    TestPeer& unknown = mac(*hook, "mac-unknown");
    // The confirmation is sent once the Mac is known to be waiting, so it meets a connection the
    // hook has already registered.
    ASSERT_TRUE(waitUntil([&] { return !hook->readIncomingConnections().empty(); }));
    unknown.send(Action::connected, { { "connected", true } });
    settle();
    const auto waiting = hook->readIncomingConnections();
    ASSERT_EQ(waiting.size(), 1u);
    ASSERT_TRUE(waiting.front().connection.lock());
    EXPECT_NE(waiting.front().connection.lock()->status(), RemoteConnectionStatus::connected);
    // Not even an authenticate reply: the hook has sent this Mac nothing.
    EXPECT_TRUE(unknown.received.empty());
}

TEST_F(WebHookFixture, TheRoundTripIsHalfTheTimeSinceTheRecordingProjectMessage)
{
    const auto hook = startHook();
    // The hook's clock reads this variable, in seconds, so the test sets the time that passes
    // between two messages.
    double now = 1000.0;
    hook->setClock([&] { return now; });
    record(0, 10);
    TestPeer& peer = follower(*hook, "mac-b");
    hook->sendProject();
    ASSERT_TRUE(peer.waitFor(Action::project));
    now = 1000.3;
    peer.send(Action::checkRoundTrip, {});
    ASSERT_TRUE(peer.waitFor(Action::checkRoundTrip));
    // 0.3 s lie between the project message and the check, and half of that is 0.15 s.
    EXPECT_NEAR(peer.first(Action::checkRoundTrip)->value("roundTrip").toDouble(), 0.15, 1e-9);
    EXPECT_TRUE(logged().contains("Calculated roundTrip to be 0.15"));
    // The first check used up the time noted with the project message, so this one has nothing to
    // measure from.
    peer.send(Action::checkRoundTrip, {});
    settle();
    EXPECT_EQ(peer.count(Action::checkRoundTrip), 1) << "a second check gets no answer";
}

TEST_F(WebHookFixture, PlayingReachesOldBuildsAsModeZeroInBroadcastsOnly)
{
    const auto hook = startHook();
    // Set before the Macs connect, so that the authenticate reply already reports playing, as mode
    // 4.
    document->mainVideo()->showPlaying();
    // Builds 3099 and 3100 stand on either side of the limit. The older one still gets mode 4 in
    // its own reply, but 0 in the project message sent to everyone.
    TestPeer& old = follower(*hook, "mac-old", { { "build", qint64(3099) } });
    TestPeer& current = follower(*hook, "mac-new", { { "build", qint64(3100) } });
    EXPECT_EQ(old.first(Action::authenticate)->value("mode").toLongLong(), 4);
    hook->sendProject();
    ASSERT_TRUE(old.waitFor(Action::project));
    ASSERT_TRUE(current.waitFor(Action::project));
    EXPECT_EQ(old.first(Action::project)->value("mode").toLongLong(), 0);
    EXPECT_EQ(current.first(Action::project)->value("mode").toLongLong(), 4);
}

TEST_F(WebHookFixture, TheDenyListComesFirstAndAnUnknownMacWaitsOnce)
{
    const auto hook = startHook();
    // The same identity stands in both lists, and the refusal wins: the link is closed without a
    // reply.
    list("both", true);
    list("both", false);
    list("denied", false);
    TestPeer& both = mac(*hook, "both");
    TestPeer& denied = mac(*hook, "denied");
    ASSERT_TRUE(both.waitUntilClosed());
    ASSERT_TRUE(denied.waitUntilClosed());
    EXPECT_TRUE(logged().contains("Black listed device with ID both tried connecting, declined access!"));
    EXPECT_FALSE(both.first(Action::authenticate));

    // Unknown: waits for the analyst, once per identity and name; without an identity it stays unanswered.
    mac(*hook, "new-mac");
    // The same identity and name again: a second link, but no second entry among those waiting.
    mac(*hook, "new-mac");
    peers.push_back(std::make_unique<TestPeer>(*hook->port()));
    peers.back()->authenticate(QStringLiteral("Nameless"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return hook->readIncomingConnections().size() == 1; }));
    // The count of 1 is reached with the first Mac; the pause gives the repeat and the nameless
    // one time to add an entry if they were going to.
    settle();
    EXPECT_EQ(hook->readIncomingConnections().size(), 1u);
    EXPECT_EQ(hook->readIncomingConnections().front().deviceType, RemoteClientDeviceType::WebHook);
    // Without an identity the Mac is neither listed nor refused, so its link stays open.
    EXPECT_FALSE(peers.back()->closed());
}

TEST_F(WebHookFixture, AMacAcceptedEarlierInThisRunIsAnsweredByTheWebHookOnReconnection)
{
    const auto hook = startHook();
    TestPeer& first = mac(*hook, "mac-b");
    ASSERT_TRUE(waitUntil([&] { return hook->readIncomingConnections().size() == 1; }));
    const auto waiting = hook->readIncomingConnections().front();
    // Accepts the waiting Mac directly and writes nothing to the lists, so the later reconnection
    // can rest only on what the hook remembers from this run.
    hook->sendAuthentication(waiting.connection.lock(), waiting.displayName, waiting.deviceID);
    hook->removeIncomingConnection(waiting);
    ASSERT_TRUE(first.waitFor(Action::authenticate));
    // Drops the link at once, so that the same Mac has to connect and identify itself again.
    first.socket.abort();

    TestPeer& again = mac(*hook, "mac-b");
    ASSERT_TRUE(again.waitFor(Action::authenticate));
    const QVariantMap reply = *again.first(Action::authenticate);
    EXPECT_TRUE(reply.contains("hostName") && reply.contains("availableIPs"));
    EXPECT_FALSE(reply.contains("security")) << "the web hook's own reply, not the companion apps'";
    EXPECT_TRUE(logged().contains("Auto reconnect: mac-b"));
}

TEST_F(WebHookFixture, AnAllowedMacIsLetInUnaskedOnlyFromAnAddressItWasAcceptedFrom)
{
    const auto hook = startHook();
    list("mac-b", true);
    TestPeer& copy = mac(*hook, "mac-b", {}, QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(waitUntil([&] { return hook->readIncomingConnections().size() == 1; }));
    EXPECT_EQ(hook->readIncomingConnections().front().address, QStringLiteral("127.0.0.2"));
    // The same identity from the listed address is answered, even while the other link is waiting.
    TestPeer& own = mac(*hook, "mac-b");
    ASSERT_TRUE(own.waitFor(Action::authenticate));
    spinEventLoop(200); // for what must not arrive
    EXPECT_FALSE(copy.first(Action::authenticate));
}

TEST_F(WebHookFixture, ThePopoverAsksAboutWaitingMacsOneAfterAnotherAndItsAnswersExtendTheLists)
{
    const auto hook = startHook();
    int asked = 0;
    // Delivered on the posting thread, so the counter has already changed when the call that
    // posted returns.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::remoteIncomingClients), nullptr, NotificationCenter::Delivery::PostingThread,
        [&](const Notification&) { ++asked; });
    TestPeer& first = mac(*hook, "mac-1");
    TestPeer& second = mac(*hook, "mac-2");
    TestPeer& third = mac(*hook, "mac-3");
    ASSERT_TRUE(waitUntil([&] { return hook->readIncomingConnections().size() == 3; }));
    // One notification for each Mac that starts to wait.
    EXPECT_EQ(asked, 3);

    // Takes the Mac at the front of the queue each time, so the three answers go to mac-1, mac-2
    // and mac-3 in the order they connected. The popover has to know its client before viewDidLoad
    // and the answer.
    const auto answer = [&](RemoteServerIncomingConnectionPopOver::Answer reply) {
        auto* popover = RemoteServerIncomingConnectionPopOver::forWebHook(hook);
        popover->client = hook->readIncomingConnections().front();
        popover->viewDidLoad();
        popover->answer(reply);
    };
    answer(RemoteServerIncomingConnectionPopOver::Answer::always);
    ASSERT_TRUE(first.waitFor(Action::authenticate));
    EXPECT_EQ(asked, 4) << "the next Mac is asked about";
    answer(RemoteServerIncomingConnectionPopOver::Answer::never);
    ASSERT_TRUE(second.waitUntilClosed());
    // Three arrivals and two notices for the next in line make 5. The last answer empties the
    // queue and adds none.
    EXPECT_EQ(asked, 5);
    answer(RemoteServerIncomingConnectionPopOver::Answer::no);
    ASSERT_TRUE(third.waitUntilClosed());
    EXPECT_EQ(asked, 5) << "nobody waits any more";
    // The observer refers to a local counter, so it has to be removed before the test ends.
    NotificationCenter::defaultCenter().removeObserver(token);
    // Always and Never each leave one entry in their list, while a plain No refuses mac-3 this
    // time and records nothing.
    ASSERT_EQ(WebHookWhiteBlackList::items(true)->size(), 1u);
    ASSERT_EQ(WebHookWhiteBlackList::items(false)->size(), 1u);
    EXPECT_FALSE(WebHookWhiteBlackList::item(true, "mac-3") || WebHookWhiteBlackList::item(false, "mac-3"));

    // Always: answered at once next time; Never: closed at once.
    TestPeer& again = mac(*hook, "mac-1");
    TestPeer& refused = mac(*hook, "mac-2");
    ASSERT_TRUE(again.waitFor(Action::authenticate));
    ASSERT_TRUE(refused.waitUntilClosed());
    EXPECT_TRUE(logged().contains("White listed device with ID mac-1 tried connecting, granted access!"));
    // Both were decided from the lists, so neither was put in the queue again.
    EXPECT_TRUE(hook->readIncomingConnections().empty());
}
