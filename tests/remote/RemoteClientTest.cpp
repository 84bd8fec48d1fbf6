/*
 * Checks how the remote client orders, applies and refuses what the project's sender tells it.
 * Incoming messages are handed straight to the client's handler, so their effect can be checked on
 * the next line, while outgoing ones cross a real local socket and have to be waited for. What the
 * client passes on to the project is noted as short strings in one list, which shows both content
 * and order. Time comes from a number the tests move by hand, so gaps and capture starts need no
 * real waiting.
 */
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"
#include "tests/common/TestSupport.h"

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

using Action = RemoteConnectionAction;

// The project's side as the client sees it: what it was handed, in order.
class RecordingDelegate : public QObject, public RemoteClientViewDelegate {
public:
    QObject* hostObject() override { return this; }
    void startRemoteCapture() override { calls << QStringLiteral("start"); }
    void pauseRemoteCapture(RemoteClient&) override { calls << QStringLiteral("pause"); }
    void addRemoteHighlight(RemoteHighlight highlight) override
    {
        // Starts are whole numbers in these tests, and arg() prints 6.0 as "6", which is the form
        // the expected lists use.
        calls << QStringLiteral("add %1 %2").arg(highlight.name).arg(highlight.start);
    }
    void editRemoteHighlight(RemoteHighlight before, RemoteHighlight after) override
    {
        calls << QStringLiteral("edit %1 %2").arg(before.start).arg(after.start);
    }
    void deleteRemoteHighlight(RemoteHighlight highlight) override { calls << QStringLiteral("delete %1").arg(highlight.start); }
    void applyRemoteRowEdit(const QString& oldName, const QString& newName, const QColor& color) override
    {
        // QColor::name() gives lower-case "#rrggbb", so a colour sent as "00FF00" is noted as
        // "#00ff00".
        calls << QStringLiteral("row %1 %2 %3").arg(oldName, newName, color.name());
    }
    void deleteRemoteRow(const QString& name) override { calls << QStringLiteral("remove row %1").arg(name); }
    void addRemoteHighlights(std::vector<RemoteHighlight> highlights) override
    {
        // Only the end times are noted, in the order handed over, which is enough to see how the
        // client sorted a snapshot.
        QStringList ends;
        for (const auto& each : highlights)
            ends << QString::number(each.end);
        calls << QStringLiteral("snapshot ") + ends.join(QLatin1Char(','));
    }
    QStringList calls;
};

RemoteHighlight wireHighlight(const QString& name, double start, double end)
{
    RemoteHighlight made;
    made.name = name;
    made.color = Qt::red;
    made.start = start;
    made.end = end;
    return made;
}

// A client linked to a web hook stand-in on 127.0.0.1 that records every frame the client sends, with a clock
// the test sets.
class RemoteClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record classes are registered before any highlight is encoded or decoded by a test.
        // Port 0 lets the system choose a free port, which is read back below for the client's
        // connection.
        registerRemoteRecordClasses();
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this] {
            socket = listener.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] {
                // One read may hold several frames or part of one, so the reader is a member and
                // keeps its state between reads. Results without a message are skipped.
                for (auto& result : reader.append(socket->readAll())) {
                    if (result.message)
                        sent.push_back(std::move(*result.message));
                }
            });
        });
        // The clock reads nowMs at each call, so a test moves the client's time by changing that
        // member.
        client = RemoteClient::create([this] { return nowMs; });
        client->setDelegate(&delegate);
        client->setConnection(RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), listener.serverPort()));
        client->connect();
        // The client opens by asking to be authenticated. Waiting for that request makes sure the
        // link is up before a test starts counting sent messages.
        ASSERT_TRUE(waitUntil([&] { return count(Action::authenticate) == 1; }));
    }
    void TearDown() override
    {
        client->disconnect();
        // Lets the events of the closed link run while the listener, the reader and the delegate
        // still exist.
        spinEventLoop(20);
    }
    int count(Action action) const
    {
        // Counts from the start of the test, not since the last look, so an expected 2 means one
        // more than an earlier 1.
        return int(std::count_if(sent.begin(), sent.end(), [&](const RemoteMessage& each) { return each.action == action; }));
    }
    // Goes past the socket: the client handles the message before this returns, as if it had come
    // in on its present connection.
    void receive(Action action, QVariantMap payload) { client->connectionDidReceiveAction(client->connection(), action, payload); }
    void add(qint64 version, double start)
    {
        // The start doubles as a mark in the delegate's list, so two messages with the same
        // version can be told apart by it.
        receive(Action::highlightAdd,
            { { "version", version }, { "highlight", ArchivedRemoteHighlight::toVariant(wireHighlight("Goal", start, start + 5)) } });
    }
    // The snapshot request goes out over the link; none arriving is waited for by the spin.
    int snapshotRequests()
    {
        spinEventLoop(50);
        return count(Action::highlights);
    }

    QTcpServer listener;
    // Owned by the listener as its child, so it is not deleted here.
    QTcpSocket* socket = nullptr;
    RemoteFrameReader reader;
    std::vector<RemoteMessage> sent;
    // In milliseconds, while capture times on the wire are in seconds: this is 20,000 s.
    qint64 nowMs = 20'000'000;
    RecordingDelegate delegate;
    std::shared_ptr<RemoteClient> client;
};

} // namespace

TEST_F(RemoteClientTest, TheAuthenticationReplyTakesTheSendersCaptureStartOnThisClock)
{
    const auto& connection = client->connection();
    EXPECT_FALSE(connection->displayName.value_or(QString()).isEmpty());
    EXPECT_FALSE(connection->deviceID.value_or(QString()).isEmpty());
    client->connectionDidAuthenticate(connection,
        { { "sharedSecret", QStringLiteral("s3cr3t") }, { "captureStart", 10'000.0 }, { "currentTime", 10'060.0 },
            { "availableIPs", QStringList { "10.0.0.2", "127.0.0.1" } } });
    ASSERT_TRUE(client->captureStart());
    // The sender's capture had run for 10,060 - 10,000 = 60 s when it replied. Taken from this
    // clock's 20,000 s, that gives 19,940, so the two clocks need not agree.
    EXPECT_DOUBLE_EQ(*client->captureStart(), 19'940.0) << "10,000 / 10,060 / 20,000";
    EXPECT_EQ(connection->sharedSecret, std::optional<QString>(QStringLiteral("s3cr3t")));
    EXPECT_EQ(connection->status(), RemoteConnectionStatus::connected);
    EXPECT_EQ(client->availableIPs(), (QStringList { "10.0.0.2", "127.0.0.1" }));
    ASSERT_TRUE(waitUntil([&] { return count(Action::connected) == 1; }));
    // The wait above ended on this message, so it is the last one sent.
    EXPECT_EQ(sent.back().payload.value("connected"), QVariant(true));

    // Without capture times the start stays; without a secret the link ends in error.
    client->connectionDidAuthenticate(connection, { { "sharedSecret", QStringLiteral("again") } });
    EXPECT_DOUBLE_EQ(*client->captureStart(), 19'940.0);
    client->connectionDidAuthenticate(connection, { { "captureStart", 1.0 }, { "currentTime", 2.0 } });
    EXPECT_EQ(connection->status(), RemoteConnectionStatus::error);
    EXPECT_EQ(connection->errorCode(), std::optional(RemoteConnectionErrorCode::UnableToConnect));
}

TEST_F(RemoteClientTest, CaptureTimesThatAreNotFiniteCloseTheLink)
{
    // The last pair is finite, but this Mac's capture start taken from it is not.
    const std::pair<double, double> pairs[] = { { qInf(), 1.0 }, { 1.0, qQNaN() }, { 1.7e308, -1.7e308 } };
    for (const auto& [start, current] : pairs) {
        SCOPED_TRACE(start);
        // The pair before closed its link, so each round needs a fresh connection to show that its
        // own values close it. The test does not call connect() on it.
        client->setConnection(RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), 9));
        client->connectionDidAuthenticate(client->connection(),
            { { "sharedSecret", QStringLiteral("s") }, { "captureStart", start }, { "currentTime", current } });
        EXPECT_EQ(client->connection()->status(), RemoteConnectionStatus::disconnected);
        EXPECT_FALSE(client->captureStart());
    }
}

TEST_F(RemoteClientTest, MessageNumbersBeyondTheCountableRangeCloseTheLink)
{
    const qint64 top = RemoteClient::maximumVersion;
    receive(Action::highlights,
        { { "version", top }, { "captureStart", 1.0 }, { "currentTime", 1.0 }, { "highlights", QVariantList() } });
    EXPECT_EQ(client->version(), top) << "the largest is still taken";
    // One past the limit on either side, the ends of the 64-bit types, and a double. The largest
    // quint64 would turn into -1 if it were simply cast to qint64, so the range has to be checked
    // before the conversion.
    const QVariant refused[] = { QVariant(top + 1), QVariant(std::numeric_limits<qint64>::max()), QVariant(-top - 1),
        QVariant(std::numeric_limits<quint64>::max()), QVariant(1e16) };
    for (const QVariant& number : refused) {
        SCOPED_TRACE(number.toString().toStdString());
        client->setConnection(RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), 9));
        receive(Action::highlights,
            { { "version", number }, { "captureStart", 1.0 }, { "currentTime", 1.0 },
                { "highlights", QVariantList() } });
        EXPECT_EQ(client->connection()->status(), RemoteConnectionStatus::disconnected);
        // A refused number must leave the version alone, and a new connection by itself does not
        // reset it either.
        EXPECT_EQ(client->version(), top);
    }
}

TEST_F(RemoteClientTest, MessagesAreAppliedInTheSendersOrder)
{
    add(1, 1);
    add(2, 2);
    add(3, 3);
    add(4, 4);
    add(5, 5);
    ASSERT_EQ(client->version(), 5);
    // The five messages in sequence only bring the client to version 5; clearing the list leaves
    // the checks below with what comes after.
    delegate.calls.clear();
    // With the version at 5, message 7 is held until 6 is there. Applying 6 then releases it, so
    // one call makes two entries and moves the version to 7.
    add(7, 7);
    EXPECT_TRUE(delegate.calls.isEmpty()) << "7 waits";
    EXPECT_EQ(client->futureActionCount(), 1u);
    add(6, 6);
    EXPECT_EQ(delegate.calls, (QStringList { "add Goal 6", "add Goal 7" }));
    EXPECT_EQ(client->version(), 7);
    // Older is dropped, the same number is applied again, no number is applied at once.
    add(3, 3);
    // The start of 70 shows that this second 7 was applied, as the first one is noted as 7. The
    // late 3 leaves no entry at all.
    add(7, 70);
    receive(Action::rowDelete, { { "row", QStringLiteral("Shot") } });
    EXPECT_EQ(delegate.calls.mid(2), (QStringList { "add Goal 70", "remove row Shot" }));
    EXPECT_EQ(snapshotRequests(), 0) << "a gap after the start asks for nothing at once";
}

TEST_F(RemoteClientTest, AGapAtTheStartAsksForTheSnapshotOnce)
{
    // The client has seen nothing yet, so a first number of 57 means that earlier messages were
    // missed and waiting would not bring them. The 59 arrives while the snapshot is already asked
    // for and must not ask again.
    add(57, 1);
    add(59, 3);
    EXPECT_EQ(snapshotRequests(), 1);
    EXPECT_TRUE(client->waitingForVersionUpdate());
    EXPECT_TRUE(delegate.calls.isEmpty());
    // Authenticating in the middle of the wait must not throw away the held 59, which is still
    // needed at the end.
    client->connectionDidAuthenticate(client->connection(), { { "sharedSecret", QStringLiteral("s") } });
    receive(Action::highlights,
        { { "version", qint64(57) }, { "captureStart", 1.0 }, { "currentTime", 2.0 },
            { "highlights", ArchivedRemoteHighlight::toVariant(std::vector { wireHighlight("A", 0, 4), wireHighlight("B", 1, 9),
                                wireHighlight("C", 2, 4) }) } });
    EXPECT_EQ(client->version(), 57);
    EXPECT_FALSE(client->waitingForVersionUpdate());
    // The ends arrive as 4, 9, 4. The list has no separate entry for message 57, because the
    // snapshot of version 57 already covers it.
    EXPECT_EQ(delegate.calls, (QStringList { "snapshot 9,4,4" })) << "latest end first, stable";
    add(58, 2);
    EXPECT_EQ(client->version(), 59) << "58, then the waiting 59";
    EXPECT_EQ(client->futureActionCount(), 0u);
    EXPECT_EQ(snapshotRequests(), 1);
}

TEST_F(RemoteClientTest, AGapThatStaysOpenAsksAgainAndAnErrorResets)
{
    add(1, 1);
    add(3, 3);
    // One millisecond short of the limit nothing is asked; the next millisecond reaches it, and
    // reaching it is enough.
    nowMs += RemoteClient::gapTimeoutMs - 1;
    client->checkGap();
    EXPECT_EQ(snapshotRequests(), 0);
    nowMs += 1;
    client->checkGap();
    EXPECT_EQ(snapshotRequests(), 1) << "5 s with 2 missing";
    // Giving up on the gap drops the held 3 and goes back to version 0, so the snapshot's own
    // number sets where counting goes on.
    EXPECT_EQ(client->version(), 0);
    EXPECT_EQ(client->futureActionCount(), 0u);

    // Bounded: the thousand-and-first waiting message starts the sequence again.
    receive(Action::highlights, { { "version", qint64(10) }, { "captureStart", 1.0 }, { "currentTime", 1.0 },
                                    { "highlights", QVariantList() } });
    ASSERT_EQ(client->version(), 10);
    // Starting at 12 leaves 11 missing after version 10, so none of these can be applied and they
    // fill the queue to its limit. The message after the loop is one too many: it empties the
    // queue and sends the second request.
    for (qint64 v = 12; v < 12 + qint64(RemoteClient::maximumFutureActions); ++v)
        add(v, 1);
    EXPECT_EQ(client->futureActionCount(), RemoteClient::maximumFutureActions);
    add(5000, 1);
    EXPECT_EQ(client->futureActionCount(), 0u);
    EXPECT_EQ(snapshotRequests(), 2);

    add(1, 1);
    add(5, 5);
    // A link that is coming back may still deliver the missing messages, so the held 5 is kept. An
    // error ends that hope, and both the version and the queue are cleared.
    client->connectionStatusDidChange(client->connection(), RemoteConnectionStatus::reconnecting);
    EXPECT_EQ(client->futureActionCount(), 1u);
    client->connectionStatusDidChange(client->connection(), RemoteConnectionStatus::error);
    EXPECT_EQ(client->version(), 0);
    EXPECT_EQ(client->futureActionCount(), 0u);
}

TEST_F(RemoteClientTest, EachActionReachesTheProjectOnlyWhenWellFormed)
{
    const QVariant goal = ArchivedRemoteHighlight::toVariant(wireHighlight("Goal", 3, 8));
    // None of the messages up to the last one carries a version, so each is handled at once,
    // without any ordering. This null highlight, the edit without a new highlight and the colour
    // "GG0000", which is not hexadecimal, must reach the project as nothing.
    receive(Action::highlightAdd, { { "highlight", QVariant::fromValue(nullptr) } });
    receive(Action::highlightEdit, { { "highlight", goal } });
    receive(Action::highlightEdit, { { "highlight", goal }, { "newHighlight", goal } });
    receive(Action::highlightDelete, { { "highlight", goal } });
    receive(Action::rowEdit, { { "row", "Goal" }, { "name", "Goals" }, { "color", "GG0000" } });
    receive(Action::rowEdit, { { "row", "Goal" }, { "name", "Goals" }, { "color", "00FF00" } });
    receive(Action::startCapture, { { "captureStart", 100.0 }, { "currentTime", 100.0 } });
    EXPECT_TRUE(client->captureStart());
    // The project is still told to start, hence two "start" entries in the list below, but the old
    // capture start must not live on for a new capture whose time is unknown.
    receive(Action::startCapture, {});
    EXPECT_FALSE(client->captureStart()) << "a start without times clears it";
    receive(Action::pauseCapture, {});
    receive(Action::highlights, { { "highlights", QVariantList { goal } } }); // no capture times
    // Comparing the whole list also proves the refusals: a malformed message that got through
    // would show as an extra entry.
    EXPECT_EQ(delegate.calls,
        (QStringList { "edit 3 3", "delete 3", "row Goal Goals #00ff00", "start", "start", "pause" }));
    // A version that is not a number closes the link.
    receive(Action::highlightAdd, { { "version", qQNaN() }, { "highlight", goal } });
    EXPECT_EQ(client->connection()->status(), RemoteConnectionStatus::disconnected);
}
