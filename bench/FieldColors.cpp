// The field colours: a keying cube from three colours; the dominant colour of a 1080p frame against OpenCV's
// mean over the same band; the detection of a 20-minute 1080p video against its exact frame grabs alone; the
// key-frame step of the file check on a 2-hour file (the packets it reads).
#include "media/AssetInspection.h"
#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/FieldColorDetection.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The steady clock keeps changes of the system time out of the measurement. What `work` returns is
// dropped, so callers wrap their results in DoNotOptimize inside the lambda; otherwise the
// optimiser could remove the measured work.
double secondsOf(const auto& work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Encodes a synthetic lavfi source with the given codec arguments and returns the file's path, or
// an empty string after printing ffmpeg's errors.
QString makeVideo(const QString& name, const QString& source, const QStringList& codec)
{
    // One folder serves both clips and lives until the program ends, so the paths kept in the
    // benchmarks' statics stay valid. Each clip needs its own name, since -y overwrites a file
    // that is already there.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-y", "-f", "lavfi", "-i", source } + codec + QStringList { path });
    // Waits up to 30 minutes (1,800,000 ms). The wait also returns false when ffmpeg could not be
    // started, and then the exit code is not read.
    if (!ffmpeg.waitForFinished(1800000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return {};
    }
    return path;
}

QImage pitchFrame()
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(48, 128, 64));
    QPainter painter(&frame);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawLine(960, 0, 960, 1080);
    painter.drawEllipse(QPoint(960, 540), 180, 180);
    painter.fillRect(300, 400, 30, 80, QColor(200, 20, 20));
    return frame;
}

void BM_CubeFromThreeColors(benchmark::State& state)
{
    const std::vector<QColor> colors { QColor(48, 128, 64), QColor(60, 150, 70), QColor(40, 110, 60) };
    for (auto _ : state)
        benchmark::DoNotOptimize(AngleVideoFieldColorCube::make(colors, 0, 300));
}
BENCHMARK(BM_CubeFromThreeColors)->Unit(benchmark::kMillisecond);

// Both in one iteration, so that the ratio compares runs under the same load.
void BM_DominantColorsAgainstCvMean(benchmark::State& state)
{
    const QImage frame = pitchFrame();
    // The band is rows 324 to 863 of 1080, as cv::Range leaves out its end, 864.
    const int top = int(std::lround(1080 * 0.3));
    const int bottom = int(std::lround(1080 * 0.8));
    double ours = 0;
    double opencv = 0;
    for (auto _ : state) {
        ours += secondsOf([&] { benchmark::DoNotOptimize(AngleVideoFieldColorCube::dominantColors(frame)); });
        opencv += secondsOf([&] {
            // Wraps the QImage's own memory, so that no copy enters OpenCV's time. Qt's line
            // length is the row step; the const_cast only satisfies the constructor, as cv::mean
            // just reads.
            const cv::Mat pixels(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
                size_t(frame.bytesPerLine()));
            benchmark::DoNotOptimize(cv::mean(pixels(cv::Range(top, bottom), cv::Range::all())));
        });
    }
    state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
    state.counters["cv_mean_ms"] = opencv * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / opencv;
}
BENCHMARK(BM_DominantColorsAgainstCvMean)->Unit(benchmark::kMillisecond);

void BM_DetectionOfTwentyMinutesAgainstItsFrameGrabs(benchmark::State& state)
{
    // Static, so that a repeated call does not encode again. 0x308040 is the (48, 128, 64) that
    // pitchFrame() fills with; 5 frames a second for 1,200 s make 6,000 frames, with a key frame
    // at least every 50 frames, or 10 s.
    static const QString path = makeVideo(QStringLiteral("pitch-20min.mp4"),
        QStringLiteral("color=c=0x308040:s=1920x1080:r=5:d=1200"),
        { "-c:v", "libx264", "-preset", "ultrafast", "-threads", "4", "-pix_fmt", "yuv420p", "-g", "50" });
    auto asset = MediaAsset::load(path);
    if (!asset) {
        state.SkipWithError("no video");
        return;
    }
    const std::vector<double> times { 5, 300, 600, 900, 1195 };
    double detection = 0;
    double grabs = 0;
    for (auto _ : state) {
        detection += secondsOf([&] { benchmark::DoNotOptimize(FieldColorDetection::detect(*asset)); });
        grabs += secondsOf([&] {
            // Opening is inside the timed part, so each iteration's grab time holds one open and
            // five exact grabs.
            auto grabber = FrameGrabber::open(path);
            for (double time : times)
                benchmark::DoNotOptimize((*grabber)->frameAt(MediaTime::fromSeconds(time, 100)));
        });
    }
    state.counters["detection_ms"] = detection * 1000 / double(state.iterations());
    state.counters["grabs_ms"] = grabs * 1000 / double(state.iterations());
    state.counters["ratio"] = detection / grabs;
}
BENCHMARK(BM_DetectionOfTwentyMinutesAgainstItsFrameGrabs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyFrameStepOfTwoHours(benchmark::State& state)
{
    static const QString path = makeVideo(QStringLiteral("match-2h.mp4"),
        QStringLiteral("testsrc=s=96x54:r=25:d=7200"),
        { "-c:v", "libx264", "-preset", "ultrafast", "-threads", "4", "-g", "50" });
    auto asset = MediaAsset::load(path);
    if (!asset) {
        state.SkipWithError("no video");
        return;
    }
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    // At 25 frames a second this is floor(262.5) = 262, against the 180,000 frames of the whole
    // clip.
    const auto limit = static_cast<long long>(std::floor(video->nominalFrameRate * 10.5));
    long long samples = 0;
    for (auto _ : state) {
        const auto counted = countLeadingKeyFrames(path, video->trackID, limit);
        // Each iteration overwrites the count, so the counter shows the last one; -1 tells a
        // failed count from a real count of 0.
        samples = counted ? counted->samples : -1;
    }
    state.counters["packets_read"] = double(samples);
    state.counters["limit"] = double(limit);
}
BENCHMARK(BM_KeyFrameStepOfTwoHours)->Unit(benchmark::kMillisecond);

} // namespace
