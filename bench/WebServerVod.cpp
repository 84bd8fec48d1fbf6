// The recorded highlights served to companion apps, on loopback, each against the ffmpeg program or Python in
// the same run:
// - first segment: from the playlist request of 10 highlights (5 minutes) of one angle to the first media
//   segment written, against ffmpeg encoding the first 2 s of the source with the same settings (goal: at most
//   1.5x);
// - whole stream: to the end of the transcoding, against ffmpeg making a fragmented MP4 of the same cut with the
//   same settings (goal: at most 1.2x);
// - file: a 200 MB movie file sent to a loopback client, the growth of the resident memory (goal: at most 8 MiB)
//   and the rate against `python3 -m http.server` sending the same file, rounds alternating which goes first
//   (goal: at least its rate in the worse order).
#include "webserver/HLSVod.h"
#include "webserver/RemoteServers.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "platform/KeyedArchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "services/Functions.h"
#include "services/StringExtensions.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int sourceSeconds = 360;

// 6 minutes of 640x360 at 25 fps with a key frame every 2 s and stereo AAC.
QString vodSource()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("source.mp4"));
        QProcess process;
        process.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=640x360:r=25:d=%1").arg(sourceSeconds),
                "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:d=%1").arg(sourceSeconds),
                "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-c:a", "aac", "-ac", "2", file });
        return process.waitForFinished(-1) && process.exitCode() == 0 ? file : QString();
    }();
    return path;
}

struct VodBenchServer final : WebServerRemoteServer {
    QUuid project = QUuid::createUuid();
    std::shared_ptr<Angle> angle;
    QUuid projectUuid() const override { return project; }
    std::vector<QUuid> angleUuids() const override { return { angle->uuid }; }
    std::vector<QString> acceptedSecrets() const override { return { QStringLiteral("bench-secret") }; }
    std::shared_ptr<Angle> projectAngle(const QUuid& uuid) const override { return uuid == angle->uuid ? angle : nullptr; }
    bool isRecording() const override { return false; }
};

struct VodServer {
    QTemporaryDir folder;
    std::shared_ptr<StreamStores> stores = StreamStores::create();
    WebServer server { stores };
    std::shared_ptr<VodBenchServer> remote = std::make_shared<VodBenchServer>();
    std::uint16_t port = 0;

    // Without a source, an angle of a placeholder video (the movie route sends what its cache holds).
    explicit VodServer(const QString& source = {})
    {
        remote->angle = Angle::create(folder.path(), QStringLiteral("Angle"), QUuid::createUuid(),
            { source.isEmpty() ? AngleVideo::placeholder(0, 600, 0, 0) : AngleVideo::open(source, 0, 0, 0) });
        server.registerRemoteServer(remote);
        port = server.boundPort().value_or(0);
    }
    // As a project that closes: its streams and their folders in the cache go.
    ~VodServer() { server.removeRemoteServer(*remote); }
    std::string request(const std::string& target, const QByteArray& highlights) const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-Qorl-Sharedsecret: bench-secret\r\nX-Qorl-AngleUUID: "
            + StreamStores::key(remote->angle->uuid).toStdString() + "\r\nX-Qorl-Highlights: " + highlights.toStdString()
            + "\r\n\r\n";
    }
};

// Ten highlights of 30 s spread over the source, in a list that differs by `round` (a new stream each time).
std::vector<RemoteHighlight> tenHighlights(int round)
{
    std::vector<RemoteHighlight> list;
    for (int index = 0; index < 10; ++index) {
        RemoteHighlight highlight;
        highlight.start = index * 33.0 + round * 0.04;
        highlight.end = highlight.start + 30;
        list.push_back(highlight);
    }
    return list;
}

QByteArray headerOf(const std::vector<RemoteHighlight>& list)
{
    registerRemoteRecordClasses();
    return KeyedArchiver::archivedData(ArchivedRemoteHighlight::toVariant(list)).value().toBase64();
}

// One request read to the server's close; the bytes read (head included). The main loop keeps turning, since
// the highlights are compiled on the main thread.
std::size_t fetch(std::uint16_t port, const std::string& request)
{
    std::atomic<std::size_t> total { 0 };
    std::atomic<bool> done { false };
    std::thread client([&] {
        const int socket = connectToLoopback(port);
        if (socket >= 0 && ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            static thread_local char buffer[65536];
            for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
                total += std::size_t(got);
        }
        if (socket >= 0)
            ::close(socket);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
    return total;
}

// The encoder settings of the transcoder: H.264 tuned for low latency (as the segment writer encodes), a key
// frame every 2 s, stereo AAC at 48 kHz, a fragmented MP4.
const QStringList sameSettings { "-c:v", "libx264", "-tune", "zerolatency", "-pix_fmt", "yuv420p", "-force_key_frames",
    "expr:gte(t,n_forced*2)", "-c:a", "aac", "-ac", "2", "-ar", "48000", "-f", "mp4", "-movflags",
    "frag_keyframe+empty_moov+default_base_moof" };

void BM_VodTranscoding(benchmark::State& state)
{
    const QString source = vodSource();
    if (source.isEmpty()) {
        state.SkipWithError("no source (is ffmpeg installed?)");
        return;
    }
    VodServer server(source);
    QTemporaryDir folder;
    int round = 0;
    for (auto _ : state) {
        const auto list = tenHighlights(round++);
        const auto started = Clock::now();
        if (fetch(server.port, server.request("/vod", headerOf(list))) == 0) {
            state.SkipWithError("no playlist");
            return;
        }
        const auto stream = server.stores->vodStream(StreamStores::key(server.remote->project),
            HLSVod::keyFor(server.remote->angle->uuid, list).toUpper());
        while (stream && stream->partsAvailable() < 1 && stream->isTranscoding())
            QThread::msleep(1);
        const double first = std::chrono::duration<double>(Clock::now() - started).count();
        while (stream && stream->isTranscoding())
            QThread::msleep(5);
        const double whole = std::chrono::duration<double>(Clock::now() - started).count();

        const double firstTheirs = ffmpegSeconds(QStringList { "-t", "2", "-i", source } + sameSettings
            + QStringList { folder.filePath(QStringLiteral("first.mp4")) });
        QFile cut(folder.filePath(QStringLiteral("cut.txt")));
        cut.open(QIODevice::WriteOnly);
        for (const RemoteHighlight& highlight : list)
            cut.write(QStringLiteral("file '%1'\ninpoint %2\noutpoint %3\n").arg(source).arg(highlight.start).arg(highlight.end).toUtf8());
        cut.close();
        const double wholeTheirs = ffmpegSeconds(QStringList { "-f", "concat", "-safe", "0", "-i", cut.fileName() }
            + sameSettings + QStringList { folder.filePath(QStringLiteral("whole.mp4")) });
        state.counters["first_segment_s"] = first;
        state.counters["ffmpeg_first_2s_s"] = firstTheirs;
        state.counters["first_ratio"] = first / firstTheirs;
        reportGoal(state, "Recorded highlights: first segment", "ffmpeg encoding the first 2 s", first / firstTheirs, 1.5);
        state.counters["whole_s"] = whole;
        state.counters["ffmpeg_whole_s"] = wholeTheirs;
        state.counters["whole_ratio"] = whole / wholeTheirs;
        benchmarkGoals()["Recorded highlights: whole stream"] = { "ffmpeg making the same fragmented MP4", whole / wholeTheirs, 1.2 };
        state.counters["segments"] = double(stream ? stream->partsAvailable() : 0);
    }
}
BENCHMARK(BM_VodTranscoding)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Seconds to read `request`'s answer to the end from `port`, and its bytes.
std::pair<double, std::size_t> timedFetch(std::uint16_t port, const std::string& request)
{
    const auto started = Clock::now();
    const std::size_t bytes = fetch(port, request);
    return { std::chrono::duration<double>(Clock::now() - started).count(), bytes };
}

void BM_VodMovieFile(benchmark::State& state)
{
    const QString source = vodSource();
    if (source.isEmpty()) {
        state.SkipWithError("no source (is ffmpeg installed?)");
        return;
    }
    VodServer server(source);
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("movie.mov"));
    {
        QFile file(original);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1024 * 1024, 'm');
        for (int megabyte = 0; megabyte < 200; ++megabyte)
            file.write(block);
    }
    RemoteHighlight shortOne;
    shortOne.end = 2;
    const QByteArray highlights = headerOf({ shortOne });
    // The movie route sends a movie of the request's name found in its cache, and deletes it once sent; it serves
    // only movies it wrote itself. So the first request has it export the movie of a short highlight, and each
    // round links the 200 MB file at that movie's name anew.
    const QString cached = QDir(Functions::temporaryItemsURL(QStringLiteral("QorlWebServer")))
                               .filePath(sha256Hex(QString::fromLatin1(highlights) + QLatin1Char('-')
                                             + StreamStores::key(server.remote->angle->uuid))
                                   + QStringLiteral(".mov"));
    QProcess python;
    python.start(QStringLiteral("python3"), { "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder.path() });
    python.waitForReadyRead(10000);
    const QByteArray announced = python.readAllStandardOutput() + python.readAllStandardError();
    QThread::msleep(500);
    const QByteArray listening = announced + python.readAllStandardOutput() + python.readAllStandardError();
    const auto portAt = listening.indexOf("port ");
    const std::uint16_t pythonPort = portAt < 0 ? 0 : std::uint16_t(listening.mid(portAt + 5).split(' ').front().toInt());
    const auto sentAndGone = [&] {
        for (int wait = 0; wait < 5000 && QFileInfo::exists(cached); ++wait)
            QThread::msleep(1);
        return !QFileInfo::exists(cached);
    };
    if (fetch(server.port, server.request("/movie.mov", highlights)) < 1000 || !sentAndGone()) {
        state.SkipWithError("the server made no movie of the highlight");
        return;
    }
    // Rounds alternate which of the two sends first; judged by the worse order's median.
    std::vector<double> ratios[2];
    int round = 0;
    for (auto _ : state) {
        const bool oursFirst = round++ % 2 == 0;
        const auto python = [&] {
            return pythonPort ? timedFetch(pythonPort, "GET /movie.mov HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
                              : std::pair { 0.0, std::size_t(0) };
        };
        std::pair<double, std::size_t> theirs;
        if (!oursFirst)
            theirs = python();
        if (!sentAndGone() || ::link(QFile::encodeName(original).constData(), QFile::encodeName(cached).constData()) != 0) {
            state.SkipWithError("the movie could not be placed in the server's cache");
            break;
        }
        std::atomic<bool> sending { true };
        std::atomic<long> peak { 0 };
        const long before = residentKiB();
        std::thread sampler([&] {
            while (sending) {
                peak = std::max(peak.load(), residentKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto [ours, ourBytes] = timedFetch(server.port, server.request("/movie.mov", highlights));
        sending = false;
        sampler.join();
        if (ourBytes < std::size_t(200) * 1024 * 1024) {
            state.SkipWithError("the server did not send the whole movie");
            break;
        }
        if (oursFirst)
            theirs = python();
        const auto [theirSeconds, theirBytes] = theirs;
        state.counters["ours_MB_s"] = double(ourBytes) / 1e6 / ours;
        state.counters["python_MB_s"] = theirSeconds > 0 ? double(theirBytes) / 1e6 / theirSeconds : 0;
        state.counters["resident_growth_MiB"] = double(std::max(0L, peak.load() - before)) / 1024;
        benchmarkGoals()["Recorded highlights: memory growth sending a 200 MB file (MiB)"]
            = { "an 8 MiB bound", double(std::max(0L, peak.load() - before)) / 1024, 8 };
        if (ours > 0 && theirSeconds > 0 && ourBytes > 0 && theirBytes > 0)
            ratios[oursFirst ? 0 : 1].push_back((ours / double(ourBytes)) / (theirSeconds / double(theirBytes)));
        state.counters["bytes"] = double(ourBytes);
    }
    if (!ratios[0].empty() && !ratios[1].empty()) {
        state.counters["ratio_ours_first"] = median(ratios[0]);
        state.counters["ratio_python_first"] = median(ratios[1]);
        benchmarkGoals()["Recorded highlights: time sending a 200 MB file (worse order)"]
            = { "python3 -m http.server", std::max(median(ratios[0]), median(ratios[1])), 1 };
    }
    python.terminate();
    python.waitForFinished(5000);
}
BENCHMARK(BM_VodMovieFile)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
