/*
 * Measures what it costs to turn one fixed list of highlights into a frame and back, and sets this
 * beside libplist working alone. The list and its plain tree are built once, before the loop, so
 * no iteration pays for them. Each iteration encodes a frame, decodes that same frame, cuts the
 * archive out of it for a libplist read and write, and then writes and reads the plain tree. Every
 * stage adds its milliseconds to a running sum, and the sums become averages and ratios after the
 * loop.
 */
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <chrono>
#include <cstdlib>

// A "highlights" message of 5,000 highlights with two events each, archived and framed, then read back with its
// records, against libplist's own binary write and read of the same values as a plain property-list tree, in the
// same run. The archive holds more nodes than the plain tree (references, class descriptions), which the ratio pays.
namespace {

constexpr int highlightCount = 5000;

std::vector<RemoteHighlight> messageHighlights()
{
    std::vector<RemoteHighlight> highlights;
    highlights.reserve(highlightCount);
    for (int index = 0; index < highlightCount; ++index) {
        const double start = index * 7.5;
        // For index 10 this gives "Row 10", start 75, end 79.25, the comment "note 10", an event
        // without a time and one at 76.5. Every fifth highlight has a comment, so 1,000 of the
        // 5,000 do, and both the set and the empty optionals get coded.
        highlights.push_back(RemoteHighlight { QStringLiteral("Row %1").arg(index % 40),
            QColor::fromHsv(index % 360, 200, 220), start, start + 4.25,
            index % 5 == 0 ? std::optional<QString>(QStringLiteral("note %1").arg(index)) : std::nullopt,
            { { QStringLiteral("Left"), std::nullopt }, { QStringLiteral("Pass"), start + 1.5 } } });
    }
    return highlights;
}

// The same values as libplist nodes: {"action", "highlights": [{name, colours, times, comment, events}]}.
plist_t plainTree(const std::vector<RemoteHighlight>& highlights)
{
    // Setting an item in a dictionary or appending it to an array hands the node to its parent, so
    // the caller frees the root alone.
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "action", plist_new_uint(100));
    plist_t list = plist_new_array();
    for (const RemoteHighlight& highlight : highlights) {
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "name", plist_new_string(highlight.name.toUtf8().constData()));
        plist_dict_set_item(item, "colorRed", plist_new_real(highlight.color.redF()));
        plist_dict_set_item(item, "colorGreen", plist_new_real(highlight.color.greenF()));
        plist_dict_set_item(item, "colorBlue", plist_new_real(highlight.color.blueF()));
        plist_dict_set_item(item, "start", plist_new_real(highlight.start));
        plist_dict_set_item(item, "end", plist_new_real(highlight.end));
        // An empty optional leaves its key out of the dictionary; event times below follow the
        // same rule.
        if (highlight.comment)
            plist_dict_set_item(item, "comment", plist_new_string(highlight.comment->toUtf8().constData()));
        plist_t events = plist_new_array();
        for (const RemoteEvent& event : highlight.events) {
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "name", plist_new_string(event.name.toUtf8().constData()));
            if (event.time)
                plist_dict_set_item(entry, "time", plist_new_real(*event.time));
            plist_array_append_item(events, entry);
        }
        plist_dict_set_item(item, "events", events);
        plist_array_append_item(list, item);
    }
    plist_dict_set_item(root, "highlights", list);
    return root;
}

// Returns the elapsed time only, so the work has to leave its results in variables captured by
// reference. The steady clock keeps a change of system time out of the figure.
template <typename Work> double millisecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RemoteHighlightsMessageVersusPlainPropertyList(benchmark::State& state)
{
    registerRemoteRecordClasses();
    const std::vector<RemoteHighlight> highlights = messageHighlights();
    plist_t tree = plainTree(highlights);
    double writeMs = 0, readMs = 0, plainWriteMs = 0, plainReadMs = 0, archiveTreeWriteMs = 0, archiveTreeReadMs = 0;
    qsizetype frameBytes = 0;
    uint32_t plainBytes = 0;
    for (auto _ : state) {
        // Declared outside the timed lambda because the read and the archive steps below need the
        // bytes.
        QByteArray frame;
        writeMs += millisecondsOf([&] {
            frame = RemoteFrame::encode(RemoteConnectionAction::highlights,
                { { QStringLiteral("highlights"), ArchivedRemoteHighlight::toVariant(highlights) } });
        });
        // A new reader each time means no bytes carry over from an earlier frame. Destroying the
        // results and records at the end of the lambda counts as reading time.
        readMs += millisecondsOf([&] {
            RemoteFrameReader reader;
            auto results = reader.append(frame);
            auto records = ArchivedRemoteHighlight::listFromVariant(results.at(0).message->payload.value("highlights"));
            // SkipWithError marks the run as failed but does not leave the lambda, so the rest of
            // this iteration still runs.
            if (records.size() != highlights.size())
                state.SkipWithError("the message did not read back");
            benchmark::DoNotOptimize(records);
        });
        frameBytes = frame.size();

        // libplist alone on the archive's own tree: what of our time is the property-list layer's.
        const QByteArray archive = frame.mid(RemoteFrame::headerLength, frame.size() - RemoteFrame::overheadLength);
        plist_t archiveTree = nullptr;
        // The read comes before the write here, since it produces the tree that the write
        // serialises.
        archiveTreeReadMs += millisecondsOf(
            [&] { plist_from_bin(archive.constData(), static_cast<uint32_t>(archive.size()), &archiveTree); });
        char* archiveBinary = nullptr;
        uint32_t archiveLength = 0;
        archiveTreeWriteMs += millisecondsOf([&] { plist_to_bin(archiveTree, &archiveBinary, &archiveLength); });
        // The caller owns the buffer from plist_to_bin and the tree from plist_from_bin; both are
        // released outside the timed lambdas.
        std::free(archiveBinary);
        plist_free(archiveTree);

        char* binary = nullptr;
        plainWriteMs += millisecondsOf([&] { plist_to_bin(tree, &binary, &plainBytes); });
        plist_t back = nullptr;
        plainReadMs += millisecondsOf([&] { plist_from_bin(binary, plainBytes, &back); });
        plist_free(back);
        std::free(binary);
    }
    // Every iteration writes this one tree, so it can go only after the loop.
    plist_free(tree);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["write_ms"] = writeMs / iterations;
    state.counters["plist_write_ms"] = plainWriteMs / iterations;
    // A quotient of the sums equals that of the averages, as the iteration count cancels out: 300
    // ms against 100 ms over ten iterations is 3, just as 30 against 10 is.
    state.counters["write_ratio"] = writeMs / plainWriteMs;
    state.counters["read_ms"] = readMs / iterations;
    state.counters["plist_read_ms"] = plainReadMs / iterations;
    state.counters["read_ratio"] = readMs / plainReadMs;
    state.counters["archive_tree_write_ms"] = archiveTreeWriteMs / iterations;
    state.counters["archive_tree_read_ms"] = archiveTreeReadMs / iterations;
    state.counters["frame_kb"] = static_cast<double>(frameBytes) / 1024;
    state.counters["plist_kb"] = static_cast<double>(plainBytes) / 1024;
}
// The benchmark's own time covers the whole loop body, the libplist comparisons included, so the
// separate costs are found in the counters.
BENCHMARK(BM_RemoteHighlightsMessageVersusPlainPropertyList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

} // namespace
