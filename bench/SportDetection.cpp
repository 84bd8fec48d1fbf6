// A sport detection over one 30-minute 1080p H.264 video (nine frames) with a tiny ONNX model made with
// python3-onnx: the frame extraction against nine `ffmpeg -ss t -i file -frames:v 1` runs, and the whole run
// against its frame extraction, all in the same run; the whole run and the extraction in both orders (the extraction
// first, then the whole run first), judged over both.
#include "detection/OnnxSportClassifier.h"
#include "detection/SportDetector.h"
#include "detection/SportFrameSource.h"

#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Length of the video. It has to be a whole number of minutes, because longVideo builds the file
// from one-minute pieces.
constexpr int seconds = 1800;

// One temporary directory for the whole process, holding the long video, the model and its labels;
// it is removed when the static is destroyed at exit.
QTemporaryDir& folder()
{
    static QTemporaryDir made;
    return made;
}

// Runs a program to its end and returns true only for a normal exit with code 0. A program that
// cannot start, crashes or takes longer than 30 minutes counts as failed, and its error output is
// printed.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A minute of 1080p30 repeated (its packets copied) to half an hour.
const QString& longVideo()
{
    // Made once, on the first call. A failure is remembered too, as an empty path, which the
    // benchmark tests for. The loop option counts extra repeats: 1800 / 60 - 1 = 29 repeats after
    // the first pass give 30 minutes.
    static const QString path = [] {
        const QString piece = benchmarkVideo(QStringLiteral("sport-piece.mp4"), 30, 60);
        const QString file = QDir(folder().path()).filePath(QStringLiteral("sport-30min.mp4"));
        if (piece.isEmpty()
            || !run(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-stream_loop", QString::number(seconds / 60 - 1), "-i", piece, "-c", "copy", file }))
            return QString();
        return file;
    }();
    return path;
}

// Generates the model with the script, writes the label file beside it and loads both. Null when
// one of these steps fails.
std::shared_ptr<SportClassifier> model()
{
    const QString dir = folder().path();
    const QString modelPath = QDir(dir).filePath(QStringLiteral("SportsDetector.onnx"));
    const QString labelsPath = QDir(dir).filePath(QStringLiteral("SportsDetector.labels"));
    if (!run(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(QUORLANE_SOURCE_DIR "/tests/detection/make_sport_model.py"), modelPath, "16", "1", "2", "3" }))
        return nullptr;
    QFile labels(labelsPath);
    if (!labels.open(QIODevice::WriteOnly))
        return nullptr;
    labels.write("Default\nSoccer\nBasketball\nField Hockey\nIce Hockey\nAmerican Football\nBaseball\nTable Tennis\n"
                 "Tennis\nBadminton\nVolleyball\nBeach Volleyball\nRugby\nHandball\nNetball\nWater Polo\n");
    // Closing writes out the buffered names; the loader opens the file by its path and could
    // otherwise find it incomplete.
    labels.close();
    auto loaded = OnnxSportClassifier::load(modelPath, labelsPath);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", loaded.error().what());
        return nullptr;
    }
    return std::move(*loaded);
}

// Wall-clock seconds of the work, or -1 when it reports failure. A steady clock never runs
// backwards, so a negative result can only mean failure.
double secondsOf(const std::function<bool()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    if (!work())
        return -1;
    return millisecondsSince(start) / 1000;
}

void BM_SportDetection(benchmark::State& state)
{
    const QString& file = longVideo();
    const std::shared_ptr<SportClassifier> classifier = model();
    if (file.isEmpty() || !classifier) {
        state.SkipWithError("no video or no model");
        return;
    }
    // The extraction and the ffmpeg runs both use this list, so they fetch frames at the same
    // positions.
    const std::vector<double> times = SportDetector::sampleTimes(seconds);
    const auto extract = [&] {
        return secondsOf([&] {
            int frames = 0;
            // A position without a frame arrives as an empty optional and adds 0, so one missing
            // frame makes the count fall short and the measurement fail.
            FrameGrabberSportFrames().grab(file, times, [&](std::size_t, std::optional<QImage> frame) { frames += bool(frame); });
            return frames == int(times.size());
        });
    };
    const auto detect = [&] {
        return secondsOf([&] {
            // The detector is created inside the timed span, but the classifier was loaded before
            // it, so loading the model is not part of the whole run.
            SportDetector detector(classifier);
            QSemaphore answered;
            bool named = false;
            detector.predict({ { file, double(seconds) } }, [&](SportDetectorType, std::optional<double> confidence) {
                named = confidence.has_value();
                answered.release();
            });
            // Waits up to ten minutes without running this thread's event loop, so the answer must
            // not depend on that loop. The callback sets the flag before it releases the
            // semaphore, and the flag is read only after a successful acquire.
            return answered.tryAcquire(1, 600000) && named;
        });
    };
    double ffmpegTotal = 0;
    double extractionTotal = 0;
    double wholeTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Each frame costs a process start, a seek and a decode; the null output discards the
        // picture, so no image file is written. The first failing run ends the measurement.
        const double ffmpeg = secondsOf([&] {
            for (double time : times) {
                if (!run(QStringLiteral("ffmpeg"),
                        { "-v", "error", "-ss", QString::number(time), "-i", file, "-frames:v", "1", "-f", "null", "-" }))
                    return false;
            }
            return true;
        });
        // Both orders: the extraction first, then the whole run first.
        const bool extractionFirst = iteration++ % 2 == 0;
        double extraction = -1;
        double whole = -1;
        // Iterations 0 and 2 extract first, 1 and 3 detect first. What the earlier one leaves
        // warm, such as the system's file cache, helps the later one, so a single order would
        // favour one side.
        if (extractionFirst) {
            extraction = extract();
            whole = detect();
        } else {
            whole = detect();
            extraction = extract();
        }
        // Checked before anything is added, since a -1 would lower the sums and distort the
        // ratios.
        if (ffmpeg < 0 || extraction < 0 || whole < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        ffmpegTotal += ffmpeg;
        extractionTotal += extraction;
        wholeTotal += whole;
        // Each order's sums over its runs.
        const std::string order = extractionFirst ? "extraction_first_" : "run_first_";
        // A counter named for the first time starts at zero, so adding to it works from the first
        // iteration of each order.
        state.counters[order + "extraction_s"] += extraction;
        state.counters[order + "run_s"] += whole;
        std::fprintf(stderr, "%s: extraction %.3f s, whole run %.3f s, ffmpeg %.3f s\n", order.c_str(), extraction,
            whole, ffmpeg);
    }
    for (const char* order : { "extraction_first_", "run_first_" })
        state.counters[std::string(order) + "run_ratio"]
            = state.counters[std::string(order) + "run_s"] / state.counters[std::string(order) + "extraction_s"];
    // Ratios of sums, not means of ratios, so longer runs weigh more: extractions of 1 and 3 s
    // with whole runs of 1.1 and 3.9 s give 5 / 4 = 1.25, while the mean of 1.1 and 1.3 is 1.2.
    state.counters["extraction_ratio"] = extractionTotal / ffmpegTotal; // goal: at most 1.5
    state.counters["run_ratio"] = wholeTotal / extractionTotal; // goal: at most 1.2
    reportGoal(state, "Sport detection: frame extraction", "ffmpeg extracting the same frames",
        extractionTotal / ffmpegTotal, 1.5);
    benchmarkGoals()["Sport detection: whole run"] = { "its frame extraction", wholeTotal / extractionTotal, 1.2 };
}

} // namespace

// Four iterations give each order two runs. Keep the number even, and at least two: with one, the
// second order's ratio would divide zero by zero.
BENCHMARK(BM_SportDetection)->Unit(benchmark::kSecond)->Iterations(4);
