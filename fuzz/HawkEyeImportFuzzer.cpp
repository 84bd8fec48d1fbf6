#include "imports/HawkEyeImport.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The video-review export reader: the bytes into rows, then through the timeline's JSON reader into a timeline of
// its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "hawkeye_import_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = HawkEyeImport::fromBytes(bytes);
    if (!read)
        return 0;
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, QJsonObject { { QStringLiteral("rows"), read->jsonRows } }, {});
    return 0;
}
