#include "imports/OptaXMLParser.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The football match and events feeds: the input is the two files, split at its first NUL byte, read in either order
// into a timeline record, then through the timeline's JSON reader into a timeline of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "opta_feeds_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray first = split < 0 ? bytes : bytes.left(split);
    const QByteArray second = split < 0 ? QByteArray() : bytes.mid(split + 1);
    OptaXMLParser reader
        = OptaXMLParser::fromFiles({ { QStringLiteral("a.xml"), first }, { QStringLiteral("b.xml"), second } });
    const OptaXMLParser::Result result = reader.parse({ Qt::green, Qt::red, Qt::green, Qt::red, 0, 0 });
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, result.timeline, {});
    return 0;
}
