#include "tests/common/FuzzInputs.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read into a timeline of its own, written out and read again.
TEST(TimelineJsonReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("timeline-json", [](const QByteArray& bytes) {
        const auto document = TimelineJsonFile::parse(bytes);
        if (!document)
            return false;
        auto timeline = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*timeline, *document, {});
        const auto written
            = TimelineJsonFile::parse(TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false)));
        EXPECT_TRUE(written);
        auto again = Timeline::create(nullptr);
        TimelineJsonFile::readInto(*again, written.valueOr({}), {});
        EXPECT_EQ(again->storedRows().size(), timeline->storedRows().size());
        return true;
    });
}
