// A match recorded while the analyst tags: two 1080p30 stand-in cameras recorded by their engines with "HD 1080"
// for ten minutes (QUORLANE_BENCH_SECONDS shortens it) while a button of the tagging board is pressed every second.
// In the same run, first the floor: two ffmpeg encodes of the same sources at the same settings side by side (when
// they do not keep real time, the encoder is the limit and the no-drop goal does not apply); then the tag's press
// and release on the board with nothing recording, then the same during the recording. Goals: no frame dropped on
// the way to either file, and a tag at most 1.2x its time without capture.
#include "bench/common/BenchmarkReport.h"
#include "bench/common/TaggingBoardFixture.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

using namespace taggingboard;

double benchSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("QUORLANE_BENCH_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 600;
}

const char* const graphs[] = { "testsrc2=size=1920x1080:rate=30", "smptehdbars=size=1920x1080:rate=30" };

// The frames each camera delivered while its file was being written.
struct CountingDelegate final : CameraEngineDelegate {
    std::atomic<bool> started { false };
    std::atomic<bool> stopped { false };
    std::atomic<std::int64_t> firstSequence { -1 };
    std::atomic<std::int64_t> lastSequence { -1 };
    // The recording clock, on the main thread; its last reading is the stop's.
    double recorded = 0;
    void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>&) override { started = true; }
    void cameraEngineDidUpdateCaptureDuration(CameraEngine&, MediaTime duration) override
    {
        if (duration > MediaTime::zero())
            recorded = duration.seconds();
    }
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample& sample) override
    {
        if (!started.load() || stopped.load())
            return;
        std::int64_t unset = -1;
        firstSequence.compare_exchange_strong(unset, sample.sequence);
        lastSequence = sample.sequence;
    }
};

int videoPackets(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_streams", "-of", "json", path });
    probe.waitForFinished(-1);
    const auto streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    return streams.isEmpty() ? 0 : streams[0].toObject().value("nb_read_packets").toString().toInt();
}

double fileSeconds(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), { "-v", "error", "-show_entries", "format=duration", "-of", "json", path });
    probe.waitForFinished(-1);
    return QJsonDocument::fromJson(probe.readAllStandardOutput())
        .object()
        .value("format")
        .toObject()
        .value("duration")
        .toString()
        .toDouble();
}

// The pictures of the file that the camera delivered: the last one held to the stop is the writer's own.
int deliveredPacketsIn(const QString& path)
{
    QFile log(RecordingLog::pathFor(path));
    const bool held = log.open(QIODevice::ReadOnly) && log.readAll().contains("Holding the last frame to the stop");
    return videoPackets(path) - int(held);
}

// One tag: the press that opens the highlight and the press that closes it, into a row that keeps its size.
double tagOnce(Board& board, Row& row, double at)
{
    MainVideo* video = board.document.mainVideo();
    const QPointF target = board.shot->rect().center();
    const std::size_t before = row.highlights().size();
    video->setCurrentTime(at, true);
    const auto begin = std::chrono::steady_clock::now();
    clickOn(board.board, target);
    video->setCurrentTime(at + 0.5, true);
    clickOn(board.board, target);
    const double milliseconds = millisecondsSince(begin);
    if (row.highlights().size() == before + 1)
        board.document.undoManager()->undo();
    return milliseconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_TwoCamerasWhileTagging(benchmark::State& state)
{
    const double seconds = benchSeconds();
    for (auto _ : state) {
        QTemporaryDir project;

        // The floor: ffmpeg encoding both sources at once, as the engines will.
        QElapsedTimer floorWall;
        floorWall.start();
        std::vector<std::unique_ptr<QProcess>> encodes;
        for (int i = 0; i < 2; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-re", "-f", "lavfi", "-i", graphs[i], "-t", QString::number(seconds), "-c:v",
                    "libx264", "-profile:v", "high", "-b:v", "8000k", "-bf", "0", "-movflags",
                    "frag_keyframe+empty_moov", "-frag_duration", "5000000",
                    project.filePath(QStringLiteral("floor-%1.mov").arg(i)) });
            encodes.push_back(std::move(process));
        }
        for (auto& process : encodes) {
            if (!process->waitForFinished(-1) || process->exitCode() != 0) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
        }
        const double floorSeconds = double(floorWall.elapsed()) / 1000;

        Board board;
        auto row = board.document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
        board.document.undoManager()->removeAllActions();
        board.document.mainVideo()->showPlaying();
        std::vector<double> quiet;
        for (int i = 0; i < 200; ++i) {
            quiet.push_back(tagOnce(board, *row, 10.0 + i));
            QApplication::processEvents();
        }

        const auto settings = OutputFormats::find(QStringLiteral("HD 1080"))->videoSettings(*OutputCodecs::all()[0]);
        std::vector<std::shared_ptr<CameraEngine>> engines;
        std::vector<std::shared_ptr<CountingDelegate>> delegates;
        for (int i = 0; i < 2; ++i) {
            const auto description = CaptureDeviceDiscovery::filterGraphCamera(
                QStringLiteral("Camera %1").arg(i + 1), QString::fromLatin1(graphs[i]), 1920, 1080, 30);
            auto delegate = std::make_shared<CountingDelegate>();
            auto engine = CameraEngine::create(QStringLiteral("Angle %1").arg(i + 1),
                CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)),
                nullptr, settings, std::nullopt, delegate, nullptr, false);
            engine->startSession();
            engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-%1.mov").arg(i + 1)));
            engines.push_back(engine);
            delegates.push_back(delegate);
        }
        std::vector<double> recording;
        auto nextTag = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (engines[0]->captureDuration().seconds() < seconds || engines[1]->captureDuration().seconds() < seconds) {
            if (std::chrono::steady_clock::now() >= nextTag) {
                recording.push_back(tagOnce(board, *row, 10.0 + double(recording.size())));
                nextTag += std::chrono::seconds(1);
            }
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        std::atomic<int> finished { 0 };
        for (std::size_t i = 0; i < engines.size(); ++i) {
            delegates[i]->stopped = true;
            engines[i]->stopRecording([&] { ++finished; });
        }
        while (finished.load() < int(engines.size())) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        std::int64_t dropped = 0;
        double shortOfClock = 0;
        for (std::size_t i = 0; i < engines.size(); ++i) {
            const double clock = delegates[i]->recorded;
            engines[i]->stopSession();
            const std::int64_t delivered = delegates[i]->lastSequence.load() - delegates[i]->firstSequence.load() + 1;
            const QString file = project.filePath(QStringLiteral("videos/capture-%1.mov").arg(i + 1));
            dropped += delivered - deliveredPacketsIn(file);
            shortOfClock = std::max(shortOfClock, clock - fileSeconds(file));
        }
        engines.clear();

        state.counters["dropped"] = double(dropped);
        // How far the shorter file ends before its engine's clock at the stop.
        state.counters["file_short_of_clock_s"] = shortOfClock;
        // Above the recorded seconds the encoder itself did not keep real time here.
        state.counters["ffmpeg_floor_wall_s"] = floorSeconds;
        state.counters["tag_quiet_p50_ms"] = median(quiet);
        state.counters["tag_recording_p50_ms"] = median(recording);
        state.counters["tag_ratio"] = median(recording) / std::max(1e-9, median(quiet));
        state.counters["tags"] = double(recording.size());
    }
}
BENCHMARK(BM_TwoCamerasWhileTagging)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
