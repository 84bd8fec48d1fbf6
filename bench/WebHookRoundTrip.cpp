/*
 * Builds two projects in one process, joins them by a web hook and its client, and times single
 * tags and single checks from the sending side to the receiving side. Link sets up and takes down
 * the whole chain, with Tap between the connection and the client to count answers. The benchmark
 * acts on the sender or the client, then polls the follower's row or Tap's count. That polling
 * also drives the work: pumpUntil and settle run this thread's event loop, so a sample includes
 * the event handling done here for both ends.
 */
#include "bench/common/BenchmarkGoal.h"
#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/SystemInformation.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// A tag on a recording capture project that reaches the timeline of a second project following its web hook on
// loopback, against a round-trip check over the same link in the same run. Both projects live in this process,
// as two Macs' would on theirs; each figure is the 99th percentile of 1,000.
namespace {

using Clock = std::chrono::steady_clock;
constexpr int samples = 1000;

// Hands the follower's link to its client and notes when a round-trip answer arrives.
class Tap : public RemoteConnectionDelegate {
public:
    explicit Tap(std::shared_ptr<RemoteClient> client)
        : m_client(std::move(client))
    {
    }
    void connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload) override
    {
        m_client->connectionDidAuthenticate(connection, payload);
    }
    void connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status) override
    {
        m_client->connectionStatusDidChange(connection, status);
    }
    void connectionDidReceiveAction(
        const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload) override
    {
        // Counted before the client handles it, yet the clock stops later: pumpUntil looks at the
        // count again only once processEvents returns.
        if (action == RemoteConnectionAction::checkRoundTrip)
            ++answers;
        m_client->connectionDidReceiveAction(connection, action, payload);
    }
    int answers = 0;

private:
    std::shared_ptr<RemoteClient> m_client;
};

// Tests the condition before the first pass, so one that already holds costs no wait. Each pass
// sleeps until an event comes, and the 60 s limit is looked at between passes. Nothing is
// returned, so a caller cannot tell a time-out from success.
template <typename Condition> void pumpUntil(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Handling one event can post another, hence several passes. None of them waits, so data still on
// its way may arrive later.
void settle()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

// Members are destroyed in reverse order: the hook's pointer goes before the server and the sender
// it was started with, and the folder, declared first, goes last.
struct Link {
    Link()
    {
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(home.path(), 0);
        CoreDataController::setShared(database);
        for (ProjectDocument* each : { &sender, &follower }) {
            each->undoManager()->setGroupsByEvent(false);
            each->setCaptureMode(true);
            each->mainVideo()->didStartRecording();
            each->mainVideo()->setMaxVideoTime(100000);
        }
        WebHookWhiteBlackListItem allowed { 0, QStringLiteral("Follower"), deviceIdentifier(), true,
            { QStringLiteral("127.0.0.1") } };
        // Stored before the hook starts and the client connects; it names this device and loopback
        // because the follower connects from this same process.
        database->insert(allowed);
        hook = WebHook::start(QStringLiteral("Final"), &sender, &web);
        sender.remoteDispatch()->setWebHook(hook);
        client = RemoteClient::create();
        follower.setRemoteClient(client);
        tap = std::make_shared<Tap>(client);
        auto connection = RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), *hook->port());
        client->setConnection(connection);
        // Set before connect, so that the tap is in place when the link authenticates.
        connection->setDelegate(tap);
        client->connect();
        pumpUntil([&] {
            const auto clients = hook->readConnectedClients();
            return !clients.empty() && clients.front()->status() == RemoteConnectionStatus::connected;
        });
        row = sender.timeline()->addRow(QStringLiteral("Press"), Qt::red, false);
        settle();
    }
    ~Link()
    {
        // The link ends first, then both projects let go of it; the events left over run while the
        // projects and the shared database still exist.
        client->disconnect();
        hook->stop();
        sender.remoteDispatch()->setWebHook(nullptr);
        follower.setRemoteClient(nullptr);
        settle();
        CoreDataController::setShared(nullptr);
    }
    // Gives 0 until the row itself has reached the follower, so it can be polled from the start.
    std::size_t placed()
    {
        const auto each = follower.timeline()->rowNamed(QStringLiteral("Press"));
        return each ? each->highlights().size() : 0;
    }

    QTemporaryDir home;
    std::shared_ptr<CoreDataController> database;
    ProjectDocument sender;
    ProjectDocument follower;
    WebServer web { StreamStores::create() };
    std::shared_ptr<WebHook> hook;
    std::shared_ptr<RemoteClient> client;
    std::shared_ptr<Tap> tap;
    std::shared_ptr<Row> row;
};

// Sorts its own copy and needs at least one value. For 1,000 values, 999 * 0.99 = 989.01 is cut to
// index 989, which leaves ten samples above the result.
double percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(double(values.size() - 1) * 0.99)];
}

// Both exchanges alternate over one link, so that load on the machine falls on both alike.
void BM_TagToFollowerAgainstRoundTrip(benchmark::State& state)
{
    Link link;
    std::vector<double> tags;
    std::vector<double> checks;
    for (auto _ : state) {
        tags.clear();
        checks.clear();
        for (int index = 0; index < samples; ++index) {
            // The web hook answers a check only after a message that said it records.
            link.hook->sendProject();
            // Runs before the clock starts, to keep the project message's handling out of the
            // check's time.
            settle();
            const int answered = link.tap->answers;
            auto start = Clock::now();
            link.client->connection()->send(RemoteConnectionAction::checkRoundTrip, {});
            pumpUntil([&] { return link.tap->answers > answered; });
            checks.push_back(std::chrono::duration<double>(Clock::now() - start).count());

            const std::size_t before = link.placed();
            // Tags never overlap: the first spans 10 to 11, the last 3007 to 3008, far below the
            // 100000 set as the maximum video time.
            const double at = 10.0 + index * 3.0;
            start = Clock::now();
            link.row->addHighlight(std::make_shared<Highlight>(link.row, at, at + 1));
            pumpUntil([&] { return link.placed() > before; });
            tags.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const double tagP99 = percentile99(tags);
        const double checkP99 = percentile99(checks);
        // Manual time makes the reported figure the percentile in seconds, not the length of the
        // whole loop: 0.002 shows as 2000 microseconds, and as 2 in the millisecond counter.
        state.SetIterationTime(tagP99);
        state.counters["tag_p99_ms"] = tagP99 * 1000;
        state.counters["roundtrip_p99_ms"] = checkP99 * 1000;
        state.counters["ratio"] = tagP99 / checkP99;
        reportGoal(state, "Web hook: tag to the follower, p99", "the same round trip of a check", tagP99 / checkP99, 3);
    }
    state.SetLabel("tag to the follower's timeline, p99 of 1,000; goal: ratio at most 3");
}
BENCHMARK(BM_TagToFollowerAgainstRoundTrip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
