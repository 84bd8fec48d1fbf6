/*
 * Turns decoded football event data into timeline rows, putting each kept event on a player row
 * and a team row. Both ways in, a path or bytes, start from the private constructor's defaults and
 * fill jsonData or error; buildTimeline then walks teams, players and events. Colours, margins,
 * half offsets and the custom tables are public state read during that walk, so they must be set
 * before it. error and timesLeftOut carry over between calls: the first stops a later build, the
 * second goes on counting.
 */
#include "imports/SciSportsEvents.h"

#include "imports/ProviderJson.h"
#include "imports/ProviderRows.h"
#include "platform/Localized.h"
#include "services/StringExtensions.h"
#include "timeline/TimelineJsonFile.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace {

QString sciSportsDisplayName(const QString& text)
{
    QString spaced = text;
    // Underscores become spaces first so that capitalizedWords gets separate words:
    // "shot_on_target" reaches it as "shot on target".
    spaced.replace(u'_', u' ');
    return capitalizedWords(spaced);
}

QJsonObject sciSportsHighlight(double start, double end, const QStringList& events)
{
    QJsonArray list;
    for (const QString& name : events)
        list.append(QJsonObject { { QStringLiteral("name"), name } });
    return { { QStringLiteral("start"), start }, { QStringLiteral("end"), end }, { QStringLiteral("events"), list } };
}

QColor teamColorAt(const std::vector<QColor>& colors, qsizetype index)
{
    // The cast keeps the comparison signed. With the two default colours, index 1 gives the second
    // and index 2 falls back to yellow.
    return index < static_cast<qsizetype>(colors.size()) ? colors[static_cast<size_t>(index)] : QColor(Qt::yellow);
}

} // namespace

QString SciSportsEvents::invalidFormatMessage()
{
    return localized("The JSON does not seem to be a valid SciSports Event data file.", "SciSports import error");
}

// Sets the defaults that both ways of construction share. Outcome 5 reads "Successful" in place of
// the file's own outcome name. The four custom events set no name, so theirs still comes from the
// file; only the margins change, to 3 s before and 5 s after for type 5 and to 1 s each side for
// types 0, 19 and 25.
SciSportsEvents::SciSportsEvents()
    : teamColors { QColor(Qt::red), QColor(Qt::green) }
    , playerTeamColors { QColor(Qt::red), QColor(Qt::green) }
    , customOutcome { { 5, localized("Successful", "SciSports outcome") } }
    , customEvents { { 0, { std::nullopt, 1.0, 1.0 } }, { 5, { std::nullopt, 3.0, 5.0 } },
        { 19, { std::nullopt, 1.0, 1.0 } }, { 25, { std::nullopt, 1.0, 1.0 } } }
{
}

SciSportsEvents::SciSportsEvents(const QString& path)
    : SciSportsEvents()
{
    const auto document = ProviderJson::readFile(path);
    // A document whose top level is an array takes neither branch: jsonData stays empty and error
    // unset, and buildTimeline then returns an empty object.
    if (!document)
        error = document.error().localizedDescription();
    else if (document->isObject())
        jsonData = document->object();
}

SciSportsEvents SciSportsEvents::fromBytes(const QByteArray& bytes)
{
    SciSportsEvents events;
    const auto document = ProviderJson::parse(bytes, QStringLiteral("data"));
    if (!document)
        events.error = document.error().localizedDescription();
    else if (document->isObject())
        events.jsonData = document->object();
    return events;
}

QJsonObject SciSportsEvents::buildTimeline(const std::function<void(double value)>& progress)
{
    if (jsonData.isEmpty() || error)
        return {};
    const auto report = [&progress](double value) {
        if (progress)
            progress(value);
    };
    const QString firstHalf = localized("1st Half", "SciSports import half");
    const QString secondHalf = localized("2nd Half", "SciSports import half");
    ProviderRows rows;
    const QJsonValue teams = jsonData.value(QStringLiteral("teams"));
    if (!teams.isArray()) {
        error = invalidFormatMessage();
        return { { QStringLiteral("rows"), rows.json() } };
    }
    const QJsonArray teamList = teams.toArray();
    for (qsizetype i = 0; i < teamList.size(); ++i) {
        double value = 50.0 * static_cast<double>(i);
        report(value);
        const QJsonObject team = teamList[i].toObject();
        const auto teamName = ProviderJson::string(team.value(QStringLiteral("name")));
        const QJsonValue players = team.value(QStringLiteral("players"));
        if (!teamList[i].isObject() || !teamName || !players.isArray()) {
            error = invalidFormatMessage();
            continue;
        }
        const QColor teamColor = teamColorAt(teamColors, i);
        const QColor playerColor = teamColorAt(playerTeamColors, i);
        const QJsonArray playerList = players.toArray();
        const auto count = static_cast<double>(playerList.size());
        for (qsizetype j = 0; j < playerList.size(); ++j) {
            // The division never meets a zero count, since an empty player list does not enter the
            // loop.
            value += 0.5 * static_cast<double>(j + 1) / count;
            report(value);
            const QJsonObject player = playerList[j].toObject();
            const auto playerName = ProviderJson::string(player.value(QStringLiteral("name")));
            const QJsonValue events = player.value(QStringLiteral("events"));
            if (!playerList[j].isObject() || !playerName || !events.isArray()) {
                error = invalidFormatMessage();
                continue;
            }
            for (const QJsonValue& entry : events.toArray()) {
                const QJsonObject event = entry.toObject();
                const auto period = ProviderJson::integer(event.value(QStringLiteral("periodId")));
                const auto seconds = ProviderJson::number(event.value(QStringLiteral("timeSeconds")));
                const auto type = ProviderJson::integer(event.value(QStringLiteral("eventType")));
                const auto eventName = ProviderJson::string(event.value(QStringLiteral("eventName")));
                const auto outcome = ProviderJson::integer(event.value(QStringLiteral("outcomeId")));
                const auto outcomeName = ProviderJson::string(event.value(QStringLiteral("outcomeName")));
                // An event lacking one of these six values sets no error and is not counted in
                // timesLeftOut.
                if (!period || !seconds || !type || !eventName || !outcome || !outcomeName)
                    continue;
                const bool second = *period == 2;
                // timeSeconds counts from the start of its half. With the default offset, 120 s in
                // period 2 is 3000 + 120 = 3120 s of video; any other period number takes the
                // first-half offset.
                const double time = (second ? offsetSecondHalf : offsetFirstHalf) + *seconds;
                const auto custom = customEvents.find(*type);
                const bool hasCustom = custom != customEvents.end();
                const QString name
                    = hasCustom && custom->second.name ? *custom->second.name : sciSportsDisplayName(*eventName);
                const auto customOutcomeName = customOutcome.find(*outcome);
                const QString outcomeText = customOutcomeName != customOutcome.end()
                    ? customOutcomeName->second
                    : sciSportsDisplayName(*outcomeName);
                // Each margin falls back to the general one separately. At 3120 s, type 5 runs
                // from 3117 to 3125, and a type without an entry from 3116 to 3124.
                const double before = hasCustom && custom->second.timeBefore ? *custom->second.timeBefore : beforeTime;
                const double after = hasCustom && custom->second.timeAfter ? *custom->second.timeAfter : afterTime;
                const double start = time - before;
                const double end = time + after;
                // Both ends are tested before either row is touched, so an event lands on both
                // rows or on neither.
                if (!TimelineJsonFile::keepsTime(start) || !TimelineJsonFile::keepsTime(end)) {
                    ++timesLeftOut;
                    continue;
                }
                const QString half = second ? secondHalf : firstHalf;
                // The key is made of positions in the file, such as "0/3", so two players with the
                // same name still have different keys.
                rows.highlightsOf(QStringLiteral("%1/%2").arg(i).arg(j), *playerName, playerColor, *teamName)
                    .append(sciSportsHighlight(start, end, { name, outcomeText, half }));
                // The player's name joins the events here because this row gathers the same event
                // from different players of the team.
                rows.add(*teamName + QStringLiteral(" - ") + name, teamColor,
                    sciSportsHighlight(start, end, { name, *playerName, outcomeText, half }));
            }
        }
    }
    return { { QStringLiteral("rows"), rows.json() } };
}
