/*
 * Shows a project's event under its placeholder name and passes its time through unchanged. The
 * highlight is held weakly because it owns these wrappers. The name is worked out at each call, so
 * a changed variable shows at once.
 */
#include "reports/MultiProjectEvent.h"

#include "reports/MultiProject.h"
#include "reports/MultiProjectHighlight.h"
#include "reports/ReportSourceSnapshot.h"
#include "timeline/Event.h"

MultiProjectEvent::MultiProjectEvent(std::weak_ptr<MultiProjectHighlight> highlight, std::shared_ptr<Event> event)
    : m_highlight(std::move(highlight))
    , m_event(std::move(event))
{
}

QString MultiProjectEvent::eventName() const
{
    const auto highlight = m_highlight.lock();
    if (!highlight)
        return m_event->name();
    return ReportSourceSnapshot::placeholderName(m_event->name(), highlight->multiProject()->variables());
}

std::optional<double> MultiProjectEvent::eventTime() const
{
    return m_event->time();
}

bool MultiProjectEvent::hasName(const QString& name) const
{
    // With Team = Reds, both "[Team] goal" and "Reds goal" match an event stored as "Reds goal".
    if (ReportSourceSnapshot::isBracketName(name) && name == eventName())
        return true;
    return m_event->name() == name;
}
