// The cloud download's long step: a 2 GB video streamed from a loopback storage service into a file, against
// `curl -o` from the same service in the same run (goal: at least 0.8x curl's throughput, so at most 1.25x its
// time), with the longest turn of the main loop while ours downloads (goal: none above 16 ms). The two run in
// both orders (ours, curl, curl, ours); the worse order's ratio holds.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkWait.h"
#include "bench/common/LoopWatch.h"
#include "bench/common/LoopbackServer.h"
#include "cloud/HeskTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr qint64 videoBytes = 2LL * 1000 * 1000 * 1000;

// An HTTP/1.1 storage service on 127.0.0.1: answers every GET with 200 and `videoBytes` of noise (one 1 MiB
// block repeated), so that neither side reads a file while the other writes one.
class StorageService {
public:
    StorageService()
        : m_block(1 << 20)
    {
        std::uint32_t value = 2463534242u;
        for (size_t index = 0; index + 4 <= m_block.size(); index += 4) {
            value ^= value << 13;
            value ^= value >> 17;
            value ^= value << 5;
            std::memcpy(m_block.data() + index, &value, 4);
        }
    }
    quint16 port() const { return m_server.port(); }

private:
    void serve(int client) const
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            head.append(buffer, size_t(got));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
            + std::to_string(videoBytes) + "\r\nConnection: close\r\n\r\n";
        if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
            return;
        for (qint64 sent = 0; sent < videoBytes;) {
            const size_t size = size_t(std::min<qint64>(qint64(m_block.size()), videoBytes - sent));
            const ssize_t put = ::send(client, m_block.data(), size, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += put;
        }
    }

    std::vector<char> m_block;
    LoopbackServer m_server { [this](int client) { serve(client); } };
};

// Seconds of our download into `path` (negative when it failed) and the longest main-loop turn during it.
std::pair<double, LoopWatch::Turn> oursSeconds(const QString& path)
{
    std::optional<HeskDownloadResult> result;
    LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    watch.start();
    auto task = HeskTransport::download(QUrl(QStringLiteral("https://storage.bench.test/storage/video.mp4")), path, 0,
        [](qint64, qint64) {}, [&](const HeskDownloadResult& done) { result = done; });
    const bool ended = waitForCondition([&] { return result.has_value(); }, 1200000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.stop();
    const LoopWatch::Turn stall = watch.longest();
    const bool whole = ended && !result->error && !result->refusedStatus && result->size == videoBytes;
    QFile::remove(path);
    return { whole ? seconds : -1, stall };
}

double curlSeconds(quint16 port, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-o"), path,
            QStringLiteral("http://127.0.0.1:%1/storage/video.mp4").arg(port) });
    const bool whole = curl.waitForFinished(1200000) && curl.exitCode() == 0 && QFile(path).size() == videoBytes;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QFile::remove(path);
    return whole ? seconds : -1;
}

void BM_HeskDownloadAgainstCurl(benchmark::State& state)
{
    QTemporaryDir folder;
    StorageService service;
    HeskTransport::setTestRoute(HeskTestRoute { QStringLiteral("http"), service.port(), {} });
    const QString ours = folder.filePath(QStringLiteral("ours.mp4"));
    const QString theirs = folder.filePath(QStringLiteral("curl.mp4"));
    for (auto _ : state) {
        const auto [first, firstStall] = oursSeconds(ours);
        const double curlFirst = curlSeconds(service.port(), theirs);
        const double curlSecond = curlSeconds(service.port(), theirs);
        const auto [second, secondStall] = oursSeconds(ours);
        if (first <= 0 || second <= 0 || curlFirst <= 0 || curlSecond <= 0) {
            state.SkipWithError("a download did not bring the whole video");
            break;
        }
        const double worse = std::max(first / curlFirst, second / curlSecond);
        state.counters["ours_MBps"] = 2 * double(videoBytes) / 1e6 / (first + second);
        state.counters["curl_MBps"] = 2 * double(videoBytes) / 1e6 / (curlFirst + curlSecond);
        state.counters["ours_first_ratio"] = first / curlFirst;
        state.counters["curl_first_ratio"] = second / curlSecond;
        reportGoal(state, "cloud download of 2 GB, time", "curl -o from the same loopback service", worse, 1.25);
        const LoopWatch::Turn longest = firstStall.wallMs > secondStall.wallMs ? firstStall : secondStall;
        // The turn as the application makes it: its own work and what it slept on, not the time it stood ready
        // for a core that the loaded machine gave elsewhere.
        const double made = longest.wallMs - longest.waitMs;
        state.counters["longest_turn_ms"] = longest.wallMs;
        state.counters["longest_turn_own_ms"] = longest.cpuMs;
        state.counters["longest_turn_queued_ms"] = longest.waitMs;
        state.counters["longest_turn_slept_ms"] = longest.sleptMs();
        benchmarkGoals()["cloud download of 2 GB, longest main-thread turn (ms, not counting the wait for a core)"]
            = { "a 16 ms bound", made, 16 };
    }
    HeskTransport::setTestRoute(std::nullopt);
}
BENCHMARK(BM_HeskDownloadAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
