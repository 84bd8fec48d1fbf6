/*
 * Checks how the SciSports and HawkEye readers turn provider JSON into timeline rows, and how they
 * report input of the wrong shape. Small builders assemble the JSON, jsonBytes turns it into text
 * so that parsing is covered too, and describeRows flattens the resulting rows into strings that
 * can be compared in one go. The SciSports reader is an object whose offsets and colours are set
 * before buildTimeline and whose error is read after it. The HawkEye reader returns a result that
 * holds either the rows or an error.
 */
#include "imports/HawkEyeImport.h"
#include "imports/SciSportsEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The event type also decides the length of the highlight: in the tests below type 7 reaches 4 s
// to either side of the event, types 0 and 19 just 1 s.
QJsonObject sciSportsEvent(int period, double seconds, int type, const char* name, int outcome, const char* outcomeName)
{
    return { { "periodId", period }, { "timeSeconds", seconds }, { "eventType", type }, { "eventName", name },
        { "outcomeId", outcome }, { "outcomeName", outcomeName } };
}

QJsonObject sciSportsPlayer(const char* name, const QJsonArray& events)
{
    return { { "name", name }, { "events", events } };
}

QJsonObject sciSportsTeam(const char* name, const QJsonArray& players)
{
    return { { "name", name }, { "players", players } };
}

// Arrays keep their order through the text, which the expectations about file order rely on.
QByteArray jsonBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// "name color: start-end [events]" per highlight, row by row.
QStringList describeRows(const QJsonArray& rows)
{
    // A row without highlights leaves no line, so a comparison of these lines does not reveal
    // empty rows.
    QStringList lines;
    for (const QJsonValue& row : rows) {
        // A missing key reads as an empty array or string here, so a wrongly named field shows up
        // as a missing line or a blank, not as a crash.
        for (const QJsonValue& highlight : row[QStringLiteral("highlights")].toArray()) {
            QStringList events;
            for (const QJsonValue& event : highlight[QStringLiteral("events")].toArray())
                events << event[QStringLiteral("name")].toString();
            // The first call fills %1 and %2 together and each later one takes the lowest marker
            // left, so the order start, end, events matters.
            lines << QStringLiteral("%1 %2: %3..%4 [%5]")
                         .arg(row[QStringLiteral("name")].toString(), row[QStringLiteral("color")].toString())
                         .arg(highlight[QStringLiteral("start")].toDouble())
                         .arg(highlight[QStringLiteral("end")].toDouble())
                         .arg(events.join(QStringLiteral(", ")));
        }
    }
    return lines;
}

} // namespace

TEST(SciSportsEventsTest, eventsBecomePlayerAndTeamRowsInFileOrder)
{
    const QJsonObject file { { "teams",
        QJsonArray { sciSportsTeam("Home",
                         { sciSportsPlayer("Ann",
                             { sciSportsEvent(2, 100, 5, "PASS_FORWARD", 5, "ANYTHING"),
                                 sciSportsEvent(1, 10, 7, "SHOT", 0, "UNSUCCESSFUL"),
                                 sciSportsEvent(3, 2, 7, "SHOT", 0, "UNSUCCESSFUL"),
                                 QJsonObject { { "periodId", 1 }, { "timeSeconds", "5" } } }) }),
            sciSportsTeam("Away", { sciSportsPlayer("Bo", { sciSportsEvent(1, 20, 0, "TACKLE", 1, "WON_BALL") }) }),
            sciSportsTeam(
                "Guests", { sciSportsPlayer("Cy", { sciSportsEvent(1, 30, 19, "FOUL", 2, "YELLOW_CARD") }) }) } } };
    SciSportsEvents reader = SciSportsEvents::fromBytes(jsonBytes(file));
    const QJsonObject result = reader.buildTimeline();
    EXPECT_FALSE(reader.error);
    // Nothing is sorted by time: Ann's second-half pass stays ahead of her shots. A row is placed
    // where its first event occurs, the player's before the team's. Period 3 is labelled and timed
    // as the first half, and its shot at 2 s keeps the negative start, 2 - 4 = -2. The fourth
    // event, with its time as a string and no type, is dropped without an error. The pass reads
    // Successful although its outcome name is ANYTHING.
    EXPECT_EQ(describeRows(result[QStringLiteral("rows")].toArray()),
        (QStringList { "Ann FF0000: 3097..3105 [Pass Forward, Successful, 2nd Half]",
            "Ann FF0000: 6..14 [Shot, Unsuccessful, 1st Half]", "Ann FF0000: -2..6 [Shot, Unsuccessful, 1st Half]",
            "Home - Pass Forward FF0000: 3097..3105 [Pass Forward, Ann, Successful, 2nd Half]",
            "Home - Shot FF0000: 6..14 [Shot, Ann, Unsuccessful, 1st Half]",
            "Home - Shot FF0000: -2..6 [Shot, Ann, Unsuccessful, 1st Half]",
            "Bo 00FF00: 19..21 [Tackle, Won Ball, 1st Half]",
            "Away - Tackle 00FF00: 19..21 [Tackle, Bo, Won Ball, 1st Half]",
            "Cy FFFF00: 29..31 [Foul, Yellow Card, 1st Half]",
            "Guests - Foul FFFF00: 29..31 [Foul, Cy, Yellow Card, 1st Half]" }));

    // The caller's half starts and colours; a time that overflows is skipped.
    SciSportsEvents custom = SciSportsEvents::fromBytes(jsonBytes(file));
    custom.offsetFirstHalf = 2730.5;
    // Adding 100 s to infinity gives no finite time, so the one second-half event has nowhere to
    // go.
    custom.offsetSecondHalf = std::numeric_limits<double>::infinity();
    // One colour for three teams: Home takes it, and Away falls back to FFFF00, the colour the
    // third team had with the defaults.
    custom.teamColors = { QColor(0, 0, 255) };
    const QStringList lines = describeRows(custom.buildTimeline()[QStringLiteral("rows")].toArray());
    // Ten lines less the pass, which had one in Ann's row and one in the team's.
    EXPECT_EQ(lines.size(), 8);
    // 2730.5 + 10 = 2740.5, with 4 s to either side.
    EXPECT_EQ(lines.value(2), "Home - Shot 0000FF: 2736.5..2744.5 [Shot, Ann, Unsuccessful, 1st Half]");
    EXPECT_EQ(lines.value(5), "Away - Tackle FFFF00: 2749.5..2751.5 [Tackle, Bo, Won Ball, 1st Half]");
}

// Namesakes of two teams keep a row each, named with the team; the team rows name them as written.
TEST(SciSportsEventsTest, namesakesOfTwoTeamsKeepARowEach)
{
    const QJsonObject file { { "teams",
        QJsonArray { sciSportsTeam("Home", { sciSportsPlayer("Jan Smit", { sciSportsEvent(1, 10, 7, "SHOT", 1, "GOAL") }) }),
            sciSportsTeam("Away",
                { sciSportsPlayer("Jan Smit", { sciSportsEvent(1, 20, 7, "SHOT", 0, "MISS") }),
                    sciSportsPlayer("Bo", { sciSportsEvent(1, 30, 7, "SHOT", 0, "MISS") }) }) } } };
    SciSportsEvents reader = SciSportsEvents::fromBytes(jsonBytes(file));
    // The first Jan Smit already carries his team although his namesake comes later in the file,
    // so names are compared across teams before the rows are named. The shots of both Away players
    // share one team row, which stands ahead of Bo's because the first of them opened it.
    EXPECT_EQ(describeRows(reader.buildTimeline()[QStringLiteral("rows")].toArray()),
        (QStringList { "Jan Smit (Home) FF0000: 6..14 [Shot, Goal, 1st Half]",
            "Home - Shot FF0000: 6..14 [Shot, Jan Smit, Goal, 1st Half]",
            "Jan Smit (Away) 00FF00: 16..24 [Shot, Miss, 1st Half]",
            "Away - Shot 00FF00: 16..24 [Shot, Jan Smit, Miss, 1st Half]", "Away - Shot 00FF00: 26..34 [Shot, Bo, Miss, 1st Half]",
            "Bo 00FF00: 26..34 [Shot, Miss, 1st Half]" }));
}

TEST(SciSportsEventsTest, filesOfAnotherShapeAreReported)
{
    const QString invalid = SciSportsEvents::invalidFormatMessage();
    EXPECT_EQ(invalid, "The JSON does not seem to be a valid SciSports Event data file.");

    SciSportsEvents empty = SciSportsEvents::fromBytes(R"({"teams": []})");
    // No teams is still a valid file: the rows key is there with an empty array, unlike the wholly
    // empty object that the unreadable inputs below give.
    EXPECT_EQ(empty.buildTimeline(), (QJsonObject { { "rows", QJsonArray() } }));
    EXPECT_FALSE(empty.error);

    // A player without events: the error, and the others' rows still built.
    SciSportsEvents partial = SciSportsEvents::fromBytes(jsonBytes({ { "teams",
        QJsonArray { sciSportsTeam("Home",
            { QJsonObject { { "name", "No events" } },
                sciSportsPlayer("Ann", { sciSportsEvent(1, 10, 7, "SHOT", 0, "MISS") }) }) } } }));
    // Ann's own row and the team's shot row, one highlight in each.
    EXPECT_EQ(describeRows(partial.buildTimeline()[QStringLiteral("rows")].toArray()).size(), 2);
    EXPECT_EQ(partial.error, invalid);

    // First teams as an object where an array is expected, then a team without players.
    for (const QByteArray& other : { QByteArray(R"({"teams": {}})"), QByteArray(R"({"teams": [{"name": "x"}]})") }) {
        SciSportsEvents reader = SciSportsEvents::fromBytes(other);
        reader.buildTimeline();
        EXPECT_EQ(reader.error, invalid) << other.constData();
    }
    // Not an object: nothing, and no error; not JSON: an error and nothing.
    SciSportsEvents list = SciSportsEvents::fromBytes("[1, 2]");
    EXPECT_TRUE(list.buildTimeline().isEmpty());
    EXPECT_FALSE(list.error);
    SciSportsEvents broken = SciSportsEvents::fromBytes("{\"teams\": [");
    EXPECT_TRUE(broken.buildTimeline().isEmpty());
    EXPECT_TRUE(broken.error);
    SciSportsEvents missing(QStringLiteral("/nonexistent/events.json"));
    // A file that cannot be opened is reported by the constructor, before buildTimeline is called.
    EXPECT_TRUE(missing.error);
}

namespace {

// The match times are strings of milliseconds on the same clock as the event timestamps: 1060000
// against a first half starting at 1000000 is 60 s into the match.
QJsonObject hawkEyeExport(const QJsonArray& events, const char* first = "1000000", const char* second = "4000000")
{
    return { { "exportVersion", "2" }, { "name", "Match" }, { "childEvents", events },
        { "tags",
            QJsonObject { { "bookmark_group_match_time_1", first }, { "bookmark_group_match_time_2", second } } } };
}

QJsonObject hawkEyeEvent(const char* type, double timestamp, int period, QJsonValue deleted = false)
{
    QJsonObject eventObject { { "timestamp", timestamp } };
    // Undefined stands for an event with no deleted key at all, a different case from false: the
    // test below expects such an event to be left out.
    if (!deleted.isUndefined())
        eventObject.insert("deleted", deleted);
    return { { "event", eventObject }, { "tags", QJsonObject { { "type", type }, { "bookmark_period", period } } } };
}

} // namespace

TEST(HawkEyeImportTest, eventsAndPassagesOnTheJoinedHalves)
{
    // A plain event covers 10 s to either side, while an IN and the next OUT of the same name make
    // one passage from 100 to 130 s. The second OUT has no IN left to close and the last IN is
    // never closed, so neither gives a highlight. The deleted event and the one without the flag
    // are dropped as well.
    const auto read = HawkEyeImport::fromBytes(jsonBytes(hawkEyeExport({ hawkEyeEvent("Goal", 1060000, 1),
        hawkEyeEvent("Penalty IN", 1100000, 1), hawkEyeEvent("Penalty OUT", 1130000, 1),
        hawkEyeEvent("Penalty OUT", 1140000, 1), hawkEyeEvent("Offside", 1004000, 1), hawkEyeEvent("Goal", 4060000, 2),
        hawkEyeEvent("Deleted", 1050000, 1, true), hawkEyeEvent("No flag", 1050000, 1, QJsonValue::Undefined),
        hawkEyeEvent("Open IN", 1050000, 1) })));
    ASSERT_TRUE(read) << read.error().localizedDescription().toStdString();
    // The second goal is 60 s into its half: 4 + 10 + 60 = 74, hence 64..84. Last means last in
    // the file, not latest in time, since counting from the first goal at 60 s would give 130. The
    // offside's start, 4 - 10 = -6, is held at 0. Highlights are grouped by name, so both goals
    // come before the penalty.
    EXPECT_EQ(read->importVersion, "2");
    // The second half follows 10 s after the last first-half event (the offside at 4 s).
    EXPECT_EQ(describeRows(read->jsonRows),
        (QStringList { "Goal FFFFFF: 50..70 [1st Period]", "Goal FFFFFF: 64..84 [end Period]",
            "Penalty FFFFFF: 100..130 [1st Period]", "Offside FFFFFF: 0..14 [1st Period]" }));

    // The example's two events on their own: 60 s and 4030 − 4000 + 60 + 10 = 100 s.
    const auto pair = HawkEyeImport::fromBytes(
        jsonBytes(hawkEyeExport({ hawkEyeEvent("Foul", 1060000, 1), hawkEyeEvent("Foul", 4030000, 2) })));
    ASSERT_TRUE(pair);
    EXPECT_EQ(describeRows(pair->jsonRows),
        (QStringList { "Foul FFFFFF: 50..70 [1st Period]", "Foul FFFFFF: 90..110 [end Period]" }));

    // A match time that is not a whole number counts as 0.
    const auto fraction = HawkEyeImport::fromBytes(jsonBytes(hawkEyeExport({ hawkEyeEvent("Foul", 60000, 1) }, "1.5")));
    ASSERT_TRUE(fraction);
    // With the half starting at 0, the timestamp 60000 is itself 60 s.
    EXPECT_EQ(describeRows(fraction->jsonRows), QStringList { "Foul FFFFFF: 50..70 [1st Period]" });

    const auto none = HawkEyeImport::fromBytes(jsonBytes(hawkEyeExport({})));
    ASSERT_TRUE(none);
    // An export without events is valid and simply gives no rows.
    EXPECT_TRUE(none->jsonRows.isEmpty());
}

TEST(HawkEyeImportTest, filesOfAnotherShapeAreRefused)
{
    // Each copy starts as an export that would be accepted and loses one key, so the refusal can
    // only come from that key.
    QJsonObject noTags = hawkEyeExport({});
    noTags.remove("tags");
    QJsonObject noName = hawkEyeExport({});
    noName.remove("name");
    // JSON that is not an object gets the shorter message; an object lacking what the import needs
    // gets the HawkEye one. The last case turns the second match time from a string into the bare
    // number 2, which is refused and not converted.
    const QList<std::pair<QByteArray, QString>> cases { { "[]", "Invalid JSON file." },
        { "{}", "Invalid JSON file for HawkEye import." },
        { jsonBytes(noTags), "Invalid JSON file for HawkEye import." },
        { jsonBytes(noName), "Invalid JSON file for HawkEye import." },
        { jsonBytes(hawkEyeExport({}, "1", "")).replace("\"\"", "2"), "Invalid JSON file for HawkEye import." } };
    for (const auto& [input, message] : cases) {
        const auto read = HawkEyeImport::fromBytes(input);
        ASSERT_FALSE(read) << input.constData();
        EXPECT_EQ(read.error().localizedDescription(), message) << input.constData();
    }
    // Text cut off in the middle and a file that does not exist must fail too; their wording is
    // left unchecked.
    EXPECT_FALSE(HawkEyeImport::fromBytes("{\"name\":"));
    EXPECT_FALSE(HawkEyeImport::read(QStringLiteral("/nonexistent/var.json")));
}
