/*
 * Checks how a playlist predicate judges an item by its events. Each case pairs one predicate with
 * one item built with a chosen mix of timed and untimed events, and states whether the predicate
 * holds.
 */
#include "PlaylistTestSupport.h"

#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistPredicate.h"

namespace {

using PlaylistEventCondition = PlaylistFixture;

// The event condition looks at the untimed events only; other conditions keep their meaning beside it.
TEST_F(PlaylistEventCondition, HoldsWhenAnyUntimedEventSatisfiesIt)
{
    // A missing time makes the event untimed. The item is created first because each event is
    // given the item it belongs to.
    auto withEvents = [&](const QString& name, const std::vector<std::pair<QString, std::optional<double>>>& events) {
        auto item = clip(name, 0, 10);
        PlaylistHighlight::EventList list;
        for (const auto& [eventName, time] : events)
            list.push_back(std::make_shared<PlaylistEvent>(eventName, time, item));
        item->setEventList(std::move(list));
        return item;
    };
    const auto none = withEvents("none", {});
    const auto timedOnly = withEvents("timed", { { "Goal", 4.0 } });
    // The match comes last and in lower case, so every untimed event must be looked at and the
    // comparison must ignore case.
    const auto third = withEvents("third", { { "Shot", std::nullopt }, { "Corner", std::nullopt }, { "goal", std::nullopt } });
    const auto first = withEvents("first", { { "Goal", std::nullopt }, { "Shot", 2.0 } });

    using P = PlaylistPredicate;
    const P equalsGoal { { { P::Key::events, P::Operator::equals, QStringLiteral("Goal") } } };
    const P containsAnything { { { P::Key::events, P::Operator::contains, QString() } } };
    // Both conditions must hold: "third" has the event, but its name does not begin with "fi".
    const P nameAndEvent { { { P::Key::name, P::Operator::beginsWith, QStringLiteral("fi") },
        { P::Key::events, P::Operator::equals, QStringLiteral("Goal") } } };
    struct Case {
        // A reference, so the predicates must outlive the table; they are locals declared above
        // it.
        const P& predicate;
        std::shared_ptr<PlaylistHighlight> item;
        bool holds;
    };
    const std::vector<Case> cases {
        { equalsGoal, none, false },
        { equalsGoal, timedOnly, false },
        { equalsGoal, third, true },
        { equalsGoal, first, true },
        // Even a condition every text satisfies needs an untimed event.
        { containsAnything, none, false },
        { containsAnything, timedOnly, false },
        { nameAndEvent, first, true },
        { nameAndEvent, third, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.predicate.evaluate(*c.item), c.holds) << c.item->name().toStdString();
}

} // namespace
