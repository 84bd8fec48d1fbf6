#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonScan.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The reader of a timeline file's text for the search across projects, against the parser: what it reads must be
// what the parsed document holds, field for field, and a text the parser refuses it must not read at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "timeline_scan_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto scanned = TimelineJsonScan::read(bytes);
    if (!scanned)
        return 0;
    const auto document = TimelineJsonFile::parse(bytes);
    if (!document || !(TimelineJsonScan::fromDocument(*document) == *scanned))
        std::abort();
    return 0;
}
