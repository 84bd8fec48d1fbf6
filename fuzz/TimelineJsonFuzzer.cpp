#include "tests/common/TimelineJsonWritten.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonModel.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The timeline JSON reader as opening a package reads: the text read into a timeline of its own, then written back
// out. Text in the writer's plain form is read without a parsed document; it must give the timeline its parsed
// document gives, and count what it leaves out alike, or the fuzzer aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "timeline_json_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    // Settings read on the way are a scratch set, never the user's.
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = TimelineJsonFile::contents(bytes);
    const auto document = TimelineJsonFile::parse(bytes);
    if (bool(contents) != bool(document))
        std::abort();
    if (!contents)
        return 0;
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, *contents, {});
    if (contents->text) {
        auto parsed = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*parsed, *document, {});
        QJsonObject others = *document;
        others.remove(QLatin1String("rows"));
        others.remove(QLatin1String("globalMarkers"));
        if (writtenWithoutMadeUpIds(*timeline, bytes) != writtenWithoutMadeUpIds(*parsed, bytes) || contents->document != others)
            std::abort();
        TimelineJsonModel fromText;
        fromText.read(*contents->text, {});
        TimelineJsonModel fromDocument;
        fromDocument.read(*document, {});
        if (!(fromText.losses == fromDocument.losses))
            std::abort();
    }
    return 0;
}
