#include "services/CSV.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read, written and read again; a seed is taken when it has a
// header row.
TEST(CsvReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("csv", [](const QByteArray& bytes) {
        CSV table = CSV::fromBytes(bytes);
        if (table.error)
            return false;
        CSV written(table.headers, table.data);
        const CSV again = CSV::fromText(written.text());
        EXPECT_FALSE(again.error);
        EXPECT_EQ(again.headers, written.headers);
        EXPECT_EQ(again.data.size(), written.data.size());
        return !table.headers.isEmpty();
    });
}
