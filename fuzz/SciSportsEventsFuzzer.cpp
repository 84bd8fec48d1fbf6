#include "imports/SciSportsEvents.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The football event-data reader: the bytes into rows, then through the timeline's JSON reader into a timeline of
// its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "scisports_events_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SciSportsEvents reader = SciSportsEvents::fromBytes(bytes);
    const QJsonObject rows = reader.buildTimeline();
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, rows, {});
    return 0;
}
