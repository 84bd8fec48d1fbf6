/*
 * Times how long a large report takes to reach ten simulated devices and how long the main loop is
 * held up meanwhile. The project struct brings up the database, server, devices and panel in that
 * order, each step pumping the event loop until the one before it has taken effect. A timed send
 * raises the number of large frames awaited, issues the command and pumps until each device has
 * counted that many. The device thread shares nothing but atomics with the main thread: counters,
 * the awaited number and the last arrival time. The benchmark then compares panel and broadcast
 * within each order and reports the worse ratio.
 */
#include "webserver/RemoteServer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "webserver/ui/RemoteServerView.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/CompanionDevices.h"
#include "bench/common/LoopWatch.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/RemoteServerWhiteBlackListItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>

// A 15 MiB report sent from the remote server panel to ten accepted devices on loopback, against a broadcast of a
// payload of the same size to the same ten in the same run, in both orders. The devices read on a thread of their
// own and skip the bodies of large frames unread, so that what is timed is the sender's work and the link's.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int documentSendDevices = 10;
// Must stay above the large-frame limit below, since arrivals are counted by large frames; a
// smaller report would be decoded as a message and the sends would run into their timeout.
constexpr qsizetype documentSendBytes = 15 * 1024 * 1024;
// Frames longer than this are counted, not decoded.
constexpr quint32 documentSendLargeFrame = 1024 * 1024;

// The sockets and their buffers belong to the device thread. The main thread reads results through
// the atomics and must not touch m_devices.
class DocumentSendDevices : CompanionDeviceThread {
public:
    explicit DocumentSendDevices(quint16 port)
    {
        onThread([this, port] { open(port); });
    }
    ~DocumentSendDevices()
    {
        // A socket has to be destroyed on the thread it lives on, so the array is emptied there
        // and not by the member's own destructor.
        onThread([this] { m_devices = {}; });
    }
    int confirmed() const { return m_confirmed.load(); }
    // How many devices have `count` large frames or more.
    int withLarge(int count) const
    {
        int found = 0;
        // Each comparison adds 0 or 1. The counters run on from send to send, so with counts of 3,
        // 3 and 2 two devices have reached 3.
        for (const auto& each : m_large)
            found += each.load() >= count;
        return found;
    }
    // The time is kept as a bare tick count so that it fits an atomic. It means nothing before the
    // first large frame.
    Clock::time_point lastArrival() const { return Clock::time_point(Clock::duration(m_last.load())); }
    // Set before the send starts, because large() compares against it when a frame completes.
    void await(int count) { m_awaited = count; }

private:
    struct Device {
        std::unique_ptr<QTcpSocket> socket;
        // Bytes not yet consumed, beginning at a frame boundary.
        QByteArray pending;
        // What is still to come of a large frame. While it is above zero, pending is empty.
        qint64 skipping = 0;
    };
    void open(quint16 port)
    {
        for (int index = 0; index < documentSendDevices; ++index) {
            auto& device = m_devices[std::size_t(index)];
            // In place before connecting, because the callback finds its device through this
            // array.
            device = std::make_unique<Device>();
            device->socket = connectDevice(
                port, index, QStringLiteral("Tablet"), QStringLiteral("tablet"), [this, index] { read(index); });
        }
    }
    void read(int index)
    {
        auto& device = *m_devices[std::size_t(index)];
        const QByteArray bytes = device.socket->readAll();
        qsizetype at = 0;
        // The end of a large frame and the start of the next can share one read: with 60,000 bytes
        // to skip and 100,000 received, the frame is counted and the other 40,000 go on to be
        // parsed.
        if (device.skipping > 0) {
            const qsizetype taken = qsizetype(std::min<qint64>(device.skipping, bytes.size()));
            device.skipping -= taken;
            at = taken;
            if (device.skipping == 0)
                large(index);
        }
        if (at >= bytes.size())
            return;
        device.pending.append(bytes.constData() + at, bytes.size() - at);
        while (device.pending.size() >= RemoteFrame::headerLength) {
            const quint32 length = qFromLittleEndian<quint32>(device.pending.constData());
            // Widened to 64 bits before adding, as a length near the 32-bit limit would wrap
            // around.
            const qint64 frame = qint64(length) + RemoteFrame::overheadLength;
            // The part received so far is dropped and the rest skipped as it comes, so a 15 MiB
            // body is never gathered in memory. A large frame that is already complete falls
            // through and is counted below.
            if (length > documentSendLargeFrame && device.pending.size() < frame) {
                device.skipping = frame - device.pending.size();
                device.pending.clear();
                return;
            }
            if (device.pending.size() < frame)
                return;
            if (length > documentSendLargeFrame)
                large(index);
            else
                small(device, device.pending.mid(RemoteFrame::headerLength, length));
            device.pending.remove(0, frame);
        }
    }
    // Plays the device's half of the handshake. The setup takes ten highlights messages as ten
    // accepted devices, so it relies on one for each device.
    void small(Device& device, const QByteArray& archive)
    {
        const auto message = RemoteFrame::handlePayload(archive);
        if (!message)
            return;
        if (message->action == RemoteConnectionAction::authenticate)
            device.socket->write(RemoteFrame::encode(RemoteConnectionAction::connected, { { "connected", true } }));
        else if (message->action == RemoteConnectionAction::highlights && ++m_confirmed == documentSendDevices)
            wakeMain();
    }
    void large(int index)
    {
        // Stored before the counter goes up: once the main thread sees the tenth count, the time
        // of that arrival is already there to read.
        m_last.store(Clock::now().time_since_epoch().count());
        const int count = ++m_large[std::size_t(index)];
        // The device that completes the set does the waking: with 3 awaited and nine devices at 3,
        // the tenth one's third frame makes withLarge(3) equal 10.
        if (count >= m_awaited.load() && withLarge(count) == documentSendDevices)
            wakeMain();
    }

    std::array<std::unique_ptr<Device>, documentSendDevices> m_devices;
    std::array<std::atomic<int>, documentSendDevices> m_large {};
    std::atomic<int> m_confirmed = 0;
    std::atomic<int> m_awaited = 0;
    std::atomic<Clock::rep> m_last = 0;
};

// Gives up after 120 seconds. The condition is evaluated once more at the end, so the result is
// its present state; it must be cheap and free of side effects, as it runs on each pass.
template <typename Condition> bool documentSendPump(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return condition();
}

struct DocumentSendProject {
    DocumentSendProject()
    {
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(home.path(), 0);
        CoreDataController::setShared(database);
        // The entries are stored before the server starts, so they exist when the devices connect.
        for (int index = 0; index < documentSendDevices; ++index) {
            RemoteServerWhiteBlackListItem item { 0, QStringLiteral("Tablet %1").arg(index),
                QStringLiteral("tablet-%1").arg(index), QStringLiteral("View & Highlight"), true,
                { QStringLiteral("127.0.0.1") } };
            database->insert(item);
        }
        // A report's bytes are compressed already: random bytes, as hard to frame as they are.
        report.resize(documentSendBytes);
        // A fixed seed gives the same bytes in each run.
        QRandomGenerator generator(141);
        // Filled by 4-byte words: 15,728,640 bytes are 3,932,160 words with nothing left over. A
        // size not divisible by 4 would leave its last bytes unset.
        generator.fillRange(reinterpret_cast<quint32*>(report.data()), report.size() / qsizetype(sizeof(quint32)));
        path = QDir(home.path()).filePath(QStringLiteral("Match analysis.Qorlreport"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(report);
        server = RemoteServer::start(QStringLiteral("Final"), &document, &web);
        documentSendPump([&] { return server->status() == RemoteServerStatus::connected; });
        document.remoteDispatch()->setRemoteServer(server);
        devices = std::make_unique<DocumentSendDevices>(*server->port());
        documentSendPump([&] { return devices->confirmed() == documentSendDevices; });
        panel.document = &document;
        panel.remoteServer = server;
        panel.setStatus();
        documentSendPump([&] { return panel.connectedDevicesTableView()->rowCount() == documentSendDevices; });
    }
    ~DocumentSendProject()
    {
        // The devices hang up first, then the server stops and the document lets go of it. The
        // passes that follow handle events these steps queued, and events queued by those, while
        // the document and panel still exist.
        devices.reset();
        server->stop();
        document.remoteDispatch()->setRemoteServer(nullptr);
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        CoreDataController::setShared(nullptr);
    }
    bool ready() const
    {
        // The waits in the constructor can time out without saying so, so their outcomes are
        // tested again here.
        return devices->confirmed() == documentSendDevices
            && panel.connectedDevicesTableView()->rowCount() == documentSendDevices;
    }

    struct Run {
        // Stays negative when the report did not arrive in time.
        double seconds = -1;
        LoopWatch::Turn longest;
    };
    // From the command until the tenth device has the whole frame.
    Run timed(bool fromPanel)
    {
        // Relies on each send bringing each device exactly one large frame. The two warm-up sends
        // count too, so the first measured one waits for 3.
        const int wanted = ++sent;
        devices->await(wanted);
        LoopWatch watch;
        // The broadcast has no completion callback, so it counts as done from the start.
        bool done = !fromPanel;
        const auto start = Clock::now();
        watch.start();
        if (fromPanel)
            panel.sendFile(path, [&] { done = true; });
        else
            server->broadcast(int(remoteConnectionActionCode(RemoteConnectionAction::report)),
                { { QStringLiteral("name"), QStringLiteral("Match analysis") }, { QStringLiteral("report"), report } });
        const bool arrived
            = documentSendPump([&] { return done && devices->withLarge(wanted) == documentSendDevices; });
        watch.stop();
        Run run;
        // Taken from the device thread's own timestamp, so neither the delay until the pump
        // notices nor the panel's completion callback is included.
        if (arrived)
            run.seconds = std::chrono::duration<double>(devices->lastArrival() - start).count();
        run.longest = watch.longest();
        return run;
    }

    // Declared first and so destroyed last: the folder outlives the database and the document. The
    // panel, which keeps a pointer to the document, is declared after it and goes before it.
    QTemporaryDir home;
    std::shared_ptr<CoreDataController> database;
    ProjectDocument document;
    WebServer web { StreamStores::create() };
    std::shared_ptr<RemoteServer> server;
    std::unique_ptr<DocumentSendDevices> devices;
    RemoteServerView panel;
    QByteArray report;
    QString path;
    int sent = 0;
};

void BM_ReportToTenDevices(benchmark::State& state)
{
    DocumentSendProject project;
    if (!project.ready()) {
        state.SkipWithError("the ten devices were not accepted");
        return;
    }
    // Once each way first, unmeasured: the file in the page cache, the sockets' buffers grown.
    project.timed(true);
    project.timed(false);
    double panelFirst = 0;
    double broadcastSecond = 0;
    double broadcastFirst = 0;
    double panelSecond = 0;
    LoopWatch::Turn longest;
    for (auto _ : state) {
        // Both orders in every iteration: the panel's send then the broadcast, and the other way round.
        const auto a = project.timed(true);
        const auto b = project.timed(false);
        const auto c = project.timed(false);
        const auto d = project.timed(true);
        if (a.seconds < 0 || b.seconds < 0 || c.seconds < 0 || d.seconds < 0) {
            state.SkipWithError("a device did not get the whole report");
            return;
        }
        panelFirst += a.seconds;
        broadcastSecond += b.seconds;
        broadcastFirst += c.seconds;
        panelSecond += d.seconds;
        // Just the panel's two sends are searched. Turns rank by wall time less waiting: 60 ms
        // with 20 waited loses to 45 ms with none.
        for (const auto& turn : { a.longest, d.longest }) {
            if (turn.wallMs - turn.waitMs > longest.wallMs - longest.waitMs)
                longest = turn;
        }
        // The two panel sends together make the reported time; the broadcasts appear in the
        // counters alone.
        state.SetIterationTime(a.seconds + d.seconds);
    }
    // Each ratio pairs neighbouring sends, so the worse order has to meet the goal: 0.30 s against
    // 0.25 s is 1.2, 0.28 s against 0.20 s is 1.4, and 1.4 is reported.
    const double worse = std::max(panelFirst / broadcastSecond, panelSecond / broadcastFirst);
    const double runs = double(state.iterations());
    // Each sum holds one send per iteration, so the two together are divided by twice the
    // iterations, here 20.
    state.counters["panel_ms"] = (panelFirst + panelSecond) * 1e3 / (2 * runs);
    state.counters["broadcast_ms"] = (broadcastFirst + broadcastSecond) * 1e3 / (2 * runs);
    state.counters["panel_first_ratio"] = panelFirst / broadcastSecond;
    state.counters["broadcast_first_ratio"] = panelSecond / broadcastFirst;
    // The turn as the application makes it: its own work and what it slept on, not the time it stood ready for a
    // core that the loaded machine gave elsewhere.
    const double made = longest.wallMs - longest.waitMs;
    // The counter shows the full wall time, while the goal uses it less the waiting: 55 ms with 15
    // waited gives 40 / 50 = 0.8.
    state.counters["longest_turn_ms"] = longest.wallMs;
    state.counters["longest_turn_cpu_ms"] = longest.cpuMs;
    reportGoal(state, "A 15 MiB report sent from the panel to 10 devices: longest main-loop turn / 50 ms", "50 ms",
        made / 50.0, 1.0);
    reportGoal(state, "A 15 MiB report sent from the panel to 10 devices, time",
        "a broadcast of the same size to them", worse, 1.5);
    state.SetLabel("15 MiB to ten devices, per two sends");
}
BENCHMARK(BM_ReportToTenDevices)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
