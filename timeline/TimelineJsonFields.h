#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The fields of a timeline file as the timeline takes them in: which rows, highlights, events and markers count,
// under which names and times, in which order. The model reader builds its rows from them, and the search across
// project files searches them without building a model. Pure functions of the parsed document; any thread.
namespace TimelineJsonFields {

// A name without line breaks and tabs; most have none and are kept as they are, without a copy.
QString cleanedName(const QString& name);
bool isArrayOfObjects(const QJsonValue& value);
// A time of the file: a finite number, moved by the offset.
std::optional<double> timeValue(const QJsonValue& value, double offset);
// The same of a member, and a member that is a text: read in place, without the temporary value a lookup makes
// (each takes and drops a reference to the document), as the readers do for every highlight and event.
std::optional<double> timeMember(const QJsonObject& object, QLatin1String key, double offset);
std::optional<QString> textMember(const QJsonObject& object, QLatin1String key);

// The file's rows by name, in the order their names first appear: rows of one (cleaned, non-empty) name make one
// row with the colour of the first, their highlight arrays in file order. A row without a name or colour text is
// left out; an unreadable colour is grey.
struct NamedRow {
    QString name;
    QColor color;
    std::vector<QJsonArray> parts;
    std::size_t size = 0;
    std::size_t entries = 0; // the row objects of the file taken into this one
};
std::vector<NamedRow> namedRows(const QJsonObject& document);

// A highlight of a row with its times (start the smaller), moved by the offset.
struct HighlightFields {
    QJsonObject object;
    double start = 0;
    double end = 0;
};
// The highlights of `row` whose start and end are finite numbers, ordered by start (equal starts in file order).
std::vector<HighlightFields> highlights(const NamedRow& row, double offset);
// The same highlights in file order, each handed to `visit(HighlightFields&&)` as it is read, without a list.
template <typename Visit>
void forEachHighlight(const NamedRow& row, double offset, Visit visit)
{
    for (const QJsonArray& part : row.parts) {
        for (const QJsonValueConstRef value : part) {
            QJsonObject object = value.toObject();
            const auto start = timeMember(object, QLatin1String("start"), offset);
            const auto end = timeMember(object, QLatin1String("end"), offset);
            if (start && end)
                visit(HighlightFields { std::move(object), std::min(*start, *end), std::max(*start, *end) });
        }
    }
}

struct EventFields {
    QString name;
    std::optional<double> time;

    bool operator==(const EventFields&) const = default;
};
// Events taken one at a time as a highlight keeps them: an untimed name once.
class DistinctEvents {
public:
    void add(EventFields&& event);
    std::vector<EventFields> take() { return std::move(m_list); }

private:
    std::vector<EventFields> m_list;
    // Most highlights have a few events: a scan finds a repeated name; a long list keeps a set of the names.
    QSet<QString> m_untimed;
};
// The events of a highlight in file order, names cleaned: an untimed name once, a timed event whose time is not a
// finite number left out (rather than made untimed), an event without a name text left out.
std::vector<EventFields> events(const QJsonObject& highlight, double offset);
// The same events one at a time, but an untimed name as often as it stands, until `visit(EventFields&&)` returns
// true; whether it did. For a pass that stops at the first event that matches, without a list.
template <typename Visit>
bool anyEvent(const QJsonObject& highlight, double offset, Visit visit)
{
    // Members read in place (see timeMember); the array const, as a loop over a shared one that is not copies it.
    const auto events = highlight.constFind(QLatin1String("events"));
    if (events == highlight.constEnd() || !(*events).isArray())
        return false;
    const QJsonArray array = (*events).toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValueConstRef& element) { return element.isObject(); }))
        return false;
    for (const QJsonValueConstRef element : array) {
        const QJsonObject event = element.toObject();
        auto name = textMember(event, QLatin1String("name"));
        if (!name)
            continue;
        const auto time = event.constFind(QLatin1String("time"));
        std::optional<double> moved;
        if (time != event.constEnd() && (*time).isDouble()) {
            moved = (*time).toDouble() + offset;
            if (!std::isfinite(*moved))
                continue;
        }
        if (visit(EventFields { cleanedName(*name), moved }))
            return true;
    }
    return false;
}
// The event entries of a highlight that `events` does not read: an entry without a name text, every entry of a list
// holding anything but events, a value of "events" that is no list (as one). Repeated names are read, not lost.
std::size_t eventsLeftOut(const QJsonObject& highlight);
// The comment when it is a text.
std::optional<QString> comment(const QJsonObject& highlight);

// The markers with a name text and a finite time, in file order; of several at one time the first.
std::vector<std::pair<QString, double>> markers(const QJsonObject& document, double offset);

// Whether the document holds a highlight the reader takes in: an import that holds none has nothing to replace a
// timeline with.
bool holdsHighlight(const QJsonObject& document);

} // namespace TimelineJsonFields
