#include "imports/HawkEyeImport.h"
#include "imports/SciSportsEvents.h"
#include "tests/common/FuzzInputs.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The rows through the timeline's JSON reader into a timeline of its own: every row of the reader arrives.
void expectRowsRead(const QJsonArray& rows)
{
    auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, QJsonObject { { QStringLiteral("rows"), rows } }, {});
    EXPECT_EQ(timeline->storedRows().size(), static_cast<std::size_t>(rows.size()));
}

} // namespace

// The fuzzers' seeds and every input they failed on; a seed is taken when it gives rows.
TEST(ProviderEventsReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("scisports-events", [](const QByteArray& bytes) {
        SciSportsEvents reader = SciSportsEvents::fromBytes(bytes);
        const QJsonArray rows = reader.buildTimeline().value(QStringLiteral("rows")).toArray();
        expectRowsRead(rows);
        return !rows.isEmpty();
    });
    replayFuzzInputs("hawkeye-import", [](const QByteArray& bytes) {
        const auto read = HawkEyeImport::fromBytes(bytes);
        if (!read)
            return false;
        expectRowsRead(read->jsonRows);
        return !read->jsonRows.isEmpty();
    });
}
