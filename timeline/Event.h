#pragma once

#include "timeline/EventProtocol.h"
#include "timeline/TimelineRevision.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Highlight;

// Something that happened inside a highlight: a name, and for a timed event a moment (seconds from the start of
// the project video, like the highlight's own times). The highlight's list owns its events; `highlight` points back
// weakly. Creating an event does not add it to any list.
class Event : public EventProtocol {
public:
    Event(QString name, std::weak_ptr<Highlight> highlight, std::optional<QUuid> highlightingUUID = std::nullopt);
    Event(QString name, double time, std::weak_ptr<Highlight> highlight,
        std::optional<QUuid> highlightingUUID = std::nullopt);

    // From the dictionary form {"name", "time" for timed events}: nothing without a text "name"; a "time" that is
    // not a number makes an untimed event; no press UUID. With a highlight the event is appended to its list
    // (silently, no undo).
    static std::shared_ptr<Event> fromDictionary(
        const QVariantMap& dictionary, const std::shared_ptr<Highlight>& highlight);
    // Each readable dictionary becomes an event appended to the highlight's list, in order; the others are skipped.
    static std::vector<std::shared_ptr<Event>> listFromDictionaries(
        const QVariantList& dictionaries, const std::shared_ptr<Highlight>& highlight);
    QVariantMap dictionary() const;

    const QString& name() const { return m_name; }
    void setName(const QString& name)
    {
        m_name = name;
        edited();
    }
    const std::optional<double>& time() const { return m_time; }
    void setTime(std::optional<double> time)
    {
        m_time = time;
        edited();
    }
    // The count of the last edit in place (0 for none since it was made); see TimelineRevision.
    std::uint64_t revision() const { return m_revision; }
    bool isSelected() const { return selected; }

    QString eventName() const override { return m_name; }
    std::optional<double> eventTime() const override { return m_time; }

    // The press that added it; nothing for events added otherwise or rebuilt from their dictionary.
    std::optional<QUuid> highlightingUUID;
    bool isVisible = true;
    bool selected = false;
    std::weak_ptr<Highlight> highlight;

private:
    void edited()
    {
        m_revision = TimelineRevision::next();
        TimelineRevision::noteEventEdited(this, m_revision);
    }

    QString m_name;
    std::optional<double> m_time;
    std::uint64_t m_revision = 0;
};
