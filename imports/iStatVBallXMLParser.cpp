/*
 * Turns a volleyball match document into timeline rows, one per team, and highlights centred on
 * its moments. The constructor reads the file through XMLReading; an iStatVBallRecordReader
 * collects teams and tagged moments, and iStatVBallResult converts them when the run is over.
 * Waiting until then lets a moment name a team listed after it and lets the times count from the
 * earliest moment. parse() shows a stored error and returns the stored result.
 */
#include "imports/iStatVBallXMLParser.h"

#include "imports/XMLReading.h"
#include "services/StringExtensions.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct iStatVBallTeam {
    std::optional<long long> id;
    std::optional<QString> name;
};

struct iStatVBallTag {
    std::optional<QString> key;
    std::optional<QString> value;
};

struct iStatVBallMoment {
    std::optional<double> start;
    std::vector<iStatVBallTag> tags;
};

// The field being read. Teams and tags both use `key` and `value`, so the state alone does not
// tell whose text it is; the open record does.
enum class iStatVBallState { none, startTimeMs, key, value };

class iStatVBallRecordReader {
public:
    // Names are compared in exact case, unlike those of the timeline reader: "startTimeMs" matches
    // and "starttimems" does not.
    void startElement(const QString& name)
    {
        if (name == QLatin1String("team"))
            m_team = iStatVBallTeam {};
        else if (name == QLatin1String("moment"))
            m_moment = iStatVBallMoment {};
        else if (name == QLatin1String("tag"))
            m_tag = iStatVBallTag {};
        else if (name == QLatin1String("key"))
            m_state = iStatVBallState::key;
        else if (name == QLatin1String("value"))
            m_state = iStatVBallState::value;
        else if (name == QLatin1String("startTimeMs"))
            m_state = iStatVBallState::startTimeMs;
    }

    // A later piece of an element's text replaces what an earlier one stored.
    void characters(const QString& text)
    {
        if (m_state == iStatVBallState::none)
            return;
        // An open team comes before a moment. Its key is the team's number and its value the name;
        // a key that is no whole number leaves the id unset, and endElement then drops the team.
        if (m_team) {
            if (m_state == iStatVBallState::value)
                m_team->name = text;
            else if (m_state == iStatVBallState::key) {
                if (const auto id = XMLReading::strictInteger(text))
                    m_team->id = *id;
            }
        } else if (m_moment) {
            if (m_state == iStatVBallState::startTimeMs) {
                if (const auto milliseconds = XMLReading::strictInteger(text)) {
                    // The integer division drops the milliseconds before the conversion: 12999
                    // gives 12, not 12.999.
                    const double seconds = static_cast<double>(*milliseconds / 1000);
                    m_moment->start = seconds;
                    // Keeps the smallest start that is not 0. A moment at 0 to 999 ms counts as 0
                    // and does not become the origin of the times.
                    if (seconds != 0 && seconds < firstStartTime)
                        firstStartTime = seconds;
                }
            } else if (m_tag && m_state == iStatVBallState::key) {
                m_tag->key = text;
            } else if (m_tag && m_state == iStatVBallState::value) {
                m_tag->value = text;
            }
        }
    }

    // An element that ends incomplete is dropped: left open, a team would take the text of the moments after it.
    void endElement(const QString& name)
    {
        if (name == QLatin1String("team")) {
            if (m_team && m_team->id)
                teams.push_back(std::move(*m_team));
            m_team.reset();
        } else if (name == QLatin1String("moment")) {
            if (m_moment && m_moment->start)
                moments.push_back(std::move(*m_moment));
            m_moment.reset();
        } else if (name == QLatin1String("tag")) {
            // A tag needs both parts and a moment around it; iStatVBallResult reads key and value
            // without a check.
            if (m_moment && m_tag && m_tag->key && m_tag->value)
                m_moment->tags.push_back(std::move(*m_tag));
            m_tag.reset();
        }
        m_state = iStatVBallState::none;
    }

    std::vector<iStatVBallTeam> teams;
    std::vector<iStatVBallMoment> moments;
    // Infinity, so that the first non-zero start is smaller and replaces it.
    double firstStartTime = std::numeric_limits<double>::infinity();

private:
    std::optional<iStatVBallTeam> m_team;
    std::optional<iStatVBallMoment> m_moment;
    std::optional<iStatVBallTag> m_tag;
    iStatVBallState m_state = iStatVBallState::none;
};

XMLLabel textLabel(const QString& text)
{
    XMLLabel label;
    label.text = text;
    return label;
}

XMLTimelineResult iStatVBallResult(const iStatVBallRecordReader& records)
{
    XMLTimelineResult result;
    // Without any records the lists stay unset, which differs from lists that are present and
    // empty.
    if (records.teams.empty() && records.moments.empty())
        return result;
    std::vector<XMLRow> rows;
    for (const auto& team : records.teams) {
        XMLRow row;
        row.code = team.name;
        // The id can be read without a check, because endElement keeps no team without one.
        row._color = *team.id == 1 ? QColor(Qt::green) : *team.id == 2 ? QColor(Qt::red) : QColor(Qt::blue);
        rows.push_back(std::move(row));
    }
    // Without any moment after the first second the times count from 0: an infinite zero would make no span.
    const double zero = std::isfinite(records.firstStartTime) ? records.firstStartTime : 0;
    std::vector<XMLInstance> highlights;
    for (const auto& moment : records.moments) {
        if (moment.tags.empty())
            continue;
        std::optional<QString> type, team, rotation, jersey, playerIn, playerOut;
        for (const auto& tag : moment.tags) {
            const QString& key = *tag.key;
            const QString& value = *tag.value;
            if (key == QLatin1String("type")) {
                // The begin and end of a match or set do not count as a type. A moment with no
                // other type is skipped below, so these make no highlight.
                if (value != QLatin1String("beginMatch") && value != QLatin1String("endMatch")
                    && value != QLatin1String("beginSet") && value != QLatin1String("endSet"))
                    type = value;
            } else if (key == QLatin1String("team")) {
                // A number that fits no known team clears the team found by an earlier tag, while
                // text that is no number leaves it. When two teams share an id, the first one
                // counts.
                if (const auto id = XMLReading::strictInteger(value)) {
                    team.reset();
                    for (const auto& known : records.teams) {
                        if (known.id == *id) {
                            team = known.name;
                            break;
                        }
                    }
                }
            } else if (key == QLatin1String("rotation")) {
                rotation = value;
            } else if (key == QLatin1String("playerJersey")) {
                jersey = value;
            } else if (key == QLatin1String("playerIn")) {
                playerIn = value;
            } else if (key == QLatin1String("playerOut")) {
                playerOut = value;
            }
        }
        if (!type)
            continue;
        XMLInstance instance;
        if (team)
            instance.labels.push_back(textLabel(*team));
        if (rotation)
            instance.labels.push_back(textLabel(QStringLiteral("Rotation ") + *rotation));
        // A substitution needs both players; one alone adds no label.
        if (playerOut && playerIn) {
            instance.labels.push_back(textLabel(QStringLiteral("Out: player ") + *playerOut));
            instance.labels.push_back(textLabel(QStringLiteral("In: player ") + *playerIn));
        }
        if (jersey)
            instance.labels.push_back(textLabel(QStringLiteral("Player ") + *jersey));
        instance.code = capitalizedWords(*type == QLatin1String("scoreAdjustment") ? QStringLiteral("score") : *type);
        // Times count from the earliest non-zero start. With that at 12 s, a moment at 30 s is
        // centred on 18 s and reaches halfSpan to either side; the moment at 12 s itself begins at
        // minus halfSpan.
        instance.start = *moment.start - zero - iStatVBallXMLParser::halfSpan;
        instance.end = *moment.start - zero + iStatVBallXMLParser::halfSpan;
        highlights.push_back(instance);
        // The same span is added a second time under the team's name, which is also the code of
        // the team's row. This copy has no labels.
        if (team) {
            XMLInstance teamInstance;
            teamInstance.code = team;
            teamInstance.start = instance.start;
            teamInstance.end = instance.end;
            highlights.push_back(std::move(teamInstance));
        }
    }
    result.rows = std::move(rows);
    result.highlights = std::move(highlights);
    return result;
}

} // namespace

iStatVBallXMLParser::iStatVBallXMLParser(const QString& path)
    : m_fileName(QFileInfo(path).fileName())
{
    // An unopened file leaves the outcome as it was constructed, without an error, so parse()
    // shows no alert.
    const auto file = XMLReading::readFile(path, maximumFileSize);
    if (file.error)
        m_outcome.error = file.error;
    else if (file.opened)
        m_outcome = read(file.bytes);
}

XMLTimelineResult iStatVBallXMLParser::parse()
{
    if (m_outcome.error)
        XMLReading::showParseFailure(m_fileName, *m_outcome.error);
    return m_outcome.result;
}

iStatVBallXMLParser::Outcome iStatVBallXMLParser::read(const QByteArray& bytes)
{
    Outcome outcome;
    if (bytes.size() > maximumFileSize) {
        outcome.error = XMLReading::tooLargeMessage(maximumFileSize);
        return outcome;
    }
    // The bytes go to the XML reader undecoded and uncleaned, so it finds the encoding itself and
    // a bare ampersand is a parse error.
    QXmlStreamReader reader(bytes);
    iStatVBallRecordReader records;
    outcome.error = XMLReading::run(reader, maximumDepth,
        { [&records](const QString& name) { records.startElement(name); },
            [&records](const QString& text) { records.characters(text); },
            [&records](const QString& name) { records.endElement(name); } });
    // Built even after an error, from the teams and moments that were complete by then.
    outcome.result = iStatVBallResult(records);
    return outcome;
}
