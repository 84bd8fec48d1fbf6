#pragma once

#include "platform/WeakHost.h"
#include "timeline/EditEvent.h"
#include "timeline/SearchReplaceDelegate.h"
#include "timeline/TimelineChange.h"
#include "timeline/TimelineHost.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Event;
class EventViewerCache;
class GlobalMarker;
class Highlight;
class Row;
class TimelineSearchReplace;
class TimelineSubscription;
class UndoManager;
struct RemoteHighlight;

// One timeline of a project: its rows of highlights, its global markers, the event rows derived from them, the
// selection bookkeeping of the views and the search filter.
//
// Contract (main thread only):
// - The timeline owns its rows and markers; rows and markers point back weakly (`Row::timeline`), the timeline
//   points to its document weakly. Without a document every edit still happens; only undo is skipped.
// - Every edit is announced to the change observers (`didChange`): the project counts it and tells the companion
//   apps, the views redraw. The model asks nobody to refresh.
// - Undoable edits are one operation that does, undoes and redoes: the undo handler calls the same operation
//   with the remembered values, and the operation looks at `UndoManager::isUndoing()` to choose the direction.
// - `rows()` returns every row, hidden ones included; while a search runs it first recomputes the `isVisible`
//   flags of rows, highlights and events. `globalMarkers()` does the same for markers.
// - Row names are compared exactly; look-ups by name take the first match.
class Timeline : public SearchReplaceDelegate, public std::enable_shared_from_this<Timeline> {
public:
    using RowList = std::vector<std::shared_ptr<Row>>;
    using HighlightList = std::vector<std::shared_ptr<Highlight>>;
    using EventList = std::vector<std::shared_ptr<Event>>;
    using MarkerList = std::vector<std::shared_ptr<GlobalMarker>>;
    using SubscriptionList = std::vector<std::shared_ptr<TimelineSubscription>>;

    // A new, empty timeline of `document` (the project that owns it; may be null), with its search engine.
    static std::shared_ptr<Timeline> create(TimelineHost* document);
    ~Timeline() override;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // --- structure
    TimelineHost* document() const;
    const QUuid& uuid() const { return m_uuid; }
    TimelineSearchReplace* searchReplace() const { return m_searchReplace.get(); }
    // Puts another engine in place of the timeline's own (the search across project files); it should have this
    // timeline as its delegate.
    void setSearchReplace(std::unique_ptr<TimelineSearchReplace> searchReplace);

    // Every row in display order; recomputes the visibility flags while a search runs.
    const RowList& rows();
    // The stored list as it is, flags untouched.
    const RowList& storedRows() const { return m_rows; }
    // The latest end of any highlight of any row, hidden ones included; 0 without highlights.
    double latestHighlightEnd() const;
    // Replaces the stored list whole (readers, bulk edits); sets no back link.
    void setRows(RowList rows) { m_rows = std::move(rows); }

    // Every marker in stored order; recomputes their visibility flags while a search runs.
    const MarkerList& globalMarkers();
    const MarkerList& storedGlobalMarkers() const { return m_globalMarkers; }
    void setGlobalMarkers(MarkerList markers) { m_globalMarkers = std::move(markers); }

    // Set by every content edit: the event rows are due for a rebuild. True also announces a change of the
    // timeline's highlights.
    bool changed() const { return m_changed; }
    void setChanged(bool changed);

    // --- the change signal: every edit of rows, highlights, events and markers
    using ChangeObserver = std::function<void(const TimelineChange&)>;
    // Called synchronously on the main thread after each edit (an edit made on another thread is announced on the
    // main thread later); the token removes it.
    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int token);
    // Announces an edit: sets `changed` for highlights and events, and tells the observers in the order they came.
    void didChange(TimelineChange change);
    // While a batch is open (a reader filling the timeline) edits are not announced one by one; the end of the
    // outermost batch announces one summary change, told to the companion apps when `tellsCompanions`.
    void beginChangeBatch();
    void endChangeBatch(bool tellsCompanions);
    // Inside a batch an edit has no side effects on the project's files (no still frames are removed).
    bool inChangeBatch() const { return m_changeBatchDepth > 0; }

    void searchReplaceDidChange(SearchReplace& searchReplace) override;

    // Every highlight of every row, row by row (hidden ones included).
    HighlightList highlightsOfAllRows();

    // --- event rows, selection and event look-ups
    const RowList& eventRows() const { return m_eventRows; }
    // Rebuilds the event rows when `changed` is set and the document (if any) is in the event mode.
    void buildEventRows();
    std::shared_ptr<Row> eventRow(const QString& name) const;
    void selectTimedEvents(const QString& name);
    EventList timedEvents(const QString& name);
    EventList events(const QString& name, const QString& rowName);
    EventList timedEvents(const QString& name, const QString& rowName);
    // Distinct names of the visible untimed (timed) events of the visible rows, in the localized standard order:
    // the event rows of the event mode, in drawing order.
    QStringList eventNames();
    QStringList timedEventNames();
    // Distinct names of the visible rows holding a visible untimed (timed) event of that name, sorted likewise.
    QStringList eventOccurrences(const QString& name);
    QStringList timedEventOccurrences(const QString& name);
    // One entry per matching untimed event, inside the dynamic window when one is set.
    HighlightList highlightsForEvent(const QString& name);
    // Selected visible highlights of visible rows (row selected, highlight selected, or an untimed event
    // selected), event rows not included.
    HighlightList selectedHighlights();
    std::size_t selectedItemCount();
    HighlightList collectSelectedHighlights(bool includingEventRows, bool sorted);

    // --- overlapping highlights of the rows, each row under its lock
    bool hasOverlappingHighlights() const;
    // One undo step over every row ("merge overlapping highlights", "split overlapping highlights").
    void mergeOverlapping();
    void splitOverlapping();

    // --- range selection (Shift-clicks of the views); none records an undo step
    // Selects the marker, or every marker whose time lies between the last selected one's and its own.
    void selectGlobalMarker(const std::shared_ptr<GlobalMarker>& marker);
    // Selects the row, or the rows from the last selected one to it.
    void selectRow(const std::shared_ptr<Row>& row);
    // Selects the highlight, or every highlight lying wholly inside the span from the last selected one to it on
    // the rows between the two (the event rows in the event mode).
    void selectHighlight(const std::shared_ptr<Highlight>& highlight);
    // Selects the highlights of that event row, or of the event rows from the last selected one to it.
    void selectEventRow(const QString& name);
    // Clears every selection flag: rows, events, markers, highlights, event rows. The last selected items stay.
    void deselectAll();

    // --- edits of rows and global markers (undoable)
    // The row of the cleaned name (line breaks and tabs removed) after the call; none for an empty name or
    // while undoing.
    std::shared_ptr<Row> addRow(const QString& name, const QColor& color, bool applySorting);
    // Ordinary callers pass only the name; the other arguments serve its own undo.
    void removeRow(
        const QString& name, std::shared_ptr<Row> row = nullptr, std::size_t index = 0, bool notFound = true);
    // Removes every row whose highlight list is empty, as one undo step.
    void removeEmptyRows();
    // Exactly this row, with its highlights; undo puts the same row back at its place ("remove row").
    void removeRowObject(const std::shared_ptr<Row>& row);
    std::shared_ptr<Row> rowNamed(const QString& name) const;
    void renameRow(const QString& oldName, const QString& newName);
    // Moves the row by hand to `index` of the rows (clamped), as one step "Move row"; the project's order becomes
    // manual. Refused with a warning while a search runs, since the rows shown are not all the rows. False when
    // refused or when the row is not this timeline's. Defined in TimelineRowMove.cpp.
    bool moveRow(const std::shared_ptr<Row>& row, std::size_t index);
    void addGlobalMarker(const QString& name, double time);
    void removeGlobalMarker(const QString& name, double time);
    // "rename global marker"; undo gives the old name back.
    void renameGlobalMarker(const std::shared_ptr<GlobalMarker>& marker, const QString& name);
    // Key "name" or "colour"; undoable ("sorting rows").
    void sortRows(const QString& key, bool ascending);
    // Takes back what one press of a tagging button made: its highlights, else its events and timed events (each
    // removal undoable); defined in TimelineCancelPress.cpp.
    void cancelLastHighlights(const QUuid& highlightingUUID);

    // --- bulk removals (undoable; defined in TimelineBulkEdits.cpp)
    // "clean timeline": every row and every global marker, as one step.
    void removeAll();
    void removeAllRows();
    void removeAllGlobalMarkers();
    // Anything selected: in the event mode (or without a document) on the event rows, else rows, highlights,
    // events and markers.
    bool hasSelection();
    // "remove selected items": the selected rows (when asked), highlights, events and markers, as one step.
    void removeSelected(bool includingRows);
    void removeSelectedHighlights();
    // "edit events", one step: every highlight gets exactly the untimed `events`, in order (new event objects);
    // with exactly one highlight its timed events become `timedEvents`, with several their timed events stay.
    // Undo puts back the very event objects. The document refreshes the timeline once.
    void editEvents(const HighlightList& highlights, const EditEventList& events, const EditEventList& timedEvents);
    // The same for one highlight, inside the caller's step; `single` replaces its timed events too.
    void replaceEvents(const std::shared_ptr<Highlight>& highlight, const EditEventList& events,
        const EditEventList& timedEvents, bool single);

    // --- moving, growing and shrinking (undoable; defined in TimelineMoves.cpp)
    // What a move takes: the selected highlights and the visible selected markers, or, with neither, every highlight
    // and every marker (hidden ones included).
    struct MoveTargets {
        HighlightList highlights;
        MarkerList markers;
    };
    MoveTargets moveTargets();
    // The smallest (at most 0) and largest (at least 0) offset that keep the targets' starts, timed events and
    // markers at or after 0 and their ends at or before `videoEnd` (none: no upper limit). A side already outside
    // allows no move further out.
    std::pair<double, double> moveLimits(std::optional<double> videoEnd);
    // "move highlights", one step: the targets' start, end and timed events, and the markers, by `offset`. Undo puts
    // back the times they had exactly; the project saves and the views check the issues.
    void moveHighlights(double offset);
    // "grow/shrink highlights", one step: start earlier by `startAmount`, end later by `endAmount` (negative shrinks)
    // for the selected highlights, else every highlight; a highlight turned inside out leaves its row, one meeting
    // another of its row is folded into it by the row's rules.
    void growShrinkHighlights(double startAmount, double endAmount);
    // "remove all events", one step: every event of the selected highlights, else of every highlight.
    void removeAllEvents();

    // --- subscriptions
    SubscriptionList& subscriptions() { return m_subscriptions; }
    void setSubscriptions(SubscriptionList subscriptions) { m_subscriptions = std::move(subscriptions); }
    // Notifies every subscription that watches the row's name (used by the row after each change).
    void notifySubscriptions(const Row& row) const;

    // --- highlights from remote clients (validated first; invalid records are logged and dropped)
    std::shared_ptr<Highlight> addRemoteHighlight(const RemoteHighlight& received, bool allowOverlap);
    void addRemoteHighlights(const std::vector<RemoteHighlight>& received);
    void removeRemoteHighlight(const RemoteHighlight& received);

    // --- plain state kept for the views and the file readers
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden) { m_isHidden = hidden; }
    const std::optional<double>& dynamicStartTime() const { return m_dynamicStartTime; }
    void setDynamicStartTime(std::optional<double> time) { m_dynamicStartTime = time; }
    const std::optional<double>& dynamicEndTime() const { return m_dynamicEndTime; }
    void setDynamicEndTime(std::optional<double> time) { m_dynamicEndTime = time; }
    QStringList& openEventRows() { return m_openEventRows; }
    QStringList& openTimedEventRows() { return m_openTimedEventRows; }
    const std::shared_ptr<Row>& lastSelectedRow() const { return m_lastSelectedRow; }
    void setLastSelectedRow(std::shared_ptr<Row> row) { m_lastSelectedRow = std::move(row); }
    const std::shared_ptr<Highlight>& lastSelectedHighlight() const { return m_lastSelectedHighlight; }
    void setLastSelectedHighlight(std::shared_ptr<Highlight> highlight)
    {
        m_lastSelectedHighlight = std::move(highlight);
    }
    const std::shared_ptr<GlobalMarker>& lastSelectedGlobalMarker() const { return m_lastSelectedGlobalMarker; }
    void setLastSelectedGlobalMarker(std::shared_ptr<GlobalMarker> marker)
    {
        m_lastSelectedGlobalMarker = std::move(marker);
    }
    bool hasSelectedHighlights() const { return m_hasSelectedHighlights; }
    void setHasSelectedHighlights(bool has) { m_hasSelectedHighlights = has; }
    const std::optional<QString>& lastSelectedEventRow() const { return m_lastSelectedEventRow; }
    void setLastSelectedEventRow(std::optional<QString> name) { m_lastSelectedEventRow = std::move(name); }
    bool isImporting() const { return m_isImporting; }
    void setImporting(bool importing) { m_isImporting = importing; }

    // The event viewer's counts of this timeline's visible rows, made on first use; every edit and search makes
    // them due again.
    EventViewerCache& eventViewerCache();

private:
    explicit Timeline(TimelineHost* document);

    // Undo registrations go nowhere without a document.
    UndoManager* undoManagerOfDocument() const;

    void applySearchFilter();
    struct MovedTimes;
    // Sets the times of `to` and registers the step back to `from`.
    void setMovedTimes(const std::shared_ptr<const MovedTimes>& to, const std::shared_ptr<const MovedTimes>& from);
    // replaceEvents with lists already cleaned as adding would clean them.
    static void replaceCleanedEvents(
        Highlight& highlight, const EditEventList& events, const EditEventList& timedEvents, bool single);
    void reinsertRowObject(const std::shared_ptr<Row>& row, std::size_t index);
    void removeMarkerObject(const std::shared_ptr<GlobalMarker>& marker);
    void reinsertMarkerObject(const std::shared_ptr<GlobalMarker>& marker, std::size_t index);
    void placeRow(const std::shared_ptr<Row>& row, std::size_t index);
    // One undo step of `change` over every row, each under its write lock.
    void changeOverlappingRows(const QString& actionName, const std::function<void(Row&)>& change);
    void tellSubscriptions(const QString& rowName, long long count) const;
    std::shared_ptr<Highlight> makeRemoteHighlight(const std::shared_ptr<Row>& row, const RemoteHighlight& received);

    SubscriptionList m_subscriptions;
    std::vector<std::pair<int, ChangeObserver>> m_changeObservers;
    int m_nextChangeObserver = 1;
    int m_changeBatchDepth = 0;
    bool m_changedInBatch = false;
    bool m_isHidden = false;
    std::optional<double> m_dynamicStartTime;
    std::optional<double> m_dynamicEndTime;
    std::unique_ptr<TimelineSearchReplace> m_searchReplace;
    QUuid m_uuid;
    RowList m_rows;
    MarkerList m_globalMarkers;
    RowList m_eventRows;
    QStringList m_openEventRows;
    QStringList m_openTimedEventRows;
    bool m_changed = true;
    WeakHost<TimelineHost> m_document;
    std::shared_ptr<Row> m_lastSelectedRow;
    std::shared_ptr<Highlight> m_lastSelectedHighlight;
    std::shared_ptr<GlobalMarker> m_lastSelectedGlobalMarker;
    bool m_hasSelectedHighlights = false;
    std::optional<QString> m_lastSelectedEventRow;
    bool m_isImporting = false;
    std::unique_ptr<EventViewerCache> m_eventViewerCache;
};
