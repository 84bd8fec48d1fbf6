// A sub-video window over a two-angle 1080p project ("2 angles horizontal"): the time from "Play selected
// highlights" for 100 highlights to the first frame drawn, and 60 s of 1x playback of three 20 s highlights in a
// 1280-px window (frames dropped, as the player counts them, and the time a tick takes to bring the current frame
// on screen). A third case plays 60 s of a 20-item playlist with repeat and pause settings beside the same playlist
// without them, and times a layout switch's first frame against the window's own first frame. The navigator cases
// time the pictures of 500 highlights against ffmpeg's command line making the same 500 frames, the first 20 against
// decoding those frames alone with the same grabber, and count the frames dropped while playing with the navigator
// open against without it. The presenting cases play the same minute zoomed to 2x against 1x, and shown on both
// screens (the window on the first, presentation mode on the second; with one screen, in a child offscreen with
// two) against the window alone, with the process's CPU time of each run.
#include "app/ui/SubVideoWindowController.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/MachineLoad.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "export/VideoCompilation.h"
#include "media/FrameGrabber.h"
#include "media/Player.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoThumbnails.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/ui/PresentationMode.h"
#include "video/ui/VideoScrollView.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using P = PreferenceIdentifier;
constexpr int fileSeconds = 64;

void spinLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A project of two 1080p30 angles in a temporary package, with one row.
struct TwoAngleProject {
    QTemporaryDir folder;
    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Row> row;

    bool make()
    {
        static const QString first = realBenchmarkVideo(RealVideo::HighProfile1080p, fileSeconds);
        static const QString second = benchmarkVideo(QStringLiteral("1080p30-long.mp4"), 30, fileSeconds);
        if (first.isEmpty() || second.isEmpty())
            return false;
        const QString videos = folder.filePath(QStringLiteral("Match.Qorlproject/videos"));
        QDir().mkpath(videos);
        document = std::make_unique<ProjectDocument>();
        const auto& angles = document->projectAngles().angles();
        int index = 0;
        for (const QString& file : { first, second }) {
            const QString name = QStringLiteral("angle%1.mp4").arg(++index);
            if (!QFile::link(file, QDir(videos).filePath(name)))
                return false;
            auto angle = Angle::create(videos, name, QUuid::createUuid());
            if (!angle->appendVideoFile(name))
                return false;
            angles->append(angle);
        }
        row = document->timeline()->addRow(QStringLiteral("Attack"), Qt::red, false);
        return true;
    }
    std::shared_ptr<AngleLayout> sideBySide() const
    {
        for (const auto& layout : document->projectAngles().angles()->layouts()->items)
            if (layout->positions.size() == 2 && layout->width == 2)
                return layout;
        return nullptr;
    }
    // With `drawn` each highlight has a still line over its whole length.
    SubVideoView* open(int highlights, double length, bool drawn = false)
    {
        const double step = double(fileSeconds - 2) / highlights;
        document->setCurrentSubVideoAngleLayout(sideBySide());
        for (int i = 0; i < highlights; ++i) {
            auto highlight = row->addHighlight(std::make_shared<Highlight>(row, i * step, i * step + length));
            highlight->selected = true;
            if (drawn) {
                auto drawing = std::make_shared<AnimatedDrawing>();
                drawing->add(DrawingObjectLine::make(QColor(Qt::red), 1, 0.01, false, false,
                                 DrawingObjectLineArrowType::both, QPointF(0.2, 0.3), QPointF(0.8, 0.6), std::nullopt,
                                 DrawingObjectLineType::solid, std::nullopt),
                    0, length);
                highlight->setAnimatedDrawingInCurrentAngle(drawing);
            }
        }
        document->playSelectedHighlights(false);
        if (document->subVideos().empty())
            return nullptr;
        auto* window = dynamic_cast<SubVideoWindowController*>(document->subVideos().back()->windowController());
        window->window()->resize(1280, 420);
        return window->subVideoView();
    }
};

// The playlist's items as highlights of a window of their own.
SubVideoView* openPlaylist(TwoAngleProject& project, bool withSettings, double* firstFrameMs)
{
    project.document->setCurrentSubVideoAngleLayout(project.sideBySide());
    // A playlist of the project that is never written (the benchmark's project has no package of its own).
    const QString name = withSettings ? QStringLiteral("Presented") : QStringLiteral("Plain");
    auto list = Playlist::initWithDocument(name + QStringLiteral(".json"), name, project.document.get());
    std::vector<std::shared_ptr<PlaylistHighlight>> items;
    for (int i = 0; i < 20; ++i) {
        auto item = PlaylistHighlight::initHighlight(QStringLiteral("Item %1").arg(i + 1), Qt::red, std::nullopt,
            nullptr, i * 3.0, i * 3.0 + 2.5, project.document.get(), nullptr, list);
        if (withSettings && i % 3 == 0)
            item->presentationPlaybackMode = PlaylistHighlightPlaybackMode::RepeatOnce;
        if (withSettings && i % 3 == 1)
            item->presentationPauseAfterHighlight = true;
        items.push_back(item);
    }
    list->setHighlights(items);
    QElapsedTimer timer;
    timer.start();
    project.document->playHighlights(
        std::vector<std::shared_ptr<HighlightProtocol>>(items.begin(), items.end()), false);
    if (project.document->subVideos().empty())
        return nullptr;
    auto* window = dynamic_cast<SubVideoWindowController*>(project.document->subVideos().back()->windowController());
    window->window()->resize(1280, 420);
    SubVideoView* view = window->subVideoView();
    while (view->customVideoLayer()->image().isNull() && timer.elapsed() < 20000)
        spinLoop(1);
    if (firstFrameMs)
        *firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
    while (!(view->playerReadyToPlay() && view->playerLayersReadyToPlay()))
        spinLoop(1);
    return view;
}

// 60 s of playback; a pause after an item is answered at once with play.
Player::Statistics playFor60Seconds(SubVideoView* view)
{
    spinLoop(500);
    const Player::Statistics before = view->player()->statistics();
    view->togglePlayback();
    QElapsedTimer played;
    played.start();
    while (played.elapsed() < 60000) {
        spinLoop(5);
        if (view->player()->rate() == 0 && view->ignoreNextPresentationSettings())
            view->togglePlayback();
    }
    view->togglePlayback();
    Player::Statistics after = view->player()->statistics();
    after.framesShown -= before.framesShown;
    after.framesDropped -= before.framesDropped;
    return after;
}

void installWindows()
{
    VideoCompilation::installAngleCompositionBuilder();
    SubVideoWindow::install([] { return std::make_unique<SubVideoWindowController>(); });
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
}

// The window's first picture against opening both angles' files and decoding their first frames alone, each
// run after the other in the same iteration. The goal: within 1.5 times.
void BM_SubVideoOpenFirstFrame(benchmark::State& state)
{
    installWindows();
    std::vector<double> milliseconds, alone;
    state.counters["load_1min"] = machineLoadAverage();
    for (auto _ : state) {
        TwoAngleProject project;
        if (!project.make()) {
            state.SkipWithError("no benchmark file (is ffmpeg installed?)");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        SubVideoView* view = project.open(100, 0.5);
        while (view && view->customVideoLayer()->image().isNull() && timer.elapsed() < 20000)
            spinLoop(1);
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        for (const auto& angle : project.document->projectAngles().angles()->items) {
            FrameGrabber::Options options;
            options.maximumSize = QSize(640, 360); // half of the 1280-px window each
            auto grabber = FrameGrabber::open(angle->videos().front()->url, options);
            if (grabber)
                (void)(*grabber)->frameAt(MediaTime::zero());
        }
        alone.push_back(double(timer.nsecsElapsed()) / 1e6);
        project.document->close();
    }
    const double ours = median(milliseconds);
    const double reference = median(alone);
    reportP95(state, milliseconds);
    state.counters["files_alone_p50_ms"] = reference;
    state.counters["vs_files_alone"] = reference > 0 ? ours / reference : -1;
    reportGoal(state, "Sub-video window of 100 highlights: first picture, p50",
        "opening both angles' files and decoding their first frames", reference > 0 ? ours / reference : 1e9, 1.5);
}
BENCHMARK(BM_SubVideoOpenFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SubVideoPlayback(benchmark::State& state)
{
    installWindows();
    for (auto _ : state) {
        TwoAngleProject project;
        if (!project.make()) {
            state.SkipWithError("no benchmark file (is ffmpeg installed?)");
            return;
        }
        SubVideoView* view = project.open(3, 20);
        while (view && !(view->playerReadyToPlay() && view->playerLayersReadyToPlay()))
            spinLoop(1);
        spinLoop(500);
        const Player::Statistics before = view->player()->statistics();
        view->togglePlayback();
        // Every 100 ms the current frame is brought on screen at once, as a tick does, and timed.
        std::vector<double> tickToScreen;
        QElapsedTimer played;
        played.start();
        while (played.elapsed() < 60000) {
            spinLoop(100);
            QElapsedTimer tick;
            tick.start();
            view->refreshCustomVideoLayer();
            view->customVideoLayer()->repaint();
            tickToScreen.push_back(double(tick.nsecsElapsed()) / 1e6);
        }
        view->togglePlayback();
        const Player::Statistics after = view->player()->statistics();
        state.counters["frames_shown"] = double(after.framesShown - before.framesShown);
        state.counters["frames_dropped"] = double(after.framesDropped - before.framesDropped);
        reportP95(state, tickToScreen, "tick_to_screen_");
        // The baseline: ffmpeg decoding both angles' same minute side by side, scaled to the window's width in BGRA,
        // on the same cores. It keeps up when it takes no longer than the minute.
        const auto& angles = project.document->projectAngles().angles()->items;
        QElapsedTimer ffmpeg;
        ffmpeg.start();
        QProcess baseline;
        baseline.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-threads", "2", "-t", "60", "-i", angles[0]->videos().front()->url, "-t", "60", "-i",
                angles[1]->videos().front()->url, "-filter_complex",
                "[0:v][1:v]hstack=inputs=2,scale=1280:-2,format=bgra", "-f", "null", "-" });
        const bool ran = baseline.waitForFinished(1800000) && baseline.exitCode() == 0;
        const double ffmpegSeconds = ran ? ffmpeg.elapsed() / 1000.0 : -1;
        state.counters["ffmpeg_two_angles_s"] = ffmpegSeconds;
        state.counters["ffmpeg_keeps_up"] = ran && ffmpegSeconds <= 60 ? 1 : 0;
        state.counters["load_1min"] = machineLoadAverage();
        project.document->close();
    }
}
BENCHMARK(BM_SubVideoPlayback)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SubVideoPlaylistPresentation(benchmark::State& state)
{
    installWindows();
    for (auto _ : state) {
        TwoAngleProject project;
        if (!project.make()) {
            state.SkipWithError("no benchmark file (is ffmpeg installed?)");
            return;
        }
        double windowFirstFrame = 0;
        SubVideoView* plain = openPlaylist(project, false, &windowFirstFrame);
        SubVideoView* presented = openPlaylist(project, true, nullptr);
        if (!plain || !presented) {
            state.SkipWithError("no window");
            return;
        }
        const Player::Statistics without = playFor60Seconds(plain);
        const Player::Statistics with = playFor60Seconds(presented);
        state.counters["frames_dropped_plain"] = double(without.framesDropped);
        state.counters["frames_dropped_presented"] = double(with.framesDropped);
        // The goal: at most the plain run's drops plus one per entry boundary.
        state.counters["frames_dropped_allowed"] = double(without.framesDropped + 19);
        reportGoal(state, "Sub-video playlist of 20 items presented: frames dropped beyond the plain run's and one per entry (count)",
            "the same playlist without repeat and pause",
            double(std::max<std::int64_t>(0, with.framesDropped - (without.framesDropped + 19))), 0);

        // A layout switch, paused: from the call to the first frame of the other layout.
        const auto& layouts = project.document->projectAngles().angles()->layouts()->items;
        const auto current = presented->currentHighlight()->angleLayout();
        std::shared_ptr<AngleLayout> other;
        for (const auto& layout : layouts)
            if (layout && !layout->positions.empty() && (!current || layout->uuid != current->uuid))
                other = layout;
        const int shown = presented->customVideoLayer()->enqueuedCount();
        QElapsedTimer timer;
        timer.start();
        presented->switchToLayout(other);
        while ((presented->layoutSwitchPending() || presented->customVideoLayer()->enqueuedCount() == shown)
            && timer.elapsed() < 20000)
            spinLoop(1);
        state.counters["layout_switch_first_frame_ms"] = double(timer.nsecsElapsed()) / 1e6;
        state.counters["window_first_frame_ms"] = windowFirstFrame;
        project.document->close();
    }
}
BENCHMARK(BM_SubVideoPlaylistPresentation)->Iterations(1)->Unit(benchmark::kSecond);

SubVideoWindowController* windowOf(TwoAngleProject& project)
{
    return dynamic_cast<SubVideoWindowController*>(project.document->subVideos().back()->windowController());
}

void BM_SubVideoNavigatorThumbnails(benchmark::State& state)
{
    installWindows();
    Preferences::set(P::Playback::Sub::showNavigatorSubVideo, false);
    for (auto _ : state) {
        TwoAngleProject project;
        if (!project.make()) {
            state.SkipWithError("no benchmark file (is ffmpeg installed?)");
            return;
        }
        constexpr int count = 500;
        constexpr double length = 0.1;
        SubVideoView* view = project.open(count, length);
        while (view && !(view->playerReadyToPlay() && view->playerLayersReadyToPlay()))
            spinLoop(1);
        if (!view || view->highlights().size() != size_t(count)) {
            state.SkipWithError("no window");
            return;
        }
        std::vector<double> middles;
        for (const auto& entry : view->highlights())
            middles.push_back(entry->highlight()->start() + length / 2);

        QElapsedTimer timer;
        timer.start();
        windowOf(project)->toggleNavigator();
        double firstTwenty = 0;
        while (view->thumbnails().count() < size_t(count) && timer.elapsed() < 600000) {
            spinLoop(1);
            if (firstTwenty == 0) {
                bool all = true;
                for (int i = 0; i < 20 && all; ++i)
                    all = view->thumbnail(view->highlights()[size_t(i)]->start()).has_value();
                if (all)
                    firstTwenty = double(timer.nsecsElapsed()) / 1e6;
            }
        }
        const double allMs = double(timer.nsecsElapsed()) / 1e6;

        // The same 500 frames from ffmpeg's command line, one run a frame, of the first angle's file.
        const QString file = project.document->projectAngles().angles()->items.front()->videos().front()->url;
        timer.restart();
        for (double time : middles) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-ss", QString::number(time, 'f', 3), "-i", file, "-frames:v", "1", "-vf",
                    "scale=160:-1", "-f", "null", "-" });
            ffmpeg.waitForFinished(60000);
        }
        const double ffmpegMs = double(timer.nsecsElapsed()) / 1e6;

        // The first 20 frames alone, decoded by the same grabber, of both angles.
        timer.restart();
        for (const auto& angle : project.document->projectAngles().angles()->items) {
            FrameGrabber::Options options;
            options.maximumSize = SubVideoThumbnails::maximumSize;
            auto grabber = FrameGrabber::open(angle->videos().front()->url, options);
            if (!grabber)
                continue;
            for (int i = 0; i < 20; ++i)
                (void)(*grabber)->frameAt(MediaTime::fromSeconds(middles[size_t(i)], 600000));
        }
        const double grabberMs = double(timer.nsecsElapsed()) / 1e6;

        state.counters["all_500_ms"] = allMs;
        state.counters["ffmpeg_500_ms"] = ffmpegMs;
        state.counters["all_vs_ffmpeg"] = ffmpegMs > 0 ? allMs / ffmpegMs : 0;
        state.counters["first_20_ms"] = firstTwenty;
        state.counters["grabber_20_ms"] = grabberMs;
        state.counters["first_20_vs_grabber"] = grabberMs > 0 ? firstTwenty / grabberMs : 0;
        project.document->close();
    }
}
BENCHMARK(BM_SubVideoNavigatorThumbnails)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SubVideoNavigatorPlayback(benchmark::State& state)
{
    installWindows();
    Preferences::set(P::Playback::Sub::showNavigatorSubVideo, false);
    for (auto _ : state) {
        std::vector<double> dropped;
        for (bool withNavigator : { false, true }) {
            TwoAngleProject project;
            if (!project.make()) {
                state.SkipWithError("no benchmark file (is ffmpeg installed?)");
                return;
            }
            SubVideoView* view = project.open(200, 0.3);
            while (view && !(view->playerReadyToPlay() && view->playerLayersReadyToPlay()))
                spinLoop(1);
            if (!view) {
                state.SkipWithError("no window");
                return;
            }
            if (withNavigator)
                windowOf(project)->toggleNavigator(); // its pictures are made while the window plays
            spinLoop(500);
            const Player::Statistics before = view->player()->statistics();
            view->togglePlayback();
            spinLoop(30000);
            view->togglePlayback();
            const Player::Statistics after = view->player()->statistics();
            dropped.push_back(double(after.framesDropped - before.framesDropped));
            project.document->close();
        }
        state.counters["frames_dropped_without"] = dropped[0];
        state.counters["frames_dropped_with_navigator"] = dropped[1];
    }
}
BENCHMARK(BM_SubVideoNavigatorPlayback)->Iterations(1)->Unit(benchmark::kSecond);

// The seconds each presenting run plays: 60, or QUORLANE_BENCH_SECONDS for a shorter look.
int playSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUORLANE_BENCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

struct PlayedRun {
    double shown = 0;
    double dropped = 0;
    double droppedDecoding = 0; // of `dropped`, those decoding brought late
    double cpuSeconds = 0;
};

// Three 20 s highlights of the two 1080p angles side by side played at 1x in a fresh window, after `prepare`.
template <typename Prepare>
std::optional<PlayedRun> playThreeHighlights(Prepare prepare, bool drawn = false)
{
    TwoAngleProject project;
    if (!project.make())
        return std::nullopt;
    SubVideoView* view = project.open(3, 20, drawn);
    while (view && !(view->playerReadyToPlay() && view->playerLayersReadyToPlay()))
        spinLoop(1);
    if (!view || !prepare(*view))
        return std::nullopt;
    spinLoop(500);
    const Player::Statistics before = view->player()->statistics();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    view->togglePlayback();
    spinLoop(playSeconds() * 1000);
    view->togglePlayback();
    const Player::Statistics after = view->player()->statistics();
    PlayedRun run;
    run.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    run.shown = double(after.framesShown - before.framesShown);
    run.dropped = double(after.framesDropped - before.framesDropped);
    run.droppedDecoding = double(after.framesDroppedDecoding - before.framesDroppedDecoding);
    PresentationMode::shared().exit();
    project.document->close();
    spinLoop(500);
    return run;
}

// The goal: zoomed to 2x the window drops at most the frames of the same run at 1x, plus 1 % of them shown.
void BM_SubVideoZoomedPlayback(benchmark::State& state)
{
    installWindows();
    for (auto _ : state) {
        std::optional<PlayedRun> runs[2];
        for (int zoomed = 0; zoomed < 2; ++zoomed) {
            runs[zoomed] = playThreeHighlights([&](SubVideoView& view) {
                if (zoomed) {
                    VideoScrollView* scroll = view.subVideoPlayerScrollView();
                    scroll->setMagnification(2, QRectF(scroll->viewport()->rect()).center());
                }
                return view.subVideoPlayerScrollView()->magnification() == (zoomed ? 2.0 : 1.0);
            });
            if (!runs[zoomed]) {
                state.SkipWithError("no benchmark file or no window");
                return;
            }
        }
        state.counters["seconds_played"] = playSeconds();
        state.counters["frames_shown_1x"] = runs[0]->shown;
        state.counters["frames_dropped_1x"] = runs[0]->dropped;
        state.counters["frames_shown_2x"] = runs[1]->shown;
        state.counters["frames_dropped_2x"] = runs[1]->dropped;
        state.counters["frames_dropped_allowed_2x"] = runs[0]->dropped + 0.01 * runs[1]->shown;
        reportGoal(state, "Sub-video zoomed to 2x: frames dropped beyond the 1x run's and 1 % of those shown (count)",
            "the same run at 1x", std::max(0.0, runs[1]->dropped - (runs[0]->dropped + 0.01 * runs[1]->shown)), 0);
        state.counters["load_1min"] = machineLoadAverage();
    }
}
BENCHMARK(BM_SubVideoZoomedPlayback)->Iterations(1)->Unit(benchmark::kSecond);

// With one screen (the headless default) the presenting case runs in a child of this program on the same cores,
// offscreen with two 1920 x 1080 screens, and its goals become this program's: otherwise a report run would never
// measure them. The child's other output is passed on. False when the child could not run it.
bool presentInChildWithTwoScreens(benchmark::State& state)
{
    const QByteArray childMark = "QUORLANE_BENCH_TWO_SCREEN_CHILD";
    QTemporaryDir folder;
    QFile screens(folder.filePath(QStringLiteral("screens.json")));
    if (qEnvironmentVariableIsSet(childMark.constData()) || !folder.isValid()
        || !screens.open(QIODevice::WriteOnly))
        return false;
    screens.write(R"({ "screens": [ { "name": "window", "x": 0, "y": 0, "width": 1920, "height": 1080 },
        { "name": "presentation", "x": 1920, "y": 0, "width": 1920, "height": 1080 } ] })");
    screens.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
    environment.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--benchmark_filter=^BM_SubVideoPresentingOnBothScreens/%1/").arg(state.range(0)) });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    int goals = 0;
    for (const QByteArray& line : child.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('|');
        if (!line.startsWith("GOAL | ") || fields.size() != 6) {
            std::printf("%s\n", line.constData());
            continue;
        }
        benchmarkGoals()[fields[1].trimmed().toStdString()]
            = { fields[2].trimmed().toStdString(), fields[3].trimmed().toDouble(), fields[4].trimmed().toDouble() };
        ++goals;
    }
    std::fflush(stdout);
    return goals > 0;
}

// The goal: shown on both screens the window drops at most the frames of the run without presenting, and the
// process spends at most 1.2 times its CPU time. Argument 1: each highlight has a drawing, which the presentation
// replays at its screen's size.
void BM_SubVideoPresentingOnBothScreens(benchmark::State& state)
{
    const bool drawn = state.range(0) != 0;
    installWindows();
    if (QGuiApplication::screens().size() < 2) {
        for (auto _ : state) {
            if (!presentInChildWithTwoScreens(state))
                state.SkipWithError("needs two screens, and offscreen with two it did not run");
        }
        return;
    }
    for (auto _ : state) {
        std::optional<PlayedRun> runs[2];
        for (int presenting = 0; presenting < 2; ++presenting) {
            runs[presenting] = playThreeHighlights([&](SubVideoView& view) {
                if (!presenting)
                    return true;
                view.delegate()->presentationModeButton()->click();
                return view.isPresented();
            }, drawn);
            if (!runs[presenting]) {
                state.SkipWithError("no benchmark file, no window or no presentation");
                return;
            }
        }
        state.counters["seconds_played"] = playSeconds();
        state.counters["frames_dropped_window"] = runs[0]->dropped;
        state.counters["frames_dropped_presenting"] = runs[1]->dropped;
        state.counters["frames_dropped_decoding_window"] = runs[0]->droppedDecoding;
        state.counters["frames_dropped_decoding_presenting"] = runs[1]->droppedDecoding;
        state.counters["cpu_s_window"] = runs[0]->cpuSeconds;
        state.counters["cpu_s_presenting"] = runs[1]->cpuSeconds;
        state.counters["cpu_presenting_vs_window"] = runs[0]->cpuSeconds > 0 ? runs[1]->cpuSeconds / runs[0]->cpuSeconds : -1;
        const std::string presented = drawn ? "Sub-video presented on both screens, with drawings: "
                                            : "Sub-video presented on both screens: ";
        reportGoal(state, presented + "frames dropped beyond the window's alone (count)", "the window alone",
            std::max(0.0, runs[1]->dropped - runs[0]->dropped), 0);
        benchmarkGoals()[presented + "CPU time"] = { "the window alone",
            runs[0]->cpuSeconds > 0 ? runs[1]->cpuSeconds / runs[0]->cpuSeconds : 1e9, 1.2 };
        state.counters["load_1min"] = machineLoadAverage();
    }
}
BENCHMARK(BM_SubVideoPresentingOnBothScreens)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
