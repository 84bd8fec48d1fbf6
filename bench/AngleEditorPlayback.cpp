// The angle editor with four 1080p30 angles: CPU of 20 s of playing at 1x against four ffmpeg runs decoding and
// scaling the same files to the preview size, and the time a one-frame step takes to be painted in all four
// previews against one preview alone (p95, same run).
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/BenchmarkWait.h"
#include "media/Player.h"
#include "video/Angle.h"
#include "video/AngleEditorSession.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoPlayer.h"
#include "video/Angles.h"
#include "video/ui/AngleEditorView.h"
#include "video/ui/AnglePlayer.h"
#include "video/ui/PlayerViewCustom.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <functional>
#include <map>
#include <optional>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>

namespace {

constexpr int fileSeconds = 30;
constexpr int playSeconds = 20;

void spinLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// `count` angles of the same 1080p file in a package folder.
std::shared_ptr<Angles> angles(const QString& folder, int count)
{
    const QString source = benchmarkVideo(QStringLiteral("1080p30-long.mp4"), 30, fileSeconds);
    if (source.isEmpty())
        return nullptr;
    auto made = Angles::create(false);
    for (int i = 0; i < count; ++i) {
        // The editor finds an angle's files in the package folder.
        const QString file = QDir(folder).filePath(QStringLiteral("angle%1.mp4").arg(i + 1));
        if (!QFile::exists(file) && !QFile::copy(source, file))
            return nullptr;
        auto video = AngleVideo::open(file, 0, 0, 0, true);
        if (!video)
            return nullptr;
        auto angle = Angle::create(folder, QStringLiteral("Angle %1").arg(i + 1), QUuid::createUuid());
        made->append(angle, true);
        angle->addVideo(video);
    }
    return made;
}

std::unique_ptr<AngleEditorView> editor(const Angles& project, const QString& folder)
{
    auto view = std::make_unique<AngleEditorView>(std::make_shared<AngleEditorSession>(project, folder));
    view->resize(1280, 720);
    view->show();
    return view;
}

// The picture each preview's view painted last, when that paint ended (the first paint of that picture) and when the
// window's paint it was part of had been flushed to the screen.
class PaintedPictures : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    struct Paint {
        qint64 picture = 0;
        Clock::time_point ended;
        Clock::time_point flushed;
    };
    explicit PaintedPictures(const AngleEditorView& view)
        : m_window(view.window())
    {
        for (AnglePlayer* preview : view.players())
            preview->view()->installEventFilter(this);
        m_window->installEventFilter(this);
    }
    Paint painted(const PlayerViewCustom* view) const
    {
        const auto found = m_painted.find(view);
        return found == m_painted.end() ? Paint() : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window paints what is due and flushes it in its update request.
        if (watched == m_window && event->type() == QEvent::UpdateRequest) {
            const auto start = Clock::now();
            m_updating = true;
            static_cast<QObject*>(m_window)->event(event); // QWidget::event is protected; QObject's is not
            m_updating = false;
            const auto end = Clock::now();
            for (auto& [view, last] : m_painted)
                if (last.ended >= start)
                    last.flushed = end;
            return true;
        }
        if (event->type() != QEvent::Paint)
            return false;
        // The view paints here, so that the time taken is the paint's end.
        auto* view = static_cast<PlayerViewCustom*>(watched);
        static_cast<QObject*>(view)->event(event);
        Paint& last = m_painted[watched];
        if (last.picture != view->currentImage().cacheKey()) {
            const auto now = Clock::now();
            // Painted for an expose: flushed right after, by the same paint.
            last = { view->currentImage().cacheKey(), now, m_updating ? Clock::time_point() : now };
        }
        return true;
    }

private:
    QWidget* m_window;
    bool m_updating = false;
    std::map<const QObject*, Paint> m_painted;
};

// Whether every preview shows the frame of project time `time`: the covering player's frame holds that time in
// its file and the view has that frame's picture (a picture of an earlier seek does not count); with `painted`,
// the view has painted it too.
bool landedAt(const AngleEditorView& view, double time, const PaintedPictures* painted = nullptr)
{
    for (AnglePlayer* preview : view.players()) {
        AngleVideoPlayer* covering = preview->coveringPlayer(time);
        auto video = covering ? covering->video() : nullptr;
        if (!video)
            return false;
        const MediaTime fileTime = video->fileTime(MediaTime::fromSeconds(time, 600000));
        const auto shown = covering->player().shownFrame();
        if (!shown || fileTime < shown->time || shown->end() <= fileTime
            || preview->view()->currentImage().cacheKey() != shown->image.cacheKey()
            || (painted
                && (painted->painted(preview->view()).picture != shown->image.cacheKey()
                    || painted->painted(preview->view()).flushed < painted->painted(preview->view()).ended)))
            return false;
    }
    return true;
}

void BM_AngleEditorFourAnglePlayback(benchmark::State& state)
{
    QTemporaryDir folder;
    auto project = angles(folder.path(), 4);
    if (!project) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    for (auto _ : state) {
        auto view = editor(*project, folder.path());
        view->setCurrentTime(0);
        spinLoop(1000);
        const QSize preview = view->players().front()->view()->size();
        const double before = cpuSeconds(RUSAGE_SELF);
        view->play();
        spinLoop(playSeconds * 1000);
        view->pause();
        const double ours = cpuSeconds(RUSAGE_SELF) - before;
        view.reset();

        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        std::vector<std::unique_ptr<QProcess>> runs;
        const QString file = project->items.front()->videos().front()->url;
        for (int i = 0; i < 4; ++i) {
            auto run = std::make_unique<QProcess>();
            run->start(QStringLiteral("ffmpeg"),
                { "-v", "error", "-threads", "2", "-re", "-t", QString::number(playSeconds), "-i", file, "-vf",
                    QStringLiteral("scale=%1:%2").arg(preview.width()).arg(preview.height()), "-f", "null", "-" });
            runs.push_back(std::move(run));
        }
        for (auto& run : runs)
            run->waitForFinished(-1);
        const double reference = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        state.counters["editor_cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = reference;
        state.counters["cpu_ratio"] = reference > 0 ? ours / reference : 0;
    }
}
BENCHMARK(BM_AngleEditorFourAnglePlayback)->Iterations(1)->Unit(benchmark::kSecond);

// One frame forward at random times, shown in all four previews and in one preview alone. The argument is how long
// the previews rest on the frame sought before the step (the analyst looks at it first; 0: the step follows at once,
// while they still decode ahead).
void BM_AngleEditorFrameStep(benchmark::State& state)
{
    const int settleMs = int(state.range(0));
    QTemporaryDir folder;
    auto four = angles(folder.path(), 4);
    auto one = angles(folder.path(), 1);
    if (!four || !one) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    auto fourView = editor(*four, folder.path());
    auto oneView = editor(*one, folder.path());
    const PaintedPictures fourPainted(*fourView), onePainted(*oneView);
    std::vector<double> fourTimes, oneTimes;
    int step = 0;
    // Polled without sleeping, so that a step of less than a millisecond is not rounded up to a poll.
    const auto waitFor = [](const std::function<bool()>& condition) { return waitForCondition(condition, 10000); };
    // A step from a frame the analyst is looking at: the seek to `time` has been shown in every preview and the
    // previews have settled (a step pressed while a seek still decodes is a seek, not a step). The time from the
    // step until the last preview's new picture was on screen (the window's paint holding it flushed), and until
    // it had been painted (not until this loop next looks: the previews' decoding ahead, which starts then, may
    // keep it from the cores a while); nothing when the previews did not all show it within 10 s.
    struct StepTimes {
        double shown, painted;
    };
    const auto measure = [&](AngleEditorView& view, const PaintedPictures& painted,
                             double time) -> std::optional<StepTimes> {
        view.setCurrentTime(time);
        if (!waitFor([&] { return landedAt(view, time, &painted); }))
            return std::nullopt;
        spinLoop(settleMs);
        const auto start = std::chrono::steady_clock::now();
        view.stepFrames(1);
        const double target = view.currentTime();
        if (!waitFor([&] { return landedAt(view, target, &painted); }))
            return std::nullopt;
        auto flushed = start, ended = start;
        for (AnglePlayer* preview : view.players()) {
            flushed = std::max(flushed, painted.painted(preview->view()).flushed);
            ended = std::max(ended, painted.painted(preview->view()).ended);
        }
        const auto since = [&](auto end) { return std::chrono::duration<double, std::milli>(end - start).count(); };
        return StepTimes { since(flushed), since(ended) };
    };
    std::vector<double> fourPaintedTimes, onePaintedTimes;
    for (auto _ : state) {
        const double time = 1 + (step++ * 7 % (fileSeconds - 3));
        const auto single = measure(*oneView, onePainted, time);
        const auto all = measure(*fourView, fourPainted, time);
        if (!single || !all) {
            state.SkipWithError("a step did not reach every preview within 10 s");
            return;
        }
        oneTimes.push_back(single->shown);
        fourTimes.push_back(all->shown);
        onePaintedTimes.push_back(single->painted);
        fourPaintedTimes.push_back(all->painted);
    }
    reportP95(state, oneTimes, "one_angle_");
    reportP95(state, fourTimes, "four_angles_");
    state.counters["p95_ratio"] = state.counters["four_angles_p95_ms"] / state.counters["one_angle_p95_ms"];
    // Until the last preview's paint ended, as this benchmark measured before it waited for the flush.
    reportP95(state, onePaintedTimes, "painted_one_angle_");
    reportP95(state, fourPaintedTimes, "painted_four_angles_");
    state.counters["painted_p95_ratio"]
        = state.counters["painted_four_angles_p95_ms"] / state.counters["painted_one_angle_p95_ms"];
}
BENCHMARK(BM_AngleEditorFrameStep)->Arg(300)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
