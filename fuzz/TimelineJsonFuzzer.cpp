#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The timeline JSON reader: the text parsed and read into a timeline of its own, as opening a package does, then
// written back out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "timeline_json_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    // Settings read on the way are a scratch set, never the user's.
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto document = TimelineJsonFile::parse(bytes);
    if (!document)
        return 0;
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, *document, {});
    (void)TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));
    return 0;
}
