#pragma once

#include "timeline/Event.h"
#include "timeline/HighlightDisplayFlag.h"
#include "timeline/HighlightProtocol.h"
#include "timeline/TimelineChange.h"
#include "timeline/TmpEvent.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TimelineHost;
class Row;
class Timeline;
class UndoManager;

// One tagged clip on a row: a time span of the project video with a comment, events and timed events, and per
// angle layout still frames and an animated drawing.
//
// Contract (main thread, except while a file reader fills a timeline that has no document):
// - The row owns its highlights, a highlight its events; `row` and each event's `highlight` are weak. The project is
//   reached through row → timeline → document; when a link is gone the project's part of an operation (undo, save,
//   remote report, refresh) is skipped and the change itself still happens.
// - The undoable edits register their reverse with the document's undo manager and name the action. Undo restores
//   what was there: the event edits put back the very event objects (flags and press identity included), redo puts
//   back the ones the edit left.
// - Storing the still frames updates the pinned layout and saves the document; storing the drawings updates the
//   pinned layout; storing the events (setEvents, modifyEvents) reports the highlight to remote clients. The
//   initialisers, `duplicate` and the `mutable…` / `store…` accessors have no side effects.
// - Every write of what a save holds (times, comment, the event list, annotation tables, pinned layout, row link),
//   the direct stores and the `mutable…` accessors included, takes a new `revision` and raises the row's: the
//   autosave copies again only highlights whose revision moved (TimelineSnapshotCache).
class Highlight : public HighlightProtocol, public std::enable_shared_from_this<Highlight> {
public:
    using EventList = std::vector<std::shared_ptr<Event>>;

    // start is the smaller and end the larger of the two times; the row link is only a reference (the highlight
    // is not added to the row).
    Highlight(const std::shared_ptr<Row>& row, double start, double end,
        std::optional<QUuid> highlightingUUID = std::nullopt);
    ~Highlight() override;
    Highlight(const Highlight&) = delete;
    Highlight& operator=(const Highlight&) = delete;

    // The copy a row stores: times as they are, old times, press UUID, comment, and the same event objects (still
    // naming the source); no annotations, no pinned layout, unselected.
    static std::shared_ptr<Highlight> copying(const Highlight& source, const std::shared_ptr<Row>& row);
    // A free-standing copy (same row reference, no press UUID): comment, new events rebuilt from name and time,
    // the annotation tables copied (their frames and drawings shared), no pinned layout. Reports nothing.
    std::shared_ptr<Highlight> duplicate() const;

    // --- dictionaries
    // {"name", "start", "end", "color", "comment" when present, "events" when there are any}.
    QVariantMap basicDictionary() const;
    // The transfer form for drag and drop: the basic dictionary plus layout, project file, annotations and sport.
    QVariantMap toDictionary() const;
    // Nothing unless "start" and "end" are numbers; reads "comment" and "events" only.
    static std::shared_ptr<Highlight> fromDictionary(const QVariantMap& dictionary, const std::shared_ptr<Row>& row);

    // --- stored state
    std::optional<QUuid> highlightingUUID;
    HighlightDisplayFlag isVisible = true;
    // Start and end as of the last committed change (see setStartEnd).
    double oldStart = 0;
    double oldEnd = 0;
    HighlightDisplayFlag selected = false;
    // Whether event stores are reported; false while an initialiser or duplicate runs.
    bool remoteDispatchEnabled = false;

    double start() const override { return m_start; }
    double end() const override { return m_end; }
    // Direct stores (timeline drags, bulk edits, readers): no undo, no ordering.
    void storeStart(double start)
    {
        m_start = start;
        touch();
    }
    void storeEnd(double end)
    {
        m_end = end;
        touch();
    }
    std::optional<QString> comment() const override { return m_comment; }
    void storeComment(std::optional<QString> comment)
    {
        m_comment = std::move(comment);
        touch();
    }

    std::shared_ptr<Row> row() const { return m_row.lock(); }
    void setRow(const std::weak_ptr<Row>& row);
    // Whether `row` is the row this highlight names (compared without locking either).
    bool namesRow(const std::weak_ptr<const Row>& row) const
    {
        return !m_row.owner_before(row) && !row.owner_before(m_row);
    }
    // The count of the last write of what a save holds; see TimelineRevision.
    std::uint64_t revision() const { return m_revision; }
    std::shared_ptr<Timeline> timeline() const;
    TimelineHost* document() const;

    const EventList& events() const { return m_events; }
    // Stores with the report to remote clients.
    void setEvents(EventList events);
    void modifyEvents(const std::function<void(EventList&)>& change);
    // Silent access for readers and row rules.
    EventList& mutableEvents()
    {
        touch();
        return m_events;
    }

    const std::shared_ptr<AngleLayout>& pinnedAngleLayout() const { return m_angleLayout; }
    void setPinnedAngleLayout(std::shared_ptr<AngleLayout> layout)
    {
        m_angleLayout = std::move(layout);
        touch();
    }

    // --- derived values
    HighlightProtocol::Kind highlightKind() const override { return Kind::highlight; }
    QString rowName() const override;
    QColor color() const override;
    // 1-based place in the row (in start order in the event mode); 0 without row or when not in its list.
    int number() const;
    QString name() const override;
    QString numberedName() const override;
    bool isSelectedInRow() const;
    double durationIncludingStillFrames() const override;
    TimeRange timeRange(bool resizing) const override;
    std::shared_ptr<AngleLayouts> angleLayouts() const override;
    std::shared_ptr<const PlayerTrackingSettings> playerTrackingSettings() const override;
    std::shared_ptr<AngleLayout> angleLayout() const override;
    bool hasAngleAnnotations() const;
    QString debugDescription() const;

    // --- annotations
    const StillFramesInAngle& stillFramesInAngle() const override { return m_stillFramesInAngle; }
    void setStillFramesInAngle(StillFramesInAngle stillFrames) override;
    void modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change) override;
    StillFramesInAngle& mutableStillFramesInAngle()
    {
        touch();
        return m_stillFramesInAngle;
    }
    const std::optional<AnimatedDrawingInAngle>& animatedDrawingInAngle() const override
    {
        return m_animatedDrawingInAngle;
    }
    void setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings) override;
    void modifyAnimatedDrawingInAngle(
        const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change) override;
    std::optional<AnimatedDrawingInAngle>& mutableAnimatedDrawingInAngle()
    {
        touch();
        return m_animatedDrawingInAngle;
    }

    // Pins the effective layout while there are annotations under it, unpins when there are none.
    void updateAngleLayout();
    void selectAngleLayout(const std::shared_ptr<AngleLayout>& layout) override;
    void saveDocument() override;

    // --- undoable edits
    // "Move highlight": start, end and every timed event by delta.
    void move(double delta);
    // "Change start" / "Change end": no clamping, no ordering, old times untouched.
    void setStart(double time);
    void setEnd(double time);
    void changeStart(double time) { setStart(time); }
    void changeEnd(double time) { setEnd(time); }
    // "grow/shrink highlights": positive offsets grow, clamped to the row's neighbours; a highlight that would turn
    // inside out leaves its row instead.
    void growShrink(double startOffset, double endOffset);
    // "change start and end time", clamped to the row's neighbours.
    void setStartAndEnd(double start, double end) override;
    // "change highlight": commits a direct change of start/end made since the last commit.
    void setStartEnd();
    // Takes the present times as the committed ones, before a direct change that setStartEnd will commit: the other
    // time edits leave the old times behind, and an undo must come back to the times the change started from.
    void beginDirectTimeChange()
    {
        oldStart = m_start;
        oldEnd = m_end;
    }
    // "edit comment": an empty text stores no comment.
    void editComment(const std::optional<QString>& comment) override;
    // "add event": line breaks and tabs leave the name; a name already present untimed adds nothing.
    void addEvent(const QString& name, std::optional<QUuid> highlightingUUID = std::nullopt);
    // "add timed event" at `time` (same time base as start).
    void addTimedEvent(const QString& name, std::optional<QUuid> highlightingUUID, double time);
    // "remove event": the first untimed event of that name.
    void removeEvent(const QString& name);
    // "remove timed event": the first timed event of that name at exactly that time.
    void removeTimedEvent(const QString& name, double time);
    // Exactly this event of the highlight ("remove event", or "remove timed event" for a timed one).
    void removeEventObject(const std::shared_ptr<Event>& event);
    // "rename event": this event of the highlight gets the name; undo gives the old one back.
    void renameEvent(const std::shared_ptr<Event>& event, const QString& name);
    // "remove all events": with `includingTimed` false the timed events stay.
    void removeAllEvents(bool includingTimed);
    // The whole list at once, as one undo record named `actionName` that puts the very objects back; the events are
    // re-linked to this highlight.
    void replaceEvents(EventList events, const QString& actionName);
    // Applies the events a button held while this highlight was made, in order, then empties the list.
    void addHeldEvents(std::vector<TmpEvent>& held);

    // --- the clip interface
    std::vector<std::shared_ptr<const EventProtocol>> allEvents() const override;
    void addClipEvent(const QString& name) override;
    void addClipTimedEvent(const QString& name, double relativeTime) override;

private:
    // A new revision, raised into the row's (see revision()).
    void touch();
    void timesChanged();
    UndoManager* undoManager() const;
    bool isUndoing() const;
    void markTimelineChanged() const;
    // Tells the timeline's change observers of an edit of this highlight (row and highlight filled in).
    void announce(TimelineChange change) const;
    // An edit of the times or the comment; `before` is the copy kept for the companion apps, if any.
    void report(const std::shared_ptr<Highlight>& before);
    void reportEventsStored();
    // Whether the companion apps hear of this highlight's edits.
    bool tellsCompanions() const;
    // Registers the step that puts the `before` list back; that step registers the way back to the list it
    // replaced, so undo and redo both restore the very event objects.
    void registerEventsUndo(EventList before, const QString& actionName);
    // One event in or out at a place, undoable with the same object: the single-event edits stay O(1) in the
    // undo record however long the list is.
    void insertEventRecorded(std::shared_ptr<Event> event, std::size_t index, const QString& actionName);
    void eraseEventRecorded(const std::shared_ptr<Event>& event, std::size_t index, const QString& actionName);
    void clampToNeighbours(double targetStart, double targetEnd);

    std::weak_ptr<Row> m_row;
    double m_start = 0;
    double m_end = 0;
    std::optional<QString> m_comment;
    EventList m_events;
    std::shared_ptr<AngleLayout> m_angleLayout;
    std::optional<AnimatedDrawingInAngle> m_animatedDrawingInAngle;
    StillFramesInAngle m_stillFramesInAngle;
    std::uint64_t m_revision = 0;
    // The revision last raised into the row: while no snapshot has read the count since, the row's is larger than
    // any snapshot knows and need not be raised again (one lock of the row link per highlight between saves).
    std::uint64_t m_rowRaisedAt = 0;
};
