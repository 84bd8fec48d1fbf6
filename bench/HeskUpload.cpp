// The cloud upload's two long steps over a 512 MB file, each against a standard tool on the same file in the same
// run (goals: at least 0.8x the tool's throughput):
// - the file digest on a worker thread against `sha256sum`;
// - the streamed "/upload/data" call to a loopback sink against curl streaming the same file (`curl -T file -X POST`;
//   `--data-binary @file` reads the whole file into memory before it sends), in both orders, the
//   main thread blocked in its event loop as the application's is (goal: at most 1.25x curl's time), and in one
//   more upload the longest stall of the main loop while ours streams (goal: none above 16 ms).
// The file is read once before the clocks start, so both sides read it from the page cache.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkWait.h"
#include "bench/common/LoopWatch.h"
#include "bench/common/LoopbackServer.h"
#include "cloud/HeskTransport.h"
#include "platform/ThreadPoolWork.h"
#include "services/DataExtensions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

constexpr qint64 fileBytes = 512LL * 1000 * 1000;

QString writtenBenchFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("upload.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray piece(1 << 20, '\0');
    std::uint32_t value = 2463534242u;
    for (qint64 written = 0; written < fileBytes; written += piece.size()) {
        for (qsizetype index = 0; index < piece.size(); index += 4) {
            value ^= value << 13;
            value ^= value >> 17;
            value ^= value << 5;
            std::memcpy(piece.data() + index, &value, 4);
        }
        const qint64 size = std::min<qint64>(piece.size(), fileBytes - written);
        if (file.write(piece.constData(), size) != size)
            return {};
    }
    return path;
}

// The file, written and read once; empty (the benchmark skipped) when it could not be.
QString benchFile(const QTemporaryDir& folder, benchmark::State& state)
{
    QString path = writtenBenchFile(folder);
    if (path.isEmpty() || !sha256HexOfFile(path)) {
        state.SkipWithError("the 512 MB file could not be written");
        return {};
    }
    return path;
}

double secondsOfProcess(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// An HTTP/1.1 sink on 127.0.0.1: reads each request's body to its end, drops it and answers 200 "{}".
class UploadSink {
public:
    quint16 port() const { return m_server.port(); }

private:
    static void serve(int client)
    {
        std::vector<char> buffer(1 << 20);
        std::string head;
        qint64 left = -1;
        for (;;) {
            const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            if (left < 0) {
                head.append(buffer.data(), size_t(got));
                const size_t end = head.find("\r\n\r\n");
                if (end == std::string::npos)
                    continue;
                std::string lower = head.substr(0, end);
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                const size_t field = lower.find("content-length:");
                left = field == std::string::npos ? 0 : std::stoll(lower.substr(field + 15));
                if (lower.find("expect: 100-continue") != std::string::npos)
                    ::send(client, "HTTP/1.1 100 Continue\r\n\r\n", 25, 0);
                left -= qint64(head.size() - end - 4);
            } else {
                left -= got;
            }
            if (left <= 0) {
                const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                      "Connection: close\r\n\r\n{}";
                ::send(client, answer, sizeof answer - 1, 0);
                return;
            }
        }
    }

    LoopbackServer m_server { &UploadSink::serve };
};

void BM_HeskUploadDigest(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = benchFile(folder, state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::promise<std::optional<QString>> digest;
        startOnThreadPool([&] { digest.set_value(sha256HexOfFile(path)); });
        auto result = digest.get_future();
        if (!waitForCondition(
                [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 600000)) {
            state.SkipWithError("the digest did not end");
            return;
        }
        const double ours = double(clock.nsecsElapsed()) / 1e9;
        const double theirs = secondsOfProcess(QStringLiteral("sha256sum"), { path });
        if (theirs <= 0) {
            state.SkipWithError("sha256sum failed");
            return;
        }
        state.counters["ours_MBps"] = double(fileBytes) / 1e6 / ours;
        state.counters["sha256sum_MBps"] = double(fileBytes) / 1e6 / theirs;
        state.counters["throughput_ratio"] = theirs / ours;
        // At least 0.8x the tool's throughput: at most 1.25x its time.
        benchmarkGoals()["Cloud upload: file digest, time"] = { "sha256sum", ours / theirs, 1.25 };
    }
}
BENCHMARK(BM_HeskUploadDigest)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeskUploadStream(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = benchFile(folder, state);
    if (path.isEmpty())
        return;
    UploadSink sink;
    HeskTransport::setTestRoute(HeskTestRoute { QStringLiteral("http"), sink.port(), {} });
    const QString address = QStringLiteral("http://127.0.0.1:%1/upload/data").arg(sink.port());
    // One upload to its answer; with `watch`, the main loop's longest turn meanwhile. Without it the main thread
    // is blocked in its event loop as the application's is, woken only by the transport's own calls.
    const auto upload = [&](LoopWatch* watch) -> double {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return -1;
        HeskRequest request;
        request.address = QUrl(QStringLiteral("https://api.bench.test/upload/data"));
        request.contentType = "application/octet-stream";
        std::optional<HeskReply> reply;
        QEventLoop loop;
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        if (watch)
            watch->start();
        auto task = HeskTransport::stream(
            request, std::move(file), fileBytes, [](qint64) {},
            [&](const HeskReply& answer) {
                reply = answer;
                loop.quit();
            });
        loop.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        return reply && reply->status == 200 ? seconds : -1;
    };
    const auto curl = [&] {
        return secondsOfProcess(QStringLiteral("curl"),
            { "-s", "-o", "/dev/null", "-H", "Content-Type: application/octet-stream", "-H", "Expect:", "-T", path,
                "-X", "POST", address });
    };
    std::vector<double> ours, theirs;
    double stall = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Both orders: ours first on even iterations, curl first on odd ones.
        const bool oursFirst = iteration++ % 2 == 0;
        const double first = oursFirst ? upload(nullptr) : curl();
        const double second = oursFirst ? curl() : upload(nullptr);
        if (first <= 0 || second <= 0) {
            state.SkipWithError("an upload did not end with 200 (or curl failed)");
            return;
        }
        ours.push_back(oursFirst ? first : second);
        theirs.push_back(oursFirst ? second : first);
    }
    LoopWatch watch;
    if (upload(&watch) <= 0) {
        state.SkipWithError("the watched upload did not end with 200");
        return;
    }
    stall = watch.stop();
    state.counters["ours_MBps"] = double(fileBytes) / 1e6 / median(ours);
    state.counters["curl_MBps"] = double(fileBytes) / 1e6 / median(theirs);
    state.counters["longest_stall_ms"] = stall;
    benchmarkGoals()["Cloud upload: streamed upload, time"]
        = { "curl -T -X POST (streamed)", median(ours) / median(theirs), 1.25 };
    benchmarkGoals()["Cloud upload: longest main-thread turn (ms)"] = { "a 16 ms bound", stall, 16 };
    HeskTransport::setTestRoute(std::nullopt);
}
BENCHMARK(BM_HeskUploadStream)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
