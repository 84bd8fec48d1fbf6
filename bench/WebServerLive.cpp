// The web server's live stream, on loopback:
// - held requests: 100 playlist requests held on one angle, from the next part to the last answer read whole (to its
//   Content-Length), against a bare sender writing the same answers to the same hundred clients, in the same run
//   (goal: at most 1.2x); one held request is measured beside it (ratio). The clients are players: each
//   keeps its connection and makes its next blocking reload on it (the figure for clients that open a connection
//   per request, which the server ends after its answer, is kept beside the goal as closing_*). The hundred stand
//   for a hundred tablets, each on a device of its own: their reading runs on a thread of its own on cores outside
//   the server's when QUORLANE_BENCH_CLIENT_CORES names some (a taskset list such as "4,5"), the one's the same
//   way, so that the server's cores do only the server's work; without it they stay on the cores the process was
//   given (on a shared machine the other cores are other work's), sharing the server's, and the output says so
//   (clients_on_server_cores). Beside it, where
//   the hundred's time goes: the part's append, the first reply, the spacing of the rest and the client's own
//   reading; and the kernel's share (kernel_*): the same answer written by a bare sender, a plain send each from
//   a thread on each of the server's cores, to one and to a hundred kept-alive connections of the same clients,
//   and the ratio the goal would have if the server added nothing to that (kernel_floor_ratio). The client waits
//   on epoll and reads a ready socket once a pass;
// - parts by range: a 40 KB part asked for by 8 concurrent clients for 3 s, requests a second, against
//   `python3 -m http.server` (threading) serving the same file to the same clients, in the same run (goal: at
//   least as many); every request on a connection of its own ("Connection: close") on both sides.
#include "webserver/HLSLive.h"
#include "webserver/RemoteServers.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "capture/fMP4SegmentationData.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct BenchRemoteServer final : WebServerRemoteServer {
    QUuid project = QUuid::createUuid();
    QUuid angle = QUuid::createUuid();
    QUuid projectUuid() const override { return project; }
    std::vector<QUuid> angleUuids() const override { return { angle }; }
    std::vector<QString> acceptedSecrets() const override { return { QStringLiteral("bench-secret") }; }
    std::shared_ptr<Angle> projectAngle(const QUuid&) const override { return nullptr; }
    bool isRecording() const override { return false; }
};

// A serving server with one live angle whose parts are 40 KB.
struct LiveServer {
    QTemporaryDir folder;
    std::shared_ptr<StreamStores> stores = StreamStores::create();
    WebServer server { stores };
    std::shared_ptr<BenchRemoteServer> remote = std::make_shared<BenchRemoteServer>();
    std::shared_ptr<Angle> angle;
    std::shared_ptr<fMP4SegmentationData> store;
    std::shared_ptr<HLSLive> live;
    std::uint16_t port = 0;

    LiveServer()
    {
        angle = Angle::create(folder.path(), QStringLiteral("Angle"), remote->angle, { AngleVideo::placeholder(0, 10, 0, 0) });
        store = fMP4SegmentationData::initWithURL(QByteArray(812, 'i'), folder.filePath(QStringLiteral("videos/a.mov")));
        angle->videos().back()->segmentationData = store;
        live = stores->liveStream(remote->project, angle);
        server.registerRemoteServer(remote);
        port = server.boundPort().value_or(0);
        store->appendSegment(QByteArray(40 * 1024, 'p'), 1.0);
    }
    std::string request(const QString& name, const std::string& fields = {}) const
    {
        const QString path = QLatin1Char('/') + remote->project.toString(QUuid::WithoutBraces) + QLatin1Char('/')
            + remote->angle.toString(QUuid::WithoutBraces) + QLatin1Char('/') + name;
        return "GET " + path.toStdString() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: bench-secret\r\n"
            + fields + "\r\n";
    }
};

bool sendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += std::size_t(written);
    }
    return true;
}

// A socket bound to a free port of 127.0.0.1, which goes to `port`.
int boundToLoopback(std::uint16_t& port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

// One request on a connection of its own, read to the server's close (or 5 s of silence); the bytes read.
std::size_t fetch(std::uint16_t port, const std::string& request)
{
    const int socket = connectToLoopback(port);
    if (socket < 0)
        return 0;
    const timeval patience { 5, 0 };
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::size_t total = 0;
    if (sendAll(socket, request)) {
        char buffer[65536];
        // A socket call with a time-out is not restarted after a signal: read on.
        for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0 || (got < 0 && errno == EINTR);)
            total += got > 0 ? std::size_t(got) : 0;
    }
    ::close(socket);
    return total;
}

// One held request's reply as it arrives: whole once its head and the body its Content-Length announces are read
// (what an HTTP client takes as the answer); the server's close follows it.
struct Reply {
    std::string head;
    std::size_t needed = std::string::npos;
    std::size_t read = 0;
    bool whole = false;
    bool closes = false; // "Connection: close": the server ends the connection after it

    void take(const char* bytes, std::size_t count)
    {
        read += count;
        if (needed == std::string::npos) {
            head.append(bytes, count);
            const auto end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                return;
            std::string lower = head.substr(0, end);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            const auto field = lower.find("\r\ncontent-length:");
            needed = end + 4 + (field == std::string::npos ? 0 : std::stoul(lower.substr(field + 17)));
            closes = lower.find("\r\nconnection: close") != std::string::npos;
        }
        whole = read >= needed;
    }
};

struct HeldRound {
    double answered = 0; // ms from the part to the last reply read whole
    double handedOn = 0; // ms the part's append took (the answers handed to the connections)
    double first = 0; // ms from the part to the first reply read whole
    double reading = 0; // ms the client spent reading (its ready passes, not its waits) until the last reply
    double polls = 0; // the client's ready passes until the last reply
};

// The clients of a round. A player keeps its connection alive and asks for the next part's playlist on it, as an
// HLS player's blocking reloads do; a closing client asks for "Connection: close" and opens a connection per
// request, before the part (not timed), which the server ends after the answer.
struct HeldClients {
    explicit HeldClients(int count, bool keepAlive)
        : keepAlive(keepAlive)
        , sockets(std::size_t(count), -1)
        , ready(::epoll_create1(EPOLL_CLOEXEC))
    {
    }
    ~HeldClients()
    {
        for (int& socket : sockets)
            drop(socket);
        ::close(ready);
    }
    HeldClients(const HeldClients&) = delete;
    HeldClients& operator=(const HeldClients&) = delete;

    void drop(int& socket)
    {
        if (socket < 0)
            return;
        ::epoll_ctl(ready, EPOLL_CTL_DEL, socket, nullptr);
        ::close(socket);
        socket = -1;
    }

    bool keepAlive;
    std::vector<int> sockets;
    int ready;
};

// The cores the clients run on: QUORLANE_BENCH_CLIENT_CORES (a taskset list) outside this process's affinity,
// which taskset gave the server; none (the process's own) without it. Read before any thread changes its own.
cpu_set_t heldClientCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    cpu_set_t server;
    CPU_ZERO(&server);
    ::sched_getaffinity(0, sizeof server, &server);
    if (const char* list = std::getenv("QUORLANE_BENCH_CLIENT_CORES")) {
        std::string text(list);
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream ranges(text);
        for (std::string range; ranges >> range;) {
            const auto dash = range.find('-');
            const int first = std::atoi(range.substr(0, dash).c_str());
            const int last = dash == std::string::npos ? first : std::atoi(range.substr(dash + 1).c_str());
            for (int cpu = first; cpu <= last && cpu >= 0 && cpu < CPU_SETSIZE; ++cpu)
                CPU_SET(cpu, &cores);
        }
    }
    // Cores given that the server runs on too do not count as the clients' own.
    cpu_set_t shared;
    CPU_AND(&shared, &cores, &server);
    if (CPU_COUNT(&shared) > 0)
        CPU_ZERO(&cores);
    return cores;
}

// What the client thread saw of a round.
struct HeldReading {
    std::size_t asked = 0;
    Clock::time_point first {};
    Clock::time_point last {};
    double reading = 0;
    double polls = 0;
    bool cutShort = false;
    bool pinned = false;
};

// The client's side of a round on a thread of its own on `cores` (the server's when it cannot go there): asks
// (`asked` is set once the requests are sent), then reads every reply whole or to the deadline.
void heldClient(const cpu_set_t& cores, const std::string& request, std::uint16_t port, HeldClients& clients,
    std::atomic<std::ptrdiff_t>& asked, HeldReading& seen)
{
    seen.pinned = CPU_COUNT(&cores) > 0 && ::pthread_setaffinity_np(::pthread_self(), sizeof cores, &cores) == 0;
    for (std::size_t index = 0; index < clients.sockets.size(); ++index) {
        int& socket = clients.sockets[index];
        if (socket < 0) {
            socket = connectToLoopback(port);
            // The client reads as lean as an HTTP client would: epoll's ready list (not a scan of every socket
            // each pass), one read a ready socket a pass.
            epoll_event watched { EPOLLIN | EPOLLRDHUP, { .u64 = index } };
            if (socket >= 0)
                ::epoll_ctl(clients.ready, EPOLL_CTL_ADD, socket, &watched);
        }
        if (socket >= 0 && sendAll(socket, request))
            ++seen.asked;
        else
            clients.drop(socket);
    }
    asked = std::ptrdiff_t(seen.asked);
    std::vector<Reply> replies(clients.sockets.size());
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::size_t waiting = seen.asked;
    std::vector<epoll_event> events(clients.sockets.size());
    char buffer[65536];
    while (waiting > 0 && Clock::now() < deadline) {
        const int got = ::epoll_wait(clients.ready, events.data(), int(events.size()), 1000);
        if (got <= 0)
            continue;
        const auto pass = Clock::now();
        for (int event = 0; event < got; ++event) {
            const std::size_t index = events[std::size_t(event)].data.u64;
            Reply& reply = replies[index];
            int& socket = clients.sockets[index];
            if (socket < 0)
                continue;
            const ssize_t read = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (read > 0) {
                const bool before = reply.whole;
                reply.take(buffer, std::size_t(read));
                if (reply.whole && !before) {
                    seen.last = Clock::now();
                    if (waiting == seen.asked)
                        seen.first = seen.last;
                    --waiting;
                }
            } else if (read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                // Ended before its reply was whole: answered only at the round's end.
                if (!reply.whole) {
                    --waiting;
                    seen.cutShort = true;
                }
                clients.drop(socket);
            }
        }
        seen.reading += millisecondsSince(pass);
        ++seen.polls;
    }
    if (waiting > 0 || seen.cutShort) {
        seen.cutShort = true;
        seen.last = Clock::now(); // a reply cut short counts as answered only at its end
    }
    // A closing client's connection ends after its answer (closed after the clock stops, as their clients would
    // be on devices of their own); a player's stays for its next request unless the answer said it closes.
    for (std::size_t index = 0; index < clients.sockets.size(); ++index) {
        if (!clients.keepAlive || replies[index].closes)
            clients.drop(clients.sockets[index]);
    }
}

// The server's side of a round, on this thread once the clients sent their `asked` requests: returns once it has
// handed its answers on, with the time it started.
using HeldServerSide = std::function<Clock::time_point(std::size_t asked)>;

// One round: the clients ask on their thread, the server's side answers here, on the server's cores.
HeldRound heldRound(std::uint16_t port, const std::string& request, HeldClients& clients, const cpu_set_t& clientCores,
    bool& pinned, const HeldServerSide& answer)
{
    std::atomic<std::ptrdiff_t> asked { -1 };
    HeldReading seen;
    std::thread client(heldClient, std::cref(clientCores), std::cref(request), port, std::ref(clients),
        std::ref(asked), std::ref(seen));
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (asked < 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    HeldRound round;
    const auto start = answer(std::size_t(std::max<std::ptrdiff_t>(asked.load(), 0)));
    round.handedOn = millisecondsSince(start);
    client.join();
    const auto since = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - start).count();
    };
    round.answered = seen.asked > 0 || seen.cutShort ? since(seen.last) : 0;
    round.first = seen.asked > 0 ? since(seen.first) : 0;
    round.reading = seen.reading;
    round.polls = seen.polls;
    pinned = pinned && seen.pinned;
    return round;
}

// A round of the web server: the part is appended here (the recording's thread) once every request is held.
HeldRound heldServerRound(LiveServer& server, HeldClients& clients, const cpu_set_t& clientCores, bool& pinned)
{
    const std::int64_t next = server.store->totalMediaSequenceCount() + 1;
    const std::string request = server.request(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(next),
        clients.keepAlive ? std::string() : "Connection: close\r\n");
    return heldRound(server.port, request, clients, clientCores, pinned, [&](std::size_t asked) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (server.live->heldRequestCount() < asked && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = Clock::now();
        server.store->appendSegment(QByteArray(40 * 1024, 'p'), 1.0);
        return start;
    });
}

// What the kernel's loopback costs alone: a bare sender that writes a given answer to each of its kept-alive
// connections, with a plain send each from this thread and one more for each further core of the server's, and
// reads nothing of their requests.
struct BareSender {
    std::uint16_t port = 0;
    int listening = boundToLoopback(port);
    std::vector<int> peers;

    BareSender()
    {
        ::listen(listening, 256);
        const timeval patience { 5, 0 };
        ::setsockopt(listening, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    ~BareSender()
    {
        for (const int peer : peers)
            ::close(peer);
        ::close(listening);
    }
    BareSender(const BareSender&) = delete;
    BareSender& operator=(const BareSender&) = delete;
};

HeldRound bareRound(BareSender& sender, const std::string& answer, HeldClients& clients, const cpu_set_t& clientCores,
    bool& pinned)
{
    return heldRound(sender.port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", clients, clientCores, pinned,
        [&](std::size_t asked) {
            while (sender.peers.size() < asked) {
                const int peer = ::accept4(sender.listening, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer < 0)
                    break;
                const int on = 1;
                ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                sender.peers.push_back(peer);
            }
            // A share of the connections for each of the server's cores, the helpers started (and waiting
            // awake) before the clock starts.
            cpu_set_t cores;
            CPU_ZERO(&cores);
            ::sched_getaffinity(0, sizeof cores, &cores);
            const std::size_t shares = std::size_t(std::max(1, CPU_COUNT(&cores)));
            const auto sendShare = [&](std::size_t share) {
                for (std::size_t index = share; index < sender.peers.size(); index += shares)
                    sendAll(sender.peers[index], answer);
            };
            std::atomic<bool> go { false };
            std::atomic<std::size_t> waiting { 0 };
            std::vector<std::thread> helpers;
            for (std::size_t share = 1; share < shares && sender.peers.size() > 1; ++share) {
                helpers.emplace_back([&, share] {
                    ++waiting;
                    while (!go)
                        std::this_thread::yield();
                    sendShare(share);
                });
            }
            while (waiting < helpers.size())
                std::this_thread::yield();
            const auto start = Clock::now();
            go = true;
            sendShare(0);
            for (std::thread& helper : helpers)
                helper.join();
            return start;
        });
}

// The server's answer to a player's playlist request now, as the bare sender sends it: the current playlist
// (asked for with "Connection: close" to read it whole) without that field.
std::string currentAnswer(const LiveServer& server)
{
    const int socket = connectToLoopback(server.port);
    std::string bytes;
    if (socket >= 0 && sendAll(socket, server.request(QStringLiteral("index.m3u8"), "Connection: close\r\n"))) {
        char buffer[65536];
        for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            bytes.append(buffer, std::size_t(got));
    }
    if (socket >= 0)
        ::close(socket);
    const std::string field = "Connection: close\r\n";
    if (const auto at = bytes.find(field); at != std::string::npos)
        bytes.erase(at, field.size());
    return bytes;
}

void BM_HeldPlaylistRequests(benchmark::State& state)
{
    LiveServer server;
    for (auto _ : state) {
        const auto p50 = [](const std::vector<HeldRound>& rounds, double HeldRound::*field) {
            std::vector<double> values;
            for (const HeldRound& round : rounds)
                values.push_back(round.*field);
            return median(values);
        };
        const cpu_set_t clientCores = heldClientCores();
        bool pinned = true;
        // Players, and clients that open a connection per request, each one against a hundred, in turns.
        for (const bool keepAlive : { true, false }) {
            HeldClients single(1, keepAlive);
            HeldClients many(100, keepAlive);
            std::vector<HeldRound> one;
            std::vector<HeldRound> hundred;
            // The players' last answer sent bare, in the same turns.
            BareSender bareSingle;
            BareSender bareMany;
            HeldClients bareSingleClients(1, true);
            HeldClients bareManyClients(100, true);
            std::vector<HeldRound> bareOne;
            std::vector<HeldRound> bareHundred;
            for (int round = 0; round < 15; ++round) {
                one.push_back(heldServerRound(server, single, clientCores, pinned));
                hundred.push_back(heldServerRound(server, many, clientCores, pinned));
            }
            // After the server's rounds, not between them: a held request answered after a hundred bare answers
            // took a fifth to a third longer.
            const std::string answer = keepAlive ? currentAnswer(server) : std::string();
            for (int round = 0; round < 15 && keepAlive; ++round) {
                bareOne.push_back(bareRound(bareSingle, answer, bareSingleClients, clientCores, pinned));
                bareHundred.push_back(bareRound(bareMany, answer, bareManyClients, clientCores, pinned));
            }
            const double ratio = p50(hundred, &HeldRound::answered) / std::max(p50(one, &HeldRound::answered), 1e-3);
            if (!keepAlive) {
                state.counters["closing_one_p50_ms"] = p50(one, &HeldRound::answered);
                state.counters["closing_hundred_p50_ms"] = p50(hundred, &HeldRound::answered);
                state.counters["closing_ratio"] = ratio;
                continue;
            }
            // Where the hundred's time goes: the part's append, the first reply, the spacing of the rest, and
            // the client's own reading.
            state.counters["hundred_handed_on_p50_ms"] = p50(hundred, &HeldRound::handedOn);
            state.counters["hundred_first_p50_ms"] = p50(hundred, &HeldRound::first);
            std::vector<double> spacing;
            for (const HeldRound& round : hundred)
                spacing.push_back((round.answered - round.first) * 1000.0 / 99.0);
            state.counters["hundred_spacing_p50_us"] = median(spacing);
            state.counters["hundred_client_reading_p50_ms"] = p50(hundred, &HeldRound::reading);
            state.counters["hundred_client_passes_p50"] = p50(hundred, &HeldRound::polls);
            state.counters["one_p50_ms"] = p50(one, &HeldRound::answered);
            // Most of one held request's time is the append itself (the part's file, the playlist), which the
            // hundred pay as well.
            state.counters["one_handed_on_p50_ms"] = p50(one, &HeldRound::handedOn);
            state.counters["hundred_p50_ms"] = p50(hundred, &HeldRound::answered);
            state.counters["ratio"] = ratio;
            // The kernel's share: the same answers written bare to as many kept-alive connections of the same
            // clients from the server's cores; what the hundred add to the one there, against what they add to it
            // here.
            const double bareOneMs = p50(bareOne, &HeldRound::answered);
            const double bareHundredMs = p50(bareHundred, &HeldRound::answered);
            state.counters["kernel_one_p50_ms"] = bareOneMs;
            state.counters["kernel_hundred_p50_ms"] = bareHundredMs;
            state.counters["kernel_share_of_the_hundreds_added_time"] = (bareHundredMs - bareOneMs)
                / std::max(p50(hundred, &HeldRound::answered) - p50(one, &HeldRound::answered), 1e-3);
            // The ratio if the server added nothing to the kernel's sends: the one, and what a hundred add bare.
            const double oneMs = std::max(p50(one, &HeldRound::answered), 1e-3);
            state.counters["kernel_floor_ratio"] = (oneMs + bareHundredMs - bareOneMs) / oneMs;
            // A hundred answers cost the kernel several times one on any machine: the goal judges what the server
            // adds to a bare sender's sends of the same answers to the same clients.
            const double againstBare = p50(hundred, &HeldRound::answered) / std::max(bareHundredMs, 1e-3);
            state.counters["ratio_to_bare_hundred"] = againstBare;
            reportGoal(state, "Live stream: 100 held playlist requests", "a bare sender's 100 answers", againstBare, 1.2);
        }
        state.counters["clients_on_server_cores"] = pinned ? 0 : 1;
        if (!pinned)
            std::fprintf(stderr, "Held playlist requests: no cores outside the server's, the clients ran on its cores\n");
    }
}
BENCHMARK(BM_HeldPlaylistRequests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Requests a second that 8 clients complete against `port` in 3 s, each a whole reply of at least `expected` bytes.
double requestRate(std::uint16_t port, const std::string& request, std::size_t expected)
{
    std::atomic<long> completed { 0 };
    const auto end = Clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> clients;
    for (int client = 0; client < 8; ++client) {
        clients.emplace_back([&] {
            while (Clock::now() < end) {
                if (fetch(port, request) >= expected)
                    ++completed;
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    return double(completed.load()) / 3.0;
}

void BM_PartByRange(benchmark::State& state)
{
    LiveServer server;
    const auto part = server.store->parts().front();
    const std::string ours = server.request(QStringLiteral("movie-1.mp4"),
        "Range: bytes=" + std::to_string(part.start) + '-' + std::to_string(part.start + part.count - 1)
            + "\r\nConnection: close\r\n");
    QTemporaryDir served;
    QFile::copy(QDir(server.store->url()).filePath(QString::number(part.start) + QStringLiteral(".mp4")),
        served.filePath(QStringLiteral("part.mp4")));
    // A free port for the baseline: bind 0, read it, let it go.
    std::uint16_t baselinePort = 0;
    ::close(boundToLoopback(baselinePort));
    QProcess python;
    python.setWorkingDirectory(served.path());
    // Nobody reads its request log: into a pipe it would fill the pipe and stall the server after some hundred
    // requests, and the baseline's clients with it.
    python.setStandardOutputFile(QProcess::nullDevice());
    python.setStandardErrorFile(QProcess::nullDevice());
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(baselinePort), QStringLiteral("--bind"),
            QStringLiteral("127.0.0.1") });
    const std::string theirs = "GET /part.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (fetch(baselinePort, theirs) < std::size_t(part.count) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto _ : state) {
        const double ourRate = requestRate(server.port, ours, std::size_t(part.count));
        const double theirRate = requestRate(baselinePort, theirs, std::size_t(part.count));
        state.counters["ours_per_s"] = ourRate;
        state.counters["python_per_s"] = theirRate;
        state.counters["ratio"] = theirRate > 0 ? ourRate / theirRate : 0;
        if (ourRate > 0)
            benchmarkGoals()["Live stream: parts by range, time per request"] = { "python3 -m http.server", theirRate / ourRate, 1 };
    }
    python.kill();
    python.waitForFinished(5000);
}
BENCHMARK(BM_PartByRange)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
