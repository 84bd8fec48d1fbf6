#include "bench/common/BenchmarkGoal.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

// Resident memory while a timeline file at one of the reader's count limits is read as opening reads it (the file
// read, and read from its text or parsed, the model built), against the file's size: each read runs in a child
// process of its own, whose peak resident size (VmHWM, reset before the read) less its size before the read is the
// reader's. Goal: at most 4× the file's size. The peak of the file's contents alone (the text and what was read
// from it, or the parsed document) and the model left after it show where the memory goes.
namespace {

using File = TimelineJsonFile;

QByteArray joined(qsizetype count, const std::function<QByteArray(qsizetype)>& element)
{
    QByteArray list = "[";
    for (qsizetype index = 0; index < count; ++index) {
        if (index > 0)
            list += ',';
        list += element(index);
    }
    return list + ']';
}

QByteArray rowOf(qsizetype index, const QByteArray& highlights)
{
    return "{\"name\":\"Row " + QByteArray::number(index) + "\",\"color\":\"E8432D\",\"highlights\":" + highlights + '}';
}

QByteArray highlight(qsizetype index, const QByteArray& extra = {})
{
    const QByteArray start = QByteArray::number(double(index) * 7.5, 'f', 2);
    QByteArray text = "{\"start\":" + start + ",\"end\":" + start + "4,\"events\":[{\"name\":\"Left\"},{\"name\":\"Pass\",\"time\":"
        + start + "}]";
    if (index % 5 == 0)
        text += ",\"comment\":\"note " + QByteArray::number(index) + '"';
    return text + extra + '}';
}

// One keyframe of a line drawing, as the application writes it.
QByteArray keyframe(qsizetype index)
{
    const QByteArray start = QByteArray::number(double(index) * 0.04, 'f', 2);
    return "{\"3D\":false,\"alpha\":1,\"animate\":false,\"arrowType\":0,\"color\":\"FF0000\",\"controlHeight\":0.05,"
           "\"end\":"
        + start + "4,\"endPoint\":{\"x\":0.3,\"y\":0.5},\"lineType\":0,\"lineWidth\":0.01,"
                  "\"rect\":{\"height\":0,\"width\":0,\"x\":0,\"y\":0},\"sortingOrderPrefered\":0,\"start\":"
        + start + ",\"startPoint\":{\"x\":0.1,\"y\":0.5},\"type\":2,\"uniqueID\":\"7B2E4D1A-93C5-4F08-A6B1-2D9E5C3F8A47\"}";
}

QByteArray drawing(qsizetype objects, qsizetype keyframes)
{
    return ",\"animatedDrawingInAngle\":{\"D4A7C2E9-1B3F-4E58-9A60-8C2B7F1D3E95\":"
        + joined(objects, [&](qsizetype) { return joined(keyframes, keyframe); }) + '}';
}

QByteArray document(const QByteArray& rows)
{
    return "{\"rows\":" + rows + ",\"globalMarkers\":[]}";
}

// The documents at the limits: every count at its limit in one file (within the file size), each with the content a
// real match gives its entries.
QByteArray atLimit(int which)
{
    switch (which) {
    case 0: // highlights: 1,000,000 in 40 rows, two events each, every fifth with a comment
        return document(joined(40, [](qsizetype row) {
            return rowOf(row, joined(File::maximumHighlightCount / 40, [](qsizetype index) { return highlight(index); }));
        }));
    case 1: // rows: 10,000 of one highlight each
        return document(joined(File::maximumRowCount, [](qsizetype row) { return rowOf(row, '[' + highlight(row) + ']'); }));
    case 2: // events: 2,000 highlights of 1,000 events each
        return document('[' + rowOf(0, joined(File::maximumEventCount / File::maximumEventsPerHighlight, [](qsizetype index) {
            return "{\"start\":" + QByteArray::number(index * 10) + ",\"end\":" + QByteArray::number(index * 10 + 5)
                + ",\"events\":" + joined(File::maximumEventsPerHighlight, [](qsizetype event) {
                      return "{\"name\":\"Event " + QByteArray::number(event % 50) + "\",\"time\":" + QByteArray::number(event) + '}';
                  }) + '}';
        })) + ']');
    case 3: // drawing objects: 50 highlights of 1,000 objects of one keyframe each
        return document('[' + rowOf(0, joined(File::maximumDrawingObjectCount / File::maximumDrawingObjectsPerHighlight,
            [](qsizetype index) { return highlight(index, drawing(File::maximumDrawingObjectsPerHighlight, 1)); })) + ']');
    default: // keyframes: 50 drawing objects of 10,000 keyframes each, one per highlight
        return document('[' + rowOf(0, joined(File::maximumKeyframeCount / File::maximumKeyframesPerDrawingObject,
            [](qsizetype index) { return highlight(index, drawing(1, File::maximumKeyframesPerDrawingObject)); })) + ']');
    }
}

long long statusKilobytes(const char* field)
{
    long long value = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, field, &value) == 1)
                break;
        }
        std::fclose(status);
    }
    return value;
}

// What the reader holds, in bytes, measured in a child: its peak, the peak of the file's contents alone, and the
// model left once they are released. -1 when the read failed.
struct ReadersMemory {
    long long peak = -1;
    long long contents = -1;
    long long model = -1;
};

ReadersMemory readersMemory(const QString& path)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The free memory the parent left resident (the file's making) would otherwise take the read's first
        // allocations without the resident size growing.
        ::malloc_trim(0);
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear); // resets VmHWM to the current resident size
            std::fclose(clear);
        }
        const long long before = statusKilobytes("VmRSS: %lld kB");
        ReadersMemory memory;
        auto timeline = Timeline::create(nullptr);
        {
            auto contents = File::readContents(path);
            if (contents) {
                memory.contents = (statusKilobytes("VmHWM: %lld kB") - before) * 1024;
                File::readInto(*timeline, *contents, {});
                memory.peak = (statusKilobytes("VmHWM: %lld kB") - before) * 1024;
            }
        }
        ::malloc_trim(0);
        if (memory.peak >= 0)
            memory.model = (statusKilobytes("VmRSS: %lld kB") - before) * 1024;
        (void)!::write(pipeEnds[1], &memory, sizeof memory);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ReadersMemory memory;
    if (child < 0 || ::read(pipeEnds[0], &memory, sizeof memory) != sizeof memory)
        memory = {};
    ::close(pipeEnds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return memory;
}

void BM_TimelineJsonReadAtLimits(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("timeline.json"));
    const QByteArray bytes = atLimit(static_cast<int>(state.range(0)));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    ReadersMemory memory;
    for (auto _ : state) {
        memory = readersMemory(path);
        if (memory.peak < 0)
            state.SkipWithError("the file at the limits was refused");
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["peak_MB"] = double(memory.peak) / 1e6;
    state.counters["ratio"] = double(memory.peak) / double(bytes.size());
    reportGoal(state, "Timeline read: peak memory", "the file's size", double(memory.peak) / double(bytes.size()), 4);
    // Where the peak goes: the file's contents alone, and the model once they are gone.
    state.counters["contents_MB"] = double(memory.contents) / 1e6;
    state.counters["model_MB"] = double(memory.model) / 1e6;
}
BENCHMARK(BM_TimelineJsonReadAtLimits)
    ->ArgName("limit")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
