// 1x playback through Player into the main video view (offscreen) for 60 s, as a user meets it: the file's
// sound decoded and played (to a null sink where the machine has no sound device), and optionally a project
// of 100,000 highlights on the timeline, its play head following the player, a tag added every 200 ms and an
// autosave every 10 s. Counts the frames the player itself reports as dropped (and of those, the ones decoding
// brought too late), the main thread's stalls and the busy project's main-thread work, and the process's CPU
// time against `ffmpeg -threads 2 -i file -vf scale=<pane> -f null -` on the same file. Run it on two cores
// (taskset -c 0,1) for the goals' setting. The files are made with the ffmpeg program in a temporary folder.
#include "media/FrameGrabber.h"
#include "media/Player.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"
#include "video/ui/PlayerViewCustom.h"

#include <benchmark/benchmark.h>

#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/MachineLoad.h"
#include "bench/common/NullAudioSink.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int playSeconds = 60;
constexpr int fileSeconds = 64;

QString sourceFile(int source)
{
    if (source == 0) {
        static const QString synthetic = benchmarkVideo(QStringLiteral("1080p30-long.mp4"), 30, fileSeconds);
        return synthetic;
    }
    return realBenchmarkVideo(source == 1 ? RealVideo::HighProfile1080p : RealVideo::UltraHd4K, fileSeconds);
}

// A match's length of 1080p30 with sound, made quickly: a 4 s piece at a small bit rate, its packets repeated to
// 90 minutes (the decoded frames, the demuxer's index and the timeline's length are those of a whole match).
QString matchLengthVideo()
{
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString piece = folder.filePath(QStringLiteral("match-piece.mp4"));
        const QString whole = folder.filePath(QStringLiteral("match-1080p30-90min.mp4"));
        const QList<QStringList> steps {
            { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:d=4", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "2M",
                "-pix_fmt", "yuv420p", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0", "-c:a", "aac", "-ac", "2",
                "-shortest", piece },
            { "-stream_loop", "1349", "-i", piece, "-c", "copy", "-t", "5400", whole },
        };
        for (const QStringList& arguments : steps) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-y" } + arguments);
            if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
                return QString();
        }
        return whole;
    }();
    return file;
}

// Runs the event loop for `ms`, sleeping between events as the application's own loop does.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using SteadyClock = std::chrono::steady_clock;

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How long the main thread was kept from its event loop: a fine timer that notes each late turn.
struct MainThreadStalls {
    static constexpr int tickMs = 4;
    static constexpr double stallMs = 33; // a frame's time at 30 fps
    MainThreadStalls()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const auto now = SteadyClock::now();
            const double gap = millisecondsBetween(last, now) - tickMs;
            last = now;
            if (gap > stallMs) {
                ++stalls;
                stalledMs += gap;
            }
            longestMs = std::max(longestMs, gap);
        });
    }
    void start()
    {
        last = SteadyClock::now();
        timer.start(tickMs);
    }
    void stop() { timer.stop(); }
    QTimer timer;
    SteadyClock::time_point last;
    int stalls = 0;
    double stalledMs = 0, longestMs = 0;
};

// The main thread's time in one kind of work: its total and its longest single run.
struct WorkTime {
    template <typename Work> void measure(Work&& work)
    {
        const auto begin = SteadyClock::now();
        work();
        const double ms = millisecondsBetween(begin, SteadyClock::now());
        totalMs += ms;
        longestMs = std::max(longestMs, ms);
    }
    double totalMs = 0, longestMs = 0;
};

// CPU seconds of ffmpeg decoding `seconds` of the file and scaling it to `width` (0: no scaling).
double ffmpegCpuSeconds(const QString& file, int width, int seconds)
{
    QStringList arguments { "-v", "error", "-threads", "2", "-t", QString::number(seconds), "-i", file };
    if (width > 0)
        arguments += { "-vf", QStringLiteral("scale=%1:-2").arg(width) };
    arguments += { "-f", "null", "-" };
    double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

// Shows the first frame and lets the player settle; its statistics then.
Player::Statistics settleAtStart(Player& player)
{
    std::optional<bool> ready;
    player.seek(MediaTime::zero(), [&](bool finished) { ready = finished; });
    while (!ready)
        spin(10);
    spin(500);
    return player.statistics();
}

// A match's project being tagged while the video plays.
struct BusyProject {
    explicit BusyProject(int highlights = 100000)
    {
        for (int rowIndex = 0; rowIndex < 4; ++rowIndex) {
            auto added = document.timeline()->addRow(QStringLiteral("Row %1").arg(rowIndex), Qt::red, false);
            auto& list = added->mutableHighlights();
            list.reserve(size_t(highlights / 4));
            for (int index = 0; index < highlights / 4; ++index) {
                const double start = index * 0.2 + rowIndex * 0.05;
                list.push_back(std::make_shared<Highlight>(added, start, start + 0.15));
            }
            row = added;
        }
        bool done = false;
        document.saveTo(folder.filePath(QStringLiteral("Busy.Qorlproject")), document.fileType(),
            Document::SaveOperation::saveAs, [&](const std::optional<Error>&) { done = true; });
        while (!done)
            spin(10);
        timeline = std::make_unique<TimelineViewController>(&document);
        timeline->resize(1600, 400);
        timeline->show();
        document.mainVideo()->setMaxVideoTime(5400);
        timeline->setTimelineExtent(5400, 5400);
        QObject::connect(&tagging, &QTimer::timeout, [this] {
            const double start = 6000 + double(edits++);
            taggingTime.measure([&] {
                row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
            });
        });
        QObject::connect(&autosave, &QTimer::timeout, [this] {
            autosaveTime.measure([&] {
                document.saveTo(document.fileUrl(), document.fileType(), Document::SaveOperation::autosaveInPlace,
                    [](const std::optional<Error>&) {});
            });
        });
    }
    void start()
    {
        tagging.start(200);
        autosave.start(10000);
    }
    void stop()
    {
        tagging.stop();
        autosave.stop();
    }

    QTemporaryDir folder;
    ProjectDocument document;
    std::shared_ptr<Row> row;
    std::unique_ptr<TimelineViewController> timeline;
    QTimer tagging, autosave;
    long long edits = 0;
    WorkTime taggingTime, autosaveTime, playHeadTime;
};

// Arguments: the file (0: the fast synthetic 1080p encode, 1: 12 Mbit/s High-profile 1080p with grain, 2: 4K),
// the pane's width (0: the video's own size) and whether a large project is edited meanwhile.
void BM_PlaybackDroppedFrames(benchmark::State& state)
{
    const bool sound = startNullAudioSink();
    const QString file = sourceFile(int(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    const int width = int(state.range(1));
    std::unique_ptr<BusyProject> project;
    if (state.range(2) != 0)
        project = std::make_unique<BusyProject>();
    for (auto _ : state) {
        auto player = std::make_shared<Player>(PlayerItem::create(file));
        PlayerViewCustom view;
        QSize natural = state.range(0) == 2 ? QSize(3840, 2160) : QSize(1920, 1080);
        view.resize(width > 0 ? QSize(width, width * 9 / 16) : natural);
        view.show();
        view.setPlayer(player);
        if (project)
            player->addPeriodicTimeObserver(MediaTime(1, 30), [&](const MediaTime& time) {
                project->playHeadTime.measure(
                    [&] { project->document.mainVideo()->setCurrentTime(time.seconds(), true); });
            });
        MainThreadStalls stalls;
        const Player::Statistics before = settleAtStart(*player);
        if (project)
            project->start();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        stalls.start();
        player->play();
        spin(1000);
        const bool audioClock = player->isAudioClockActive();
        spin(playSeconds * 1000 - 1000);
        player->pause();
        stalls.stop();
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        if (project)
            project->stop();
        const Player::Statistics after = player->statistics();
        const double played = player->currentTime().seconds();
        state.counters["frames_shown"] = double(after.framesShown - before.framesShown);
        state.counters["frames_dropped"] = double(after.framesDropped - before.framesDropped);
        state.counters["dropped_decoding"] = double(after.framesDroppedDecoding - before.framesDroppedDecoding);
        state.counters["played_s"] = played;
        state.counters["sound"] = sound ? 1 : 0;
        state.counters["audio_clock"] = audioClock ? 1 : 0;
        state.counters["stalls"] = stalls.stalls;
        state.counters["stalled_ms"] = stalls.stalledMs;
        state.counters["longest_stall_ms"] = stalls.longestMs;
        if (project) {
            state.counters["autosave_ms"] = project->autosaveTime.totalMs;
            state.counters["autosave_max_ms"] = project->autosaveTime.longestMs;
            state.counters["playhead_ms"] = project->playHeadTime.totalMs;
            state.counters["playhead_max_ms"] = project->playHeadTime.longestMs;
            state.counters["tagging_ms"] = project->taggingTime.totalMs;
        }
        state.counters["cpu_s"] = cpu;
        const double reference = ffmpegCpuSeconds(file, width, int(played));
        state.counters["ffmpeg_cpu_s"] = reference;
        state.counters["cpu_ratio"] = reference > 0 ? cpu / reference : -1;
    }
}

// 4K30 High profile at 40 Mbit/s played at 1x for 60 s into a 1280-px pane, against the ffmpeg program decoding and
// scaling the same minute to 1280x720 BGRA with two threads, in the same run on the same cores (run it under
// taskset -c 0,1). The goal: frames shown per second at least 0.9 times ffmpeg's rate (capped at 30), and no gap
// between two frames shown over 200 ms while ffmpeg's rate is above 5 fps.
void BM_Playback4kAgainstFfmpeg(benchmark::State& state)
{
    const bool sound = startNullAudioSink();
    const QString file = sourceFile(2);
    if (file.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    for (auto _ : state) {
        state.counters["load_1min"] = machineLoadAverage();
        // Frames per second of ffmpeg's decoding and scaling, run before and after the playback (the machine's load
        // changes within a run); -1 when it fails.
        const auto ffmpegRate = [&] {
            const auto start = SteadyClock::now();
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-threads", "2", "-t", QString::number(playSeconds), "-i", file, "-vf",
                    "scale=1280:720,format=bgra", "-f", "null", "-" });
            if (!ffmpeg.waitForFinished(1800000) || ffmpeg.exitCode() != 0)
                return -1.0;
            return playSeconds * 30.0 / (millisecondsBetween(start, SteadyClock::now()) / 1000);
        };
        const double ffmpegBefore = ffmpegRate();
        // The player's own decoder alone, frame after frame, for 10 s of the file: what playback could show at most.
        {
            FrameGrabber::Options options;
            options.maximumSize = QSize(1280, 720);
            auto grabber = FrameGrabber::open(file, options);
            if (!grabber) {
                state.SkipWithError("the file does not open");
                return;
            }
            const auto start = SteadyClock::now();
            for (int frame = 0; frame < 300; ++frame)
                (void)(*grabber)->nextFrame();
            state.counters["decoder_alone_fps"] = 300 / (millisecondsBetween(start, SteadyClock::now()) / 1000);
        }

        auto player = std::make_shared<Player>(PlayerItem::create(file));
        player->setMaximumFrameSize(QSize(1280, 720));
        std::vector<SteadyClock::time_point> shownAt;
        bool playing = false;
        player->setFrameHandler([&](const VideoFrame&) {
            if (playing)
                shownAt.push_back(SteadyClock::now());
        });
        const Player::Statistics before = settleAtStart(*player);
        // Every 10 ms: whether the clock ran backwards, and from the fifth second on the sound's lead over the clock
        // (A/V sync, as the player measures it).
        std::vector<double> soundLeads;
        int clockBackSteps = 0;
        MediaTime lastClock = MediaTime::invalid();
        QTimer sampler;
        sampler.setInterval(10);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const MediaTime now = player->currentTime();
            if (lastClock.isNumeric() && now < lastClock)
                ++clockBackSteps;
            lastClock = now;
            const auto lead = player->statistics().soundLeadSeconds;
            if (lead && now.seconds() >= 5)
                soundLeads.push_back(*lead * 1000);
        });
        playing = true;
        const auto playStart = SteadyClock::now();
        player->play();
        sampler.start();
        state.counters["play_call_ms"] = millisecondsBetween(playStart, SteadyClock::now());
        spin(1000);
        state.counters["audio_clock"] = sound && player->isAudioClockActive() ? 1 : 0;
        spin(playSeconds * 1000 - 1000);
        sampler.stop();
        player->pause();
        const auto playEnd = SteadyClock::now();
        playing = false;
        const Player::Statistics after = player->statistics();
        state.counters["clock_back_steps"] = clockBackSteps;
        state.counters["sound_resyncs"] = double(after.soundResyncs - before.soundResyncs);
        if (!soundLeads.empty()) {
            double sum = 0, largest = 0;
            for (double lead : soundLeads) {
                sum += lead;
                largest = std::max(largest, std::abs(lead));
            }
            std::sort(soundLeads.begin(), soundLeads.end());
            state.counters["av_lead_mean_ms"] = sum / double(soundLeads.size());
            state.counters["av_lead_p5_ms"] = soundLeads[soundLeads.size() / 20];
            state.counters["av_lead_p95_ms"] = soundLeads[soundLeads.size() * 19 / 20];
            state.counters["av_lead_max_abs_ms"] = largest;
        }
        state.counters["played_s"] = player->currentTime().seconds();
        // The longest time between two frames shown, and the same from the second second on (with the sound as
        // the clock, the picture first waits for the device to take its first samples).
        double longestGap = 0, longestGapAt = 0, longestLaterGap = 0;
        auto previous = shownAt.empty() ? playStart : shownAt.front();
        for (const auto& at : shownAt) {
            const double gap = millisecondsBetween(previous, at);
            if (gap > longestGap) {
                longestGap = gap;
                longestGapAt = millisecondsBetween(playStart, at) / 1000;
            }
            if (millisecondsBetween(playStart, previous) >= 1000)
                longestLaterGap = std::max(longestLaterGap, gap);
            previous = at;
        }
        state.counters["longest_gap_at_s"] = longestGapAt;
        state.counters["longest_gap_after_1s_ms"] = longestLaterGap;
        state.counters["sound"] = sound ? 1 : 0;
        longestGap = std::max(longestGap, millisecondsBetween(previous, playEnd));
        const double shownFps = double(shownAt.size()) / (millisecondsBetween(playStart, playEnd) / 1000);
        player.reset();
        const double ffmpegAfter = ffmpegRate();
        if (ffmpegBefore < 0 || ffmpegAfter < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double ffmpegFps = (ffmpegBefore + ffmpegAfter) / 2;
        state.counters["ffmpeg_fps_before"] = ffmpegBefore;
        state.counters["ffmpeg_fps_after"] = ffmpegAfter;
        const double reference = std::min(ffmpegFps, 30.0);
        state.counters["shown_fps"] = shownFps;
        state.counters["ffmpeg_fps"] = ffmpegFps;
        state.counters["shown_vs_ffmpeg"] = reference > 0 ? shownFps / reference : -1;
        state.counters["longest_gap_ms"] = longestGap;
        state.counters["frames_dropped"] = double(after.framesDropped - before.framesDropped);
        state.counters["dropped_decoding"] = double(after.framesDroppedDecoding - before.framesDroppedDecoding);
        state.counters["key_frame_jumps"] = double(after.keyFrameJumps - before.keyFrameJumps);
        state.counters["first_frame_ms"] = shownAt.empty() ? -1 : millisecondsBetween(playStart, shownAt.front());
        reportGoal(state, "4K playback: frames shown a second, against ffmpeg's rate (capped at 30)",
            "ffmpeg decoding and scaling the same minute", shownFps > 0 ? reference / shownFps : 1e9, 1 / 0.9);
        // The gap goal holds only where ffmpeg itself keeps more than 5 frames a second.
        if (ffmpegFps > 5) {
            reportGoal(state, "4K playback: longest gap between frames shown from the second second on (ms over 200)",
                "200 ms", longestLaterGap / 200, 1);
        }
    }
}
BENCHMARK(BM_Playback4kAgainstFfmpeg)->Iterations(1)->Unit(benchmark::kSecond);

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The process's resident size with a project of 50,000 highlights and a 90-minute 1080p video in a 1280-px
// pane: before playing, after 30 s of playing and after 10 s of pause.
void BM_ResidentMemoryAfterPause(benchmark::State& state)
{
    startNullAudioSink();
    const QString file = matchLengthVideo();
    if (file.isEmpty()) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    for (auto _ : state) {
        BusyProject project(50000);
        auto player = std::make_shared<Player>(PlayerItem::create(file));
        PlayerViewCustom view;
        view.resize(1280, 720);
        view.show();
        view.setPlayer(player);
        std::optional<bool> ready;
        player->seek(MediaTime::zero(), [&](bool finished) { ready = finished; });
        while (!ready)
            spin(10);
        spin(1000);
        state.counters["rss_mb_ready"] = residentMegabytes();
        project.start();
        player->play();
        spin(30000);
        state.counters["rss_mb_playing"] = residentMegabytes();
        player->pause();
        spin(10000);
        project.stop();
        state.counters["rss_mb_paused"] = residentMegabytes();
    }
}

} // namespace

BENCHMARK(BM_ResidentMemoryAfterPause)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PlaybackDroppedFrames)
    ->ArgNames({ "file", "pane", "busy" })
    ->Args({ 0, 0, 0 })
    ->Args({ 0, 960, 0 })
    ->Args({ 1, 0, 1 })
    ->Args({ 1, 1280, 0 })
    ->Args({ 1, 1280, 1 })
    ->Args({ 2, 1280, 0 })
    ->Args({ 2, 1280, 1 })
    ->Args({ 2, 0, 0 })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
