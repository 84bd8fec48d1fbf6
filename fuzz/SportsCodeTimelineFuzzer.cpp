#include "imports/SportsCodePackage.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The JSON timeline of a converted package: the bytes into a timeline of its own, then written out as the
// conversion hands it on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "sportscode_sctimeline_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto timeline = Timeline::create(nullptr);
    SportsCodePackage::fillFromSCTimeline(*timeline, bytes);
    (void)TimelineJsonFile::exportJSON(*timeline, false, false);
    return 0;
}
