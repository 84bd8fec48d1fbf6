#include "tests/common/FuzzInputs.h"
#include "timeline/TimelineHighlightDrag.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as a drop on a playlist reads the timeline's drag: no
// dictionary names a picture.
TEST(TimelineHighlightDragReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("timeline-highlight-drag", [](const QByteArray& bytes) {
        const auto dictionaries = TimelineHighlightDrag::dictionaries(bytes);
        if (!dictionaries)
            return false;
        for (const QVariant& each : *dictionaries)
            EXPECT_FALSE(each.toMap().contains("imagePath"));
        return true;
    });
}
