// Recording one 1080p30 network camera: an H.264 stream sent over SRT by an ffmpeg on 127.0.0.1 (encoded
// beforehand, sent with -re -c copy), read by the network camera reader and recorded by the recording writer with
// the "HD 1080" preset for 30 s (after 2 s of preview), against the ffmpeg program reading the same stream and encoding
// it with the same encoder settings into a movie, in the same run: pictures missing from each file (goal: none where
// ffmpeg keeps up) and CPU seconds of each (goal ours <= 1.0x theirs). Run it under `taskset -c 2-3` for the two cores.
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

void BM_RecordNetworkCamera1080p30(benchmark::State& state)
{
    const QString file = encoded1080p30BenchStream();
    if (file.isEmpty()) {
        state.SkipWithError("ffmpeg could not encode the stream");
        return;
    }
    const VideoWriterSettings settings
        = OutputFormats::find(QStringLiteral("HD 1080"))->videoSettings(*OutputCodecs::all()[0]);
    // Ours, then ffmpeg's (argument 0), or the other way round (1), since the machine's load may change between.
    const bool ffmpegFirst = state.range(0) == 1;
    for (auto _ : state) {
        QTemporaryDir folder;
        auto delegate = std::make_shared<RecordingDelegate>();
        auto events = std::make_shared<NoEvents>();
        const QString ourFile = folder.filePath(QStringLiteral("ours.mov"));
        const QString theirFile = folder.filePath(QStringLiteral("theirs.mov"));
        double ours = -1;
        double theirs = -1;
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
            const double cpuBefore = cpuSeconds(RUSAGE_SELF);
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
            ours = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        };
        const auto recordTheirs = [&] {
            SrtSender sender(file);
            QThread::msleep(500);
            // The recording's encoder settings: H.264 high profile at 8 Mbit/s, no B-frames, a key frame a second.
            theirs = ffmpegCpuSeconds({ "-i", sender.url, "-frames:v", QString::number(benchFrames), "-an", "-c:v",
                "libx264", "-profile:v", "high", "-b:v", "8000k", "-bf", "0", "-g", "30", "-pix_fmt", "yuv420p",
                "-colorspace", "bt709", "-f", "mov", theirFile });
        };
        if (ffmpegFirst) {
            recordTheirs();
            recordOurs();
        } else {
            recordOurs();
            recordTheirs();
        }
        if (ours < 0 || theirs < 0) {
            state.SkipWithError(ours < 0 ? "the stream could not be opened" : "ffmpeg failed");
            return;
        }
        const int ourPictures = videoPackets(ourFile);
        const int theirPictures = videoPackets(theirFile);
        state.counters["handed"] = double(delegate->handed.load());
        state.counters["reader_dropped"] = double(delegate->dropped.load());
        state.counters["ours_in_file"] = ourPictures;
        state.counters["ffmpeg_in_file"] = theirPictures;
        state.counters["ours_missing"] = double(benchFrames - ourPictures);
        state.counters["ffmpeg_missing"] = double(benchFrames - theirPictures);
        state.counters["refused"] = logTotal(ourFile, QStringLiteral("Pictures refused by the busy encoder"));
        state.counters["dropped_for_clock"] = logTotal(ourFile, QStringLiteral("Pictures dropped"));
        state.counters["cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
        reportGoal(state, "Network recording: CPU seconds", "ffmpeg recording the same stream", ours / theirs, 1.0);
    }
}
BENCHMARK(BM_RecordNetworkCamera1080p30)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
