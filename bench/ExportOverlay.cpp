// The overlay boxes of an export: painting the three boxes of a highlight over a 1080p picture (goal: under 2 ms),
// and a 1080p export of four highlights with the boxes against the same export without them, in the
// same run (goal: at most 1.1 times as long).
#include "bench/common/BenchmarkReport.h"
#include "bench/common/BenchmarkVideo.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/MediaTime.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Long enough for the last highlight, which ends at 22.5 s.
constexpr int overlayFileSeconds = 24;

// Four 5 s highlights with a comment, three events and a title, one row.
std::vector<std::shared_ptr<HighlightProtocol>> overlayHighlights()
{
    // Static, so the row outlives the call. Each call appends its four clips to this same row but
    // returns just those four.
    static auto row = Row::create(QStringLiteral("Attack"), Qt::red);
    std::vector<std::shared_ptr<HighlightProtocol>> clips;
    for (int index = 0; index < 4; ++index) {
        // The clips run 1 to 6, 6.5 to 11.5, 12 to 17 and 17.5 to 22.5 s, with half a second
        // between them.
        auto clip = std::make_shared<Highlight>(row, 1 + index * 5.5, 6 + index * 5.5);
        clip->storeComment(QStringLiteral("Quick switch of play after the turnover"));
        for (const char* name : { "Pass", "Goal", "Shot" })
            clip->mutableEvents().push_back(std::make_shared<Event>(QString::fromLatin1(name), clip));
        row->mutableHighlights().push_back(clip);
        clips.push_back(clip);
    }
    return clips;
}

void BM_PaintThreeOverlayBoxes(benchmark::State& state)
{
    AngleLayoutPlayerItem source(overlayHighlights());
    // No track is inserted: the composition only supplies the 1920 x 1080 size, and nothing is
    // decoded or encoded here.
    source.composition = std::make_shared<Composition>();
    source.composition->setNaturalSize(QSize(1920, 1080));
    auto exporter = VideoExporter::initWithPlayerItem(nullptr, source);
    exporter->setPreset(QString::fromLatin1(ExportSession::preset1920x1080));
    VideoComposition videoComposition;
    auto tool = exporter->createAnimationTool(videoComposition);
    if (!tool) {
        state.SkipWithError("no overlay tool");
        return;
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 60));
    const MediaTime time = MediaTime::fromSeconds(1.0, 600000);
    for (auto _ : state) {
        // Paints onto the same picture every time without refilling it, so the time holds the
        // boxes and no clearing.
        tool->render(picture, time);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PaintThreeOverlayBoxes)->Unit(benchmark::kMillisecond);

// Runs one export to its end on the calling thread and returns the wall time in seconds, or -1 if
// it reported an error.
double overlayExportSeconds(const std::shared_ptr<VideoExporter>& exporter, const QString& path)
{
    // Both kinds of run write to the same path, so the file of the run before is removed first,
    // ahead of the timer.
    QFile::remove(path);
    bool ended = false;
    bool failed = false;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        // An error ends the wait as well as full progress does; without that the loop below would
        // never stop after a failure.
        if (error || progress == 1.0f) {
            ended = true;
            failed = bool(error);
            if (error)
                fprintf(stderr, "export failed: %s\n", qPrintable(error->localizedDescription()));
        }
    };
    QElapsedTimer timer;
    timer.start();
    exporter->exportTo(path, true, QStringLiteral("HD 1080"));
    // Keeps events flowing while the export runs, so that work handed to this thread gets done.
    // The 1 ms sleep stops the loop from spinning and taking processor time from the export, at
    // the cost of about a millisecond in the result.
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return failed ? -1 : timer.elapsed() / 1000.0;
}

void BM_ExportWithOverlayAgainstWithout(benchmark::State& state)
{
    const QString file = realBenchmarkVideo(RealVideo::HighProfile1080p, overlayFileSeconds);
    auto loaded = MediaAsset::load(file);
    // An empty path means there is no video to use; the load result is checked too before it is
    // dereferenced below.
    if (file.isEmpty() || !loaded) {
        state.SkipWithError("no benchmark file (is ffmpeg installed?)");
        return;
    }
    // The highlights' entries over the whole file, drawn by the plain compositor.
    auto composition = std::make_shared<Composition>();
    const auto& asset = *loaded;
    // A true result means the insertion failed.
    if (composition->insertTimeRange(TimeRange(MediaTime::zero(), asset->duration()), asset, MediaTime::zero())) {
        state.SkipWithError("the file does not insert");
        return;
    }
    const auto clips = overlayHighlights();
    QTemporaryDir folder;
    // Each run gets a new exporter and player item over the same composition and clips. Drawings
    // are off in both, so the overlay boxes are the one setting that differs.
    auto exportOnce = [&](bool overlay) {
        AngleLayoutPlayerItem source(clips);
        source.composition = composition;
        auto exporter = VideoExporter::initWithPlayerItem(nullptr, source);
        exporter->exportWithOverlay = overlay;
        exporter->exportWithDrawings = false;
        return overlayExportSeconds(exporter, folder.filePath(QStringLiteral("export.mp4")));
    };
    reportWithAgainstWithout(state, exportOnce, "1080p export with the overlay boxes", 1.1);
}
// Real time is used because this thread mostly sleeps while an export runs, so its processor time
// would show little of the cost.
BENCHMARK(BM_ExportWithOverlayAgainstWithout)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
