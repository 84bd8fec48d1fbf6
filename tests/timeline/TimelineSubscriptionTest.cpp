/*
 * Checks that subscribers to a row name are handed the number of highlights in that row when it
 * changes. A subscription is tied to the name and not to a row object, so it can be made before
 * the row exists and lives through the row's removal and return. The tests go from a single
 * subscription notified by hand to the timeline notifying its own list, and end with the variable
 * that passes a count on to buttons.
 */
#include "TimelineModelFixture.h"

#include "remote/RemoteHighlight.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariableCalculation.h"
#include "timeline/TimelineSubscription.h"
#include "timeline/TimelineSubscriptionUpdate.h"

#include "tests/common/TestSupport.h"

#include <vector>

namespace {

// Records every count it is handed.
class CountLog : public TimelineSubscriptionUpdate {
public:
    void invalidate(std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>&) override
    {
        counts.push_back(count);
    }
    std::vector<std::int64_t> counts;
};

class Subscriptions : public TimelineModelFixture {
protected:
    // Subscribes through the timeline's own list with no buttons; the returned log is what the
    // test reads the counts from.
    std::shared_ptr<CountLog> watch(const QString& rowName)
    {
        auto log = std::make_shared<CountLog>();
        timeline->subscriptions().push_back(
            std::make_shared<TimelineSubscription>(log, rowName, std::vector<std::shared_ptr<HighlightButton>>()));
        return log;
    }
};

TEST_F(Subscriptions, NotifyHandsTheRowCountOnlyForTheWatchedName)
{
    const auto log = std::make_shared<CountLog>();
    // Not added to the timeline's list, so only the explicit notify() calls reach it: adding the
    // two highlights below logs nothing by itself, and the log ends as 0, 2.
    TimelineSubscription subscription(log, "Shot", {});
    const auto shot = row("Shot");
    const auto pass = row("Pass");
    highlight(pass, 1, 2);

    subscription.notify(*pass);
    EXPECT_TRUE(log->counts.empty());
    subscription.notify(*shot);
    highlight(shot, 1, 2);
    shot->highlights().front()->isVisible = false; // hidden ones count too
    highlight(shot, 3, 4);
    subscription.notify(*shot);
    EXPECT_EQ(log->counts, (std::vector<std::int64_t> { 0, 2 }));

    TimelineSubscription silent(nullptr, "Shot", {});
    silent.notify(*shot);
    silent.tell(3); // nobody to tell; must not crash
}

TEST_F(Subscriptions, EveryWatcherOfANameIsToldOncePerRowChange)
{
    const auto first = watch("Shot");
    const auto second = watch("Shot");
    const auto other = watch("Pass");
    const auto shot = row("Shot");

    // The log starts with 1 and not 0: creating the empty row told nobody.
    shot->addHighlight(std::make_shared<Highlight>(shot, 1, 2));
    EXPECT_EQ(first->counts, (std::vector<std::int64_t> { 1 }));
    EXPECT_EQ(second->counts, (std::vector<std::int64_t> { 1 }));

    // Removing the row is told as a count of 0, and undoing the removal as 1 again.
    timeline->removeRow("Shot");
    EXPECT_EQ(first->counts, (std::vector<std::int64_t> { 1, 0 }));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(first->counts, (std::vector<std::int64_t> { 1, 0, 1 }));
    EXPECT_TRUE(other->counts.empty());
}

TEST_F(Subscriptions, ARemoteBatchTellsEachChangedRowOnce)
{
    const auto shot = watch("Shot");
    const auto pass = watch("Pass");
    std::vector<RemoteHighlight> batch;
    for (int i = 0; i < 3; ++i)
        batch.push_back(RemoteHighlight { "Shot", Qt::red, 10.0 * i, 10.0 * i + 5, std::nullopt, {} });
    batch.push_back(RemoteHighlight { "Pass", Qt::blue, 1, 2, std::nullopt, {} });

    // Told highlight by highlight, the "Shot" log would read 1, 2, 3; one entry of 3 shows that
    // the row is told after the whole batch is in.
    timeline->addRemoteHighlights(batch);
    EXPECT_EQ(shot->counts, (std::vector<std::int64_t> { 3 }));
    EXPECT_EQ(pass->counts, (std::vector<std::int64_t> { 1 }));
}

TEST_F(Subscriptions, TheCalculatedVariableTakesTheCountAndRedrawsEachButton)
{
    auto button = std::make_shared<HighlightButton>();
    // Both texts were made with the old count. They must be emptied and a redraw asked for, or the
    // button would keep showing "Shots: 0".
    button->cacheText = "Shots: 0";
    button->storedNameWithVariables = "Shots: 0";
    HighlightVariableCalculation variable("Shot");

    variable.invalidate(4, { button });
    EXPECT_EQ(variable.currentCount(), 4);
    EXPECT_FALSE(button->cacheText);
    EXPECT_FALSE(button->storedNameWithVariables);
    EXPECT_TRUE(button->needsDisplay());

    // The count is taken even when there is no button to redraw.
    variable.invalidate(5, {});
    EXPECT_EQ(variable.currentCount(), 5);
}

} // namespace
