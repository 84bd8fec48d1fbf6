/*
 * Exercises the reading of two Opta feeds, a match file with teams and players and an events file,
 * into a timeline in JSON form. fromFiles finds out which file is which; parse then joins events
 * to players by number and returns an error, or a timeline and a summary of the events left out.
 * Teams, players and skip counts stay in the parser, and the tests ask for them after parse. Small
 * builders make the feeds, with player 5 in home team 43 and player 6 in away team 44, and helpers
 * pick rows, names and times out of the result.
 */
#include "imports/OptaSoccerNames.h"
#include "imports/OptaXMLParser.h"
#include "tests/common/FuzzInputs.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(OptaSoccerNames, eventTypesAndQualifiersAsTheFeedNumbersThem)
{
    EXPECT_EQ(optaSoccerEventName(1), QStringLiteral("Pass"));
    EXPECT_EQ(optaSoccerEventName(36), QStringLiteral("Player changed Jersey number"));
    EXPECT_EQ(optaSoccerEventName(74), QStringLiteral("Blocked pass"));
    for (int missing : { 0, 26, 29, 31, 33, 38, 39, 43, 46, 48, 62, 63, 66, 70, 71, 75, -1 })
        EXPECT_FALSE(optaSoccerEventName(missing)) << missing;
    // The count catches an entry that is lost or added outside the samples. Of 80 numbers 20 have
    // no name: the 15 positive ones in the list above and therefore also 76 to 80.
    int events = 0;
    for (int number = 1; number <= 80; ++number)
        events += optaSoccerEventName(number) ? 1 : 0;
    EXPECT_EQ(events, 60);

    EXPECT_EQ(optaSoccerQualifierName(1), QStringLiteral("Long ball"));
    EXPECT_EQ(optaSoccerQualifierName(31), QStringLiteral("Yellow Card"));
    EXPECT_EQ(optaSoccerQualifierName(33), QStringLiteral("Red card"));
    EXPECT_EQ(optaSoccerQualifierName(145), QStringLiteral("Formation slot"));
    EXPECT_EQ(optaSoccerQualifierName(232), QStringLiteral("Unchallenged"));
    for (int missing : { 0, 27, 146, 189, 233, -5 })
        EXPECT_FALSE(optaSoccerQualifierName(missing)) << missing;
    // With 182 names, 58 of the 240 numbers are left without one; the list above samples 27, 146,
    // 189 and 233 of them.
    int qualifiers = 0;
    for (int number = 1; number <= 240; ++number)
        qualifiers += optaSoccerQualifierName(number) ? 1 : 0;
    EXPECT_EQ(qualifiers, 182);
}

// A match of two teams (t43 at home, t44 away) of one named player each, and a third team that plays neither side.
QByteArray matchFeed(const QString& matchId = QStringLiteral("f12"))
{
    // Player p9 stands outside the teams, and the parser does not keep it. The feed does not say
    // who plays at home either: that comes from the Game element of the events feed.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<SoccerFeed>
  <SoccerDocument uID="%1">
    <Team uID="t43"><Name>Rovers</Name><Country>England</Country>
      <Player uID="p5" Position="Midfielder"><PersonName><First>Ann</First><Last>Bee</Last></PersonName></Player>
    </Team>
    <Team uID="t44"><Name>United</Name>
      <Player uID="p6" Position="Forward"><PersonName><First>Cy</First><Last>Dee</Last></PersonName></Player>
    </Team>
    <Team uID="t45"><Name>Guests</Name>
      <Player uID="p7" Position="Forward"><PersonName><First>Ed</First><Last>Fox</Last></PersonName></Player>
    </Team>
    <Player uID="p9" Position="Goalkeeper"><PersonName><First>No</First><Last>Team</Last></PersonName></Player>
  </SoccerDocument>
</SoccerFeed>)")
        .arg(matchId)
        .toUtf8();
}

// By default the game number is the 12 of matchFeed's f12, so the two feeds belong together;
// another number makes a feed of another match. The team ids carry no letter here, while the match
// feed writes t43 and t44.
QByteArray eventsFeed(const QString& events, const QString& game = QStringLiteral("12"))
{
    return QStringLiteral(R"(<?xml version="1.0"?>
<Games><Game id="%1" home_team_id="43" away_team_id="44">%2</Game></Games>)")
        .arg(game, events)
        .toUtf8();
}

// The colours are those of the home team, the away team, the home players and the away players,
// followed by the start of each half in seconds. All four differ, so the colour of a row tells
// which one it was given: 200 is C8 and 100 is 64 in the JSON.
OptaXMLParser::Settings settings(double firstHalf = 0, double secondHalf = 0)
{
    return { QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 0, 100), QColor(100, 0, 0), firstHalf, secondHalf };
}

// An unknown name gives an empty object, whose highlights read as an empty array. Tests therefore
// check the size before they index.
QJsonObject rowNamed(const QJsonObject& timeline, const QString& name)
{
    for (const QJsonValue& row : timeline.value(QStringLiteral("rows")).toArray()) {
        if (row.toObject().value(QStringLiteral("name")).toString() == name)
            return row.toObject();
    }
    return {};
}

QStringList eventNames(const QJsonObject& highlight)
{
    QStringList names;
    for (const QJsonValue& event : highlight.value(QStringLiteral("events")).toArray())
        names << event.toObject().value(QStringLiteral("name")).toString();
    return names;
}

std::pair<double, double> times(const QJsonObject& highlight)
{
    return { highlight.value(QStringLiteral("start")).toDouble(), highlight.value(QStringLiteral("end")).toDouble() };
}

TEST(OptaFeeds, theMatchFeedIsToldFromTheEventsFeedWhateverTheirOrder)
{
    // The feeds stand in the order events, match, behind a file that is neither, which is passed
    // over without an error.
    auto parser = OptaXMLParser::fromFiles(
        { { "notes.xml", "<Notes/>" }, { "events.xml", eventsFeed({}) }, { "match.xml", matchFeed() } });
    ASSERT_TRUE(parser.hasFeeds());
    // Read whole, but an events feed without events has nothing to import.
    EXPECT_EQ(parser.parse(settings()).error, OptaXMLParser::noEventsFailure());
    // The failed parse leaves what it has read in the parser. The letters of the uIDs are cut off,
    // so f12, p5 and t43 are found under 12, 5 and 43.
    EXPECT_EQ(parser.matchID(), 12);
    ASSERT_EQ(parser.players().size(), 3u);
    EXPECT_EQ(parser.players().at(5)->fullName(), QStringLiteral("Ann Bee"));
    EXPECT_EQ(parser.players().at(5)->team->name, QStringLiteral("Rovers"));
    EXPECT_EQ(parser.teams().at(43)->country, QStringLiteral("England"));
    EXPECT_EQ(parser.teams().at(43)->type, OptaTeamType::home);
    EXPECT_EQ(parser.teams().at(44)->type, OptaTeamType::away);
    // Team 45 is neither the home_team_id 43 nor the away_team_id 44 of the game.
    EXPECT_EQ(parser.teams().at(45)->type, OptaTeamType::unknown);

    // Two match feeds, or one file holding both kinds, leave nothing to parse: the match-number alert.
    for (const auto& files : std::vector<std::vector<std::pair<QString, QByteArray>>> {
             { { "a.xml", matchFeed() }, { "b.xml", matchFeed() } }, { { "both.xml", matchFeed() + eventsFeed({}) } },
             { { "same.xml", matchFeed() }, { "same.xml", eventsFeed({}) } } }) {
        auto none = OptaXMLParser::fromFiles(files);
        // The last of the three lists holds one feed of each kind, but both under the same file
        // name, and that is refused as well.
        EXPECT_FALSE(none.hasFeeds());
        EXPECT_EQ(none.parse(settings()).error, OptaXMLParser::matchIDFailure());
    }
}

TEST(OptaFeeds, eachStageThatFailsGivesItsAlertAndNoTimeline)
{
    struct Case {
        QByteArray match;
        QByteArray events;
        QString error;
    };
    // The cases fail at successive stages: XML cut off in the match file, a match uID without its
    // f, XML cut off in the events file, feeds that do not belong together, and nothing left to
    // import. The feed of game 13 is refused although its player 5 is in the match file. A
    // document type that declares an entity makes the events file count as unreadable.
    const std::vector<Case> cases {
        { "<SoccerFeed><SoccerDocument uID=\"f12\">", eventsFeed({}), OptaXMLParser::matchFeedFailure() },
        { matchFeed(QStringLiteral("x12")), eventsFeed({}), OptaXMLParser::matchIDFailure() },
        { matchFeed(), "<Games><Game id=\"12\">", OptaXMLParser::eventsFeedFailure() },
        // A feed of another match is refused whole: by its number, or, without one, by its players.
        { matchFeed(), eventsFeed(R"(<Event type_id="1" min="1" sec="0" player_id="5"/>)", QStringLiteral("13")),
            OptaXMLParser::otherMatchFailure(13, 12) },
        { matchFeed(),
            R"(<Games><Game home_team_id="3" away_team_id="4"><Event type_id="1" period_id="1" min="1" sec="0"
                player_id="105"/><Event type_id="16" period_id="2" min="50" sec="0" player_id="106"/></Game></Games>)",
            OptaXMLParser::otherPlayersFailure() },
        // Only events of types without a name: nothing to import, and what was left out.
        { matchFeed(), eventsFeed(R"(<Event type_id="43" min="1" sec="0" player_id="5"/>)"),
            OptaXMLParser::noEventsFailure()
                + "\n\n1 event of “e.xml” (of 1) was left out: 1 of type 43, a type without a name." },
        { matchFeed(), "<!DOCTYPE Games [<!ENTITY a \"aaaa\">]><Games/>", OptaXMLParser::eventsFeedFailure() },
    };
    for (const Case& each : cases) {
        auto parser = OptaXMLParser::fromFiles({ { "m.xml", each.match }, { "e.xml", each.events } });
        const auto result = parser.parse(settings());
        EXPECT_EQ(result.error, each.error);
        // An error never comes with a partly built timeline in these cases, so a caller may go by
        // the error alone.
        EXPECT_TRUE(result.timeline.isEmpty());
    }
}

// A highlight runs from 10 seconds before its event to 10 seconds after it and is stored twice, on
// the row of the team and event type and on the row of the player. An event at 0:05 becomes -5 to
// 15: a start before zero is kept and not cut to 0.
TEST(OptaFeeds, eventsBecomeTwentySecondHighlightsOnTheTeamAndPlayerRows)
{
    // Of these nine events five are imported. The type 26, the missing second, the unknown player
    // 99 and the minute 1e999, which is read as infinite, are left out for four different reasons,
    // each named in the summary.
    const QString events = QStringLiteral(R"(
        <Event type_id="1" period_id="1" min="0" sec="5" player_id="5"><Q qualifier_id="1"/><Q qualifier_id="27"/>
          <Q qualifier_id="140"/></Event>
        <Event type_id="1" period_id="1" min="0" sec="10" player_id="5"/>
        <Event type_id="16" period_id="2" min="46" sec="30" player_id="6"/>
        <Event type_id="4" period_id="3" min="95" sec="0" player_id="6"/>
        <Event type_id="3" period_id="1" min="2" sec="0" player_id="7"/>
        <Event type_id="26" period_id="1" min="3" sec="0" player_id="5"/>
        <Event type_id="1" period_id="1" min="3" player_id="5"/>
        <Event type_id="1" period_id="1" min="3" sec="0" player_id="99"/>
        <Event type_id="1" period_id="1" min="1e999" sec="0" player_id="5"/>)");
    auto parser = OptaXMLParser::fromFiles({ { "m.xml", matchFeed() }, { "e.xml", eventsFeed(events) } });
    const auto result = parser.parse(settings());
    ASSERT_FALSE(result.error);
    const QJsonObject& timeline = result.timeline;
    EXPECT_EQ(result.summary,
        QStringLiteral("4 events of “e.xml” (of 9) were left out: 1 of type 26, a type without a name; 1 without its "
                       "type, minute, second or player; 1 of players the match file does not name; 1 at a time that "
                       "is not a finite number."));

    const QJsonArray markers = timeline.value(QStringLiteral("globalMarkers")).toArray();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].toObject().value("name").toString(), QStringLiteral("1st Half Start"));
    EXPECT_EQ(markers[0].toObject().value("time").toDouble(), 0);
    EXPECT_EQ(markers[1].toObject().value("name").toString(), QStringLiteral("2nd Half Start"));
    // A second half given as 0 is marked where the match clock has it, at 45 * 60 = 2700, so that
    // the marker and the events of that half agree.
    EXPECT_EQ(markers[1].toObject().value("time").toDouble(), 2700);

    // Two passes five seconds apart overlap on both of their rows; the first starts before the video.
    const QJsonObject passes = rowNamed(timeline, QStringLiteral("Rovers Pass"));
    const QJsonArray teamPasses = passes.value(QStringLiteral("highlights")).toArray();
    ASSERT_EQ(teamPasses.size(), 2);
    EXPECT_EQ(times(teamPasses[0].toObject()), std::make_pair(-5.0, 15.0));
    EXPECT_EQ(times(teamPasses[1].toObject()), std::make_pair(0.0, 20.0));
    // The order is the half, the qualifiers that have a name, and then the player, or the team on
    // a player's row. Qualifier 27 has no name and leaves no entry. "Pass" on this row comes from
    // qualifier 140, not from the event type, which a team row carries only in its own name.
    EXPECT_EQ(eventNames(teamPasses[0].toObject()), (QStringList { "1st Half", "Long ball", "Pass", "Ann Bee" }));
    EXPECT_EQ(passes.value(QStringLiteral("color")).toString(), QStringLiteral("0000C8"));
    const QJsonObject ann = rowNamed(timeline, QStringLiteral("Ann Bee"));
    const QJsonArray annPasses = ann.value(QStringLiteral("highlights")).toArray();
    ASSERT_EQ(annPasses.size(), 2);
    EXPECT_EQ(eventNames(annPasses[0].toObject()), (QStringList { "1st Half", "Long ball", "Pass", "Rovers" }));
    EXPECT_EQ(ann.value(QStringLiteral("color")).toString(), QStringLiteral("000064"));

    // A second half at 0 keeps its events at the match clock; a period of 3 keeps the clock and names no half.
    const QJsonArray goal = rowNamed(timeline, QStringLiteral("United Goal")).value("highlights").toArray();
    ASSERT_EQ(goal.size(), 1);
    // 46:30 on the clock is 46 * 60 + 30 = 2790, less and plus 10 seconds. The foul below is at 95
    // * 60 = 5700 in the same way, and its period of 3 adds no half to its event names.
    EXPECT_EQ(times(goal[0].toObject()), std::make_pair(2780.0, 2800.0));
    EXPECT_EQ(rowNamed(timeline, QStringLiteral("United Goal")).value("color").toString(), QStringLiteral("C80000"));
    const QJsonArray foul = rowNamed(timeline, QStringLiteral("United Foul")).value("highlights").toArray();
    ASSERT_EQ(foul.size(), 1);
    EXPECT_EQ(times(foul[0].toObject()), std::make_pair(5690.0, 5710.0));
    EXPECT_EQ(eventNames(foul[0].toObject()), (QStringList { "Cy Dee" }));

    // A team of neither side is yellow; unknown types, missing seconds, unknown players and endless times are skipped.
    EXPECT_EQ(rowNamed(timeline, QStringLiteral("Guests Take On")).value("color").toString(), QStringLiteral("FFFF00"));
    // Five events give seven rows: the passes share Rovers Pass and Ann Bee, the goal and the foul
    // have a team row each but share Cy Dee, and the take on adds Guests Take On and Ed Fox.
    EXPECT_EQ(timeline.value(QStringLiteral("rows")).toArray().size(), 7);
}

// With a start given, an event keeps its distance from the beginning of its half. The goal at
// 46:30 is 2790 - 2700 = 90 seconds into the second half and moves to 3000 + 90 = 3090; the one at
// 10:00 moves to 30 + 600 = 630.
TEST(OptaFeeds, halfStartsMoveTheirEvents)
{
    const QString events = QStringLiteral(R"(<Event type_id="16" period_id="2" min="46" sec="30" player_id="6"/>
        <Event type_id="16" period_id="1" min="10" sec="0" player_id="6"/>)");
    auto parser = OptaXMLParser::fromFiles({ { "m.xml", matchFeed() }, { "e.xml", eventsFeed(events) } });
    const auto result = parser.parse(settings(30, 3000));
    ASSERT_FALSE(result.error);
    const QJsonArray goals = rowNamed(result.timeline, QStringLiteral("Cy Dee")).value("highlights").toArray();
    ASSERT_EQ(goals.size(), 2);
    // Adding the 10 seconds of lead gives back the moment of the event. The highlights keep the
    // order of the feed, so the goal of the second half comes first.
    EXPECT_EQ(times(goals[0].toObject()).first + 10, 3090.0);
    EXPECT_EQ(times(goals[1].toObject()).first + 10, 630.0);
    EXPECT_EQ(result.timeline.value("globalMarkers").toArray()[1].toObject().value("time").toDouble(), 3000);
}

TEST(OptaFeeds, uidsWithAnotherLetterAreNotNumbers)
{
    // Each entry breaks one rule: x43 is no team number, q6 is no player number, and p7 has a
    // proper number but no Position. Only team 44 and player 5 remain.
    const QByteArray match = R"(<SoccerFeed><SoccerDocument uID="f12">
        <Team uID="x43"><Name>Rovers</Name><Player uID="p5" Position="M"><First>A</First><Last>B</Last></Player></Team>
        <Team uID="t44"><Name>United</Name><Player uID="q6" Position="M"><First>C</First><Last>D</Last></Player>
          <Player uID="p7"><First>E</First><Last>F</Last></Player></Team>
      </SoccerDocument></SoccerFeed>)";
    auto parser = OptaXMLParser::fromFiles({ { "m.xml", match }, { "e.xml", eventsFeed({}) } });
    // The result is not looked at, since an events feed without events cannot give a timeline.
    // What matters is what the parser has read by then.
    parser.parse(settings());
    EXPECT_EQ(parser.teams().size(), 1u);
    EXPECT_EQ(parser.teams().count(44), 1u);
    // p5 was read while the unnumbered team was open: kept, with that team.
    EXPECT_EQ(parser.players().size(), 1u);
    EXPECT_EQ(parser.players().count(5), 1u);
}

// Two players of one name in the two teams, as a league match has them: a row each, named with the team; the team
// rows name them as written. Unknown types are counted by type for the import's report.
TEST(OptaFeeds, namesakesOfTwoTeamsKeepARowEachAndUnknownTypesAreCounted)
{
    // Players 5 and 6 share their full name but not their team. Ann Bee is the only one of her
    // name and shows when the team is left off.
    const QByteArray match = QStringLiteral(R"(<SoccerFeed><SoccerDocument uID="f12">
        <Team uID="t43"><Name>Rovers</Name>
          <Player uID="p5" Position="M"><PersonName><First>Klaas</First><Last>Nøme</Last></PersonName></Player>
          <Player uID="p8" Position="D"><PersonName><First>Ann</First><Last>Bee</Last></PersonName></Player></Team>
        <Team uID="t44"><Name>United</Name>
          <Player uID="p6" Position="F"><PersonName><First>Klaas</First><Last>Nøme</Last></PersonName></Player></Team>
      </SoccerDocument></SoccerFeed>)")
                                 .toUtf8();
    const QString events = QStringLiteral(R"(
        <Event type_id="1" period_id="1" min="1" sec="0" player_id="5"/>
        <Event type_id="1" period_id="1" min="2" sec="0" player_id="5"/>
        <Event type_id="1" period_id="1" min="3" sec="0" player_id="6"/>
        <Event type_id="43" period_id="1" min="4" sec="0" player_id="6"/>
        <Event type_id="1" period_id="1" min="5" sec="0" player_id="8"/>
        <Event type_id="43" period_id="1" min="6" sec="0" player_id="5"/>
        <Event type_id="99" period_id="2" min="50" sec="0" player_id="5"/>)");
    auto parser = OptaXMLParser::fromFiles({ { "m.xml", match }, { "e.xml", eventsFeed(events) } });
    const auto result = parser.parse(settings());
    ASSERT_FALSE(result.error);
    QStringList names;
    for (const QJsonValue& row : result.timeline.value(QStringLiteral("rows")).toArray())
        names << row.toObject().value(QStringLiteral("name")).toString();
    // Rows stand in the order in which events first need them, the team row before the player row.
    // The pass of player 8 finds Rovers Pass already there and adds just Ann Bee.
    EXPECT_EQ(names, (QStringList { "Rovers Pass", "Klaas Nøme (Rovers)", "United Pass", "Klaas Nøme (United)", "Ann Bee" }));
    EXPECT_EQ(rowNamed(result.timeline, "Klaas Nøme (Rovers)").value("highlights").toArray().size(), 2);
    EXPECT_EQ(rowNamed(result.timeline, "Klaas Nøme (United)").value("highlights").toArray().size(), 1);
    // 640000 is the colour (100, 0, 0) of the away players, so the second namesake belongs to
    // United in colour as well as in name.
    EXPECT_EQ(rowNamed(result.timeline, "Klaas Nøme (United)").value("color").toString(), QStringLiteral("640000"));
    const QJsonArray unitedPasses = rowNamed(result.timeline, "United Pass").value("highlights").toArray();
    // The row already says which team it is, so the player appears here without the team in
    // brackets.
    EXPECT_EQ(eventNames(unitedPasses[0].toObject()), (QStringList { "1st Half", "Klaas Nøme" }));
    EXPECT_EQ(result.summary,
        QStringLiteral("3 events of “e.xml” (of 7) were left out: 2 of type 43, 1 of type 99, types without a name."));
}

// Each event that makes no highlight is counted under its reason, in a summary naming the events file; the others
// are imported.
TEST(OptaFeeds, everyEventLeftOutIsCountedByItsReason)
{
    // Team t46 and its player p8 have no names, so their events make no row.
    QByteArray match = matchFeed();
    match.replace("</SoccerDocument>",
        R"(<Team uID="t46"><Player uID="p8" Position="M"><PersonName/></Player></Team></SoccerDocument>)");
    // This event can be imported and comes before the one of each case. Without it, a case whose
    // only event is left out would end in noEventsFailure and give no timeline to check.
    const QString pass = QStringLiteral(R"(<Event type_id="1" period_id="1" min="1" sec="0" player_id="5"/>)");
    struct Case {
        const char* name;
        QString event;
        // Start of the second half in seconds. Infinity and 1e16 let an event at minute 50, valid
        // by its own clock, fail only once it is moved by its half.
        double secondHalf;
        // A case names just the counter it expects, and the others keep their defaults. Since each
        // counter is compared below, an event counted under two reasons would fail too.
        OptaXMLParser::Skipped expected;
    } cases[] = {
        { "all imported", {}, 0, {} },
        { "player -0", R"(<Event type_id="1" period_id="1" min="2" sec="0" player_id="-0"/>)", 0,
            { .otherPlayers = 1 } },
        { "player of no team", R"(<Event type_id="1" period_id="1" min="2" sec="0" player_id="9"/>)", 0,
            { .otherPlayers = 1 } },
        { "no type", R"(<Event period_id="1" min="2" sec="0" player_id="5"/>)", 0, { .incomplete = 1 } },
        { "no player", R"(<Event type_id="1" min="2" sec="0"/>)", 0, { .incomplete = 1 } },
        { "an endless minute", R"(<Event type_id="1" min="-1e400" sec="0" player_id="5"/>)", 0, { .endlessTimes = 1 } },
        { "endless once moved by its half", R"(<Event type_id="1" period_id="2" min="50" sec="0" player_id="5"/>)",
            std::numeric_limits<double>::infinity(), { .endlessTimes = 1 } },
        { "nameless player and team", R"(<Event type_id="1" min="2" sec="0" player_id="8"/>)", 0, { .unnamed = 1 } },
        { "a minute past what a timeline keeps", R"(<Event type_id="1" min="1e15" sec="0" player_id="5"/>)", 0,
            { .distantTimes = 1 } },
        { "past what a timeline keeps once moved by its half",
            R"(<Event type_id="1" period_id="2" min="50" sec="0" player_id="5"/>)", 1e16, { .distantTimes = 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events file is given with a folder, but the summary is expected to name it as
        // events.xml alone.
        auto parser
            = OptaXMLParser::fromFiles({ { "m.xml", match }, { "/feeds/events.xml", eventsFeed(pass + c.event) } });
        const auto result = parser.parse(settings(0, c.secondHalf));
        ASSERT_FALSE(result.error);
        // Only the leading pass may be here, also in the cases whose own event is of player 5.
        EXPECT_EQ(rowNamed(result.timeline, QStringLiteral("Ann Bee")).value("highlights").toArray().size(), 1);
        const auto& skipped = parser.skipped();
        // This counts the events read, not those left out: 1 for the pass alone and 2 when the
        // case adds its own.
        EXPECT_EQ(skipped.events, c.event.isEmpty() ? 1 : 2);
        EXPECT_EQ(skipped.incomplete, c.expected.incomplete);
        EXPECT_EQ(skipped.otherPlayers, c.expected.otherPlayers);
        EXPECT_EQ(skipped.endlessTimes, c.expected.endlessTimes);
        EXPECT_EQ(skipped.unnamed, c.expected.unnamed);
        EXPECT_EQ(skipped.distantTimes, c.expected.distantTimes);
        // When nothing was left out there is no summary at all, so a caller can tell by its
        // absence that there is nothing to report.
        if (c.event.isEmpty())
            EXPECT_FALSE(result.summary);
        else
            EXPECT_TRUE(result.summary && result.summary->startsWith(QStringLiteral("1 event of “events.xml” (of 2)")))
                << result.summary.value_or(QString()).toStdString();
    }
}

// The fuzzer's seeds and every input it failed on, split as the fuzzer splits them; a seed is taken when it gives
// rows, and every row reaches a timeline.
TEST(OptaFeeds, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("opta-feeds", [](const QByteArray& bytes) {
        // The first zero byte parts the two files and belongs to neither. An input without one
        // goes whole into the first file and leaves the second empty, so fromFiles still gets two
        // files.
        const qsizetype split = bytes.indexOf('\0');
        auto reader = OptaXMLParser::fromFiles({ { "a.xml", split < 0 ? bytes : bytes.left(split) },
            { "b.xml", split < 0 ? QByteArray() : bytes.mid(split + 1) } });
        const auto result = reader.parse(settings());
        const QJsonArray rows = result.timeline.value(QStringLiteral("rows")).toArray();
        auto timeline = Timeline::create(nullptr);
        // The JSON is read back by the timeline's own reader, and the counts have to agree: a row
        // that the reader drops or merges would show here. A refused input has no rows and must
        // leave the timeline empty.
        TimelineJsonFile::readInto(*timeline, result.timeline, {});
        EXPECT_EQ(timeline->storedRows().size(), static_cast<std::size_t>(rows.size()));
        // Tells the replay whether this input was taken, which here means that it gave at least
        // one row.
        return !rows.isEmpty();
    });
}

} // namespace
