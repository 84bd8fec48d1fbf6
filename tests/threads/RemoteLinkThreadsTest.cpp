#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"

#include "platform/Dispatch.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace {

// What each client received, by its connection, on the main thread.
class Received : public RemoteConnectionDelegate {
public:
    void connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>&, const QVariantMap&) override { }
    void connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status) override
    {
        if (status == RemoteConnectionStatus::disconnected)
            ++ended[connection.get()];
    }
    void connectionDidReceiveAction(
        const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction, const QVariantMap& payload) override
    {
        numbers[connection.get()].push_back(payload.value("n").toLongLong());
    }
    std::map<const RemoteConnection*, std::vector<qint64>> numbers;
    std::map<const RemoteConnection*, int> ended;
};

} // namespace

// The sockets live on the network thread while the main thread hands it broadcasts, reads what the peers send and
// closes links with frames still queued: each client gets the frames in the order they were sent, those cut off
// get a prefix of them, and nothing is touched after its link is gone.
TEST(RemoteLinkThreads, broadcastsAndClosesRaceTheSocketsThread)
{
    registerRemoteRecordClasses();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    std::vector<std::shared_ptr<RemoteConnection>> served;
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection())
            served.push_back(RemoteConnection::initWithSocket(socket, std::nullopt));
    });
    constexpr int clientCount = 4;
    const auto received = std::make_shared<Received>();
    std::vector<std::shared_ptr<RemoteConnection>> clients;
    for (int index = 0; index < clientCount; ++index) {
        auto client = RemoteConnection::initWithHost("127.0.0.1", listener.serverPort());
        client->displayName = QStringLiteral("Device %1").arg(index);
        client->deviceID = QStringLiteral("device-%1").arg(index);
        client->setDelegate(received);
        client->connect();
        clients.push_back(std::move(client));
    }
    ASSERT_TRUE(waitUntil([&] {
        return served.size() == std::size_t(clientCount)
            && std::all_of(served.begin(), served.end(), [](const auto& each) { return each->didConnect(); });
    }));
    for (const auto& each : served)
        each->setStatus(RemoteConnectionStatus::connected);

    constexpr int messages = 300;
    const QString filler(2'000, QLatin1Char('x'));
    for (int number = 0; number < messages; ++number) {
        std::vector<RemoteConnection::Outgoing> outgoing;
        for (const auto& each : served)
            outgoing.push_back({ each, { { "n", qint64(number) }, { "notification", filler } } });
        RemoteConnection::sendEach(RemoteConnectionAction::notification, outgoing);
        if (number == messages / 2) {
            // Two links go with frames queued behind them, and the second is dropped at once.
            served[0]->close();
            served[1]->close();
            served.erase(served.begin() + 1);
        }
        if (number % 20 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] {
        int complete = 0;
        for (const auto& client : clients)
            complete += received->numbers[client.get()].size() == std::size_t(messages);
        int ended = 0;
        for (int index = 0; index < 2; ++index)
            ended += received->ended[clients[std::size_t(index)].get()];
        return complete == clientCount - 2 && ended == 2;
    }));
    for (const auto& client : clients) {
        const auto& numbers = received->numbers[client.get()];
        for (std::size_t index = 0; index < numbers.size(); ++index)
            ASSERT_EQ(numbers[index], qint64(index));
    }
    for (const auto& each : served)
        each->close();
    for (const auto& client : clients)
        client->close();
    bool drained = false;
    runOnMain([&] { drained = true; });
    EXPECT_TRUE(waitUntil([&] { return drained; }));
    served.clear();
    clients.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
