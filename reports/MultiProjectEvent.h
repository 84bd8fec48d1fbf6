#pragma once

#include "timeline/EventProtocol.h"

#include <memory>

class Event;
class MultiProjectHighlight;

// An event of a multi-project highlight as reports count it: its name in placeholder form ("[Team] goal" for
// "Reds goal" with Team = Reds). Main thread.
class MultiProjectEvent : public EventProtocol {
public:
    MultiProjectEvent(std::weak_ptr<MultiProjectHighlight> highlight, std::shared_ptr<Event> event);

    const std::shared_ptr<Event>& event() const { return m_event; }
    std::shared_ptr<MultiProjectHighlight> highlight() const { return m_highlight.lock(); }

    // The plain name once the highlight is gone.
    QString eventName() const override;
    std::optional<double> eventTime() const override;
    // A bracket name matches the placeholder form, any name the name the project stored.
    bool hasName(const QString& name) const override;

private:
    std::weak_ptr<MultiProjectHighlight> m_highlight;
    std::shared_ptr<Event> m_event;
};
