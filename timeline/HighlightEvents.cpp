// A highlight's events: added, removed, renamed and replaced with their undo steps, and the clip interface's
// view of them.
#include "timeline/Highlight.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"

#include <algorithm>

// --- event edits

void Highlight::insertEventRecorded(std::shared_ptr<Event> event, std::size_t index, const QString& actionName)
{
    index = std::min(index, m_events.size());
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(this, [self, event, index, actionName] {
                self->eraseEventRecorded(event, index, actionName);
                self->markTimelineChanged();
            });
            manager->setActionName(actionName);
        }
    }
    modifyEvents([&](EventList& events) { events.insert(events.begin() + static_cast<std::ptrdiff_t>(index), event); });
}

void Highlight::eraseEventRecorded(const std::shared_ptr<Event>& event, std::size_t index, const QString& actionName)
{
    auto found = index < m_events.size() && m_events[index] == event
        ? m_events.begin() + static_cast<std::ptrdiff_t>(index)
        : std::find(m_events.begin(), m_events.end(), event);
    if (found == m_events.end())
        return;
    index = static_cast<std::size_t>(found - m_events.begin());
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(this, [self, event, index, actionName] {
                self->insertEventRecorded(event, index, actionName);
                self->markTimelineChanged();
            });
            manager->setActionName(actionName);
        }
    }
    modifyEvents([&](EventList& events) { events.erase(found); });
}

void Highlight::addEvent(const QString& name, std::optional<QUuid> highlightingUUID)
{
    const QString cleaned = removingLineBreaksAndTabs(name);
    const bool present = std::any_of(m_events.begin(), m_events.end(),
        [&](const auto& event) { return !event->time() && event->name() == cleaned; });
    if (present)
        return;
    insertEventRecorded(std::make_shared<Event>(cleaned, weak_from_this(), highlightingUUID), m_events.size(),
        localized("add event", "Add event"));
    markTimelineChanged();
}

void Highlight::addTimedEvent(const QString& name, std::optional<QUuid> highlightingUUID, double time)
{
    const QString cleaned = removingLineBreaksAndTabs(name);
    insertEventRecorded(std::make_shared<Event>(cleaned, time, weak_from_this(), highlightingUUID), m_events.size(),
        localized("add timed event", "Add timed event"));
    markTimelineChanged();
}

void Highlight::removeEvent(const QString& name)
{
    markTimelineChanged();
    const QString actionName = localized("remove event", "Remove event");
    const auto found = std::find_if(
        m_events.begin(), m_events.end(), [&](const auto& event) { return !event->time() && event->name() == name; });
    if (found == m_events.end()) {
        // Nothing to remove: the step is still offered, and undoes to the same list.
        registerEventsUndo(m_events, actionName);
        return;
    }
    eraseEventRecorded(*found, static_cast<std::size_t>(found - m_events.begin()), actionName);
}

void Highlight::removeTimedEvent(const QString& name, double time)
{
    markTimelineChanged();
    const QString actionName = localized("remove timed event", "Remove timed event");
    const auto found = std::find_if(m_events.begin(), m_events.end(),
        [&](const auto& event) { return event->time() && *event->time() == time && event->name() == name; });
    if (found == m_events.end()) {
        registerEventsUndo(m_events, actionName);
        return;
    }
    eraseEventRecorded(*found, static_cast<std::size_t>(found - m_events.begin()), actionName);
}

void Highlight::removeEventObject(const std::shared_ptr<Event>& event)
{
    const auto found = std::find(m_events.begin(), m_events.end(), event);
    if (found == m_events.end())
        return;
    markTimelineChanged();
    const QString actionName = event->time() ? localized("remove timed event", "Remove timed event")
                                             : localized("remove event", "Remove event");
    eraseEventRecorded(event, static_cast<std::size_t>(found - m_events.begin()), actionName);
}

void Highlight::renameEvent(const std::shared_ptr<Event>& event, const QString& name)
{
    if (std::find(m_events.begin(), m_events.end(), event) == m_events.end())
        return;
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(
                this, [self, event, previous = event->name()] { self->renameEvent(event, previous); });
            manager->setActionName(localized("rename event", "Rename event"));
        }
    }
    event->setName(name);
    touch();
    reportEventsStored();
}

void Highlight::replaceEvents(EventList events, const QString& actionName)
{
    registerEventsUndo(m_events, actionName);
    for (const auto& event : events)
        event->highlight = weak_from_this();
    setEvents(std::move(events));
}

void Highlight::removeAllEvents(bool includingTimed)
{
    markTimelineChanged();
    registerEventsUndo(m_events, localized("remove all events", "Remove all events"));
    EventList kept;
    if (!includingTimed) {
        std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(kept),
            [](const auto& event) { return event->time().has_value(); });
    }
    setEvents(std::move(kept));
}

void Highlight::addHeldEvents(std::vector<TmpEvent>& held)
{
    for (const auto& event : held) {
        if (event.time)
            addTimedEvent(event.name, event.uuid, *event.time);
        else
            addEvent(event.name, event.uuid);
    }
    held.clear();
}

// --- the clip interface

std::vector<std::shared_ptr<const EventProtocol>> Highlight::allEvents() const
{
    return { m_events.begin(), m_events.end() };
}

void Highlight::addClipEvent(const QString& name)
{
    addEvent(name, std::nullopt);
}

void Highlight::addClipTimedEvent(const QString& name, double relativeTime)
{
    addTimedEvent(name, std::nullopt, m_start + relativeTime);
}
