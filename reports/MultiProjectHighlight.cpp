/*
 * Presents a project's highlight to a report by forwarding to the wrapped object, so edits made
 * here land in the project itself. Two things are its own: name() goes through the source's
 * variables, and events are wrapped in a list built on first request and kept. Only wrapEvents
 * refills that list, so the methods here that add events call it afterwards.
 */
#include "reports/MultiProjectHighlight.h"

#include "reports/MultiProject.h"
#include "reports/MultiProjectEvent.h"
#include "reports/ReportSourceSnapshot.h"
#include "timeline/Highlight.h"

MultiProjectHighlight::MultiProjectHighlight(
    Made, std::shared_ptr<Highlight> highlight, std::shared_ptr<MultiProject> multiProject)
    : m_highlight(std::move(highlight))
    , m_multiProject(std::move(multiProject))
{
}

// Objects come into a shared_ptr here, which wrapEvents relies on to give each event a link back
// to its highlight.
std::shared_ptr<MultiProjectHighlight> MultiProjectHighlight::create(
    std::shared_ptr<Highlight> highlight, std::shared_ptr<MultiProject> multiProject)
{
    return std::make_shared<MultiProjectHighlight>(Made {}, std::move(highlight), std::move(multiProject));
}

// The reference leads to the kept list. Adding a clip event clears and refills it, so iterators
// into it do not outlast such a call.
const MultiProjectHighlight::EventList& MultiProjectHighlight::events() const
{
    if (!m_eventsWrapped)
        wrapEvents();
    return m_events;
}

void MultiProjectHighlight::wrapEvents() const
{
    // A weak link avoids a cycle, since this object owns the event wrappers. The cast is needed
    // because a const object would yield a pointer to const, which the wrappers do not take.
    const std::weak_ptr<MultiProjectHighlight> self = const_cast<MultiProjectHighlight*>(this)->weak_from_this();
    // Cleared because the method also serves to rebuild. Wrappers handed out earlier live on with
    // their holders but are no longer in the list.
    m_events.clear();
    m_events.reserve(m_highlight->events().size());
    for (const auto& event : m_highlight->events())
        m_events.push_back(std::make_shared<MultiProjectEvent>(self, event));
    m_eventsWrapped = true;
}

double MultiProjectHighlight::start() const
{
    return m_highlight->start();
}

double MultiProjectHighlight::end() const
{
    return m_highlight->end();
}

double MultiProjectHighlight::durationIncludingStillFrames() const
{
    return m_highlight->durationIncludingStillFrames();
}

QColor MultiProjectHighlight::color() const
{
    return m_highlight->color();
}

// The name as the project stores it, without placeholders.
QString MultiProjectHighlight::rowName() const
{
    return m_highlight->rowName();
}

QString MultiProjectHighlight::name() const
{
    // Built from the row name and the variables held now, so it is not cached: with Team = Reds, a
    // row "Reds goal" reads "[Team] goal".
    return ReportSourceSnapshot::placeholderName(m_highlight->rowName(), m_multiProject->variables());
}

QString MultiProjectHighlight::numberedName() const
{
    return m_highlight->numberedName();
}

std::optional<QString> MultiProjectHighlight::comment() const
{
    return m_highlight->comment();
}

const StillFramesInAngle& MultiProjectHighlight::stillFramesInAngle() const
{
    return m_highlight->stillFramesInAngle();
}

void MultiProjectHighlight::setStillFramesInAngle(StillFramesInAngle stillFrames)
{
    m_highlight->setStillFramesInAngle(std::move(stillFrames));
}

void MultiProjectHighlight::modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change)
{
    m_highlight->modifyStillFramesInAngle(change);
}

const std::optional<AnimatedDrawingInAngle>& MultiProjectHighlight::animatedDrawingInAngle() const
{
    return m_highlight->animatedDrawingInAngle();
}

void MultiProjectHighlight::setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings)
{
    m_highlight->setAnimatedDrawingInAngle(std::move(drawings));
}

void MultiProjectHighlight::modifyAnimatedDrawingInAngle(
    const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change)
{
    m_highlight->modifyAnimatedDrawingInAngle(change);
}

std::shared_ptr<AngleLayout> MultiProjectHighlight::angleLayout() const
{
    return m_highlight->angleLayout();
}

std::shared_ptr<AngleLayouts> MultiProjectHighlight::angleLayouts() const
{
    // The project's layouts, reached through row, timeline and document; empty ones when a link is gone.
    return m_highlight->angleLayouts();
}

std::shared_ptr<const PlayerTrackingSettings> MultiProjectHighlight::playerTrackingSettings() const
{
    return m_highlight->playerTrackingSettings();
}

void MultiProjectHighlight::selectAngleLayout(const std::shared_ptr<AngleLayout>& layout)
{
    m_highlight->selectAngleLayout(layout);
}

TimeRange MultiProjectHighlight::timeRange(bool resizing) const
{
    return m_highlight->timeRange(resizing);
}

void MultiProjectHighlight::editComment(const std::optional<QString>& comment)
{
    m_highlight->editComment(comment);
}

void MultiProjectHighlight::setStartAndEnd(double start, double end)
{
    m_highlight->setStartAndEnd(start, end);
}

void MultiProjectHighlight::saveDocument()
{
    m_highlight->saveDocument();
}

void MultiProjectHighlight::retimeAnnotations(double startShift, double endShift, double length)
{
    m_highlight->retimeAnnotations(startShift, endShift, length);
}

std::vector<std::shared_ptr<const EventProtocol>> MultiProjectHighlight::allEvents() const
{
    // Goes through events() so that the list exists, then copies it into pointers to const. The
    // copy is unaffected by a later rebuild.
    const EventList& wrapped = events();
    return { wrapped.begin(), wrapped.end() };
}

void MultiProjectHighlight::addClipEvent(const QString& name)
{
    m_highlight->addClipEvent(name);
    // Called directly, after the event was added: events() would hand back the old list once it
    // has been filled.
    wrapEvents();
}

void MultiProjectHighlight::addClipTimedEvent(const QString& name, double relativeTime)
{
    m_highlight->addClipTimedEvent(name, relativeTime);
    // The rebuild makes new wrappers for the old events too, so compare the underlying events, not
    // the wrapper pointers, across this call.
    wrapEvents();
}
