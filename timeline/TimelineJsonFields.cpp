/*
 * Turns the parsed JSON of a timeline file into plain rows, highlights, events and markers,
 * passing over unusable entries instead of failing the document. namedRows merges the row objects
 * by name and keeps their highlight arrays unread; highlights then reads one such row and sorts
 * it, and events and comment work on the object each result carries. Callers must pass the same
 * offset to highlights, events and markers for their times to line up. No state is kept between
 * calls.
 */
#include "timeline/TimelineJsonFields.h"

#include "services/ColorExtensions.h"
#include "services/StringExtensions.h"
#include "timeline/TimelineJsonFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace TimelineJsonFields {

QString cleanedName(const QString& name)
{
    const bool clean
        = std::none_of(name.begin(), name.end(), [](QChar ch) { return ch == u'\n' || ch == u'\r' || ch == u'\t'; });
    return clean ? name : removingLineBreaksAndTabs(name);
}

// An empty array passes, as no element contradicts the test; a single element of another type
// refuses the whole array.
bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(
        array.begin(), array.end(), [](const QJsonValueConstRef& element) { return element.isObject(); });
}

std::optional<double> timeValue(const QJsonValue& value, double offset)
{
    if (!value.isDouble())
        return std::nullopt;
    const double time = value.toDouble() + offset;
    // The limit applies after the offset: a time equal to maximumTime passes with offset 0 and is
    // refused with offset 1.
    if (!std::isfinite(time) || std::abs(time) > TimelineJsonFile::maximumTime)
        return std::nullopt;
    return time;
}

std::optional<double> timeMember(const QJsonObject& object, QLatin1String key, double offset)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !(*found).isDouble())
        return std::nullopt;
    const double time = (*found).toDouble() + offset;
    if (!std::isfinite(time) || std::abs(time) > TimelineJsonFile::maximumTime)
        return std::nullopt;
    return time;
}

// An empty text is still a value, so callers must test the optional and not the string.
std::optional<QString> textMember(const QJsonObject& object, QLatin1String key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !(*found).isString())
        return std::nullopt;
    return (*found).toString();
}

std::vector<NamedRow> namedRows(const QJsonObject& document)
{
    std::vector<NamedRow> named;
    const QJsonValue rowsValue = document.value(QLatin1String("rows"));
    if (!isArrayOfObjects(rowsValue))
        return named;
    // Maps a name to an index rather than a pointer, because push_back may move the rows in
    // memory.
    QHash<QString, std::size_t> byName;
    // Const: a loop over a shared array that is not would copy it first.
    const QJsonArray rows = rowsValue.toArray();
    for (const QJsonValueConstRef value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue nameValue = row.value(QLatin1String("name"));
        const QJsonValue colorValue = row.value(QLatin1String("color"));
        if (!nameValue.isString() || !colorValue.isString())
            continue;
        const QString name = cleanedName(nameValue.toString());
        if (name.isEmpty())
            continue;
        auto found = byName.find(name);
        if (found == byName.end()) {
            const QColor color = fromHex(colorValue.toString()).value_or(fromRGB(0.6, 0.6, 0.6));
            found = byName.insert(name, named.size());
            named.push_back({ name, color, {}, 0 });
        }
        // Counted before the highlights are looked at, so a row object with an unusable list still
        // counts. Rows A with 2 highlights, B, then A with 3 give two rows; A comes first with
        // entries 2, two parts and size 5.
        ++named[*found].entries;
        const QJsonValue highlightsValue = row.value(QLatin1String("highlights"));
        if (!isArrayOfObjects(highlightsValue))
            continue;
        NamedRow& target = named[*found];
        target.parts.push_back(highlightsValue.toArray());
        target.size += static_cast<std::size_t>(target.parts.back().size());
    }
    return named;
}

std::vector<HighlightFields> highlights(const NamedRow& row, double offset)
{
    std::vector<HighlightFields> list;
    // An upper bound: size counts the raw elements, including those forEachHighlight passes over
    // for a missing or unusable time.
    list.reserve(row.size);
    forEachHighlight(row, offset, [&](HighlightFields&& fields) { list.push_back(std::move(fields)); });
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return list;
}

// Timed events are all kept, even equal ones; an untimed one is dropped when its name is already
// in the list untimed.
void DistinctEvents::add(EventFields&& event)
{
    if (event.time) {
        m_list.push_back(std::move(event));
        return;
    }
    if (m_list.size() < 16 && m_untimed.isEmpty()) {
        if (std::any_of(
                m_list.begin(), m_list.end(), [&](const auto& each) { return !each.time && each.name == event.name; }))
            return;
    } else {
        // Reached for an untimed event once the list holds 16 entries, timed ones included. The
        // set is filled from the list the first time; from then on each new untimed name is
        // inserted as well, so the two stay in step.
        if (m_untimed.isEmpty()) {
            for (const auto& each : m_list) {
                if (!each.time)
                    m_untimed.insert(each.name);
            }
        }
        if (m_untimed.contains(event.name))
            return;
        // Must precede the push below, which moves the name out of the event.
        m_untimed.insert(event.name);
    }
    m_list.push_back(std::move(event));
}

std::vector<EventFields> events(const QJsonObject& highlight, double offset)
{
    DistinctEvents distinct;
    anyEvent(highlight, offset, [&](EventFields&& event) {
        distinct.add(std::move(event));
        // False tells anyEvent to go on, so that every event is visited.
        return false;
    });
    return distinct.take();
}

std::size_t eventsLeftOut(const QJsonObject& highlight)
{
    const auto events = highlight.constFind(QLatin1String("events"));
    if (events == highlight.constEnd())
        return 0;
    if (!(*events).isArray())
        return 1;
    const QJsonArray array = (*events).toArray();
    // One foreign element makes the whole list unreadable, so all its entries count: two objects
    // and a number give 3.
    if (!isArrayOfObjects(*events))
        return static_cast<std::size_t>(array.size());
    std::size_t left = 0;
    for (const QJsonValueConstRef element : array) {
        const QJsonObject event = element.toObject();
        const auto time = event.constFind(QLatin1String("time"));
        const bool endless = time != event.constEnd() && (*time).isDouble() && !std::isfinite((*time).toDouble());
        // An entry that fails both tests counts once.
        left += !textMember(event, QLatin1String("name")) || endless ? 1 : 0;
    }
    return left;
}

std::optional<QString> comment(const QJsonObject& highlight)
{
    return textMember(highlight, QLatin1String("comment"));
}

std::vector<std::pair<QString, double>> markers(const QJsonObject& document, double offset)
{
    std::vector<std::pair<QString, double>> list;
    const QJsonValue value = document.value(QLatin1String("globalMarkers"));
    if (!isArrayOfObjects(value))
        return list;
    QSet<double> taken;
    const QJsonArray array = value.toArray();
    for (const QJsonValueConstRef element : array) {
        const QJsonObject marker = element.toObject();
        const QJsonValue name = marker.value(QLatin1String("name"));
        const auto time = timeValue(marker.value(QLatin1String("time")), offset);
        // Compared after the offset, and a refused marker does not claim its time. With offset 5,
        // A at 10, B at 10 and C at 12 give A at 15 and C at 17.
        if (!name.isString() || !time || taken.contains(*time))
            continue;
        taken.insert(*time);
        list.emplace_back(name.toString(), *time);
    }
    return list;
}

// Goes through namedRows so that highlights in rows the reader leaves out do not count, and stops
// at the first highlight with two usable times. Those times are tested unmoved, with offset 0.
bool holdsHighlight(const QJsonObject& document)
{
    const std::vector<NamedRow> rows = namedRows(document);
    return std::any_of(rows.begin(), rows.end(), [](const NamedRow& row) {
        return std::any_of(row.parts.begin(), row.parts.end(), [](const QJsonArray& part) {
            return std::any_of(part.begin(), part.end(), [](const QJsonValueConstRef& value) {
                const QJsonObject object = value.toObject();
                return timeMember(object, QLatin1String("start"), 0) && timeMember(object, QLatin1String("end"), 0);
            });
        });
    });
}

} // namespace TimelineJsonFields
