#include "imports/TimelineXMLParser.h"
#include "imports/iStatVBallXMLParser.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineXMLInstances.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The XML timeline reader: the bytes through the decoding choice, the clean-up and the reader, merged into a timeline
// of its own and written back out; and the same bytes through the volleyball statistics reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "xml_timeline_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const XMLTimelineResult& result :
        { TimelineXMLParser::read(bytes).result, iStatVBallXMLParser::read(bytes).result }) {
        auto timeline = Timeline::create(nullptr);
        TimelineXMLInstances::importXML(*timeline, result, true, true, 0);
        (void)TimelineXMLParser::read(TimelineXMLInstances::exportXML(*timeline, false));
    }
    return 0;
}
