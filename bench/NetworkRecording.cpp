// Recording one 1080p30 network camera: an H.264 stream sent over SRT by an ffmpeg on 127.0.0.1 (encoded
// beforehand, sent with -re -c copy), read by the network camera reader and recorded by the recording writer with
// the "HD 1080" preset for 30 s (after 2 s of preview), against the ffmpeg program reading the same stream and encoding
// it with the same encoder settings into a movie, in the same run, in both orders (ours first, then ffmpeg first):
// pictures missing from each file (goal: none where ffmpeg keeps up) and CPU seconds of each over both orders (goal
// ours <= 1.0x theirs). Run it under `taskset -c 2-3` for the two cores.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/SrtSender.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/VideoWriter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <optional>
#include <string>

namespace {

constexpr int benchSeconds = 30;
constexpr int benchFrames = benchSeconds * 30;

int videoPackets(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of",
            "json", path });
    probe.waitForFinished(-1);
    const auto streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    return streams.isEmpty() ? 0 : streams[0].toObject().value("nb_read_packets").toString().toInt();
}

// A total the recording log ends with ("Pictures dropped: 3"); 0 when it has none.
double logTotal(const QString& recording, const QString& name)
{
    QFile file(RecordingLog::pathFor(recording));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("\\n") + name + QStringLiteral(": ([0-9.]+)"))
                           .match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

struct NoEvents final : VideoWriterDelegate {
    void writerStarted(const QString&) override { }
    void writerFailed(const QString&) override { }
    void frameRateChanged(std::int32_t) override { }
};

// The camera engine's part: every picture to the writer, on the reader's picture queue, from the first after the
// camera was previewed for a while (as it is before a recording starts), for `benchFrames` pictures.
struct RecordingDelegate final : IPCaptureDelegate {
    static constexpr std::int64_t previewFrames = 60;
    std::shared_ptr<VideoWriter> writer;
    std::atomic<std::int64_t> lastSequence { -1 };
    std::atomic<std::int64_t> handed { 0 };
    std::atomic<std::int64_t> dropped { 0 };
    std::atomic<bool> stopped { false };
    void ipCaptureVideo(const CaptureVideoSample& sample) override
    {
        lastSequence = sample.sequence;
        if (sample.sequence <= previewFrames || sample.sequence > previewFrames + benchFrames)
            return;
        ++handed;
        writer->appendVideoSample(sample);
    }
    void ipCaptureAudio(const CaptureAudioSample&) override { }
    void logMessage(const QString&) override { }
    void networkFrameDropped() override { ++dropped; }
    void networkConnectionLost(bool) override { }
    void networkReconnected() override { }
    void networkCaptureStopped() override { stopped = true; }
    // Shown as the recording view's tile is: the display copy at its size.
    QSize previewPictureSize() const override { return { 640, 360 }; }
};

// What one side used: CPU seconds, and how often its threads gave up a core (waiting) or were made to (preempted).
struct Usage {
    double cpuSeconds = 0;
    long waits = 0;
    long preemptions = 0;
};

Usage usageOf(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return { cpuSeconds(who), usage.ru_nvcsw, usage.ru_nivcsw };
}

Usage usageSince(const Usage& before, int who)
{
    const Usage now = usageOf(who);
    return { now.cpuSeconds - before.cpuSeconds, now.waits - before.waits, now.preemptions - before.preemptions };
}

void BM_RecordNetworkCamera1080p30(benchmark::State& state)
{
    const QString file = encoded1080p30BenchStream();
    if (file.isEmpty()) {
        state.SkipWithError("ffmpeg could not encode the stream");
        return;
    }
    const VideoWriterSettings settings
        = OutputFormats::find(QStringLiteral("HD 1080"))->videoSettings(*OutputCodecs::all()[0]);
    double oursTotal = 0;
    double theirsTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Ours first, then ffmpeg first: the machine's load may change between the two.
        const bool ffmpegFirst = iteration++ % 2 == 1;
        QTemporaryDir folder;
        auto delegate = std::make_shared<RecordingDelegate>();
        auto events = std::make_shared<NoEvents>();
        const QString ourFile = folder.filePath(QStringLiteral("ours.mov"));
        const QString theirFile = folder.filePath(QStringLiteral("theirs.mov"));
        std::optional<Usage> ours;
        std::optional<Usage> theirs;
        bool ffmpegFailed = false;
        const auto recordOurs = [&] {
            SrtSender sender(file);
            std::shared_ptr<IPCaptureReader> reader;
            for (int attempt = 0; attempt < 50 && !reader; ++attempt) {
                auto made = IPCaptureReader::initWithConnection(
                    std::make_shared<NetworkCameraConnection>(QStringLiteral("Bench"), sender.url, std::nullopt));
                if (made)
                    reader = made.value();
                else
                    QThread::msleep(100);
            }
            if (!reader)
                return;
            VideoWriter::Options options;
            options.frameCheckTimer = false;
            delegate->writer = VideoWriter::create(ourFile, 30.0, settings, std::nullopt, events, options);
            reader->setDelegate(delegate);
            reader->startCapture();
            while (delegate->lastSequence.load() < RecordingDelegate::previewFrames && reader->isRunning())
                QThread::msleep(1);
            const Usage before = usageOf(RUSAGE_SELF);
            while (
                delegate->lastSequence.load() < RecordingDelegate::previewFrames + benchFrames && reader->isRunning()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(10);
            }
            reader->requestStop();
            while (!delegate->stopped.load())
                QThread::msleep(5);
            std::atomic<bool> finished { false };
            delegate->writer->finish([&] { finished = true; });
            while (!finished.load())
                QThread::msleep(5);
            ours = usageSince(before, RUSAGE_SELF);
        };
        const auto recordTheirs = [&] {
            SrtSender sender(file);
            QThread::msleep(500);
            // The recording's encoder settings: H.264 high profile at 8 Mbit/s, no B-frames, a key frame a second
            // asked for and none at scene cuts, as the writer asks for them: the encoder's work and file are the same.
            const Usage before = usageOf(RUSAGE_CHILDREN);
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-i", sender.url, "-frames:v", QString::number(benchFrames), "-an", "-c:v",
                    "libx264", "-profile:v", "high", "-b:v", "8000k", "-bf", "0", "-g", "30", "-sc_threshold", "0",
                    "-force_key_frames", "expr:gte(t,n_forced)", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-f",
                    "mov", theirFile });
            ffmpegFailed = !ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0;
            // Reaped alone: the sender is still running.
            theirs = usageSince(before, RUSAGE_CHILDREN);
        };
        if (ffmpegFirst) {
            recordTheirs();
            recordOurs();
        } else {
            recordOurs();
            recordTheirs();
        }
        if (!ours || ffmpegFailed) {
            state.SkipWithError(!ours ? "the stream could not be opened" : "ffmpeg failed");
            return;
        }
        oursTotal += ours->cpuSeconds;
        theirsTotal += theirs->cpuSeconds;
        const int ourPictures = videoPackets(ourFile);
        const int theirPictures = videoPackets(theirFile);
        const std::string order = ffmpegFirst ? "ffmpeg_first_" : "ours_first_";
        const auto count = [&](const char* name, double value) { state.counters[order + name] = value; };
        count("handed", double(delegate->handed.load()));
        count("reader_dropped", double(delegate->dropped.load()));
        count("ours_missing", double(benchFrames - ourPictures));
        count("ffmpeg_missing", double(benchFrames - theirPictures));
        count("refused", logTotal(ourFile, QStringLiteral("Pictures refused by the busy encoder")));
        count("dropped_for_clock", logTotal(ourFile, QStringLiteral("Pictures dropped")));
        count("cpu_s", ours->cpuSeconds);
        count("ffmpeg_cpu_s", theirs->cpuSeconds);
        count("waits", double(ours->waits));
        count("ffmpeg_waits", double(theirs->waits));
        count("preemptions", double(ours->preemptions));
        count("ffmpeg_preemptions", double(theirs->preemptions));
    }
    reportGoal(state, "Network recording: CPU seconds", "ffmpeg recording the same stream", oursTotal / theirsTotal, 1.0);
}
BENCHMARK(BM_RecordNetworkCamera1080p30)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
