// The web server's live stream, on loopback:
// - held requests: 100 playlist requests held on one angle, from the next part to the last answer, against one
//   held request, in the same run (goal: at most 5x);
// - parts by range: a 40 KB part asked for by 8 concurrent clients for 3 s, requests a second, against
//   `python3 -m http.server` (threading) serving the same file to the same clients, in the same run (goal: at
//   least as many).
#include "Webserver/HLSLive.h"
#include "Webserver/RemoteServers.h"
#include "Webserver/StreamStores.h"
#include "Webserver/WebServer.h"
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
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
        for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            total += std::size_t(got);
    }
    ::close(socket);
    return total;
}

// Milliseconds from the next part to the last of `count` held requests answered; `answering` gets the time the
// part's append took (the answers handed to the connections).
double heldRound(LiveServer& server, int count, double& answering)
{
    const std::int64_t next = server.store->totalMediaSequenceCount() + 1;
    const std::string request = server.request(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(next));
    std::vector<pollfd> sockets;
    for (int index = 0; index < count; ++index) {
        const int socket = connectToLoopback(server.port);
        if (socket >= 0 && sendAll(socket, request))
            sockets.push_back({ socket, POLLIN, 0 });
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (server.live->heldRequestCount() < sockets.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto start = Clock::now();
    server.store->appendSegment(QByteArray(40 * 1024, 'p'), 1.0);
    answering = millisecondsSince(start);
    // Each ready answer is read to its end at once; the sockets are closed after the clock stops, as their
    // clients would be on devices of their own, not on the server's two cores.
    std::size_t open = sockets.size();
    std::vector<int> answered;
    char buffer[65536];
    while (open > 0 && Clock::now() < deadline) {
        if (::poll(sockets.data(), nfds_t(sockets.size()), 1000) <= 0)
            continue;
        for (pollfd& entry : sockets) {
            if (entry.fd < 0 || !(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t got = 0;
            while ((got = ::recv(entry.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) { }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                answered.push_back(entry.fd);
                entry.fd = -1;
                --open;
            }
        }
    }
    const double took = millisecondsSince(start);
    for (const int socket : answered)
        ::close(socket);
    for (const pollfd& entry : sockets) {
        if (entry.fd >= 0)
            ::close(entry.fd);
    }
    return took;
}

void BM_HeldPlaylistRequests(benchmark::State& state)
{
    LiveServer server;
    for (auto _ : state) {
        std::vector<double> one;
        std::vector<double> hundred;
        std::vector<double> handedOn;
        for (int round = 0; round < 15; ++round) {
            double answering = 0;
            one.push_back(heldRound(server, 1, answering));
            hundred.push_back(heldRound(server, 100, answering));
            handedOn.push_back(answering);
        }
        std::sort(handedOn.begin(), handedOn.end());
        state.counters["hundred_handed_on_p50_ms"] = handedOn[handedOn.size() / 2];
        std::sort(one.begin(), one.end());
        std::sort(hundred.begin(), hundred.end());
        state.counters["one_p50_ms"] = one[one.size() / 2];
        state.counters["hundred_p50_ms"] = hundred[hundred.size() / 2];
        state.counters["ratio"] = hundred[hundred.size() / 2] / std::max(one[one.size() / 2], 1e-3);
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
        "Range: bytes=" + std::to_string(part.start) + '-' + std::to_string(part.start + part.count - 1) + "\r\n");
    QTemporaryDir served;
    QFile::copy(QDir(server.store->url()).filePath(QString::number(part.start) + QStringLiteral(".mp4")),
        served.filePath(QStringLiteral("part.mp4")));
    // A free port for the baseline: bind 0, read it, let it go.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t baselinePort = ntohs(address.sin_port);
    ::close(probe);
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
    }
    python.kill();
    python.waitForFinished(5000);
}
BENCHMARK(BM_PartByRange)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
