/*
 * Builds events and converts them to and from their dictionary form. listFromDictionaries hands
 * each map to fromDictionary, which checks the name, picks a constructor by the kind of time and
 * appends the event to the highlight if there is one.
 */
#include "timeline/Event.h"

#include "services/VariantExtensions.h"
#include "timeline/Highlight.h"

namespace {

const QString nameKey = QStringLiteral("name");
const QString timeKey = QStringLiteral("time");

} // namespace

// The fields are set directly, not through the setters, so a new event keeps revision 0 and notes
// no edit.
Event::Event(QString name, std::weak_ptr<Highlight> highlight, std::optional<QUuid> highlightingUUID)
    : highlightingUUID(highlightingUUID)
    , highlight(std::move(highlight))
    , m_name(std::move(name))
{
}

Event::Event(QString name, double time, std::weak_ptr<Highlight> highlight, std::optional<QUuid> highlightingUUID)
    : highlightingUUID(highlightingUUID)
    , highlight(std::move(highlight))
    , m_name(std::move(name))
    , m_time(time)
{
}

std::shared_ptr<Event> Event::fromDictionary(const QVariantMap& dictionary, const std::shared_ptr<Highlight>& highlight)
{
    const QVariant name = dictionary.value(nameKey);
    if (!isStringValue(name))
        return nullptr;
    const QVariant time = dictionary.value(timeKey);
    auto event = isNumberValue(time) ? std::make_shared<Event>(name.toString(), time.toDouble(), highlight)
                                     : std::make_shared<Event>(name.toString(), highlight);
    // The list and the caller share the event; without a highlight the returned pointer is its
    // only owner.
    if (highlight)
        highlight->mutableEvents().push_back(event);
    return event;
}

std::vector<std::shared_ptr<Event>> Event::listFromDictionaries(
    const QVariantList& dictionaries, const std::shared_ptr<Highlight>& highlight)
{
    std::vector<std::shared_ptr<Event>> result;
    result.reserve(static_cast<std::size_t>(dictionaries.size()));
    for (const auto& element : dictionaries) {
        // Of {"name": "Goal"}, 5 and {"time": 3} only the first gives an event: 5 is no map, and
        // the last has no name.
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        if (auto event = fromDictionary(element.toMap(), highlight))
            result.push_back(std::move(event));
    }
    return result;
}

QVariantMap Event::dictionary() const
{
    QVariantMap result { { nameKey, m_name } };
    // Presence is tested, not the value, so a time of 0.0 is written too.
    if (m_time)
        result.insert(timeKey, *m_time);
    return result;
}
