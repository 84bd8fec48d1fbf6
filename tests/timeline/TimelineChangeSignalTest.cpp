/*
 * Listens to a timeline's change announcements and compares them with the edits that caused them.
 * The fixture's observer turns each change into a short text such as "highlights added told" and
 * keeps the last one whole, so tests clear the list, make an edit and compare what came in.
 * Further tests cover batches, observers removed during a call, and changes reported from another
 * thread. The observer itself checks that it is called on the main thread, so each test in the
 * suite checks that too.
 */
#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"
#include "tests/common/TestSupport.h"
#include "tests/timeline/TimelineModelFixture.h"
#include "timeline/TimelineChange.h"


#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using Subject = TimelineChange::Subject;
using Kind = TimelineChange::Kind;

// The enum values serve as indexes, so both arrays have to keep the order in which Subject and
// Kind are declared. The ending " told" marks a change that is passed on to companion apps.
std::string describe(const TimelineChange& change)
{
    static const char* subjects[] = { "rows", "highlights", "events", "markers" };
    static const char* kinds[] = { "added", "removed", "changed" };
    std::string text = std::string(subjects[static_cast<int>(change.subject)]) + " "
        + kinds[static_cast<int>(change.kind)];
    if (change.tellsCompanions)
        text += " told";
    return text;
}

class ChangeSignal : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        // Added after the base has set up, so nothing done there is seen.
        token = timeline->addChangeObserver([this](const TimelineChange& change) {
            EXPECT_TRUE(isMainThread());
            seen.push_back(describe(change));
            last = change;
        });
    }
    // The observer writes to members of this fixture, so it has to go before they are destroyed.
    void TearDown() override { timeline->removeChangeObserver(token); }

    int token = 0;
    std::vector<std::string> seen;
    // Kept for the fields that the text leaves out: the row, the highlight and whether a batch
    // sent it.
    TimelineChange last;
};

// Each edit is announced at once, typed by what it touched; the companion apps hear of those they follow.
TEST_F(ChangeSignal, EveryKindOfEditIsAnnouncedAtOnceWithItsSubject)
{
    const auto shot = row("Shot");
    struct Case {
        const char* edit;
        std::function<void()> run;
        std::vector<std::string> expected;
    };
    // Filled by the "add highlight" case and used by the ones after it. The cases capture it by
    // reference, so it has to exist before them.
    std::shared_ptr<Highlight> added;
    // The order matters, as each case builds on the earlier ones: "Pass" is added, renamed to
    // "Cross" and removed under that name. Adding an event brings two announcements, of which the
    // companions hear the first.
    const std::vector<Case> cases {
        { "add row", [&] { row("Pass"); }, { "rows added" } },
        { "add highlight",
            [&] { added = shot->addHighlight(std::make_shared<Highlight>(shot, 1, 2)); },
            { "highlights added told" } },
        { "add event", [&] { added->addEvent("Goal", std::nullopt); }, { "events changed told", "highlights changed" } },
        { "comment", [&] { added->editComment(QStringLiteral("late")); }, { "highlights changed told" } },
        { "add marker", [&] { timeline->addGlobalMarker("Kick-off", 3); }, { "markers added" } },
        { "rename row", [&] { timeline->renameRow("Pass", "Cross"); }, { "rows changed told" } },
        { "remove row", [&] { timeline->removeRow("Cross"); }, { "rows removed told" } },
    };
    for (const auto& each : cases) {
        seen.clear();
        each.run();
        // Compared right after the edit without waiting, so a late announcement fails here.
        EXPECT_EQ(seen, each.expected) << each.edit;
    }

    // The removal names the highlight it took out; its undo puts it back, also announced.
    seen.clear();
    shot->removeHighlight(added);
    EXPECT_EQ(last.kind, Kind::removed);
    EXPECT_EQ(last.highlight, added);
    EXPECT_EQ(last.row, shot);
    seen.clear();
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(seen, (std::vector<std::string> { "highlights added told" }));
}

TEST_F(ChangeSignal, RowAndMarkerEditsLeaveTheEventRowsAlone)
{
    // Clears the flag that asks for the event rows to be rebuilt, so that the edits below can be
    // seen to leave it alone or raise it.
    timeline->setChanged(false);
    row("A");
    timeline->addGlobalMarker("Half", 45);
    EXPECT_FALSE(timeline->changed());
    const auto a = timeline->rowNamed("A");
    a->addHighlight(std::make_shared<Highlight>(a, 1, 2));
    EXPECT_TRUE(timeline->changed());
}

TEST_F(ChangeSignal, ABatchAnnouncesOneSummaryAndAnObserverMayLeaveWhileCalled)
{
    const auto shot = row("Shot");
    seen.clear();
    timeline->beginChangeBatch();
    // Batches nest: the first end closes the inner one and announces nothing, and the summary
    // comes with the end that matches the first begin.
    timeline->beginChangeBatch();
    shot->addHighlight(std::make_shared<Highlight>(shot, 1, 2));
    timeline->endChangeBatch(true);
    shot->addHighlight(std::make_shared<Highlight>(shot, 3, 4));
    EXPECT_TRUE(seen.empty());
    timeline->endChangeBatch(true);
    // Two insertions are summed up as one "changed", so an observer cannot learn from it which
    // highlights are new.
    EXPECT_EQ(seen, (std::vector<std::string> { "highlights changed told" }));
    EXPECT_TRUE(last.fromBatch);

    // The first observer removes the second while being called: the second is not called.
    int second = 0;
    // Declared before the first observer, which captures it by reference, and filled in once the
    // second is registered.
    int secondToken = 0;
    const int first = timeline->addChangeObserver([&](const TimelineChange&) {
        timeline->removeChangeObserver(secondToken);
    });
    secondToken = timeline->addChangeObserver([&](const TimelineChange&) { ++second; });
    timeline->setChanged(true);
    EXPECT_EQ(second, 0);
    // This observer refers to local variables and must not outlive them.
    timeline->removeChangeObserver(first);
}

TEST_F(ChangeSignal, AnEditOnAnotherThreadIsAnnouncedOnTheMainThread)
{
    const auto shot = row("Shot");
    seen.clear();
    // Written on the pool thread and read on this one, hence atomic.
    std::atomic<bool> done = false;
    startOnThreadPool([&] {
        timeline->didChange({ .row = shot });
        done = true;
    });
    // Waiting for the flag as well makes sure that the worker has finished with the locals it
    // captured before the test can end.
    ASSERT_TRUE(waitUntil([&] { return done && !seen.empty(); }));
    // The call set just the row, so the text shows what the other fields default to.
    EXPECT_EQ(seen, (std::vector<std::string> { "highlights changed" }));
}

} // namespace
