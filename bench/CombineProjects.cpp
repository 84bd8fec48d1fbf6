// Combining three projects, each a large video and 10,000 highlights, against what it cannot do without: `cp` of
// the three videos, reading the three projects and saving one project of their size, in the same run (goal: at
// most 1.3 times as long), and the longest main-thread turn while it runs (goal: 50 ms). The video is a small
// 1080p file grown to its size by an MP4 "free" box, so that it probes as any camera file while its bytes cost
// only the copy. QUORLANE_BENCH_COMBINE_MB sets its size (256 MB by default, for a shared disk; 1024 as in use).
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkVideo.h"
#include "bench/common/BenchmarkWait.h"
#include "bench/common/LoopWatch.h"
#include "bench/common/ProjectSave.h"
#include "project/ExternalProjectLoader.h"
#include "project/ProjectAngles.h"
#include "project/ProjectCombiner.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Highlights start 0.005 s apart and last 4 s, so the last of the 10,000 runs from 49.995 to
// 53.995 s and all of them fit inside the 60 s video.
constexpr int combineHighlights = 10'000;

qint64 combineVideoBytes()
{
    // An unset or unreadable variable reads as 0, so it falls back to 256 like zero and negative
    // values do. The widening to 64 bits comes before the multiplications, because 2048 MB would
    // already overflow an int.
    const int megabytes = qEnvironmentVariableIntValue("QUORLANE_BENCH_COMBINE_MB");
    return qint64(megabytes > 0 ? megabytes : 256) * 1024 * 1024;
}

// The 60 s camera file followed by a "free" box that brings it to `bytes`.
bool writeLargeVideo(const QString& path, qint64 bytes)
{
    // An empty path means no camera file could be had. QFile::copy refuses an existing target, so
    // `path` must be new.
    const QString source = realBenchmarkVideo(RealVideo::HighProfile1080p, 60);
    if (source.isEmpty() || !QFile::copy(source, path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    // The padding counts the whole box, its 8 header bytes included. With less than 8 bytes to go
    // no box fits, and the file counts as large enough as it stands. A box beyond what a 32-bit
    // size can hold is refused.
    const qint64 padding = bytes - file.size();
    if (padding < 8 || padding > 0xFFFFFFFFLL)
        return padding < 8;
    uchar header[8];
    // An MP4 box starts with its total size as a big-endian 32-bit number, then its four-letter
    // type. A reader skips a "free" box by that size, so the size must match the bytes written
    // below exactly.
    qToBigEndian(quint32(padding), header);
    std::memcpy(header + 4, "free", 4);
    file.write(reinterpret_cast<const char*>(header), 8);
    const QByteArray block(4 * 1024 * 1024, '\0');
    // The last block is cut to what is left: a box of 10 MiB gets its header, two blocks of 4 MiB
    // and then 2,097,144 bytes.
    for (qint64 left = padding - 8; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    return file.flush();
}

// A saved project at `package`: the video as its one angle, a row of 10,000 highlights.
bool writeCombineSource(const QString& package, qint64 bytes)
{
    auto document = std::make_shared<ProjectDocument>();
    // The first save comes before the video, which is then written into the package's own folder.
    // The second save, after the angle and the highlights are added, writes the full project.
    saveAndWait(*document, Document::SaveOperation::saveAs, package);
    const QString videos = QDir(package).filePath(QStringLiteral("videos"));
    QDir().mkpath(videos);
    const QString file = QDir(videos).filePath(QStringLiteral("match.mp4"));
    if (!writeLargeVideo(file, bytes))
        return false;
    auto video = AngleVideo::open(file, 0, 0, 0, false);
    if (!video)
        return false;
    document->angles()->append(Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid(), { video }));
    const auto row = document->timeline()->addRow(QStringLiteral("Attack"), QColor(200, 0, 0), false);
    for (int index = 0; index < combineHighlights; ++index) {
        auto highlight = std::make_shared<Highlight>(row, index * 0.005, index * 0.005 + 4);
        row->addHighlight(highlight, { .quiet = true, .plain = true })->addEvent(QStringLiteral("Pass"));
    }
    document->projectAngles().storeAngles();
    saveAndWait(*document, Document::SaveOperation::save, package);
    document->close();
    return true;
}

// Returns the seconds one combine took, or -1 when it made no project. `stall` receives the
// longest main-thread turn in either case.
double combineSeconds(const QStringList& packages, const QString& target, LoopWatch::Turn& stall)
{
    std::vector<ProjectCombiner::Source> sources;
    for (const QString& package : packages)
        sources.push_back({ package, QString::fromLatin1(ProjectDocument::defaultTimelineName) });
    // Stays empty until the completion callback runs, which tells "not finished" apart from
    // "finished without a project".
    std::optional<ProjectCombiner::Outcome> outcome;
    LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    watch.start();
    // With QUORLANE_BENCH_COMBINE_STEPS set, each step's time is printed.
    const bool steps = qEnvironmentVariableIsSet("QUORLANE_BENCH_COMBINE_STEPS");
    ProjectCombiner::Observer observer;
    if (steps)
        observer.advance = [&] { std::fprintf(stderr, "%8.1f ms  step done\n", double(clock.nsecsElapsed()) / 1e6); };
    if (steps)
        observer.information = [&](const QString& text) {
            std::fprintf(stderr, "%8.1f ms  %s\n", double(clock.nsecsElapsed()) / 1e6, qPrintable(text));
        };
    ProjectCombiner::start(sources, target, false, observer, [&](const ProjectCombiner::Outcome& done) {
        if (steps)
            std::fprintf(stderr, "%8.1f ms  done\n", double(clock.nsecsElapsed()) / 1e6);
        outcome = done;
    });
    // The combine reports back through a callback, so the wait here is also what lets the watch
    // see the main thread's turns.
    waitForCondition([&] { return outcome.has_value(); }, 1800000);
    // The clock is read before the target is removed, so the clean-up is not counted.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.stop();
    stall = watch.longest();
    const bool made = outcome && outcome->made;
    // The next combine writes to the same path, so the target goes whether or not this one
    // succeeded.
    QDir(target).removeRecursively();
    return made ? seconds : -1;
}

// `cp` of the videos, the three projects read, one project of their size saved.
double baselineSeconds(const QStringList& packages, const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    QStringList arguments;
    for (const QString& package : packages)
        arguments << QDir(package).filePath(QStringLiteral("videos/match.mp4"));
    QDir().mkpath(folder + QStringLiteral("/cp"));
    QProcess cp;
    // The three videos share the name match.mp4 and land in one folder. Without numbered backups
    // cp would refuse to overwrite a file it has just created; with them all three copies are
    // kept.
    cp.start(QStringLiteral("cp"),
        QStringList { QStringLiteral("--backup=numbered") } + arguments
            + QStringList { folder + QStringLiteral("/cp/") });
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        return -1;
    std::shared_ptr<ProjectDocument> last;
    for (const QString& package : packages) {
        std::shared_ptr<ProjectDocument> read;
        bool done = false;
        ExternalProjectLoader::loadDocument(package, [&](auto, std::shared_ptr<ProjectDocument> document) {
            read = std::move(document);
            done = true;
        });
        waitForCondition([&] { return done; }, 600000);
        if (!read)
            return -1;
        // The previous project is closed once the next has been read, and the last stays open
        // because it is grown and saved below.
        if (last)
            last->close();
        last = read;
    }
    // One project of the combined size: the last one's timeline three times over.
    const auto row = last->timeline()->storedRows().front();
    // Counting starts at 1 because the row already holds the first 10,000. The two added sets
    // begin at 60 s and 120 s, which makes 30,000 highlights.
    for (int copy = 1; copy < 3; ++copy) {
        for (int index = 0; index < combineHighlights; ++index) {
            auto highlight
                = std::make_shared<Highlight>(row, 60.0 * copy + index * 0.005, 60.0 * copy + index * 0.005 + 4);
            row->addHighlight(highlight, { .quiet = true, .plain = true });
        }
    }
    saveAndWait(*last, Document::SaveOperation::saveAs, folder + QStringLiteral("/saved.Qorlproject"));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    last->close();
    // Removed after the clock is read, so that the second baseline starts from an empty folder as
    // the first did.
    QDir(folder + QStringLiteral("/cp")).removeRecursively();
    QDir(folder + QStringLiteral("/saved.Qorlproject")).removeRecursively();
    return seconds;
}

void BM_CombineThreeProjects(benchmark::State& state)
{
    // The source projects are made once, before the measured loop, and serve both baselines and
    // both combines, so each run must leave them in place.
    QTemporaryDir folder;
    QStringList packages;
    for (int index = 0; index < 3; ++index) {
        packages << folder.filePath(QStringLiteral("source-%1.Qorlproject").arg(index));
        if (!writeCombineSource(packages.last(), combineVideoBytes())) {
            state.SkipWithError("the source projects could not be made (is ffmpeg installed?)");
            return;
        }
    }
    const QString target = folder.filePath(QStringLiteral("combined.Qorlproject"));
    for (auto _ : state) {
        LoopWatch::Turn firstStall;
        LoopWatch::Turn secondStall;
        // The baselines enclose the combines, so a disk or cache that changes speed during the run
        // weighs on both sides.
        const double baseFirst = baselineSeconds(packages, folder.path());
        const double first = combineSeconds(packages, target, firstStall);
        const double second = combineSeconds(packages, target, secondStall);
        const double baseSecond = baselineSeconds(packages, folder.path());
        // Failures come back as -1, and ruling out zero as well keeps the divisions below defined.
        if (first <= 0 || second <= 0 || baseFirst <= 0 || baseSecond <= 0) {
            state.SkipWithError("a combine or the baseline failed");
            break;
        }
        state.counters["combine_s"] = (first + second) / 2;
        state.counters["baseline_s"] = (baseFirst + baseSecond) / 2;
        // Each combine is held against its neighbouring baseline and the worse ratio counts: 12 s
        // over 10 s and 13 s over 11 s give 1.2 and about 1.18, so 1.2 is reported.
        reportGoal(state, "combine of three projects, time", "cp of the videos, reading the three, saving one",
            std::max(first / baseFirst, second / baseSecond), 1.3);
        // The turn is chosen by wall time, then its own wait for a core is taken off: 60 ms with
        // 15 ms queued counts as 45 against the bound of 50.
        const LoopWatch::Turn longest = firstStall.wallMs > secondStall.wallMs ? firstStall : secondStall;
        state.counters["longest_turn_ms"] = longest.wallMs;
        state.counters["longest_turn_queued_ms"] = longest.waitMs;
        benchmarkGoals()["combine of three projects, longest main-thread turn (ms, not counting the wait for a core)"]
            = { "a 50 ms bound", longest.wallMs - longest.waitMs, 50 };
    }
}
// One iteration already holds two combines and two baselines. Real time is used because cp runs in
// another process, whose work the main thread's processor time would not show.
BENCHMARK(BM_CombineThreeProjects)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
