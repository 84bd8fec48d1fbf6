// A match recorded while the analyst tags: two 1080p30 stand-in cameras recorded by their engines with "HD 1080"
// for ten minutes (QUORLANE_BENCH_SECONDS shortens it) while a button of the tagging board is pressed every second.
// In the same run: the tag's press and release on the board with nothing recording, back to back (as the board's
// own benchmark runs), then once a second with nothing recording (the same rhythm as during the recording); then
// the floor, two ffmpeg programs making the same sources and encoding them at the same settings side by side on
// the same cores, while the board tags once a second and back to back every 15 seconds (when they do not keep real
// time, the encoder is the limit and the no-drop goal does not apply); then the same during the recording. Goals:
// no frame dropped on the way to either file (the reader's and the writers' own counts of what they let go), and
// the tag back to back while recording at most 1.2x the same beside the two ffmpeg encodes: what the recording
// adds to a tag beyond sharing the cores with two encoders (the tag waits for no engine, writer or repaint; beside
// any encoder its same work runs slower). Against nothing recording it is a counter. Beside each tag's wall time:
// the main thread's processor time in it, its wait for a core, and what else the application delivered inside it;
// beside each phase, how long the main thread waited for a core whenever it woke.

#include "bench/common/BenchmarkReport.h"
#include "bench/common/LoopWatch.h"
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
#include <cstdint>
#include <functional>

#include <sys/resource.h>

namespace {

using namespace taggingboard;

double benchSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("QUORLANE_BENCH_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 600;
}

constexpr std::size_t pacedQuietTags = 20;
// While recording, every this many seconds the board's benchmark runs as it runs alone: tags back to back.
constexpr std::size_t burstEverySeconds = 15;
constexpr int burstTags = 20;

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

QByteArray recordingLogOf(const QString& path)
{
    QFile log(RecordingLog::pathFor(path));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The pictures of the file that the camera delivered: the last one held to the stop is the writer's own.
int deliveredPacketsIn(const QString& path)
{
    return videoPackets(path) - int(recordingLogOf(path).contains("Holding the last frame to the stop"));
}

// The pictures the writer's log says it lost: refused by the busy encoder, or off the constant-rate time line (two
// in one slot of it, the slot before held over).
struct LostPerLog {
    std::int64_t refused = 0;
    std::int64_t offTimeLine = 0;
};

LostPerLog picturesLostPerLog(const QString& path)
{
    const QByteArray log = recordingLogOf(path);
    LostPerLog lost;
    lost.offTimeLine = log.count("Dropped a frame at: ");
    const QByteArray refused = "Pictures refused by the busy encoder: ";
    if (const auto at = log.indexOf(refused); at >= 0)
        lost.refused = log.mid(at + refused.size(), log.indexOf('\n', at) - at - refused.size()).toLongLong();
    return lost;
}

// Counts the events the application delivers while a tag is timed, beyond the tag's own two presses: what else
// (a camera's report, a repaint) ran inside its span.
struct EventCounter final : QObject {
    bool counting = false;
    int events = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        events += int(counting);
        return false;
    }
};

// One tag's wall time and how the main thread spent it: on a core, and ready but waiting for one; the rest it
// slept. With the kernel's counts of its switches away from the core and its page faults.
struct Tag {
    double wallMs = 0;
    double cpuMs = 0;
    double waitMs = 0;
    long involuntarySwitches = 0;
    long voluntarySwitches = 0;
    long minorFaults = 0;
    int otherEvents = 0;
};

// One tag: the press that opens the highlight and the press that closes it, into a row that keeps its size.
Tag tagOnce(Board& board, Row& row, double at, const ThreadSchedStat& schedstat, EventCounter& counter)
{
    MainVideo* video = board.document.mainVideo();
    const QPointF target = board.shot->rect().center();
    const std::size_t before = row.highlights().size();
    video->setCurrentTime(at, true);
    rusage usageBefore {};
    getrusage(RUSAGE_THREAD, &usageBefore);
    counter.events = 0;
    counter.counting = true;
    const auto timesBefore = schedstat.now();
    const auto begin = std::chrono::steady_clock::now();
    clickOn(board.board, target);
    video->setCurrentTime(at + 0.5, true);
    clickOn(board.board, target);
    Tag tag;
    tag.wallMs = millisecondsSince(begin);
    const auto timesAfter = schedstat.now();
    counter.counting = false;
    rusage usageAfter {};
    getrusage(RUSAGE_THREAD, &usageAfter);
    tag.cpuMs = timesAfter.cpuMs - timesBefore.cpuMs;
    tag.waitMs = timesAfter.waitMs - timesBefore.waitMs;
    tag.involuntarySwitches = usageAfter.ru_nivcsw - usageBefore.ru_nivcsw;
    tag.voluntarySwitches = usageAfter.ru_nvcsw - usageBefore.ru_nvcsw;
    tag.minorFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
    tag.otherEvents = std::max(0, counter.events - 2);
    if (row.highlights().size() == before + 1)
        board.document.undoManager()->undo();
    return tag;
}

double medianOf(const std::vector<Tag>& tags, double Tag::*field)
{
    std::vector<double> values;
    for (const Tag& tag : tags)
        values.push_back(tag.*field);
    return median(values);
}

double meanOf(const std::vector<Tag>& tags, auto Tag::*field)
{
    double sum = 0;
    for (const Tag& tag : tags)
        sum += double(tag.*field);
    return tags.empty() ? 0 : sum / double(tags.size());
}

// The tags' p50 of wall and processor time, their mean wait for a core, and per tag how often the main thread left
// its core unasked and what else ran inside the span.
void reportTags(benchmark::State& state, const std::vector<Tag>& tags, const std::string& prefix)
{
    state.counters[prefix + "p50_ms"] = medianOf(tags, &Tag::wallMs);
    state.counters[prefix + "cpu_p50_ms"] = medianOf(tags, &Tag::cpuMs);
    state.counters[prefix + "wait_mean_ms"] = meanOf(tags, &Tag::waitMs);
    state.counters[prefix + "preempted_per_tag"] = meanOf(tags, &Tag::involuntarySwitches);
    state.counters[prefix + "slept_per_tag"] = meanOf(tags, &Tag::voluntarySwitches);
    state.counters[prefix + "faults_per_tag"] = meanOf(tags, &Tag::minorFaults);
    state.counters[prefix + "other_events_per_tag"] = meanOf(tags, &Tag::otherEvents);
}

void BM_TwoCamerasWhileTagging(benchmark::State& state)
{
    const double seconds = benchSeconds();
    for (auto _ : state) {
        QTemporaryDir project;

        Board board;
        auto row = board.document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
        board.document.undoManager()->removeAllActions();
        board.document.mainVideo()->showPlaying();
        const ThreadSchedStat schedstat;
        EventCounter counter;
        qApp->installEventFilter(&counter);
        std::vector<Tag> quiet;
        for (int i = 0; i < 200; ++i) {
            quiet.push_back(tagOnce(board, *row, 10.0 + i, schedstat, counter));
            QApplication::processEvents();
        }
        // A tag a second, the event loop turning between them, until `done`. Returns how long the main thread
        // waited for a core each time it woke, on average: the delay a press meets before its handling starts.
        const auto tagEverySecond
            = [&](std::vector<Tag>& tags, const std::function<bool()>& done, std::vector<Tag>* bursts = nullptr) {
                  rusage usageBefore {};
                  getrusage(RUSAGE_THREAD, &usageBefore);
                  const double waitBefore = schedstat.now().waitMs;
                  auto nextTag = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                  while (!done()) {
                      if (std::chrono::steady_clock::now() >= nextTag) {
                          tags.push_back(tagOnce(board, *row, 10.0 + double(tags.size()), schedstat, counter));
                          nextTag += std::chrono::seconds(1);
                          if (bursts && tags.size() % burstEverySeconds == 0) {
                              for (int i = 0; i < burstTags; ++i) {
                                  bursts->push_back(tagOnce(board, *row, 10.0 + i, schedstat, counter));
                                  QApplication::processEvents();
                              }
                          }
                      }
                      QApplication::processEvents(QEventLoop::AllEvents, 10);
                      QThread::msleep(5);
                  }
                  rusage usageAfter {};
                  getrusage(RUSAGE_THREAD, &usageAfter);
                  const long wakeups = usageAfter.ru_nvcsw - usageBefore.ru_nvcsw;
                  return (schedstat.now().waitMs - waitBefore) / double(std::max(1L, wakeups));
              };
        // The same rhythm with nothing recording: how much of the difference is the second between two tags.
        std::vector<Tag> quietEverySecond;
        const double quietWakeWait
            = tagEverySecond(quietEverySecond, [&] { return quietEverySecond.size() >= pacedQuietTags; });

        // The floor: ffmpeg making the same two sources and encoding them at once on the same cores, as the
        // engines will, while the board tags at the same rhythm: what two encoders beside it cost any tag.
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
        std::vector<Tag> besideFfmpeg;
        std::vector<Tag> besideFfmpegBackToBack;
        tagEverySecond(
            besideFfmpeg,
            [&] {
                return std::all_of(encodes.begin(), encodes.end(),
                    [](const auto& process) { return process->state() == QProcess::NotRunning; });
            },
            &besideFfmpegBackToBack);
        for (auto& process : encodes) {
            process->waitForFinished(-1);
            if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
        }
        const double floorSeconds = double(floorWall.elapsed()) / 1000;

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
        std::vector<Tag> recording;
        std::vector<Tag> recordingBackToBack;
        const double recordingWakeWait = tagEverySecond(
            recording,
            [&] {
                return engines[0]->captureDuration().seconds() >= seconds
                    && engines[1]->captureDuration().seconds() >= seconds;
            },
            &recordingBackToBack);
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
        LostPerLog lostPerLog;
        std::int64_t droppedBeforeConversion = 0;
        double shortOfClock = 0;
        for (std::size_t i = 0; i < engines.size(); ++i) {
            const double clock = delegates[i]->recorded;
            droppedBeforeConversion += engines[i]->droppedFrames();
            engines[i]->stopSession();
            const std::int64_t delivered = delegates[i]->lastSequence.load() - delegates[i]->firstSequence.load() + 1;
            const QString file = project.filePath(QStringLiteral("videos/capture-%1.mov").arg(i + 1));
            dropped += delivered - deliveredPacketsIn(file);
            const LostPerLog lost = picturesLostPerLog(file);
            lostPerLog.refused += lost.refused;
            lostPerLog.offTimeLine += lost.offTimeLine;
            shortOfClock = std::max(shortOfClock, clock - fileSeconds(file));
        }
        engines.clear();

        // The pictures delivered less those in the files. The time line can move this by a picture or two either
        // way (a source's gap filled, the hold at the stop), so the causes are counted on their own as well.
        state.counters["dropped"] = double(dropped);
        // The pictures the camera's reader let go because its converting thread had not taken them, and those the
        // writers' logs say they lost (refused by a busy encoder, or off the time line).
        state.counters["dropped_before_conversion"] = double(droppedBeforeConversion);
        state.counters["refused_by_encoder"] = double(lostPerLog.refused);
        state.counters["off_time_line"] = double(lostPerLog.offTimeLine);
        // How far the shorter file ends before its engine's clock at the stop.
        state.counters["file_short_of_clock_s"] = shortOfClock;
        // Above the recorded seconds the encoder itself did not keep real time here.
        state.counters["ffmpeg_floor_wall_s"] = floorSeconds;
        qApp->removeEventFilter(&counter);
        reportTags(state, quiet, "tag_quiet_");
        reportTags(state, quietEverySecond, "tag_quiet_every_second_");
        reportTags(state, recording, "tag_recording_");
        reportTags(state, recordingBackToBack, "tag_recording_back_to_back_");
        reportTags(state, besideFfmpeg, "tag_beside_ffmpeg_");
        reportTags(state, besideFfmpegBackToBack, "tag_beside_ffmpeg_back_to_back_");
        state.counters["main_wake_wait_quiet_ms"] = quietWakeWait;
        state.counters["main_wake_wait_recording_ms"] = recordingWakeWait;
        state.counters["tag_ratio"] = medianOf(recording, &Tag::wallMs) / std::max(1e-9, medianOf(quiet, &Tag::wallMs));
        // The board's benchmark as it runs alone, back to back, against the same while recording.
        state.counters["tag_ratio_back_to_back"]
            = medianOf(recordingBackToBack, &Tag::wallMs) / std::max(1e-9, medianOf(quiet, &Tag::wallMs));
        // Against the tag at the same rhythm with nothing recording.
        state.counters["tag_ratio_same_rhythm"]
            = medianOf(recording, &Tag::wallMs) / std::max(1e-9, medianOf(quietEverySecond, &Tag::wallMs));
        state.counters["tags"] = double(recording.size());
        // The no-drop goal holds only where the encoder itself keeps real time (the floor within the seconds, give
        // or take ffmpeg's own start and finish).
        if (floorSeconds <= seconds + 2) {
            reportGoal(state, "Two cameras recorded while tagging: frames dropped on the way to the files (count)",
                "none", double(std::max<std::int64_t>(0, dropped)), 0);
        }
        // What the recording adds to a tag beyond what any two encoders on the same cores cost it (the tag waits
        // for nothing there; it runs slower beside them, see the processor times).
        state.counters["tag_ratio_back_to_back_beside_ffmpeg"] = medianOf(recordingBackToBack, &Tag::wallMs)
            / std::max(1e-9, medianOf(besideFfmpegBackToBack, &Tag::wallMs));
        reportGoal(state, "Two cameras recorded while tagging: a tag back to back, p50",
            "the same tag while ffmpeg makes and encodes the same two sources", 
            state.counters["tag_ratio_back_to_back_beside_ffmpeg"], 1.2);
    }
}
BENCHMARK(BM_TwoCamerasWhileTagging)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
