/*
 * Measures three things on one shared in-memory playlist: a write and read through JSON, a
 * flattening of the item tree, and the making of display titles. The playlist is built on first
 * use, together with its own JSON bytes and their parsed form, so that the JSON baseline works on
 * the very data the playlist produces. The round trip sums its times over the passes and reports
 * means and a ratio; the other two leave the timing to the benchmark library. The shared data is
 * read through const references after it is built, so the benchmarks can run in any order or
 * alone.
 */
#include "bench/common/BenchmarkGoal.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/ProjectDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// A project playlist of 5,000 items: 500 groups of nine clips (two events each, every third with two still frames), written through the item dictionaries to JSON bytes and read back, as saving
// and opening a playlist does. Compared with QJsonDocument serialising and parsing the same JSON in the same run.
namespace {

constexpr int groupCount = 500;
constexpr int clipsPerGroup = 9;

// The constructor's order matters: the tree must be complete before write() fills bytes, and
// parsed is made from those bytes.
struct PlaylistSample {
    PlaylistSample()
    {
        project.setFileUrl(folder.filePath("Bench.Qorlproject"));
        playlist = Playlist::initWithDocument("Bench.Qorlplaylist", "Bench", &project);
        const QUuid layout = QUuid::createUuid();
        Playlist::ItemList top;
        int number = 0;
        const auto makeClip = [&] {
            // number runs on across the groups, so no two clips share a start. Clip 12, the fourth
            // of group 1, covers 78 to 82.25 s and, being divisible by both 4 and 3, has a note
            // and still frames; clip 13 starts at 84.5 s and has neither.
            const double start = number * 6.5;
            auto clip = PlaylistHighlight::initHighlight(QStringLiteral("Clip %1").arg(number), QColor::fromHsv(number % 360, 200, 220),
                number % 4 ? std::nullopt : std::optional<QString>(QStringLiteral("note %1").arg(number)), nullptr,
                start, start + 4.25, &project, nullptr, playlist);
            clip->addEventNamed(QStringLiteral("Left"));
            clip->addEventAtTime(QStringLiteral("Pass"), start + 1.5);
            if (number % 3 == 0) {
                StillFrameList frames;
                for (int index = 0; index < 2; ++index) {
                    auto frame = std::make_shared<StillFrameTimeRange>();
                    // The two frames start at 0.5 s and 1.5 s and last 2 s each, so their ranges
                    // overlap; the clip's own start is not added.
                    frame->start = MediaTime::fromSeconds(index + 0.5, StillFrameTimeRange::timescale);
                    frame->duration = MediaTime::fromSeconds(2, StillFrameTimeRange::timescale);
                    frame->uuid = QUuid::createUuid();
                    frames.push_back(frame);
                }
                clip->setStillFramesInAngle({ { layout, frames } });
            }
            ++number;
            return clip;
        };
        for (int group = 0; group < groupCount; ++group) {
            auto header = PlaylistHighlight::initHeader(QStringLiteral("Group %1").arg(group), 1, Qt::blue, playlist);
            for (int index = 0; index < clipsPerGroup; ++index) {
                auto clip = makeClip();
                // The tree is linked in both directions by hand: the parent here, then the
                // header's child list, which children() gives out as const.
                clip->setParent(header);
                const_cast<Playlist::ItemList&>(header->children()).push_back(clip);
            }
            top.push_back(header);
        }
        playlist->setHighlights(std::move(top));
        bytes = write();
        parsed = QJsonDocument::fromJson(bytes);
    }

    QByteArray write() const
    {
        return QJsonDocument(playlist->jsonRecord()).toJson(QJsonDocument::Compact);
    }

    // Returns how many top-level entries were imported. A group counts once whatever it holds, so
    // a full read gives 500, not 5,000. Bytes that do not parse, or that lack the "highlights"
    // array, give 0.
    std::size_t read(const QByteArray& data) const
    {
        std::size_t made = 0;
        const QJsonArray entries = QJsonDocument::fromJson(data).object().value("highlights").toArray();
        for (const QJsonValue& entry : entries) {
            // The result is only tested and not kept, so releasing it falls within the read time.
            if (PlaylistHighlight::importJSON(entry.toObject(), nullptr, const_cast<ProjectDocument*>(&project), playlist))
                ++made;
        }
        return made;
    }

    // Members are destroyed in reverse order: the playlist's reference goes before the project
    // whose address it was given, and the folder goes last.
    QTemporaryDir folder;
    ProjectDocument project;
    std::shared_ptr<Playlist> playlist;
    QByteArray bytes;
    QJsonDocument parsed;
};

PlaylistSample& sample()
{
    // Built once, on the first call. The benchmarks call this before their timed loops, so the
    // building is not measured.
    static PlaylistSample made;
    return made;
}

double jsonBaseline(const PlaylistSample& data)
{
    const auto start = std::chrono::steady_clock::now();
    const QByteArray written = data.parsed.toJson(QJsonDocument::Compact);
    QJsonDocument again = QJsonDocument::fromJson(written);
    benchmark::DoNotOptimize(again);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sums over all passes, not means; the benchmark divides them by its iterations.
struct Phases {
    double writeMs = 0;
    double readMs = 0;
};

double roundTrip(const PlaylistSample& data, Phases& phases)
{
    const auto start = std::chrono::steady_clock::now();
    const QByteArray written = data.write();
    const auto middle = std::chrono::steady_clock::now();
    const std::size_t made = data.read(written);
    // A short read would look fast and flatter the ratio, so it ends the whole process instead of
    // being reported as a time.
    if (made != std::size_t(groupCount))
        std::abort();
    const auto end = std::chrono::steady_clock::now();
    // Both phases share the middle reading, so together they add up to the returned total.
    phases.writeMs += std::chrono::duration<double, std::milli>(middle - start).count();
    phases.readMs += std::chrono::duration<double, std::milli>(end - middle).count();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Both in one run, alternating, so that the ratio compares like with like (goal: at most 3).
void BM_PlaylistRoundTripVersusJson(benchmark::State& state)
{
    const PlaylistSample& data = sample();
    double baselineMs = 0;
    double roundTripMs = 0;
    Phases phases;
    for (auto _ : state) {
        baselineMs += jsonBaseline(data);
        roundTripMs += roundTrip(data, phases);
    }
    state.counters["write_ms"] = phases.writeMs / double(state.iterations());
    state.counters["read_ms"] = phases.readMs / double(state.iterations());
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["json_ms"] = baselineMs / iterations;
    state.counters["roundtrip_ms"] = roundTripMs / iterations;
    // Both sums cover the same number of passes, so their quotient equals the ratio of the means.
    reportGoal(state, "A playlist of 5,000 items written and read", "the same JSON written and parsed",
        roundTripMs / baselineMs, 3);
    // Each group header counts as an item too: 500 * (9 + 1) = 5,000.
    state.counters["items"] = groupCount * (clipsPerGroup + 1);
}
BENCHMARK(BM_PlaylistRoundTripVersusJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Goal: under 1 ms.
void BM_PlaylistFlatten(benchmark::State& state)
{
    const PlaylistSample& data = sample();
    for (auto _ : state) {
        // A new list for each pass, so its growth from empty and its release are part of the
        // measured time.
        Playlist::ItemList out;
        flattenPlaylistItems(data.playlist->highlights(), true, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlaylistFlatten)->Unit(benchmark::kMicrosecond);

// Every item's display title; goal: under 5 ms.
void BM_PlaylistTitles(benchmark::State& state)
{
    const PlaylistSample& data = sample();
    Playlist::ItemList all;
    // Flattened before the loop, so one iteration is the time for all the titles together, without
    // the walk through the tree.
    flattenPlaylistItems(data.playlist->highlights(), true, all);
    for (auto _ : state) {
        for (const auto& item : all) {
            QString title = item->displayTitle();
            benchmark::DoNotOptimize(title);
        }
    }
    state.counters["items"] = double(all.size());
}
BENCHMARK(BM_PlaylistTitles)->Unit(benchmark::kMillisecond);

} // namespace
