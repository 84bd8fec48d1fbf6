#pragma once

#include "services/ReadWriteLock.h"
#include "timeline/TimelineChange.h"
#include "timeline/TimelineRevision.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Highlight;
class Timeline;
class TimelineHost;
class UndoManager;
class RowEditRecord;

// Flags of Row::addHighlight.
struct RowAddOptions {
    // Remote clients are not told of the new highlight.
    bool quiet = false;
    // No undo and no folding: the copy goes in as it is (files and imports whose highlights may overlap).
    bool plain = false;
    // False moves the new start past the row's highlights that overlap it.
    bool allowOverlap = true;
    // The new highlight goes in and takes in the row's highlights that lie inside it, rather than being dropped for
    // the first of them: the row then covers its whole span.
    bool keepsSpan = false;
};

// Flags of Row::removeHighlight.
struct RowRemoveOptions {
    // Remote clients are not told of the removal.
    bool quiet = false;
};

// One line of a timeline: the highlights made with one highlight button, its colour and display flags.
//
// Contract:
// - `highlights` is kept sorted by start (equal starts keep their order) by every insertion; a new highlight goes in
//   by binary search, the row is never re-sorted whole. Every highlight in it has its `row` set to this row. Code
//   that changes highlight times or the list from outside calls highlightTimesChanged() (or goes through
//   mutableHighlights()), so that the next insertion sorts and cleans up the whole row.
// - Insertion, removal, the colour and the row-wide merge and split are undoable through the undo manager of the
//   document reached through `timeline` (weak) and the timeline's `document` (weak); without either the edit still
//   happens and nothing is recorded, announced or notified.
// - Undo of an insertion or removal gives back the very highlight objects that were there, whole (still frames,
//   drawings, layouts, identifiers), with the times, comments and events they had; redo does the edit again.
// - Still-frame files of a removed highlight stay on disk while its removal can be undone.
// - `readWriteLock` guards `highlights` during insertions and the row-wide merge and split. It is not re-entrant: the
//   overlap rules and `removeHighlight` run inside its write and never take it.
// - `revision` is at least that of the latest write of any highlight naming this row and of the latest list change
//   made through `mutableHighlights`, `setHighlights` or `highlightTimesChanged` (TimelineRevision): a snapshot that
//   finds it unmoved and the list the same takes the row's copy whole.
class Row : public std::enable_shared_from_this<Row> {
public:
    using HighlightList = std::vector<std::shared_ptr<Highlight>>;

    static std::shared_ptr<Row> create(const QString& name, const QColor& color);
    Row(const QString& name, const QColor& color);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    bool isVisible = true;
    bool selected = false;
    // The row's event rows are expanded.
    bool open = false;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QColor& color() const { return m_color; }
    // Undoable ("change row colour"); tells remote clients of the row edit.
    void setColor(const QColor& color);
    std::weak_ptr<Timeline> timeline() const { return m_timeline; }
    void setTimeline(const std::weak_ptr<Timeline>& timeline) { m_timeline = timeline; }
    // The owning document through the timeline, or nothing.
    TimelineHost* document() const;
    ReadWriteLock& readWriteLock() const { return *m_readWriteLock; }

    const HighlightList& highlights() const { return m_highlights; }
    // Direct access for bulk readers and writers that keep the `row` links themselves; the next insertion then
    // checks the whole row again.
    HighlightList& mutableHighlights()
    {
        highlightTimesChanged();
        return m_highlights;
    }
    void setHighlights(HighlightList highlights)
    {
        m_highlights = std::move(highlights);
        highlightTimesChanged();
    }
    // To be called after changing the times of highlights of the row from outside (drags, moves, resizes): the
    // row knows its order and its overlaps only from its own edits, and goes through the whole row once more.
    void highlightTimesChanged()
    {
        m_knownSorted = false;
        m_knownClean = false;
        ++m_layoutGeneration;
        raiseRevision(TimelineRevision::next());
    }
    // Counts the changes of the list or its times made from outside (highlightTimesChanged): views that index the
    // row by time make their index again when it moves.
    std::uint64_t layoutGeneration() const { return m_layoutGeneration; }
    bool contains(const Highlight* highlight) const;
    std::uint64_t revision() const { return m_revision.load(std::memory_order_relaxed); }
    // Any thread (a highlight's write raises its row's).
    void raiseRevision(std::uint64_t revision) { TimelineRevision::raise(m_revision, revision); }

    // Drawing caches, recomputed from `color`.
    const QColor& colorCache() const { return m_colorCache; }
    const QColor& colorDarkerCache() const { return m_colorDarkerCache; }
    const QColor& textColorCache() const { return m_textColorCache; }
    const QColor& textColorDarkerCache() const { return m_textColorDarkerCache; }
    void updateColorCaches();

    // Inserts a copy of `highlight` made for this row, folded into the row's highlights by the overlap rules unless
    // `plain`. Returns the row's highlight that now stands for the given one, or nothing while undoing. Any thread;
    // only the change of the list runs under the lock, undo is recorded on the main thread only and the rest
    // (changed mark, subscriptions, remote clients) is handed to it. Undo: "add highlight".
    std::shared_ptr<Highlight> addHighlight(const std::shared_ptr<Highlight>& highlight, RowAddOptions options = {});
    // Removes the one highlight whose start and end both lie within 0.05 s of the two times (either order), the
    // closest when several do (the first of equally close ones). Undo: "remove highlight". Takes no lock.
    void removeHighlight(double time1, double time2, RowRemoveOptions options = {});
    // Removes exactly this highlight when it is in the row. Undo: "remove highlight". Takes no lock.
    void removeHighlight(const std::shared_ptr<Highlight>& highlight, RowRemoveOptions options = {});

    // Overlap rules; they run inside the caller's write of the lock and take none themselves.
    // The highlights of the row whose row has the same name as p's (both missing counts as the same).
    HighlightList highlightsSharingRow(const Highlight& p) const;
    // Folds p into the first other highlight with exactly the same times; true when one took it in.
    bool mergeIntoDuplicate(const std::shared_ptr<Highlight>& p);
    // Widens the first other highlight that overlaps p without enclosing it, and gives it p's events and comment.
    std::shared_ptr<Highlight> mergeIntoOverlapping(const std::shared_ptr<Highlight>& p, bool quiet);
    // p takes in the events and comment of the highlights lying inside it; with `removing` they leave the row.
    bool absorbContained(const std::shared_ptr<Highlight>& p, bool removing);
    // absorbContained (removing) and then mergeIntoOverlapping for every highlight of the row. In a row sorted by
    // start only runs of touching highlights are gone through, so a long clean row costs one pass.
    void cleanUpHighlights();

    // Runs `edit` as one undo step named `actionName`: the very highlights of the row, with their times, comments
    // and events, come back on undo, and `edit` itself registers nothing. Inside it the overlap rules and
    // removeHighlight take their highlights out as part of the step. The caller holds the row's write lock.
    void recordedEdit(const QString& actionName, const std::function<void()>& edit);

    // Row-wide, on the user's request. The timeline runs the query as a read and merge and split as writes.
    bool hasOverlappingHighlights() const;
    // Undo: "merge overlapping highlights"; registers nothing when nothing overlapped.
    void mergeOverlapping();
    // Undo: "split overlapping highlights", with the "Change start"/"Change end" actions of the highlights.
    void splitOverlapping();

    bool hasVisibleEvents() const;
    // Distinct names of the visible untimed (timed) events, in the localized standard order.
    QStringList eventNames() const;
    QStringList timedEventNames() const;
    // Visible highlights holding a visible event of that name, once per such event.
    HighlightList highlightsWithEvent(const QString& name) const;
    HighlightList highlightsWithTimedEvent(const QString& name) const;
    // Selects every untimed (timed) event of that name; never clears a selection.
    void selectEvents(const QString& name);
    void selectTimedEvents(const QString& name);

    // --- the commands of the row's menu in the row titles (RowCommands.cpp). Questions are sheets on the
    // project's window; each answer looks the row, its timeline and its project up again.
    // Asks for a new name; a name another row of the timeline has is refused ("rename row").
    void changeName();
    // The shared colour panel on the row's colour: every colour picked recolours the row, one undo step each.
    void chooseColor(bool bringToFront);
    // The same, but every colour picked recolours all selected rows of the timeline.
    void changeColorMulti();
    // Asks for the name and colour of a copy holding copies of all the row's highlights; playback pauses meanwhile.
    void duplicate();
    void removeFromTimeline();
    // Every selected row of the timeline, as one step "remove selected rows".
    void removeSelectedRows();

private:
    friend class RowEditRecord;

    UndoManager* undoManager() const;
    void markTimelineChanged() const;
    // Tells the timeline's change observers of an edit of this row (the row is filled in).
    void announce(TimelineChange change) const;
    void notifySubscriptions() const;
    std::shared_ptr<Highlight> foldIn(const std::shared_ptr<Highlight>& copy, bool& skip, bool keepsSpan);
    void insertSorted(const std::shared_ptr<Highlight>& highlight);
    std::shared_ptr<Highlight> duplicateOf(const Highlight& p) const;
    HighlightList containedIn(const Highlight& p) const;
    std::shared_ptr<Highlight> findByTimes(double time1, double time2) const;
    void removeForRule(const std::shared_ptr<Highlight>& meant);
    void remember(const std::shared_ptr<Highlight>& highlight);
    void replay(const std::shared_ptr<RowEditRecord>& record, bool backwards);
    void registerReplay(const std::shared_ptr<RowEditRecord>& record, bool backwards);

    QString m_name;
    QColor m_color;
    std::unique_ptr<ReadWriteLock> m_readWriteLock;
    HighlightList m_highlights;
    std::weak_ptr<Timeline> m_timeline;
    QColor m_colorCache;
    QColor m_colorDarkerCache;
    QColor m_textColorCache;
    QColor m_textColorDarkerCache;
    // The edit being recorded while an undoable insertion runs its rules.
    RowEditRecord* m_recording = nullptr;
    // While set, the overlap rules look only at these highlights: the ones that can touch the one at hand.
    HighlightList* m_ruleScope = nullptr;
    // What the row's own edits have established of `highlights`: sorted by start, and free of the overlaps the
    // insertion rules fold. Lets an insertion look at the new highlight's neighbourhood only.
    bool m_knownSorted = true;
    bool m_knownClean = true;
    std::uint64_t m_layoutGeneration = 0;
    std::atomic<std::uint64_t> m_revision { TimelineRevision::next() };
};
