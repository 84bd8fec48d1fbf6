/*
 * Turns two XML feeds of one football match into a timeline record. The files are first sorted
 * into a match feed and an events feed. The match pass fills maps of teams and players by number,
 * and the events pass looks its players up there, so it has to run second. Both passes are
 * callbacks that keep the open element in members until its end tag stores it. The build then
 * moves the event times onto the video and fills the rows. The skip counters are shared by the
 * events pass and the build, so a summary is complete only after both.
 */
#include "imports/OptaXMLParser.h"

#include "imports/OptaSoccerNames.h"
#include "imports/ProviderRows.h"
#include "imports/XMLReading.h"
#include "platform/Localized.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonFile.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Decimal integer of the whole text, after every `kind` letter is taken out ("t43" is team 43).
std::optional<long long> identifier(const QString& text, QChar kind = {})
{
    QString digits = text;
    // The default `kind` is the null character, which takes nothing out: the text must then be a
    // number as it stands. With 'f', "f123" gives 123 and can be compared with a plain "123" from
    // the other feed.
    if (!kind.isNull())
        digits.remove(kind);
    return XMLReading::strictInteger(digits);
}

// The leading number of the text, 0 when it starts with none ("12abc" is 12).
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    // The C locale keeps '.' as the decimal point whatever the user's language. The pattern allows
    // leading blanks, so they are trimmed before the conversion: " 3.5x" gives 3.5, and "1e2"
    // gives 100.
    return QLocale::c().toDouble(match.captured(0).trimmed());
}

// The text of one element can arrive in several pieces, so each piece is added to what is there.
// The first piece also turns the field from missing to present; an element without text leaves it
// missing.
void append(std::optional<QString>& field, const QString& text)
{
    if (field)
        field->append(text);
    else
        field = text;
}

// Serves only to tell the feeds apart; the XML reader gets the raw bytes and settles their
// encoding itself. The encoding is taken from a byte order mark, or is UTF-8 when there is none,
// so the tags are also found in a UTF-16 file that has a mark.
QString decodedText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

// Yellow stands for a side that is not known: no team, or a team that the Game element of the
// events feed did not mark as home or away.
QColor sideColor(const std::shared_ptr<OptaTeam>& team, const QColor& home, const QColor& away)
{
    if (team && team->type == OptaTeamType::home)
        return home;
    if (team && team->type == OptaTeamType::away)
        return away;
    return QColor(Qt::yellow);
}

} // namespace

// A player with just one of the two names gets no row of their own; their events can still go to
// the team's row, without a player name.
std::optional<QString> OptaPlayer::fullName() const
{
    if (!firstName || !lastName)
        return std::nullopt;
    return *firstName + QLatin1Char(' ') + *lastName;
}

QString OptaXMLParser::matchFeedFailure()
{
    return localized("Opta XML parsing failed on match XML. The timeline was not completely imported. Please check "
                     "and fix your XML!",
        "Error in OPTA XML");
}

QString OptaXMLParser::matchIDFailure()
{
    return localized(
        "Opta XML parsing failed on getting match ID. Please check and fix your XML!", "Error in OPTA XML");
}

QString OptaXMLParser::eventsFeedFailure()
{
    return localized("Opta XML parsing failed on events XML. The timeline was not completely imported. Please check "
                     "and fix your XML!",
        "Error in OPTA XML");
}

OptaXMLParser::OptaXMLParser(const QStringList& paths)
{
    for (const QString& path : paths) {
        const XMLReading::FileBytes file = XMLReading::readFile(path, maximumFileBytes);
        // A file that cannot be read is passed over silently here; the lack of a feed shows only
        // once parse() is called. The absolute path serves as the feed's name.
        if (file.opened && !file.error)
            take(QFileInfo(path).absoluteFilePath(), file.bytes);
    }
}

// hasFeeds() compares the names, so the two feeds need different ones here. Bytes past the limit
// are cut off, not refused.
OptaXMLParser OptaXMLParser::fromFiles(const std::vector<std::pair<QString, QByteArray>>& files)
{
    OptaXMLParser parser;
    for (const auto& [name, bytes] : files)
        parser.take(name, bytes.left(maximumFileBytes));
    return parser;
}

void OptaXMLParser::take(const QString& name, const QByteArray& bytes)
{
    const QString text = decodedText(bytes);
    // The match feed is tested first, so a file that holds both tags is taken as a match feed
    // only.
    if (text.contains(QLatin1String("<SoccerFeed")))
        m_matchFeed = std::make_pair(name, bytes);
    else if (text.contains(QLatin1String("<Games")))
        m_eventsFeed = std::make_pair(name, bytes);
}

bool OptaXMLParser::parseMatch()
{
    // Needs the match feed to be set, which parse() ensures through hasFeeds().
    QXmlStreamReader reader(m_matchFeed->second);
    // Start tags set m_state and the text callback files its text by it. An end tag clears the
    // state, so the blanks that follow a closed element land in no field.
    const auto started = [&](const QString& element) {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (element == QLatin1String("SoccerDocument")) {
            if (attributes.hasAttribute(QLatin1String("uID")))
                m_matchID = identifier(attributes.value(QLatin1String("uID")).toString(), u'f');
        } else if (element == QLatin1String("Player")) {
            if (!attributes.hasAttribute(QLatin1String("uID")) || !attributes.hasAttribute(QLatin1String("Position")))
                return;
            m_newPlayer = std::make_shared<OptaPlayer>();
            m_newPlayer->id = identifier(attributes.value(QLatin1String("uID")).toString(), u'p');
            m_newPlayer->position = attributes.value(QLatin1String("Position")).toString();
            m_state = State::Player;
        } else if (element == QLatin1String("Team")) {
            if (!attributes.hasAttribute(QLatin1String("uID")))
                return;
            m_newTeam = std::make_shared<OptaTeam>();
            m_newTeam->id = identifier(attributes.value(QLatin1String("uID")).toString(), u't');
            m_state = State::Team;
        } else if (element == QLatin1String("Person")) {
            m_state = State::PersonName;
        } else if (element == QLatin1String("First")) {
            m_state = State::First;
        } else if (element == QLatin1String("Last")) {
            m_state = State::Last;
        } else if (element == QLatin1String("Country")) {
            m_state = State::Country;
        } else if (element == QLatin1String("Name")) {
            m_state = State::Name;
        }
    };
    const auto characters = [&](const QString& text) {
        if (m_state == State::none || !m_newTeam)
            return;
        if (m_state == State::Name)
            append(m_newTeam->name, text);
        else if (m_state == State::Country)
            append(m_newTeam->country, text);
        if (m_newPlayer) {
            if (m_state == State::Last)
                append(m_newPlayer->lastName, text);
            else if (m_state == State::First)
                append(m_newPlayer->firstName, text);
        }
    };
    const auto ended = [&](const QString& element) {
        if (element == QLatin1String("Player")) {
            if (m_newPlayer && m_newPlayer->id && m_newTeam) {
                // The player holds the same team object that is stored when the Team element ends.
                // A team name read after its players, and the side set later by the events pass,
                // therefore reach the player too.
                m_newPlayer->team = m_newTeam;
                // When a number occurs twice, the later player replaces the earlier one.
                m_players[*m_newPlayer->id] = m_newPlayer;
                m_newPlayer.reset();
            }
        } else if (element == QLatin1String("Team")) {
            if (m_newTeam && m_newTeam->id) {
                m_teams[*m_newTeam->id] = m_newTeam;
                // Letting go of the team makes the text callback ignore Name and Country elements
                // that come after it, outside a team.
                m_newTeam.reset();
            }
        }
        m_state = State::none;
    };
    return !XMLReading::run(reader, maximumDepth, { started, characters, ended });
}

bool OptaXMLParser::parseEvents()
{
    QXmlStreamReader reader(m_eventsFeed->second);
    const auto started = [&](const QString& element) {
        const QXmlStreamAttributes attributes = reader.attributes();
        // A missing or unreadable number becomes 0. Type 0 has no name in the feed's tables, so an
        // event with type_id="x" is counted among the unknown types, as type 0.
        const auto number
            = [&](const char* key) { return identifier(attributes.value(QLatin1String(key)).toString()).value_or(0); };
        if (element == QLatin1String("Game")) {
            const auto game = identifier(attributes.value(QLatin1String("id")).toString());
            // Raising an error in the reader ends the pass, and m_otherGame tells parse() that the
            // cause was a mismatch and not broken XML. A Game without a readable id gets through
            // here; its events must then match by their players.
            if (game && (!m_matchID || *m_matchID != *game)) {
                m_otherGame = *game;
                reader.raiseError(QStringLiteral("the events are of game %1, not of the match").arg(*game));
                return;
            }
            const auto away = identifier(attributes.value(QLatin1String("away_team_id")).toString());
            const auto home = identifier(attributes.value(QLatin1String("home_team_id")).toString());
            // Sides are set only when both ids can be read. The team objects are shared with the
            // players, so this also decides the colours of the player rows.
            if (away && home) {
                if (const auto team = m_teams.find(*away); team != m_teams.end())
                    team->second->type = OptaTeamType::away;
                if (const auto team = m_teams.find(*home); team != m_teams.end())
                    team->second->type = OptaTeamType::home;
            }
            m_state = State::Game;
        } else if (element == QLatin1String("Event")) {
            // Counted before any check, so this is the total the summary quotes. Each early return
            // below adds to exactly one reason, which keeps the sum of the reasons equal to the
            // number of events left out.
            ++m_skipped.events;
            if (!attributes.hasAttribute(QLatin1String("type_id"))) {
                ++m_skipped.incomplete;
                return;
            }
            const long long type = number("type_id");
            const auto name = optaSoccerEventName(static_cast<int>(type));
            if (!name) {
                ++m_skipped.unknownTypes[type];
                return;
            }
            // The type is checked first, so an event of an unknown type that also lacks its minute
            // counts as unknown, not as incomplete.
            if (!attributes.hasAttribute(QLatin1String("min")) || !attributes.hasAttribute(QLatin1String("sec"))
                || !attributes.hasAttribute(QLatin1String("player_id"))) {
                ++m_skipped.incomplete;
                return;
            }
            // The clock time in seconds: min="12" and sec="34" give 754. An attribute that is
            // present but does not start with a number counts as 0.
            const double time = leadingNumber(attributes.value(QLatin1String("min")).toString()) * 60
                + leadingNumber(attributes.value(QLatin1String("sec")).toString());
            // Tested before keepsTime(), so that an infinite time is counted under its own reason.
            if (!std::isfinite(time)) {
                ++m_skipped.endlessTimes;
                return;
            }
            if (!TimelineJsonFile::keepsTime(time)) {
                ++m_skipped.distantTimes;
                return;
            }
            const auto player = m_players.find(number("player_id"));
            if (player == m_players.end()) {
                ++m_skipped.otherPlayers;
                return;
            }
            OptaEvent event;
            event.player = player->second;
            event.name = name;
            event.time = time;
            // The half goes in as the first qualifier, ahead of the feed's own. For any other
            // period the half stays unknown, no such qualifier is added and the build leaves the
            // time as it was read.
            const auto period = attributes.value(QLatin1String("period_id"));
            if (period == QLatin1String("1")) {
                event.half = OptaHalfType::first;
                event.qualifiers.push_back({ QStringLiteral("1st Half") });
            } else if (period == QLatin1String("2")) {
                event.half = OptaHalfType::second;
                event.qualifiers.push_back({ QStringLiteral("2nd Half") });
            }
            m_newEvent = std::move(event);
            m_state = State::Event;
        } else if (element == QLatin1String("Q")) {
            if (attributes.hasAttribute(QLatin1String("qualifier_id"))) {
                const auto name = optaSoccerQualifierName(static_cast<int>(number("qualifier_id")));
                // An event left out above has set no m_newEvent, so its qualifiers are dropped
                // with it and do not end up on the event before. A qualifier without a name is
                // dropped without being counted.
                if (name && m_newEvent)
                    m_newEvent->qualifiers.push_back({ name });
            }
            m_state = State::Q;
        }
    };
    const auto ended = [&](const QString& element) {
        if (element == QLatin1String("Event") && m_newEvent) {
            m_events.push_back(std::move(*m_newEvent));
            // An optional that was moved from still holds a value. Without the reset, the end tag
            // of a following event that was left out would store an emptied event.
            m_newEvent.reset();
        }
        m_state = State::none;
    };
    return !XMLReading::run(reader, maximumDepth, { started, [](const QString&) {}, ended });
}

OptaXMLParser::Result OptaXMLParser::parse(
    const Settings& settings, const std::function<void(double percent)>& progress)
{
    m_currentlyParsing = ParsingType::match;
    // Without both feeds the match pass does not run, m_matchID stays empty and the next check
    // returns. That return also keeps parseEvents() from using a feed that is not set.
    if (hasFeeds() && !parseMatch())
        return { matchFeedFailure(), {} };
    if (!m_matchID)
        return { matchIDFailure(), {} };
    m_currentlyParsing = ParsingType::events;
    if (!parseEvents())
        return { m_otherGame ? otherMatchFailure(*m_otherGame, *m_matchID) : eventsFeedFailure(), {} };
    const QString eventsFile = QFileInfo(m_eventsFeed->first).fileName();
    const auto refused = [&](QString message) {
        // When nothing was left out, as in a feed without Event elements, there is no summary and
        // the message stands alone.
        if (const auto summary = skippedSummary(m_skipped, eventsFile))
            message += QStringLiteral("\n\n") + *summary;
        return Result { message, {} };
    };
    // Events of another match's players, or none at all, would leave only the half markers. The alert says why no
    // event was taken: another match only when every event left out is of a player the match file does not name.
    if (m_events.empty()) {
        // If 10 events were left out and all 10 for their players, the files are taken to be of
        // two matches. With 8 for their players and 2 of unknown types, the general message is
        // given with both reasons.
        const bool otherPlayersOnly = m_skipped.otherPlayers > 0 && m_skipped.otherPlayers == m_skipped.count();
        return otherPlayersOnly ? Result { otherPlayersFailure(), {} } : refused(noEventsFailure());
    }
    // The build adds its own skips to m_skipped, so the summary has to be made after it, not
    // before.
    Result result { std::nullopt, buildTimeline(settings, progress) };
    // Events whose players have neither a name nor a named team make no row.
    if (!TimelineJsonFields::holdsHighlight(result.timeline))
        return refused(noEventsFailure());
    result.summary = skippedSummary(m_skipped, eventsFile);
    return result;
}

QString OptaXMLParser::otherMatchFailure(long long eventsGame, long long match)
{
    return localized("The events file is of another match (%@) than the match file (%@). Nothing was imported.",
        "Error in OPTA XML", QString::number(eventsGame), QString::number(match));
}

QString OptaXMLParser::otherPlayersFailure()
{
    return localized("No event of the events file is of a player of the match file: the two files seem to be of "
                     "different matches. Nothing was imported.",
        "Error in OPTA XML");
}

QString OptaXMLParser::noEventsFailure()
{
    return localized("The events file holds no event to import. Nothing was imported.", "Error in OPTA XML");
}

int OptaXMLParser::Skipped::count() const
{
    // `events` is the total of the feed and stays out of the sum. A new reason has to be added
    // here too, because skippedSummary() returns nothing at a count of 0 and parse() compares this
    // sum with otherPlayers.
    int all = incomplete + otherPlayers + endlessTimes + distantTimes + unnamed;
    for (const auto& [type, count] : unknownTypes)
        all += count;
    return all;
}

std::optional<QString> OptaXMLParser::skippedSummary(const Skipped& skipped, const QString& file)
{
    const int count = skipped.count();
    if (count == 0)
        return std::nullopt;
    const char* comment = "OPTA import: events left out, count and reason";
    QStringList reasons;
    if (!skipped.unknownTypes.empty()) {
        QStringList types;
        // The map is ordered by type, so the list is as well: 2 events of type 43 and 1 of type 70
        // give "2 of type 43, 1 of type 70".
        for (const auto& [type, events] : skipped.unknownTypes)
            types << localized("%@ of type %@", comment, QString::number(events), QString::number(type));
        // Singular or plural goes by the number of types, not of events: five events of one type
        // are still "a type without a name".
        reasons << localized(skipped.unknownTypes.size() == 1 ? "%@, a type without a name" : "%@, types without a name",
            comment, types.join(QStringLiteral(", ")));
    }
    if (skipped.incomplete > 0)
        reasons << localized(
            "%@ without its type, minute, second or player", comment, QString::number(skipped.incomplete));
    if (skipped.otherPlayers > 0)
        reasons << localized(
            "%@ of players the match file does not name", comment, QString::number(skipped.otherPlayers));
    if (skipped.endlessTimes > 0)
        reasons << localized(
            "%@ at a time that is not a finite number", comment, QString::number(skipped.endlessTimes));
    if (skipped.distantTimes > 0)
        reasons << localized("%@ at a time further from 0 than a timeline holds (2^53 s)", comment,
            QString::number(skipped.distantTimes));
    if (skipped.unnamed > 0)
        reasons << localized(
            "%@ of players with neither a name nor a named team", comment, QString::number(skipped.unnamed));
    return localized(count == 1 ? "%@ event of “%@” (of %@) was left out: %@."
                                : "%@ events of “%@” (of %@) were left out: %@.",
        "OPTA import summary", QString::number(count), file, QString::number(skipped.events),
        reasons.join(QStringLiteral("; ")));
}

QJsonObject OptaXMLParser::buildTimeline(const Settings& settings, const std::function<void(double percent)>& progress)
{
    const double firstHalfStart = settings.firstHalfStart;
    const double secondHalfStart = settings.secondHalfStart == 0 ? 2700.0 : settings.secondHalfStart;
    const QJsonArray markers {
        QJsonObject {
            { QStringLiteral("name"), localized("1st Half Start", "OPTA import global marker name for 1st half") },
            { QStringLiteral("time"), firstHalfStart } },
        QJsonObject {
            { QStringLiteral("name"), localized("2nd Half Start", "OPTA import global marker name for 2nd half") },
            { QStringLiteral("time"), secondHalfStart } },
    };
    ProviderRows rows;
    const auto total = static_cast<double>(m_events.size());
    std::size_t handled = 0;
    // Starting at -1 lets the first event report even below one percent. With 400 events the first
    // call gets 0.25 and the next one comes at 1; the last event gives 100.
    double reported = -1;
    // The stored events are changed in place, so a second build over them would shift their times
    // again.
    for (OptaEvent& event : m_events) {
        // Second-half times are taken to count on from 45:00, so only their distance from 2700 s
        // is kept. An event at 46:10 is at 2770; with the second half at 3600 on the video it
        // moves to 3670. A start of 0 was replaced by 2700, which leaves the time as it is.
        // First-half times count from 0: 754 with a start of 120 becomes 874.
        if (event.half == OptaHalfType::second)
            event.time += secondHalfStart - 2700.0;
        else if (event.half == OptaHalfType::first)
            event.time += firstHalfStart;
        const double time = event.time;
        const std::shared_ptr<OptaTeam> team = event.player ? event.player->team : nullptr;
        QJsonArray qualifiers;
        for (const OptaQualifier& qualifier : event.qualifiers) {
            if (qualifier.name)
                qualifiers.append(QJsonObject { { QStringLiteral("name"), *qualifier.name } });
        }
        // Each call starts from its own copy of the qualifiers, so the name added for one row does
        // not show up in the other. The team's row gets the player's name and the player's row the
        // team's. An event at 874 spans 864 to 884.
        const auto highlight = [&](const std::optional<QString>& last) {
            QJsonArray events = qualifiers;
            if (last)
                events.append(QJsonObject { { QStringLiteral("name"), *last } });
            return QJsonObject { { QStringLiteral("start"), time - 10 }, { QStringLiteral("end"), time + 10 },
                { QStringLiteral("events"), events } };
        };
        const bool teamRow = team && team->name && event.name;
        const bool playerRow = event.player && event.player->fullName();
        // The time is tested again because the shift can move it out of range, and both ends are
        // tested because a time just inside the limit can have an end beyond it. Events that get
        // this far were not counted as skipped in parseEvents(), so none is counted twice.
        if (!std::isfinite(time)) {
            ++m_skipped.endlessTimes;
        } else if (!TimelineJsonFile::keepsTime(time - 10) || !TimelineJsonFile::keepsTime(time + 10)) {
            ++m_skipped.distantTimes;
        } else if (!teamRow && !playerRow) {
            ++m_skipped.unnamed;
        } else {
            // One event can add to both rows. highlightsOf() returns a reference into a vector
            // that a new row may move, so each reference is used at once and not kept. The player
            // needs no test here, since `team` is set only when there is a player.
            if (teamRow)
                rows.highlightsOf(*team->name + QLatin1Char(' ') + *event.name,
                        sideColor(team, settings.homeTeamColor, settings.awayTeamColor))
                    .append(highlight(event.player->fullName()));
            // The player's own row, also when another player has the same name.
            if (playerRow)
                rows.highlightsOf(QString::number(*event.player->id), *event.player->fullName(),
                        sideColor(team, settings.homePlayerColor, settings.awayPlayerColor),
                        team && team->name ? *team->name : QString())
                    .append(highlight(team ? team->name : std::nullopt));
        }
        ++handled;
        // A step per whole percent: a bar shows no finer.
        const double percent = static_cast<double>(handled) / total * 100;
        if (progress && std::floor(percent) > reported) {
            reported = std::floor(percent);
            progress(percent);
        }
    }
    return { { QStringLiteral("globalMarkers"), markers }, { QStringLiteral("rows"), rows.json() } };
}
