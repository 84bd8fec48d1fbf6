#include "tests/common/FuzzInputs.h"
#include "tests/common/TimelineJsonWritten.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonModel.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as opening reads them into a timeline of its own (text in
// the writer's form without a parsed document, as its parsed document reads, leaving out the same), written out and
// read again.
TEST(TimelineJsonReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("timeline-json", [](const QByteArray& bytes) {
        const auto contents = TimelineJsonFile::contents(bytes);
        const auto document = TimelineJsonFile::parse(bytes);
        EXPECT_EQ(bool(contents), bool(document));
        if (!contents || !document)
            return false;
        auto timeline = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*timeline, *contents, {});
        const QByteArray text = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));
        if (contents->text) {
            auto parsed = Timeline::create(nullptr);
            TimelineJsonFile::readInto(*parsed, *document, {});
            EXPECT_EQ(writtenWithoutMadeUpIds(*timeline, bytes).toStdString(),
                writtenWithoutMadeUpIds(*parsed, bytes).toStdString());
            // What either reading leaves out is counted alike.
            TimelineJsonModel fromText;
            fromText.read(*contents->text, {});
            TimelineJsonModel fromDocument;
            fromDocument.read(*document, {});
            EXPECT_EQ(fromText.losses.description().toStdString(), fromDocument.losses.description().toStdString());
            EXPECT_TRUE(fromText.losses == fromDocument.losses);
        }
        const auto written = TimelineJsonFile::parse(text);
        EXPECT_TRUE(written);
        auto again = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*again, written.valueOr({}), {});
        EXPECT_EQ(again->storedRows().size(), timeline->storedRows().size());
        return true;
    });
}
