#include "TimelineModelFixture.h"

#include "services/StillFrameTimeRange.h"
#include "timeline/RowRelease.h"
#include "video/AngleLayouts.h"

#include "tests/common/TestSupport.h"

#include <QTimer>

#include <vector>

namespace {

using RowReleaseTest = TimelineModelFixture;

// Rows of plain highlights (events, comments), one with a pinned layout, one with a still frame, one the test still
// holds and one row the test still holds: everything is let go in later turns, in short steps, except what others
// hold, which stays whole; a held row is left empty.
TEST_F(RowReleaseTest, LetsGoOfEverythingNothingElseHoldsInLaterTurns)
{
    std::vector<std::weak_ptr<Highlight>> highlights;
    std::vector<std::weak_ptr<Row>> rows;
    RowRelease::RowList released;
    for (int rowIndex = 0; rowIndex < 3; ++rowIndex) {
        const auto made = Row::create(QStringLiteral("R%1").arg(rowIndex), Qt::red);
        for (int index = 0; index < 3000; ++index) {
            const auto each
                = highlight(made, index, index + 0.5, { QStringLiteral("Pass") }, { QStringLiteral("Shot") });
            if (index % 3 == 0)
                each->storeComment(QStringLiteral("c%1").arg(index));
            highlights.push_back(each);
        }
        rows.push_back(made);
        released.push_back(made);
    }
    const auto layout = std::make_shared<AngleLayout>();
    released[0]->highlights()[10]->setPinnedAngleLayout(layout);
    const auto frame = std::make_shared<StillFrameTimeRange>();
    released[1]->highlights()[20]->mutableStillFramesInAngle()[layout->uuid] = { frame };
    const std::shared_ptr<Highlight> kept = released[2]->highlights()[30];
    const std::shared_ptr<Row> heldRow = released[2];

    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(0);
    bool done = false;
    RowRelease::start(
        std::move(released), [&] { done = true; }, 0);
    EXPECT_FALSE(done) << "nothing is let go in the caller's turn";
    ASSERT_TRUE(waitUntil([&] { return done; }));

    EXPECT_GT(turns, 3) << "the main loop turned while the rows were let go";
    EXPECT_EQ(layout.use_count(), 1) << "the pinned highlight is gone";
    EXPECT_EQ(frame.use_count(), 1) << "the highlight with a still frame is gone";
    std::size_t alive = 0;
    for (const auto& each : highlights)
        alive += each.expired() ? 0 : 1;
    EXPECT_EQ(alive, 1u) << "only the held highlight is left";
    EXPECT_EQ(kept->start(), 30);
    EXPECT_EQ(kept->events().size(), 2u);
    EXPECT_EQ(kept->comment(), QStringLiteral("c30"));
    EXPECT_TRUE(rows[0].expired());
    EXPECT_TRUE(rows[1].expired());
    EXPECT_TRUE(heldRow->highlights().empty());
}

TEST_F(RowReleaseTest, EndsInALaterTurnWithNothingToLetGo)
{
    bool done = false;
    RowRelease::start({}, [&] { done = true; });
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

} // namespace
