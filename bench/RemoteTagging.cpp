#include "webserver/RemoteServer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "bench/common/CompanionDevices.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

// One tag on a timeline of 5,000 highlights with ten accepted devices on loopback, against the same tag with no
// server and against a ping broadcast to the same ten devices, in the same run. The devices read on a thread of
// their own, so the main thread's time is the project's and the server's alone.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int deviceCount = 10;
constexpr int rowCount = 10;
constexpr int highlightsPerRow = 500;
constexpr double spacing = 10.0;

// Ten companion apps: each reads its frames, answers the keep-alive, and notes when the last tag or marked ping
// reached it.
class Devices : CompanionDeviceThread {
public:
    explicit Devices(quint16 port)
    {
        onThread([this, port] { open(port); });
    }
    ~Devices()
    {
        onThread([this] { m_sockets = {}; });
    }
    // How many have the tag of number `tag` (counted from 1), or the ping marked `mark`.
    int withTag(int tag) const { return count(m_tags, tag); }
    int withPing(int mark) const { return count(m_pings, mark); }
    int confirmed() const { return m_confirmed.load(); }
    // Only the tag of this number (or a later one) wakes the main thread once every device has it; before it the
    // devices read without waking anyone. Every tag by default.
    void awaitTag(int tag) { m_awaitedTag = tag; }
    // The latest arrival at any device.
    Clock::time_point lastArrival() const { return Clock::time_point(Clock::duration(m_last.load())); }

private:
    struct Device {
        std::unique_ptr<QTcpSocket> socket;
        RemoteFrameReader reader;
    };
    static int count(const std::array<std::atomic<int>, deviceCount>& seen, int wanted)
    {
        int found = 0;
        for (const auto& each : seen)
            found += each.load() >= wanted;
        return found;
    }
    void open(quint16 port)
    {
        for (int index = 0; index < deviceCount; ++index) {
            auto& device = m_sockets[std::size_t(index)];
            device = std::make_unique<Device>();
            device->socket = connectDevice(
                port, index, QStringLiteral("Device"), QStringLiteral("device"), [this, index] { read(index); });
        }
    }
    void read(int index)
    {
        auto& device = *m_sockets[std::size_t(index)];
        for (auto& result : device.reader.append(device.socket->readAll())) {
            if (!result.message)
                continue;
            const auto& message = *result.message;
            switch (message.action) {
            case RemoteConnectionAction::authenticate:
                device.socket->write(RemoteFrame::encode(RemoteConnectionAction::connected, { { "connected", true } }));
                break;
            case RemoteConnectionAction::highlights:
                if (++m_confirmed == deviceCount)
                    wakeMain();
                break;
            case RemoteConnectionAction::highlightAdd:
                note(m_tags, index, m_tags[std::size_t(index)] + 1);
                break;
            case RemoteConnectionAction::ping:
                if (const QVariant mark = message.payload.value("mark"); mark.isValid()) {
                    note(m_pings, index, int(mark.toLongLong()));
                } else {
                    device.socket->write(RemoteFrame::encode(RemoteConnectionAction::ping, {}));
                }
                break;
            default:
                break;
            }
        }
    }
    // The device has the message numbered `value`; the main thread is woken once the last device has it, so that
    // it waits for one event, not in a loop that would count as its work.
    void note(std::array<std::atomic<int>, deviceCount>& seen, int index, int value)
    {
        m_last.store(Clock::now().time_since_epoch().count());
        seen[std::size_t(index)] = value;
        if (&seen == &m_tags && value < m_awaitedTag.load())
            return;
        if (count(seen, value) == deviceCount)
            wakeMain();
    }

    std::array<std::unique_ptr<Device>, deviceCount> m_sockets;
    std::array<std::atomic<int>, deviceCount> m_tags {};
    std::array<std::atomic<int>, deviceCount> m_pings {};
    std::atomic<int> m_confirmed = 0;
    std::atomic<int> m_awaitedTag = 0;
    std::atomic<Clock::rep> m_last = 0;
};

struct Project {
    explicit Project(bool withServer)
    {
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(home.path(), 0);
        CoreDataController::setShared(database);
        document.undoManager()->setGroupsByEvent(false);
        document.mainVideo()->setMaxVideoTime(rowCount * highlightsPerRow * spacing);
        const auto& timeline = document.timeline();
        for (int index = 0; index < rowCount; ++index)
            rows.push_back(timeline->addRow(QStringLiteral("Row %1").arg(index), Qt::red, false));
        for (const auto& row : rows) {
            for (int index = 0; index < highlightsPerRow; ++index) {
                const double start = index * spacing;
                row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
            }
        }
        settle();
        if (!withServer)
            return;
        for (int index = 0; index < deviceCount; ++index) {
            RemoteServerWhiteBlackListItem item { 0, QStringLiteral("Device %1").arg(index),
                QStringLiteral("device-%1").arg(index), QStringLiteral("View & Highlight"), true,
                { QStringLiteral("127.0.0.1") } };
            database->insert(item);
        }
        server = RemoteServer::start(QStringLiteral("Final"), &document, &web);
        pumpUntil([&] { return server->status() == RemoteServerStatus::connected; });
        document.remoteDispatch()->setRemoteServer(server);
        devices = std::make_unique<Devices>(*server->port());
        pumpUntil([&] { return devices->confirmed() == deviceCount; });
    }
    ~Project()
    {
        devices.reset();
        if (server)
            server->stop();
        document.remoteDispatch()->setRemoteServer(nullptr);
        settle();
        CoreDataController::setShared(nullptr);
    }

    // One tag into a gap of a row, as a board press adds it.
    std::shared_ptr<Highlight> tag()
    {
        const auto& row = rows[std::size_t(counter % rowCount)];
        const double base = double((counter * 7919) % highlightsPerRow) * spacing;
        ++counter;
        return row->addHighlight(std::make_shared<Highlight>(row, base + 6, base + 8));
    }
    // Takes the tag back without a message, so that the timeline keeps its size.
    void untag(const std::shared_ptr<Highlight>& highlight)
    {
        if (highlight && highlight->row())
            highlight->row()->removeHighlight(highlight, { .quiet = true });
        if (counter % 500 == 0)
            document.undoManager()->removeAllActions();
    }
    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    }
    // Every change a wait looks for comes with an event on the main thread (the devices post one), and the link's
    // one-second keep-alive wakes it anyway.
    template <typename Condition> static void pumpUntil(Condition condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QTemporaryDir home;
    std::shared_ptr<CoreDataController> database;
    ProjectDocument document;
    WebServer web { StreamStores::create() };
    std::vector<std::shared_ptr<Row>> rows;
    std::shared_ptr<RemoteServer> server;
    std::unique_ptr<Devices> devices;
    long long counter = 0;
};

double mainThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Another thread that, handed a number, wakes the main thread as the devices do when the last has a tag: what the
// wait itself costs the main thread, without a server.
class Waker {
public:
    Waker()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~Waker()
    {
        m_thread.quit();
        m_thread.wait();
    }
    void hand(int number)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, number] {
                m_reached = number;
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] { }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    int reached() const { return m_reached.load(); }

private:
    QThread m_thread;
    QObject m_context;
    std::atomic<int> m_reached = 0;
};

// The main thread's processor time of one tag and of all it queues there (the refresh, the dispatch, the message,
// the socket writes), until every device has it. The third case is the tag with no server and one hand-off to
// another thread that wakes the main thread back, as the devices do: the part of the second case that is the
// waiting, not the tag.
void BM_TagMainThread(benchmark::State& state)
{
    const bool withServer = state.range(0) == 1;
    const bool woken = state.range(0) == 2;
    Project project(withServer);
    Waker waker;
    int sent = 0;
    for (auto _ : state) {
        ++sent;
        const double start = mainThreadSeconds();
        const auto highlight = project.tag();
        if (withServer)
            Project::pumpUntil([&] { return project.devices->withTag(sent) == deviceCount; });
        if (woken) {
            waker.hand(sent);
            Project::pumpUntil([&] { return waker.reached() == sent; });
        }
        Project::settle();
        state.SetIterationTime(mainThreadSeconds() - start);
        project.untag(highlight);
        Project::settle();
    }
    state.SetLabel(withServer ? "ten accepted devices" : woken ? "no server, one hand-off and wake-up" : "no server");
}
// A fixed count: the measured time is a small part of an iteration's, which waits for the devices.
constexpr int iterations = 1000;
BENCHMARK(BM_TagMainThread)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(iterations)
    ->Unit(benchmark::kMicrosecond);

// Tags as an analyst's board sends them, 400 of them one every 5 ms on the main loop's timer, with nothing waiting
// for each: the main thread's time per tag over the whole run, the timer's wake-ups and the server's work included,
// with and without the ten devices. Only the end waits, once, for the last tag to reach them.
void BM_PacedTagsMainThread(benchmark::State& state)
{
    const bool withServer = state.range(0) != 0;
    constexpr int tags = 400;
    Project project(withServer);
    int total = 0;
    for (auto _ : state) {
        const double start = mainThreadSeconds();
        int sent = 0;
        std::vector<std::shared_ptr<Highlight>> added;
        added.reserve(tags);
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        // The devices wake the main thread for the last tag only: a wake-up per tag would be the benchmark's own
        // cost, which the run without a server does not have.
        if (withServer)
            project.devices->awaitTag(total + tags);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (sent < tags) {
                added.push_back(project.tag());
                ++sent;
            }
        });
        timer.start();
        Project::pumpUntil([&] { return sent == tags; });
        timer.stop();
        total += tags;
        if (withServer)
            Project::pumpUntil([&] { return project.devices->withTag(total) == deviceCount; });
        Project::settle();
        state.SetIterationTime((mainThreadSeconds() - start) / tags);
        state.PauseTiming();
        for (const auto& highlight : added)
            project.untag(highlight);
        Project::settle();
        state.ResumeTiming();
    }
    state.SetLabel(withServer ? "ten accepted devices, per tag" : "no server, per tag");
}
BENCHMARK(BM_PacedTagsMainThread)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// From the tag until the tenth device has its message, against a ping broadcast to the same ten.
void BM_ToTheTenthDevice(benchmark::State& state)
{
    const bool ping = state.range(0) != 0;
    Project project(true);
    int sent = 0;
    for (auto _ : state) {
        ++sent;
        const auto start = Clock::now();
        std::shared_ptr<Highlight> highlight;
        if (ping) {
            project.server->broadcast(RemoteConnectionAction::ping, { { "mark", qint64(sent) } });
            Project::pumpUntil([&] { return project.devices->withPing(sent) == deviceCount; });
        } else {
            highlight = project.tag();
            Project::pumpUntil([&] { return project.devices->withTag(sent) == deviceCount; });
        }
        state.SetIterationTime(std::chrono::duration<double>(project.devices->lastArrival() - start).count());
        project.untag(highlight);
        Project::settle();
    }
    state.SetLabel(ping ? "ping frame" : "tag");
}
BENCHMARK(BM_ToTheTenthDevice)->Arg(1)->Arg(0)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond);

} // namespace
