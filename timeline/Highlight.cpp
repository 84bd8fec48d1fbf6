/*
 * Holds one time span of a row with its comment, events and per-angle annotations, turns it into
 * dictionaries and back, and carries out its undoable edits. Row, timeline and document are looked
 * up through the weak m_row at each call, and each of them may be absent. Stored changes pass
 * through touch, which renews the revision; time changes pass through timesChanged, which also
 * tells the row. An undoable edit registers the way back before it stores new values, and the
 * edits that end in report hand the timeline a copy from before the change.
 */
#include "timeline/Highlight.h"

#include "detection/PlayerTracking.h"
#include "detection/SportDetectorType.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "timeline/TimelineHost.h"
#include "services/ColorExtensions.h"
#include "services/StringExtensions.h"
#include "services/VariantExtensions.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineRevision.h"
#include "video/AngleLayouts.h"

#include <QUrl>

#include <algorithm>

namespace {

constexpr std::int32_t highlightTimescale = 600000;
// Seconds left free between a highlight and the neighbour it ran into. It must be above zero,
// because clampToNeighbours counts touching as overlapping.
constexpr double neighbourGap = 0.001;

// The form of a uuid in the dictionaries, both as value and as key: upper case, without braces.
QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The project's layouts, or none.
std::shared_ptr<AngleLayouts> projectLayouts(const TimelineHost* project)
{
    // An empty set stands in for a missing one, so callers read `items` without a null check. The
    // project itself must not be null.
    return project->angleLayouts() ? project->angleLayouts() : std::make_shared<AngleLayouts>();
}

} // namespace

// Takes the two times in either order: 8 and 5 become 5 to 8. The row is only linked and its
// revision raised; adding the highlight to the row's list is left to the caller.
Highlight::Highlight(const std::shared_ptr<Row>& row, double start, double end, std::optional<QUuid> highlightingUUID)
    : highlightingUUID(highlightingUUID)
    , oldStart(std::min(start, end))
    , oldEnd(std::max(start, end))
    , m_row(row)
    , m_start(std::min(start, end))
    , m_end(std::max(start, end))
    , m_revision(TimelineRevision::next())
{
    remoteDispatchEnabled = true;
    if (row) {
        row->raiseRevision(m_revision);
        m_rowRaisedAt = m_revision;
    }
}

Highlight::~Highlight() = default;

// Carries times, comment and events over to another row. The event list is taken as it is, whereas
// duplicate makes the events anew.
std::shared_ptr<Highlight> Highlight::copying(const Highlight& source, const std::shared_ptr<Row>& row)
{
    auto copy = std::make_shared<Highlight>(row, source.m_start, source.m_end, source.highlightingUUID);
    copy->remoteDispatchEnabled = false;
    // Assigned again after the constructor, which sorts its two times; this way the copy has
    // exactly the source's values, including the old pair.
    copy->m_start = source.m_start;
    copy->m_end = source.m_end;
    copy->oldStart = source.oldStart;
    copy->oldEnd = source.oldEnd;
    copy->m_comment = source.m_comment;
    copy->m_events = source.m_events;
    copy->remoteDispatchEnabled = true;
    return copy;
}

// Gives a copy linked to the same row but not put into its list. The edits below use it as the
// picture of the highlight before a change, which is why it takes the annotations along.
std::shared_ptr<Highlight> Highlight::duplicate() const
{
    auto copy = std::make_shared<Highlight>(m_row.lock(), m_start, m_end);
    // While this is off, tellsCompanions() is false, so a report made during the filling does not
    // ask for companions to be told.
    copy->remoteDispatchEnabled = false;
    copy->m_comment = m_comment;
    copy->m_events.reserve(m_events.size());
    // Each event goes through its dictionary with the copy as its highlight, so a later change to
    // an event here does not show in the copy.
    for (const auto& event : m_events)
        Event::fromDictionary(event->dictionary(), copy);
    copy->m_animatedDrawingInAngle = m_animatedDrawingInAngle;
    copy->m_stillFramesInAngle = m_stillFramesInAngle;
    copy->remoteDispatchEnabled = true;
    return copy;
}

// --- dictionaries

QVariantMap Highlight::basicDictionary() const
{
    QVariantMap result {
        { QStringLiteral("name"), rowName() },
        { QStringLiteral("start"), m_start },
        { QStringLiteral("end"), m_end },
        { QStringLiteral("color"), hexString(color()) },
    };
    // The keys for comment and events are left out when there is nothing to store, so a reader has
    // to expect them missing.
    if (m_comment)
        result.insert(QStringLiteral("comment"), *m_comment);
    if (!m_events.empty()) {
        QVariantList events;
        events.reserve(static_cast<qsizetype>(m_events.size()));
        for (const auto& event : m_events)
            events.append(event->dictionary());
        result.insert(QStringLiteral("events"), events);
    }
    return result;
}

// Adds to the basic dictionary what depends on the project and the angles. Annotations are written
// for each angle under its uuid, and those of the effective angle once more under a key of their
// own.
QVariantMap Highlight::toDictionary() const
{
    QVariantMap result = basicDictionary();
    TimelineHost* project = document();
    const std::shared_ptr<AngleLayout> effective = angleLayout();

    std::shared_ptr<AngleLayout> layout;
    if (project) {
        // The layout written here prefers what the project shows now over a pinned one, while the
        // single-angle keys below follow angleLayout(). The two can therefore name different
        // angles.
        layout = project->currentSubVideoAngleLayout();
        if (!layout)
            layout = project->currentAngleLayout();
        if (!layout)
            layout = effective;
        if (!layout) {
            const auto layouts = projectLayouts(project);
            if (!layouts->items.empty())
                layout = layouts->items.front();
        }
    } else {
        layout = effective;
    }
    if (layout)
        result.insert(QStringLiteral("angleLayout"), uuidText(layout->uuid));

    if (project && !project->fileUrl().isEmpty())
        result.insert(QStringLiteral("document"), QUrl::fromLocalFile(project->fileUrl()));

    if (m_animatedDrawingInAngle) {
        QVariantMap drawings;
        for (const auto& [uuid, drawing] : *m_animatedDrawingInAngle) {
            // Angles without any drawn object are skipped, and with none left the key itself is
            // not written.
            if (!drawing || drawing->objects.empty())
                continue;
            if (auto stored = drawing->dictionaries())
                drawings.insert(uuidText(uuid), *stored);
        }
        if (!drawings.isEmpty()) {
            result.insert(QStringLiteral("animatedDrawingInAngle"), drawings);
            if (effective) {
                const auto found = m_animatedDrawingInAngle->find(effective->uuid);
                if (found != m_animatedDrawingInAngle->end() && found->second) {
                    if (auto stored = found->second->dictionaries())
                        result.insert(QStringLiteral("animatedDrawing"), *stored);
                }
            }
        }
    }

    QVariantMap stillFrames;
    for (const auto& [uuid, list] : m_stillFramesInAngle) {
        if (list.empty())
            continue;
        QVariantList records;
        for (const auto& frame : list)
            records.append(frame->dictionary());
        stillFrames.insert(uuidText(uuid), records);
    }
    if (!stillFrames.isEmpty()) {
        result.insert(QStringLiteral("stillFramesInAngle"), stillFrames);
        // The effective angle's frames are repeated only if some angle has frames. If its own list
        // is the empty one, an empty list is stored.
        if (effective) {
            const auto found = m_stillFramesInAngle.find(effective->uuid);
            if (found != m_stillFramesInAngle.end()) {
                QVariantList records;
                for (const auto& frame : found->second)
                    records.append(frame->dictionary());
                result.insert(QStringLiteral("stillFrames"), records);
            }
        }
    }

    if (project) {
        const SportDetectorType sport = project->detectedSport();
        // The default sport is expressed by leaving both keys out.
        if (sport != SportDetectorType::Default) {
            result.insert(QStringLiteral("detectedSport"), rawValue(sport));
            result.insert(QStringLiteral("detectedSportVersion"), project->detectedSportVersion());
        }
    }
    return result;
}

// Returns null unless start and end are both numbers. A comment or event list of another type is
// passed over and the highlight is still made.
std::shared_ptr<Highlight> Highlight::fromDictionary(const QVariantMap& dictionary, const std::shared_ptr<Row>& row)
{
    const QVariant start = dictionary.value(QStringLiteral("start"));
    const QVariant end = dictionary.value(QStringLiteral("end"));
    if (!isNumberValue(start) || !isNumberValue(end))
        return nullptr;
    auto highlight = std::make_shared<Highlight>(row, start.toDouble(), end.toDouble());
    highlight->remoteDispatchEnabled = false;
    const QVariant comment = dictionary.value(QStringLiteral("comment"));
    if (isStringValue(comment))
        highlight->m_comment = comment.toString();
    const QVariant events = dictionary.value(QStringLiteral("events"));
    if (events.metaType().id() == QMetaType::QVariantList)
        Event::listFromDictionaries(events.toList(), highlight);
    highlight->remoteDispatchEnabled = true;
    return highlight;
}

// --- links and derived values

void Highlight::setRow(const std::weak_ptr<Row>& row)
{
    // The row it leaves looks again too: its list may still hold this highlight.
    if (auto previous = m_row.lock())
        previous->raiseRevision(TimelineRevision::next());
    // The old row has been told by now; from here on touch reaches the new one.
    m_row = row;
    // The mark belonged to the old row. Left in place, it could make touch skip raising the new
    // row.
    m_rowRaisedAt = 0;
    touch();
}

// Call after each stored change. The highlight gets a new revision every time, the row only once
// between two snapshots.
void Highlight::touch()
{
    m_revision = TimelineRevision::next();
    // The row already stands above the last snapshot. With the snapshot at 40 and the row raised
    // at 42, further touches leave the row alone; after a snapshot at 50 the next touch raises it
    // again.
    if (m_rowRaisedAt > TimelineRevision::lastSnapshot())
        return;
    if (auto owner = m_row.lock()) {
        owner->raiseRevision(m_revision);
        m_rowRaisedAt = m_revision;
    }
}

std::shared_ptr<Timeline> Highlight::timeline() const
{
    if (auto owner = m_row.lock())
        return owner->timeline().lock();
    return nullptr;
}

TimelineHost* Highlight::document() const
{
    if (auto owner = timeline())
        return owner->document();
    return nullptr;
}

void Highlight::setEvents(EventList events)
{
    m_events = std::move(events);
    touch();
    reportEventsStored();
}

// Lets the caller change the list in place, with one touch and one report at the end however many
// events it alters. No undo is registered here.
void Highlight::modifyEvents(const std::function<void(EventList&)>& change)
{
    change(m_events);
    touch();
    reportEventsStored();
}

QString Highlight::rowName() const
{
    if (auto owner = m_row.lock())
        return owner->name();
    return QString();
}

QColor Highlight::color() const
{
    if (auto owner = m_row.lock())
        return owner->color();
    return QColor(Qt::black);
}

// The 1-based place in the row, worked out at each call and not stored. It is 0 without a row or
// when the row's list does not hold this highlight.
int Highlight::number() const
{
    auto owner = m_row.lock();
    if (!owner)
        return 0;
    const auto& highlights = owner->highlights();
    // Rows keep their list in start order, so a binary search usually finds it; a list that is out of order (a
    // reader still filling it) falls back to a walk.
    auto found = highlights.end();
    const auto first = std::lower_bound(highlights.begin(), highlights.end(), m_start,
        [](const auto& candidate, double start) { return candidate->m_start < start; });
    // Several highlights may share a start, so the run of equal starts is searched for this very
    // object.
    for (auto it = first; it != highlights.end() && (*it)->m_start == m_start; ++it) {
        if (it->get() == this) {
            found = it;
            break;
        }
    }
    if (found == highlights.end()) {
        found = std::find_if(
            highlights.begin(), highlights.end(), [this](const auto& candidate) { return candidate.get() == this; });
    }
    if (found == highlights.end())
        return 0;
    TimelineHost* project = document();
    if (project && project->mode() == TimelineMode::event) {
        // The place in a stable sort by start, counted without sorting.
        int place = 1;
        // Counts those that start earlier, plus those with the same start that stand before it in
        // the list. In a list with starts 5, 3, 5 the last one gets place 3 and the first one
        // place 2.
        for (auto it = highlights.begin(); it != highlights.end(); ++it) {
            if ((*it)->m_start < m_start || ((*it)->m_start == m_start && it < found))
                ++place;
        }
        return place;
    }
    return static_cast<int>(found - highlights.begin()) + 1;
}

QString Highlight::name() const
{
    // Both texts go into one arg call, so a row name that itself contains a place marker such as
    // %1 is not filled in again. The third highlight of a row "Pass" reads "#3. Pass".
    return QStringLiteral("#%1. %2").arg(QString::number(number()), rowName());
}

QString Highlight::numberedName() const
{
    return QStringLiteral("%1. %2").arg(QString::number(number()), rowName());
}

bool Highlight::isSelectedInRow() const
{
    auto owner = m_row.lock();
    return (owner && owner->selected) || selected;
}

// Still frames lengthen playback without changing the times: 10 to 15 with frames of 2 and 3
// seconds gives 10. Only the current angle's frames count.
double Highlight::durationIncludingStillFrames() const
{
    double total = m_end - m_start;
    for (const auto& frame : stillFramesInCurrentAngle())
        total += frame->durationSeconds();
    return total;
}

TimeRange Highlight::timeRange(bool resizing) const
{
    Q_UNUSED(resizing)
    return TimeRange::fromStartEnd(
        MediaTime::fromSeconds(m_start, highlightTimescale), MediaTime::fromSeconds(m_end, highlightTimescale));
}

// Needs both the switch and a document. Edits ask this before making a duplicate, so the copy is
// made only when it will be used.
bool Highlight::tellsCompanions() const
{
    return remoteDispatchEnabled && document();
}

std::shared_ptr<AngleLayouts> Highlight::angleLayouts() const
{
    if (TimelineHost* project = document())
        return projectLayouts(project);
    // Never null: without a project the caller gets a new, empty set that belongs to nobody.
    return std::make_shared<AngleLayouts>();
}

std::shared_ptr<const PlayerTrackingSettings> Highlight::playerTrackingSettings() const
{
    const TimelineHost* project = document();
    return PlayerTracking(project ? project->detectedSport() : SportDetectorType::Default).sharedSettings();
}

// Finds the layout the annotations apply to: the pinned one first, then the project's current
// sub-video layout, its current layout and finally its first. Null when none of these exists.
std::shared_ptr<AngleLayout> Highlight::angleLayout() const
{
    TimelineHost* project = document();
    if (m_angleLayout && !project)
        return m_angleLayout;
    if (!project)
        return nullptr;
    if (m_angleLayout) {
        // A project still without layouts (while it loads) keeps the pinned one.
        const auto layouts = projectLayouts(project);
        if (layouts->items.empty())
            return m_angleLayout;
        // A layout the project has made again gives way to the project's own.
        if (auto layout = layouts->counterpart(m_angleLayout))
            return layout;
    }
    // Also reached with a layout pinned, when the project has layouts but no counterpart for it.
    if (auto layout = project->currentSubVideoAngleLayout())
        return layout;
    if (auto layout = project->currentAngleLayout())
        return layout;
    const auto layouts = projectLayouts(project);
    return layouts->items.empty() ? nullptr : layouts->items.front();
}

// Looks through all angles, whereas updateAngleLayout asks about the current one only.
bool Highlight::hasAngleAnnotations() const
{
    for (const auto& [uuid, list] : m_stillFramesInAngle) {
        if (!list.empty())
            return true;
    }
    if (m_animatedDrawingInAngle) {
        for (const auto& [uuid, drawing] : *m_animatedDrawingInAngle) {
            if (drawing && !drawing->objects.empty())
                return true;
        }
    }
    return false;
}

QString Highlight::debugDescription() const
{
    return QStringLiteral("<Highlight: %1>: %2, %3 - %4")
        .arg(QString::asprintf("%p", static_cast<const void*>(this)))
        .arg(rowName())
        .arg(m_start)
        .arg(m_end);
}

// --- annotations

void Highlight::setStillFramesInAngle(StillFramesInAngle stillFrames)
{
    m_stillFramesInAngle = std::move(stillFrames);
    touch();
    // Follows the store because it reads the frames just set, and precedes the save so that the
    // document is saved with the layout already settled.
    updateAngleLayout();
    saveDocument();
}

void Highlight::modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change)
{
    change(m_stillFramesInAngle);
    touch();
    updateAngleLayout();
    saveDocument();
}

void Highlight::setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings)
{
    m_animatedDrawingInAngle = std::move(drawings);
    touch();
    // The pin depends on the drawings too, so it is settled again after each change to them.
    updateAngleLayout();
}

void Highlight::modifyAnimatedDrawingInAngle(const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change)
{
    change(m_animatedDrawingInAngle);
    touch();
    updateAngleLayout();
}

// Pins the layout while the current angle has still frames or a drawing with objects, so the
// highlight stays with the angle it was annotated in. Once both are gone the pin is released and
// the project's choice applies again.
void Highlight::updateAngleLayout()
{
    if (stillFramesInCurrentAngle().empty()) {
        auto drawing = animatedDrawingInCurrentAngle();
        if (!drawing || drawing->objects.empty()) {
            if (m_angleLayout) {
                m_angleLayout = nullptr;
                touch();
            }
            return;
        }
    }
    if (!m_angleLayout) {
        // With nothing pinned, angleLayout() answers with the project's present choice, and that
        // is what gets pinned.
        m_angleLayout = angleLayout();
        touch();
    }
}

void Highlight::selectAngleLayout(const std::shared_ptr<AngleLayout>& layout)
{
    if (TimelineHost* project = document())
        project->setCurrentSubVideoAngleLayout(layout);
    // Releases the pin, which would otherwise win over the layout just chosen.
    m_angleLayout = nullptr;
    touch();
}

void Highlight::saveDocument()
{
    if (TimelineHost* project = document())
        project->saveDocument();
}

// --- the project's part of an edit

UndoManager* Highlight::undoManager() const
{
    if (TimelineHost* project = document())
        return project->undoManager();
    return nullptr;
}

bool Highlight::isUndoing() const
{
    UndoManager* manager = undoManager();
    return manager && manager->isUndoing();
}

void Highlight::markTimelineChanged() const
{
    announce({});
}

// The way by which changes made here reach the timeline. Without a row or timeline the change is
// dropped silently.
void Highlight::announce(TimelineChange change) const
{
    const auto owner = m_row.lock();
    const auto timeline = owner ? owner->timeline().lock() : nullptr;
    if (!timeline)
        return;
    // The row is always this highlight's own; a highlight the caller has filled in is kept.
    change.row = owner;
    if (!change.highlight)
        change.highlight = std::const_pointer_cast<Highlight>(weak_from_this().lock());
    timeline->didChange(std::move(change));
}

// `before` has to be duplicated ahead of the edit. When it is null the timeline still hears of the
// change, but companions are not told.
void Highlight::report(const std::shared_ptr<Highlight>& before)
{
    announce({ .before = before, .tellsCompanions = before && tellsCompanions() });
}

void Highlight::reportEventsStored()
{
    announce({ .subject = TimelineChange::Subject::events, .tellsCompanions = tellsCompanions() });
}

// Registers a return to `before`, the list as it was ahead of the edit. Does nothing for a
// highlight that no shared_ptr owns or that has no undo manager.
void Highlight::registerEventsUndo(EventList before, const QString& actionName)
{
    UndoManager* manager = undoManager();
    auto self = weak_from_this().lock();
    if (!manager || !self)
        return;
    manager->registerUndo(this, [self, before = std::move(before), actionName] {
        // The present list is registered first, while m_events still holds it; that entry becomes
        // the redo. After setEvents it would be lost.
        self->registerEventsUndo(self->m_events, actionName);
        self->setEvents(before);
        self->markTimelineChanged();
    });
    manager->setActionName(actionName);
}

// --- time edits

void Highlight::timesChanged()
{
    // Precedes the call to the row, so the new revision is in place when the row looks again.
    touch();
    // The row keeps its order and overlaps from its own edits; a change from here tells it to look again.
    if (auto owner = m_row.lock())
        owner->highlightTimesChanged();
}

// Shifts the whole highlight without checking neighbours. The undo is the opposite shift, and
// running it registers the redo.
void Highlight::move(double delta)
{
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(this, [self, delta] { self->move(-delta); });
            manager->setActionName(QStringLiteral("Move highlight"));
        }
    }
    m_start += delta;
    m_end += delta;
    timesChanged();
    // Event times are on the same clock as the highlight, so they shift along; events without a
    // time stay as they are.
    for (const auto& event : m_events) {
        if (event->time())
            event->setTime(*event->time() + delta);
    }
}

void Highlight::setStart(double time)
{
    // Registered before the store, so that `previous` captures the old start. The value is not
    // checked against the end or the neighbours.
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(this, [self, previous = m_start] { self->setStart(previous); });
            manager->setActionName(QStringLiteral("Change start"));
        }
    }
    m_start = time;
    timesChanged();
}

void Highlight::setEnd(double time)
{
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            manager->registerUndo(this, [self, previous = m_end] { self->setEnd(previous); });
            manager->setActionName(QStringLiteral("Change end"));
        }
    }
    m_end = time;
    timesChanged();
}

// Stores the wanted times unless they touch a neighbour in the row's list. In that case only the
// bound on that side changes and the other keeps its present value.
void Highlight::clampToNeighbours(double targetStart, double targetEnd)
{
    std::shared_ptr<Highlight> previous;
    std::shared_ptr<Highlight> next;
    if (auto owner = m_row.lock()) {
        const auto& highlights = owner->highlights();
        // Found by its present times, so neither may change before this point. If there is no
        // match both neighbours stay null and the targets are stored unchecked.
        const auto match = std::find_if(highlights.begin(), highlights.end(),
            [this](const auto& candidate) { return candidate->m_start == m_start && candidate->m_end == m_end; });
        if (match != highlights.end()) {
            if (match != highlights.begin())
                previous = *(match - 1);
            if (match + 1 != highlights.end())
                next = *(match + 1);
        }
    }
    // The previous neighbour is asked first. With it ending at 10, a highlight at 12 to 20 and a
    // target of 9 to 22 give 10.001 to 20.
    if (previous && targetStart <= previous->m_end) {
        m_start = previous->m_end + neighbourGap;
    } else if (next && next->m_start <= targetEnd) {
        m_end = next->m_start - neighbourGap;
    } else {
        m_start = targetStart;
        m_end = targetEnd;
    }
    // A start beyond the end is pulled back to it: 15 to 12 becomes 12 to 12, so the length never
    // falls below zero.
    m_start = std::min(m_start, m_end);
    m_end = std::max(m_end, m_start);
    timesChanged();
}

// Positive offsets widen the highlight on their side, negative ones narrow it: 10 to 20 with
// offsets 1 and 2 asks for 9 to 22.
void Highlight::growShrink(double startOffset, double endOffset)
{
    markTimelineChanged();
    // 10 to 12 with both offsets at -1.5 would give 11.5 to 10.5, so it is removed. With -1 both
    // ends meet at 11, and it stays with no length.
    if (m_start - startOffset > m_end + endOffset) {
        // Turned inside out: it leaves the row, which records that step itself.
        auto owner = m_row.lock();
        auto self = weak_from_this().lock();
        if (owner && self)
            owner->removeHighlight(self);
        return;
    }
    const double capturedStart = m_start;
    const double capturedEnd = m_end;
    // Taken before the times change, as report needs the old state.
    auto before = tellsCompanions() ? duplicate() : nullptr;
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            // Undo puts the old times back and then calls growShrink with the same offsets just to
            // register the redo. The redo starts from those old times as well and applies the
            // offsets to them.
            manager->registerUndo(this, [self, capturedStart, capturedEnd, startOffset, endOffset] {
                self->storeStart(capturedStart);
                self->storeEnd(capturedEnd);
                self->growShrink(startOffset, endOffset);
            });
            manager->setActionName(localized("grow/shrink highlights", "grow/shrink highlights"));
        }
    }
    // During an undo the old times are already back; applying the offsets here would redo the step
    // at once.
    if (!isUndoing())
        clampToNeighbours(m_start - startOffset, m_end + endOffset);
    timesChanged();
    report(before);
}

// Sets both bounds in one undoable step, held off the neighbours by clampToNeighbours.
void Highlight::setStartAndEnd(double start, double end)
{
    markTimelineChanged();
    const double capturedStart = m_start;
    const double capturedEnd = m_end;
    auto before = tellsCompanions() ? duplicate() : nullptr;
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            // The captured pair goes through this same method, so undoing registers the times it
            // replaces as the redo.
            manager->registerUndo(
                this, [self, capturedStart, capturedEnd] { self->setStartAndEnd(capturedStart, capturedEnd); });
            manager->setActionName(localized("change start and end time", "Change highlight start/end"));
        }
    }
    clampToNeighbours(start, end);
    report(before);
}

// Closes a change whose new times are already stored, such as a series of small steps, and makes
// it one undo entry. The old pair holds the times at the last close.
void Highlight::setStartEnd()
{
    // No difference means no undo entry and no report, so calling it twice is harmless.
    if (oldStart == m_start && oldEnd == m_end)
        return;
    markTimelineChanged();
    std::shared_ptr<Highlight> before;
    if (tellsCompanions()) {
        before = duplicate();
        // The duplicate carries the new times, so the old pair is written over them to show the
        // state before the change.
        before->m_start = oldStart;
        before->m_end = oldEnd;
    }
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            // Closing 10 to 20 as 12 to 22 registers 10 and 20. Undo stores those, and setStartEnd
            // then finds 12 and 22 in the old pair and registers them for the redo.
            manager->registerUndo(this, [self, previousStart = oldStart, previousEnd = oldEnd] {
                self->storeStart(previousStart);
                self->storeEnd(previousEnd);
                self->setStartEnd();
            });
            manager->setActionName(localized("change highlight", "Change highlight start/end"));
        }
    }
    // Moves the reference on only after the undo entry and `before` have taken the old values from
    // it.
    oldStart = m_start;
    oldEnd = m_end;
    timesChanged();
    report(before);
}

void Highlight::editComment(const std::optional<QString>& comment)
{
    auto before = tellsCompanions() ? duplicate() : nullptr;
    if (UndoManager* manager = undoManager()) {
        if (auto self = weak_from_this().lock()) {
            // Captures the comment before it is replaced; running the undo registers the newer
            // text in the same way.
            manager->registerUndo(this, [self, previous = m_comment] { self->editComment(previous); });
            manager->setActionName(localized("edit comment", "Edit comment"));
        }
    }
    // An empty text is stored as no comment, so m_comment never holds an empty string after an
    // edit and the dictionary leaves the key out.
    if (comment && !comment->isEmpty())
        m_comment = comment;
    else
        m_comment.reset();
    touch();
    report(before);
}
