/*
 * Keeps the highlights of one timeline row and folds, merges, splits or removes them where they
 * overlap. An insertion cuts a small window out of the list, runs the rules on it and splices the
 * result back, while a RowEditRecord notes what was touched; undo and redo replay that record.
 * m_recording marks such a running edit and m_ruleScope narrows the rules to one run of touching
 * highlights, so the rule helpers act differently inside and outside them. m_knownSorted and
 * m_knownClean hold what is known of the list's order, which spares a clean row a full scan.
 */
#include "timeline/Row.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "timeline/TimelineHost.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "services/StillFrameFiles.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

// The still frames of a removed highlight whose files may go: not those a playlist item holds too.
void removeUnsharedStillFrameFiles(const StillFramesInAngle& frames, const TimelineHost& document)
{
    // Built as a table of its own, so a layout gets an entry only when at least one of its frames
    // may go; null frames are passed over.
    StillFramesInAngle unshared;
    for (const auto& [layout, list] : frames) {
        for (const auto& frame : list) {
            if (frame && !document.stillFrameIsShared(*frame))
                unshared[layout].push_back(frame);
        }
    }
    removeStillFrameFiles(unshared, document.stillFramesFolder());
}

// Times closer than this name the same highlight.
constexpr double matchTolerance = 0.05;
// A start moved past overlapping highlights keeps this distance from them.
constexpr double overlapGap = 0.01;
// Split highlights end this much before the next one starts.
constexpr double splitGap = 0.001;

using EventList = std::vector<std::shared_ptr<Event>>;

// What the row's rules change of a highlight.
struct HighlightFields {
    double start = 0;
    double end = 0;
    double oldStart = 0;
    double oldEnd = 0;
    std::optional<QString> comment;
    EventList events;
};

// The event list is copied but the event objects are shared: a snapshot brings back which events a
// highlight had, not what was changed inside an event since.
HighlightFields fieldsOf(const Highlight& highlight)
{
    return { highlight.start(), highlight.end(), highlight.oldStart, highlight.oldEnd, highlight.comment(),
        highlight.events() };
}

// Besides the values, this points each event back to the highlight, because the edit may have
// handed the same event object to another one.
void restoreFields(const std::shared_ptr<Highlight>& highlight, const HighlightFields& fields)
{
    highlight->storeStart(fields.start);
    highlight->storeEnd(fields.end);
    highlight->oldStart = fields.oldStart;
    highlight->oldEnd = fields.oldEnd;
    highlight->storeComment(fields.comment);
    highlight->mutableEvents() = fields.events;
    for (const auto& event : fields.events)
        event->highlight = highlight;
}

// A missing comment and an empty one both count as no text, so a merge may fill either.
bool hasText(const std::optional<QString>& comment)
{
    return comment && !comment->isEmpty();
}

// The events of `from` that `to` does not hold yet: the rules hand the same event objects around, and a highlight
// that meets another twice during a clean-up must not list an event twice.
EventList newEvents(const Highlight& to, const EventList& from)
{
    // Events are compared as objects: two with the same name and time are both kept if they are
    // separate objects. Searching `added` as well drops an object that `from` lists twice.
    EventList added;
    const auto& own = to.events();
    for (const auto& event : from) {
        if (std::find(own.begin(), own.end(), event) == own.end()
            && std::find(added.begin(), added.end(), event) == added.end())
            added.push_back(event);
    }
    return added;
}

// Events taken over by another highlight name it as theirs.
void follow(Highlight& to, const EventList& events)
{
    // An event refers to its highlight weakly, so the two do not keep each other alive.
    const auto owner = to.weak_from_this();
    for (const auto& event : events)
        event->highlight = owner;
}

// Through the property, which tells remote clients of the edit.
void appendEventsAnnounced(Highlight& to, const EventList& from)
{
    // setEvents() takes a complete list, so the events already held are copied first and the new
    // ones go behind them.
    EventList events = to.events();
    const EventList added = newEvents(to, from);
    events.insert(events.end(), added.begin(), added.end());
    to.setEvents(std::move(events));
    // Also those it held already: a highlight that passed them on and takes them back names itself again.
    follow(to, from);
}

// Changes the list in place, without the property. A caller that wants the edit known announces it
// itself, as absorbContained() does.
void appendEventsDirectly(Highlight& to, const EventList& from)
{
    const EventList added = newEvents(to, from);
    to.mutableEvents().insert(to.mutableEvents().end(), added.begin(), added.end());
    follow(to, from);
}

// Strictly less, so highlights with equal starts count as equivalent and keep their order in the
// stable sorts and in upper_bound.
bool startsBefore(const std::shared_ptr<Highlight>& a, const std::shared_ptr<Highlight>& b)
{
    return a->start() < b->start();
}

// Takes the list by value: the caller's list keeps its order and can be changed while the sorted
// copy is walked.
Row::HighlightList sortedByStart(Row::HighlightList list)
{
    std::stable_sort(list.begin(), list.end(), startsBefore);
    return list;
}

// Sorted by start with no two highlights touching by the overlap rules: then only the neighbourhood of a new
// highlight can be changed by them.
bool isSortedAndClean(const Row::HighlightList& list)
{
    double previousStart = 0;
    double previousEnd = 0;
    bool first = true;
    for (const auto& highlight : list) {
        const double start = highlight->start();
        const double end = highlight->end();
        if (start > end)
            return false;
        // Touching is allowed, a shared start or end is not: 0 to 5 followed by 5 to 8 is clean,
        // while 0 to 5 followed by 5 to 5 is not, since the second lies within the first.
        if (!first && (start <= previousStart || previousEnd > start || end == previousEnd))
            return false;
        first = false;
        previousStart = start;
        previousEnd = end;
    }
    return true;
}

// The two are kept apart because equal starts or overlaps leave a list sorted but not clean. An
// empty range counts as both.
struct Order {
    bool sorted = true;
    bool clean = true;
};

// The order of list[low, high) and of its meeting with the highlight on each side.
Order localOrder(const Row::HighlightList& list, std::size_t low, std::size_t high)
{
    Order order;
    // The pairs cover both seams of the range. With low 2 and high 4 in a list of six, the pairs
    // are 1-2, 2-3 and 3-4; at low 0 there is no left neighbour, so the pairs begin at index 1.
    const std::size_t first = low > 0 ? low : 1;
    const std::size_t last = std::min(high + 1, list.size());
    for (std::size_t index = low; index < std::min(high, list.size()); ++index) {
        if (list[index]->start() > list[index]->end())
            order.clean = false;
    }
    for (std::size_t index = first; index < last; ++index) {
        const Highlight& a = *list[index - 1];
        const Highlight& b = *list[index];
        if (b.start() < a.start())
            order.sorted = false;
        if (b.start() <= a.start() || a.end() > b.start() || b.end() == a.end())
            order.clean = false;
    }
    return order;
}

// Puts `items` in place of list[low, high), moving the tail of the list once.
void replaceRange(Row::HighlightList& list, std::size_t low, std::size_t high, const Row::HighlightList& items)
{
    // The list is resized first and then overwritten. Putting one item in place of [4, 7) erases 5
    // and 6 and writes to 4.
    const std::size_t oldCount = high - low;
    // Computes the iterator anew at each use, because the insertion below may move the list's
    // storage.
    const auto at = [&](std::size_t index) { return list.begin() + static_cast<std::ptrdiff_t>(index); };
    if (items.size() > oldCount)
        list.insert(at(high), items.size() - oldCount, nullptr);
    else if (items.size() < oldCount)
        list.erase(at(low + items.size()), at(high));
    std::copy(items.begin(), items.end(), at(low));
}

// Runs on the main thread: now when called there, queued otherwise.
void onMain(std::function<void()> work)
{
    // A caller on another thread can't count on the work being done when this returns.
    if (isMainThread())
        work();
    else
        runOnMain(std::move(work));
}

} // namespace

// The change of a row's list and of the highlights in it made by one edit: undo puts back what was there (the same
// objects with the times, comments and events they had), redo does the edit again.
class RowEditRecord {
public:
    // The kind decides which announcement replay() makes afterwards; the restoring is the same for
    // all three.
    enum class Kind { add, remove, merge };

    RowEditRecord(Kind kind, const std::shared_ptr<Row>& row)
        : kind(kind)
        , m_row(row)
    {
        // A document is reached through the timeline, so the timeline is set wherever the batch
        // question is asked. In a change batch m_document stays empty, and the destructor then
        // leaves the files alone.
        const auto timeline = row->timeline().lock();
        if (TimelineHost* document = row->document(); document && !timeline->inChangeBatch())
            m_document = document;
    }

    // Still-frame files of highlights that this edit took out stay while it can be undone; they go when the edit
    // can no longer be undone and the highlight is still out of its row. A closing project keeps them.
    ~RowEditRecord()
    {
        const auto row = m_row.lock();
        if (!row || !m_document || !row->timeline().lock())
            return;
        // removed() compares the two recorded lists and does not know whether the edit was undone
        // since. The contains() test does: after an undo the highlight is back in the row and
        // keeps its files.
        for (const auto& highlight : removed()) {
            if (!highlight->stillFramesInAngle().empty() && !row->contains(highlight.get()))
                removeUnsharedStillFrameFiles(highlight->stillFramesInAngle(), *m_document.get());
        }
    }

    // Must be called before a highlight is changed. The first call counts and later ones are
    // ignored: if 2 to 5 is remembered, widened to 2 to 8 and then to 1 to 8, undo still brings
    // back 2 to 5.
    void remember(const std::shared_ptr<Highlight>& highlight)
    {
        for (const auto& entry : m_touched) {
            if (entry.highlight == highlight)
                return;
        }
        m_touched.push_back({ highlight, fieldsOf(*highlight), {} });
    }

    // Both lists start at the same index of the row, so either can be put in place of the other.
    // Without this call the record holds field changes at most.
    void setSplice(std::size_t index, Row::HighlightList before, Row::HighlightList after)
    {
        m_index = index;
        m_before = std::move(before);
        m_after = std::move(after);
        m_spliced = true;
    }

    // Must come after the last change of an edit that touched highlights, because redo writes
    // these fields back. Without it a redo would set their times to 0. A plain removal touches
    // none and does without it.
    void finish()
    {
        for (auto& entry : m_touched)
            entry.after = fieldsOf(*entry.highlight);
    }

    bool isEmpty() const { return !m_spliced && m_touched.empty(); }

    void setOrderBefore(bool sorted, bool clean) { m_orderBefore = { sorted, clean }; }
    void setOrderAfter(bool sorted, bool clean) { m_orderAfter = { sorted, clean }; }

    // Highlights in the list before the edit and not after it.
    Row::HighlightList removed() const
    {
        // Goes by object, not by times: a highlight the edit merely widened is in both lists and
        // does not count as removed.
        Row::HighlightList result;
        const std::set<const Highlight*> kept = identities(m_after);
        for (const auto& highlight : m_before) {
            if (!kept.count(highlight.get()))
                result.push_back(highlight);
        }
        return result;
    }
    Row::HighlightList added() const
    {
        Row::HighlightList result;
        const std::set<const Highlight*> had = identities(m_before);
        for (const auto& highlight : m_after) {
            if (!had.count(highlight.get()))
                result.push_back(highlight);
        }
        return result;
    }

    void apply(Row& row, bool backwards) const
    {
        // The fields go first, because the loop at the end reads the restored event lists to set
        // the events' owners.
        for (const auto& entry : m_touched)
            restoreFields(entry.highlight, backwards ? entry.before : entry.after);
        // Without a splice no highlight went in or out. A removal that found nothing has no
        // touched highlights either and changes nothing here.
        if (!m_spliced) {
            if (!m_touched.empty())
                row.highlightTimesChanged();
            return;
        }
        const Row::HighlightList& out = backwards ? m_after : m_before;
        const Row::HighlightList& in = backwards ? m_before : m_after;
        auto& list = row.m_highlights;
        // The size is tested before the comparison, so the comparison can't run past the end of
        // the list. It compares the pointers: the same objects must stand at the same place.
        const bool inPlace = m_index + out.size() <= list.size()
            && std::equal(out.begin(), out.end(), list.begin() + static_cast<std::ptrdiff_t>(m_index));
        if (inPlace) {
            replaceRange(list, m_index, m_index + out.size(), in);
            // The recorded flags describe the list as the edit left or found it, so they are taken
            // over only when the splice fits in place.
            const auto& [sorted, clean] = backwards ? m_orderBefore : m_orderAfter;
            row.m_knownSorted = sorted;
            row.m_knownClean = clean;
        } else {
            row.highlightTimesChanged();
            // The row was changed behind the undo manager's back: take out what the edit left, by identity.
            const std::set<const Highlight*> leaving = identities(out);
            std::erase_if(list, [&](const auto& highlight) { return leaving.count(highlight.get()) > 0; });
            // The row may have become shorter than the recorded index, which is then cut to the
            // end of the list.
            const std::size_t at = std::min(m_index, list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), in.begin(), in.end());
        }
        // Highlights coming in belong to this row again and take their events back, since a shared
        // event may still name the highlight that had taken it over.
        const auto self = row.shared_from_this();
        for (const auto& highlight : in) {
            highlight->setRow(self);
            for (const auto& event : highlight->events())
                event->highlight = highlight;
        }
    }

    const Kind kind;
    QString actionName;
    bool quiet = false;

private:
    struct Touched {
        std::shared_ptr<Highlight> highlight;
        HighlightFields before;
        HighlightFields after;
    };

    static std::set<const Highlight*> identities(const Row::HighlightList& list)
    {
        std::set<const Highlight*> result;
        for (const auto& highlight : list)
            result.insert(highlight.get());
        return result;
    }

    // Weak, so that the record does not hold the row itself and the destructor can notice that it
    // is gone.
    std::weak_ptr<Row> m_row;
    WeakHost<TimelineHost> m_document;
    std::vector<Touched> m_touched;
    std::size_t m_index = 0;
    Row::HighlightList m_before;
    Row::HighlightList m_after;
    bool m_spliced = false;
    // What the row knew of its order before and after the edit; unknown unless set.
    std::pair<bool, bool> m_orderBefore { false, false };
    std::pair<bool, bool> m_orderAfter { false, false };
};

std::shared_ptr<Row> Row::create(const QString& name, const QColor& color)
{
    return std::make_shared<Row>(name, color);
}

Row::Row(const QString& name, const QColor& color)
    : m_name(name)
    , m_color(color)
    , m_readWriteLock(std::make_unique<ReadWriteLock>(QStringLiteral("TimelineRow")))
    , m_colorCache(Qt::black)
    , m_colorDarkerCache(Qt::black)
    , m_textColorCache(Qt::white)
    , m_textColorDarkerCache(Qt::white)
{
    // The colours in the initialiser list are placeholders; this fills all four caches from
    // m_color.
    updateColorCaches();
}

Row::~Row() = default;

// Null once the timeline is gone or while the row belongs to none.
TimelineHost* Row::document() const
{
    const auto timeline = m_timeline.lock();
    return timeline ? timeline->document() : nullptr;
}

// Null without a document. Edits must work in that case too; they just can't be undone.
UndoManager* Row::undoManager() const
{
    TimelineHost* document = this->document();
    return document ? document->undoManager() : nullptr;
}

// Asks for this very object: another highlight with the same times does not count.
bool Row::contains(const Highlight* highlight) const
{
    return std::any_of(m_highlights.begin(), m_highlights.end(),
        [highlight](const auto& candidate) { return candidate.get() == highlight; });
}

// The change is empty but for this row, which announce() fills in.
void Row::markTimelineChanged() const
{
    announce({});
}

// A row without a timeline announces nothing. The row must be owned by a shared_ptr, since the
// change carries a shared reference to it unless the caller already named one.
void Row::announce(TimelineChange change) const
{
    const auto timeline = m_timeline.lock();
    if (!timeline)
        return;
    if (!change.row)
        change.row = std::const_pointer_cast<Row>(shared_from_this());
    timeline->didChange(std::move(change));
}

void Row::notifySubscriptions() const
{
    if (const auto timeline = m_timeline.lock())
        timeline->notifySubscriptions(*this);
}

void Row::updateColorCaches()
{
    // A colour that is not valid falls back to the appearance's row colour, so the caches get a
    // usable one while m_color keeps what was set.
    QColor color = m_color.isValid() ? m_color.toRgb() : QColor();
    if (!color.isValid())
        color = Appearance::shared().color(QStringLiteral("rowColor"));
    m_colorCache = color;
    m_colorDarkerCache = darker(color, 0.2);
    // Dark backgrounds get white text, those of brightness 0.5 or more black. The darker shade is
    // judged on its own, because a colour just above the limit can fall below it when darkened.
    m_textColorCache = brightness(m_colorCache) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    m_textColorDarkerCache = brightness(m_colorDarkerCache) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

void Row::setColor(const QColor& color)
{
    const QColor previous = m_color;
    if (UndoManager* undoManager = this->undoManager()) {
        // The undo is a call of this method with the former colour, which registers the way back
        // in turn and so provides the redo. The action holds the row, which lives at least as long
        // as the action.
        undoManager->registerUndo(this, [self = shared_from_this(), previous] { self->setColor(previous); });
        undoManager->setActionName(localized("change row colour", "Change row colour"));
    }
    m_color = color;
    updateColorCaches();
    // The name did not change, so it stands in both name fields.
    announce({ .subject = TimelineChange::Subject::rows, .previousName = m_name, .name = m_name, .color = color,
        .tellsCompanions = true });
}

// --- insertion

std::shared_ptr<Highlight> Row::addHighlight(const std::shared_ptr<Highlight>& highlight, RowAddOptions options)
{
    // Begins as the caller's wish for quiet and is also set by foldIn() when the new highlight
    // merges into one already there. In the end it keeps the companions from being told of an
    // addition.
    bool skip = options.quiet;
    const auto self = shared_from_this();

    if (!options.allowOverlap) {
        bool nothingLeft = false;
        m_readWriteLock->read([&] {
            // The end is the later of both times, for a highlight that runs backwards. Overlap is
            // strict, so merely touching ones do not count. Placing 4 to 9 over 2 to 6 moves the
            // start to 6.01; placing 4 to 6 over 2 to 8 would move it to 8.01, past the end. The
            // caller's own object is moved, before it is copied.
            const double end = std::max(highlight->start(), highlight->end());
            std::shared_ptr<Highlight> last;
            for (const auto& x : m_highlights) {
                if (x->end() > highlight->start() && x->start() < end)
                    last = x;
            }
            if (last) {
                highlight->storeStart(std::max(highlight->start(), last->end() + overlapGap));
                // Pushed to or past its own end by a longer highlight, nothing of it is left: like a press without
                // length it makes no highlight.
                nothingLeft = highlight->start() >= highlight->end();
                // The moved times are the highlight's own: a later undo of a drag comes back to them.
                highlight->beginDirectTimeChange();
            }
        });
        // Leaves before anything is recorded or registered, so there is no undo step for a
        // highlight that was not made.
        if (nothingLeft)
            return nullptr;
    }

    std::shared_ptr<RowEditRecord> record;
    // Undo is registered on the main thread only; an insertion from another thread is still
    // recorded but gets no undo step.
    UndoManager* undoManager = isMainThread() ? this->undoManager() : nullptr;
    if (!options.plain) {
        record = std::make_shared<RowEditRecord>(RowEditRecord::Kind::add, self);
        record->actionName = localized("add highlight", "Add highlight");
        if (undoManager && undoManager->isUndoing()) {
            // Someone's undo adds a highlight: its redo adds it again.
            undoManager->registerUndo(this, [self, highlight] {
                self->addHighlight(highlight, { .quiet = true });
                self->announce({ .kind = TimelineChange::Kind::added, .tellsCompanions = true });
            });
            undoManager->setActionName(record->actionName);
            notifySubscriptions();
            markTimelineChanged();
            return nullptr;
        }
        if (undoManager) {
            // The record is still empty here. The undo action shares it, and the insertion below
            // fills it in.
            registerReplay(record, true);
            undoManager->setActionName(record->actionName);
        }
    }

    // The copy goes into the list, not the caller's object, so callers must go on with the
    // returned highlight.
    const auto copy = Highlight::copying(*highlight, self);
    std::shared_ptr<Highlight> result = copy;
    m_readWriteLock->write([&] {
        // A plain insertion passes by the rules, the record and undo; overlaps it creates stay.
        if (options.plain) {
            insertSorted(copy);
            return;
        }
        // Only the neighbourhood of the new highlight can change in a clean row; a row with overlaps (from files
        // and imports) is gone through whole.
        record->setOrderBefore(m_knownSorted, m_knownClean);
        std::size_t low = 0;
        std::size_t high = m_highlights.size();
        // The binary searches need starts and ends that both rise, as they do in a clean row. The
        // window holds what overlaps or touches the copy and one neighbour more on each side. For
        // 0-2, 3-5, 6-8, 9-11, 12-14 and a new 4-7, the searches give 1 and 3, widened to 0 and 4,
        // so the last highlight stays aside.
        const auto chooseWindow = [&] {
            const auto first = std::partition_point(
                m_highlights.begin(), m_highlights.end(), [&](const auto& x) { return x->end() < copy->start(); });
            const auto last = std::partition_point(
                first, m_highlights.end(), [&](const auto& x) { return x->start() <= copy->end(); });
            low = static_cast<std::size_t>(first - m_highlights.begin());
            high = static_cast<std::size_t>(last - m_highlights.begin());
            low = low > 0 ? low - 1 : 0;
            high = std::min(high + 1, m_highlights.size());
        };
        bool wholeRow = true;
        // Even with both flags set, the window is checked again before it is used, since the
        // searches mean little if times in it have changed.
        if (m_knownSorted && m_knownClean) {
            chooseWindow();
            const Order order = localOrder(m_highlights, low, high);
            wholeRow = !order.sorted || !order.clean;
        }
        // Without usable flags one pass over the row decides. If it turns out clean, the small
        // window is still enough.
        if (wholeRow && isSortedAndClean(m_highlights)) {
            chooseWindow();
            wholeRow = false;
        }
        if (wholeRow) {
            low = 0;
            high = m_highlights.size();
        }
        // The rules see the window only; the rest of the row waits aside.
        HighlightList window(m_highlights.begin() + static_cast<std::ptrdiff_t>(low),
            m_highlights.begin() + static_cast<std::ptrdiff_t>(high));
        HighlightList aside;
        // The helpers work on m_highlights, so for the time of the rules that list is the window
        // itself. `window` keeps the state before the edit for the record.
        aside.swap(m_highlights);
        m_highlights = window;
        // From here remember() notes highlights before they change, and removals become part of
        // this edit instead of undo steps of their own.
        m_recording = record.get();
        try {
            result = foldIn(copy, skip, options.keepsSpan);
            cleanUpHighlights();
            if (result == copy && !contains(copy.get())) {
                // Taken in by a highlight around it: that one stands for it now.
                const auto around = std::find_if(m_highlights.begin(), m_highlights.end(),
                    [&](const auto& x) { return x->start() <= copy->start() && x->end() >= copy->end(); });
                if (around != m_highlights.end())
                    result = *around;
            }
        } catch (...) {
            // The list of the whole row must come back, and m_recording must be cleared, or later
            // edits would write into a record that is about to go.
            m_recording = nullptr;
            m_highlights.swap(aside);
            throw;
        }
        m_recording = nullptr;
        // A merge can move a start forward, so the window is sorted again before it goes back
        // between its neighbours.
        std::stable_sort(m_highlights.begin(), m_highlights.end(), startsBefore);
        HighlightList changed;
        changed.swap(m_highlights);
        replaceRange(aside, low, high, changed);
        m_highlights.swap(aside);
        m_knownSorted = true;
        // After a full run the whole row is looked at again. After a window only the window and
        // its two seams are, because the rest was clean before and was not touched.
        if (wholeRow) {
            m_knownClean = isSortedAndClean(m_highlights);
        } else {
            const Order order = localOrder(m_highlights, low, low + changed.size());
            m_knownSorted = order.sorted;
            m_knownClean = order.clean;
        }
        record->setOrderAfter(m_knownSorted, m_knownClean);
        // Moves both lists into the record, so the uses of `changed` have to come before it.
        record->setSplice(low, std::move(window), std::move(changed));
        // After the rules are through, so that redo gets the final times, comments and events.
        record->finish();
    });

    if (m_timeline.expired())
        return result;
    // Told after the write lock is released. From another thread the announcement is queued, so
    // this method may return before it goes out.
    onMain([self, result, skip] {
        self->announce({ .kind = TimelineChange::Kind::added, .highlight = result, .tellsCompanions = !skip });
        self->notifySubscriptions();
    });
    return result;
}

// Tries the cases in turn and returns the highlight that stands for the new one. Exact duplicates
// must come first, because an equal span also passes the tests for overlapping and for contained.
// `skip` is set where the content went into a highlight already in the row.
std::shared_ptr<Highlight> Row::foldIn(const std::shared_ptr<Highlight>& copy, bool& skip, bool keepsSpan)
{
    if (const auto duplicate = duplicateOf(*copy)) {
        mergeIntoDuplicate(copy);
        skip = true;
        return duplicate;
    }
    // The copy does not enter the list here: the highlight already there has been widened and
    // holds its events.
    if (auto widened = mergeIntoOverlapping(copy, true)) {
        skip = true;
        return widened;
    }
    const HighlightList contained = containedIn(*copy);
    // Kept whole, the copy goes in: the clean-up takes the highlights inside it in.
    if (keepsSpan && !contained.empty()) {
        insertSorted(copy);
        return copy;
    }
    if (absorbContained(copy, false)) {
        skip = true;
        return contained.front();
    }
    // Also reached when the copy lies strictly inside a longer highlight, such as 3 to 4 within 2
    // to 6. It goes in for the moment, and the clean-up lets the longer one take it in.
    insertSorted(copy);
    return copy;
}

void Row::insertSorted(const std::shared_ptr<Highlight>& highlight)
{
    // Inside an insertion's rules the list is the small window around the new highlight.
    const bool sorted
        = (!m_recording && m_knownSorted) || std::is_sorted(m_highlights.begin(), m_highlights.end(), startsBefore);
    // Binary search needs a sorted list, so an unsorted one is sorted whole with the new highlight
    // at its end.
    if (!sorted) {
        m_highlights.push_back(highlight);
        std::stable_sort(m_highlights.begin(), m_highlights.end(), startsBefore);
        // During a recorded edit the list may be just the window, whose order says nothing about
        // the row, so the flags are left alone.
        if (!m_recording) {
            m_knownSorted = true;
            m_knownClean = false;
        }
        return;
    }
    // Goes behind highlights with the same start, so those keep their places.
    const auto at = std::upper_bound(m_highlights.begin(), m_highlights.end(), highlight, startsBefore);
    const auto index = static_cast<std::size_t>(at - m_highlights.begin());
    m_highlights.insert(at, highlight);
    if (!m_recording) {
        m_knownSorted = true;
        // Checks the new highlight and its two neighbours. An insertion can't make an unclean row
        // clean, so the flag is only ever lowered here.
        m_knownClean = m_knownClean && localOrder(m_highlights, index, index + 1).clean;
    }
}

// Does nothing outside a recorded edit. The rules call it before they change a highlight, since
// the record keeps the state it sees first.
void Row::remember(const std::shared_ptr<Highlight>& highlight)
{
    if (m_recording)
        m_recording->remember(highlight);
}

// `backwards` is true for an undo and false for a redo. The action holds the row and the record,
// so the removed highlights stay alive while it exists.
void Row::registerReplay(const std::shared_ptr<RowEditRecord>& record, bool backwards)
{
    UndoManager* undoManager = this->undoManager();
    if (!undoManager)
        return;
    undoManager->registerUndo(
        this, [self = shared_from_this(), record, backwards] { self->replay(record, backwards); });
}

// Applies the record in one direction and registers the other, so the same record serves any
// number of undos and redos.
void Row::replay(const std::shared_ptr<RowEditRecord>& record, bool backwards)
{
    m_readWriteLock->write([&] { record->apply(*this, backwards); });
    registerReplay(record, !backwards);
    if (UndoManager* undoManager = this->undoManager())
        undoManager->setActionName(record->actionName);
    notifySubscriptions();

    switch (record->kind) {
    case RowEditRecord::Kind::add:
        announce({ .tellsCompanions = true });
        return;
    // Undoing a removal is announced as an addition, redoing it as a removal. A quiet removal, or
    // one that found nothing, only marks the timeline as changed.
    case RowEditRecord::Kind::remove:
        if (record->quiet || record->removed().empty())
            break;
        for (const auto& highlight : record->removed()) {
            announce({ .kind = backwards ? TimelineChange::Kind::added : TimelineChange::Kind::removed,
                .highlight = highlight, .tellsCompanions = true });
        }
        return;
    case RowEditRecord::Kind::merge:
        break;
    }
    markTimelineChanged();
}

// --- removal

std::shared_ptr<Highlight> Row::findByTimes(double time1, double time2) const
{
    // The times may come in either order.
    const double low = std::min(time1, time2);
    const double high = std::max(time1, time2);
    std::shared_ptr<Highlight> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& x : m_highlights) {
        const double startDistance = std::abs(x->start() - low);
        const double endDistance = std::abs(x->end() - high);
        // Both ends must be closer than the tolerance, and the smallest sum wins. For 10 to 20, a
        // highlight at 10.03 to 20.01 is off by 0.04 and loses to one at 10.01 to 20.01, off by
        // 0.02; one starting at 10.06 is not considered. On a tie the first in the list stays.
        if (startDistance < matchTolerance && endDistance < matchTolerance
            && startDistance + endDistance < bestDistance) {
            best = x;
            bestDistance = startDistance + endDistance;
        }
    }
    return best;
}

// Without a match a null highlight is passed on, for which nothing is taken out of the list.
void Row::removeHighlight(double time1, double time2, RowRemoveOptions options)
{
    removeHighlight(findByTimes(time1, time2), options);
}

void Row::removeHighlight(const std::shared_ptr<Highlight>& highlight, RowRemoveOptions options)
{
    if (m_recording) {
        // Part of the recorded edit that is running.
        if (highlight)
            removeForRule(highlight);
        return;
    }
    markTimelineChanged();
    const auto self = shared_from_this();
    auto record = std::make_shared<RowEditRecord>(RowEditRecord::Kind::remove, self);
    record->actionName = localized("remove highlight", "Remove highlight");
    record->quiet = options.quiet;
    UndoManager* undoManager = this->undoManager();
    if (undoManager && undoManager->isUndoing()) {
        // Someone's undo removes a highlight: nothing to do but keep its redo.
        registerReplay(record, false);
        undoManager->setActionName(record->actionName);
        notifySubscriptions();
        return;
    }
    if (undoManager) {
        // Registered ahead of the removal, as in addHighlight(); the shared record gets its splice
        // below.
        registerReplay(record, true);
        undoManager->setActionName(record->actionName);
    }
    const auto found = std::find(m_highlights.begin(), m_highlights.end(), highlight);
    if (highlight && found != m_highlights.end()) {
        const auto index = static_cast<std::size_t>(found - m_highlights.begin());
        m_highlights.erase(found);
        // One highlight before and none after at this index: undo puts it back exactly there as
        // long as the list around it is unchanged.
        record->setSplice(index, { highlight }, {});
        record->setOrderBefore(m_knownSorted, m_knownClean);
        // Taking one highlight out leaves a sorted list sorted and a clean one clean, so the same
        // flags hold on both sides.
        record->setOrderAfter(m_knownSorted, m_knownClean);
        announce({ .kind = TimelineChange::Kind::removed, .highlight = highlight,
            .tellsCompanions = !options.quiet });
        // With an undo manager the files wait for the record's destructor instead.
        if (!undoManager) {
            // Nothing can bring it back: its still frames go now.
            if (TimelineHost* document = this->document())
                removeUnsharedStillFrameFiles(highlight->stillFramesInAngle(), *document);
        }
    }
    notifySubscriptions();
}

// A highlight taken out by the overlap rules: inside an insertion it is part of that edit's undo, elsewhere an edit
// of its own.
void Row::removeForRule(const std::shared_ptr<Highlight>& meant)
{
    // Taken out of the scope as well, or the rules still to run would meet it again.
    if (m_ruleScope)
        std::erase(*m_ruleScope, meant);
    // A highlight that belongs to another row is removed by that row, with that row's own record
    // and undo.
    const auto owner = meant->row();
    if (owner && owner.get() != this) {
        owner->removeHighlight(meant);
        return;
    }
    if (!m_recording) {
        removeHighlight(meant);
        return;
    }
    const auto found = std::find(m_highlights.begin(), m_highlights.end(), meant);
    // Already gone from the list, so it is not announced as removed a second time.
    if (found == m_highlights.end())
        return;
    m_highlights.erase(found);
    announce({ .kind = TimelineChange::Kind::removed, .highlight = meant, .tellsCompanions = true });
}

// --- overlap rules

Row::HighlightList Row::highlightsSharingRow(const Highlight& p) const
{
    const auto pRow = p.row();
    HighlightList result;
    // Inside the clean-up only the current run is searched. Rows are matched by name, not by
    // object, and two highlights without a row count as sharing one. The result is a copy, so
    // callers can remove highlights while walking it.
    for (const auto& x : m_ruleScope ? *m_ruleScope : m_highlights) {
        const auto xRow = x->row();
        if ((!xRow && !pRow) || (xRow && pRow && xRow->name() == pRow->name()))
            result.push_back(x);
    }
    return result;
}

std::shared_ptr<Highlight> Row::duplicateOf(const Highlight& p) const
{
    // Compares the times exactly and without the tolerance of findByTimes(): 2.00 to 5.00 and 2.01
    // to 5.00 are no duplicates.
    for (const auto& x : highlightsSharingRow(p)) {
        if (x.get() != &p && x->start() == p.start() && x->end() == p.end())
            return x;
    }
    return nullptr;
}

Row::HighlightList Row::containedIn(const Highlight& p) const
{
    HighlightList result;
    // The limits count as inside, so a highlight with exactly the same span is contained too; `p`
    // itself is left out.
    for (const auto& x : highlightsSharingRow(p)) {
        if (x.get() != &p && x->start() >= p.start() && x->end() <= p.end())
            result.push_back(x);
    }
    return result;
}

bool Row::mergeIntoDuplicate(const std::shared_ptr<Highlight>& p)
{
    // A running recorded edit settles the order flags at its own end; outside one the row has to
    // be told here that times may change.
    if (!m_recording)
        highlightTimesChanged();
    const auto x = duplicateOf(*p);
    if (!x)
        return false;
    remember(x);
    appendEventsAnnounced(*x, p->events());
    if (!x->comment() && p->comment())
        x->storeComment(p->comment());
    return true;
}

std::shared_ptr<Highlight> Row::mergeIntoOverlapping(const std::shared_ptr<Highlight>& p, bool quiet)
{
    if (!m_recording)
        highlightTimesChanged();
    std::shared_ptr<Highlight> x;
    // Takes the first highlight that overlaps `p` without surrounding it on both sides. With 2 to
    // 6 in the row, 4 to 9 matches and widens it to 2 to 9. A `p` of 3 to 5 does not, being left
    // to absorbContained(), and neither does 6 to 9, which only touches.
    for (const auto& candidate : highlightsSharingRow(*p)) {
        if (candidate != p && candidate->start() < p->end() && candidate->end() > p->start()
            && (candidate->start() >= p->start() || candidate->end() <= p->end())) {
            x = candidate;
            break;
        }
    }
    if (!x)
        return nullptr;
    remember(x);
    const bool tells = !quiet && !m_timeline.expired();
    // The announcement carries the highlight as it was, so the duplicate has to be made before the
    // times move.
    const auto before = tells ? x->duplicate() : nullptr;
    if (x->start() > p->start()) {
        x->storeStart(p->start());
        x->oldStart = p->start();
    }
    if (p->end() > x->end()) {
        x->storeEnd(p->end());
        x->oldEnd = p->end();
    }
    appendEventsAnnounced(*x, p->events());
    if (hasText(p->comment()) && !hasText(x->comment()))
        x->storeComment(p->comment());
    if (tells)
        this->announce({ .highlight = x, .before = before, .tellsCompanions = true });
    // The widened highlight may now have the same span as `p`. Of those with that span the first
    // in list order stays and the others go.
    bool keptFirst = false;
    for (const auto& y : highlightsSharingRow(*p)) {
        if (y->start() != p->start() || y->end() != p->end())
            continue;
        if (!keptFirst) {
            keptFirst = true;
            continue;
        }
        removeForRule(y);
    }
    return x;
}

bool Row::absorbContained(const std::shared_ptr<Highlight>& p, bool removing)
{
    if (!m_recording)
        highlightTimesChanged();
    const HighlightList contained = containedIn(*p);
    // `p` gathers the events of each highlight inside it. Its comment comes from the first of them
    // that has text, and only if it has none of its own.
    for (const auto& x : contained) {
        remember(p);
        appendEventsDirectly(*p, x->events());
        // Goes out through the row of `p`, which need not be this one; a highlight without a row
        // is not announced.
        if (p->remoteDispatchEnabled) {
            if (const auto pRow = p->row())
                pRow->announce({ .highlight = p, .tellsCompanions = true });
        }
        if (hasText(x->comment()) && !hasText(p->comment()))
            p->storeComment(x->comment());
        // Highlights without a row are not removed, though their events and comment have been
        // taken over.
        if (removing && x->row() != nullptr)
            removeForRule(x);
    }
    return !contained.empty();
}

void Row::cleanUpHighlights()
{
    if (!m_recording)
        highlightTimesChanged();
    const auto cleanUp = [this](HighlightList& scope) {
        // Each pass walks a copy, because the rules erase from `scope` while it runs.
        const HighlightList firstPass = scope;
        for (const auto& h : firstPass)
            absorbContained(h, true);
        // Two overlapping highlights are joined in two turns. With A at 2 to 6 and B at 4 to 9,
        // A's turn widens B to 2 to 9. B's turn then widens A to 2 to 9 as well, and since both
        // now have B's span, A stays as the first and B is removed.
        const HighlightList secondPass = scope;
        for (const auto& h : secondPass)
            mergeIntoOverlapping(h, false);
    };
    // Runs can be told apart only in a list sorted by start; otherwise the rules go over the whole
    // list at once.
    if (m_ruleScope || !std::is_sorted(m_highlights.begin(), m_highlights.end(), startsBefore)) {
        HighlightList& scope = m_ruleScope ? *m_ruleScope : m_highlights;
        cleanUp(scope);
        return;
    }
    // The rules join only highlights that overlap or touch, and a merge stays within the span of the ones it
    // joins: each run of touching highlights is cleaned on its own, and a lone highlight has nothing to clean.
    const HighlightList all = m_highlights;
    // `reach` is the furthest end so far, not the end of the last one. In 0-10, 2-3, 9-12, 13-15
    // it goes from 10 to 12, so the first three make one run and 13-15 is left alone. Indices
    // refer to the copy, since m_highlights shrinks along the way.
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = begin + 1;
        double reach = all[begin]->end();
        while (end < all.size() && all[end]->start() <= reach) {
            reach = std::max(reach, all[end]->end());
            ++end;
        }
        if (end - begin > 1) {
            HighlightList scope(all.begin() + static_cast<std::ptrdiff_t>(begin),
                all.begin() + static_cast<std::ptrdiff_t>(end));
            m_ruleScope = &scope;
            try {
                cleanUp(scope);
            } catch (...) {
                // m_ruleScope points to a local list and must be cleared before that list goes, on
                // an exception too.
                m_ruleScope = nullptr;
                throw;
            }
            m_ruleScope = nullptr;
        }
        begin = end;
    }
}

bool Row::hasOverlappingHighlights() const
{
    const HighlightList sorted = sortedByStart(m_highlights);
    // Comparing neighbours is enough once sorted: if a highlight reaches past the start of a later
    // one, it also reaches past the start of the one right after it. Touching does not count.
    for (std::size_t index = 1; index < sorted.size(); ++index) {
        if (sorted[index]->start() < sorted[index - 1]->end())
            return true;
    }
    return false;
}

void Row::mergeOverlapping()
{
    UndoManager* undoManager = this->undoManager();
    // While undoing or redoing, the record puts the merged or separate highlights in place, so
    // merging again would be an edit on top of it.
    if (undoManager && (undoManager->isUndoing() || undoManager->isRedoing()))
        return;
    const auto self = shared_from_this();
    auto record = std::make_shared<RowEditRecord>(RowEditRecord::Kind::merge, self);
    record->actionName = localized("merge overlapping highlights", "Merge overlapping highlights");
    const HighlightList before = m_highlights;
    bool merged = false;
    // Adding events below must not register undo steps of its own: the record covers the whole
    // merge as one step. Registration has to be enabled again before that step is registered.
    if (undoManager)
        undoManager->disableUndoRegistration();
    std::shared_ptr<Highlight> current;
    // Walks a sorted copy, so highlights can be erased from the row on the way. 0-5, 3-8 and 7-9
    // end up as one highlight from 0 to 9, because `current` stays the first one as its end grows.
    for (const auto& b : sortedByStart(m_highlights)) {
        if (current && current->end() > b->start()) {
            record->remember(current);
            // A highlight lying inside `current` must not shorten it.
            if (current->end() <= b->end())
                current->storeEnd(b->end());
            // The events are added anew by name and time here, not handed over as objects as in
            // the other rules.
            for (const auto& event : b->events()) {
                if (event->time())
                    current->addTimedEvent(event->name(), std::nullopt, *event->time());
                else
                    current->addEvent(event->name(), std::nullopt);
            }
            std::erase(m_highlights, b);
            merged = true;
        } else {
            current = b;
        }
    }
    if (undoManager)
        undoManager->enableUndoRegistration();
    // Nothing was changed, so no empty undo step is registered.
    if (!merged)
        return;
    // The splice holds the whole row, as the erased highlights may have stood anywhere in it.
    record->setSplice(0, before, m_highlights);
    // The flags before the edit are read here, before the clean flag is dropped.
    record->setOrderBefore(m_knownSorted, m_knownClean);
    m_knownClean = false;
    record->setOrderAfter(m_knownSorted, m_knownClean);
    record->finish();
    if (undoManager) {
        registerReplay(record, true);
        undoManager->setActionName(record->actionName);
    }
}

void Row::recordedEdit(const QString& actionName, const std::function<void()>& edit)
{
    UndoManager* undoManager = this->undoManager();
    const auto self = shared_from_this();
    auto record = std::make_shared<RowEditRecord>(RowEditRecord::Kind::merge, self);
    record->actionName = actionName;
    const HighlightList before = m_highlights;
    // `edit` may change any highlight of the row, so all of them are remembered up front. Ones it
    // adds are covered by the splice.
    for (const auto& highlight : before)
        record->remember(highlight);
    record->setOrderBefore(m_knownSorted, m_knownClean);
    if (undoManager)
        undoManager->disableUndoRegistration();
    // While this is set, removeHighlight() on this row takes part in the edit instead of making an
    // undo step of its own.
    m_recording = record.get();
    edit();
    m_recording = nullptr;
    if (undoManager)
        undoManager->enableUndoRegistration();
    // Comes before the order is recorded, so the record gets what the row knows once it has been
    // told of the change.
    highlightTimesChanged();
    record->setSplice(0, before, m_highlights);
    record->setOrderAfter(m_knownSorted, m_knownClean);
    record->finish();
    markTimelineChanged();
    if (undoManager) {
        registerReplay(record, true);
        undoManager->setActionName(actionName);
    }
    notifySubscriptions();
}

void Row::splitOverlapping()
{
    UndoManager* undoManager = this->undoManager();
    // During an undo or redo no times are changed here; only the registration at the end runs.
    if (!undoManager || (!undoManager->isUndoing() && !undoManager->isRedoing())) {
        std::shared_ptr<Highlight> previous;
        for (const auto& current : sortedByStart(m_highlights)) {
            if (previous && previous->end() > current->start()) {
                // With different starts the earlier highlight is cut short: 0 to 5 before 3 to 8
                // becomes 0 to 2.999.
                if (previous->start() != current->start()) {
                    previous->changeEnd(current->start() - splitGap);
                } else {
                    const double groupStart = previous->start();
                    HighlightList group;
                    double largestEnd = -std::numeric_limits<double>::infinity();
                    for (const auto& x : m_highlights) {
                        if (x->start() == groupStart) {
                            group.push_back(x);
                            largestEnd = std::max(largestEnd, x->end());
                        }
                    }
                    // Highlights with the same start share the time up to their latest end, or up
                    // to the next start if that comes sooner. The search takes the first later
                    // start in list order, which is the nearest one in a sorted list.
                    double limit = largestEnd;
                    const auto next = std::find_if(m_highlights.begin(), m_highlights.end(),
                        [groupStart](const auto& x) { return x->start() > groupStart; });
                    if (next != m_highlights.end())
                        limit = std::min(largestEnd, (*next)->start());
                    if (group.size() >= 2) {
                        // Each member gets an equal slice. Three starting at 10, the latest ending
                        // at 20, with the next highlight at 19, have 9 seconds to share: 10 to
                        // 12.999, 13 to 15.999 and 16 to 18.999.
                        const double step = (limit - groupStart) / static_cast<double>(group.size());
                        double time = groupStart;
                        for (const auto& member : group) {
                            member->changeStart(time);
                            time += step;
                            member->changeEnd(time - splitGap);
                        }
                    }
                }
            }
            previous = current;
        }
    }
    highlightTimesChanged();
    if (undoManager) {
        // The method takes no lock itself, so the undo action wraps the call in the write lock.
        undoManager->registerUndo(
            this, [self = shared_from_this()] { self->readWriteLock().write([&] { self->splitOverlapping(); }); });
        undoManager->setActionName(localized("split overlapping highlights", "Split overlapping highlights"));
    }
}

// --- events

bool Row::hasVisibleEvents() const
{
    // Goes by the events' own flag: a visible event counts even when its highlight is hidden.
    for (const auto& highlight : m_highlights) {
        for (const auto& event : highlight->events()) {
            if (event->isVisible)
                return true;
        }
    }
    return false;
}

namespace {

QStringList visibleEventNames(const Row::HighlightList& highlights, bool timed)
{
    QStringList names;
    for (const auto& highlight : highlights) {
        for (const auto& event : highlight->events()) {
            // `timed` picks the events that have a time, or those that have none. Each name is
            // listed once, however many events carry it.
            if (event->isVisible && event->time().has_value() == timed && !names.contains(event->name()))
                names.append(event->name());
        }
    }
    sortLocalizedStandard(names);
    return names;
}

Row::HighlightList highlightsWith(const Row::HighlightList& highlights, const QString& name, bool timed)
{
    Row::HighlightList result;
    for (const auto& highlight : highlights) {
        if (!highlight->isVisible)
            continue;
        // There is no stop after a match: a highlight with two visible events of this name is
        // listed twice.
        for (const auto& event : highlight->events()) {
            if (event->isVisible && event->time().has_value() == timed && event->name() == name)
                result.push_back(highlight);
        }
    }
    return result;
}

void selectNamed(const Row::HighlightList& highlights, const QString& name, bool timed)
{
    // Only sets the mark, hidden events included, and clears none, so several calls add up to one
    // selection.
    for (const auto& highlight : highlights) {
        for (const auto& event : highlight->events()) {
            if (event->time().has_value() == timed && event->name() == name)
                event->selected = true;
        }
    }
}

} // namespace

QStringList Row::eventNames() const
{
    // False asks for the events without a time; the timed variants pass true to the same helpers.
    return visibleEventNames(m_highlights, false);
}

QStringList Row::timedEventNames() const
{
    return visibleEventNames(m_highlights, true);
}

Row::HighlightList Row::highlightsWithEvent(const QString& name) const
{
    return highlightsWith(m_highlights, name, false);
}

Row::HighlightList Row::highlightsWithTimedEvent(const QString& name) const
{
    return highlightsWith(m_highlights, name, true);
}

void Row::selectEvents(const QString& name)
{
    selectNamed(m_highlights, name, false);
}

void Row::selectTimedEvents(const QString& name)
{
    selectNamed(m_highlights, name, true);
}
