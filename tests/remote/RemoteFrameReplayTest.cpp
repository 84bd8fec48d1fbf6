/*
 * Feeds stored fuzz inputs through RemoteFrameReader and the record decoders, so that inputs kept
 * from fuzzing are read again in each ordinary test run. The second test opens one named seed and
 * checks its records, which guards against a seed that reads but carries nothing useful.
 */
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"

#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

namespace {

// The fuzzer's seeds are frames as peers send them: every one of them reads, with its records.
TEST(RemoteFrameReplay, SeedsAndReproducersRead)
{
    replayFuzzInputs("remote-frame", [](const QByteArray& bytes) {
        RemoteFrameReader reader;
        const auto results = reader.append(bytes);
        // An input that yields no result at all, such as an incomplete frame, counts as unread.
        bool allRead = !results.empty();
        for (const auto& result : results) {
            allRead = allRead && result.message;
            if (!result.message)
                continue;
            // Every payload value is tried as a highlight list, whatever its key. The result is
            // discarded, since only the decoding itself is exercised.
            for (const QVariant& value : result.message->payload)
                (void)ArchivedRemoteHighlight::listFromVariant(value);
        }
        return allRead;
    });
}

TEST(RemoteFrameReplay, TheHighlightsSeedCarriesBothKindsOfRecord)
{
    const auto inputs = fuzzInputs("remote-frame");
    const auto seed = std::find_if(
        inputs.begin(), inputs.end(), [](const auto& input) { return input.first == "corpus/highlights.bin"; });
    ASSERT_NE(seed, inputs.end());
    RemoteFrameReader reader;
    const auto results = reader.append(seed->second);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].message);
    const QVariantList records = results[0].message->payload.value("highlights").toList();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(ArchivedRemoteHighlight::fromVariant(records[0])->events.size(), 2u);
    const auto item = ArchivedRemotePlaylistHighlight::fromVariant(records[1]);
    ASSERT_TRUE(item);
    // Having a parent and a start time is what the playlist record is checked for, after the plain
    // highlight before it.
    EXPECT_TRUE(item->parent);
    EXPECT_EQ(item->start, 10.0);
}

} // namespace
