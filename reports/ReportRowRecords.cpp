#include "reports/ReportRowRecords.h"

#include "reports/ReportProject.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRevision.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace {

std::atomic<std::uint64_t> made { 0 };

// A timeline highlight takes its row's name and colour, read once per row; its events go at the end of `events`,
// where the record is pointed at them once the row's list is complete.
ReportHighlightRecord timelineRecord(const std::shared_ptr<Highlight>& highlight, const Row& row,
    std::vector<ReportHighlightRecord::Event>& events)
{
    for (const auto& event : highlight->events())
        events.push_back({ event->name(), event->time(), event->name() });
    return { highlight, HighlightProtocol::Kind::highlight, highlight->start(), highlight->end(), row.name(),
        row.color(), {}, 0, highlight.get() };
}

// The project's own event names stay beside their placeholder forms. The placeholder forms of a row's names are
// made once per name: `name` is the row's (a wrapped highlight is named after its row), `eventNames` keeps the
// events' as they come.
ReportHighlightRecord wrappedRecord(std::shared_ptr<HighlightProtocol> wrapped, const ReportHighlightRecord& own,
    const QHash<QString, QString>& variables, const QString& name, QHash<QString, QString>& eventNames,
    std::vector<ReportHighlightRecord::Event>& events)
{
    // The wrapper answers its highlight's times and colour.
    const HighlightProtocol::Kind kind = wrapped ? wrapped->highlightKind() : HighlightProtocol::Kind::other;
    for (const auto& event : own.events) {
        auto placeholder = eventNames.constFind(event.name);
        if (placeholder == eventNames.constEnd())
            placeholder = eventNames.insert(event.name, ReportSourceSnapshot::placeholderName(event.name, variables));
        events.push_back({ *placeholder, event.time, event.name });
    }
    return { std::move(wrapped), kind, own.start, own.end, name, own.color, {}, own.project, own.identity };
}

// Points each record at its part of `events`, `counts[i]` events for `records[i]`, in order.
void pointRecordsAtEvents(std::vector<ReportHighlightRecord>& records,
    const std::vector<ReportHighlightRecord::Event>& events, const std::vector<std::uint32_t>& counts)
{
    std::size_t next = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].events = std::span(events).subspan(next, counts[index]);
        next += counts[index];
    }
}

std::shared_ptr<ReportRowRecords> makeRecords(const Row& row, const ReportProject* project, int projectNumber,
    const QHash<QString, QString>& variables)
{
    auto records = std::make_shared<ReportRowRecords>();
    records->rowName = row.name();
    const auto& highlights = row.highlights();
    std::size_t eventCount = 0;
    std::vector<std::uint32_t> counts;
    counts.reserve(highlights.size());
    for (const auto& highlight : highlights) {
        counts.push_back(std::uint32_t(highlight->events().size()));
        eventCount += counts.back();
    }
    records->own.reserve(highlights.size());
    records->ownEvents.reserve(eventCount);
    for (const auto& highlight : highlights) {
        records->own.push_back(timelineRecord(highlight, row, records->ownEvents));
        records->own.back().project = projectNumber;
    }
    pointRecordsAtEvents(records->own, records->ownEvents, counts);
    if (project) {
        records->wrapped.reserve(highlights.size());
        records->wrappedEvents.reserve(eventCount);
        const QString name = ReportSourceSnapshot::placeholderName(row.name(), variables);
        QHash<QString, QString> eventNames;
        for (std::size_t index = 0; index < highlights.size(); ++index)
            records->wrapped.push_back(wrappedRecord(project->wrap(highlights[index]), records->own[index], variables,
                name, eventNames, records->wrappedEvents));
        pointRecordsAtEvents(records->wrapped, records->wrappedEvents, counts);
    }
    made.fetch_add(records->own.size() + records->wrapped.size(), std::memory_order_relaxed);
    // The vectors are complete: their addresses hold from here on.
    records->ownList.reserve(records->own.size());
    records->wrappedList.reserve(records->wrapped.size());
    for (std::size_t index = 0; index < records->own.size(); ++index) {
        records->ownList.push_back(&records->own[index]);
        if (project) {
            records->own[index].wrapped = &records->wrapped[index];
            records->wrappedList.push_back(&records->wrapped[index]);
        }
    }
    return records;
}

} // namespace

void ReportRowRecordsCache::begin()
{
    // Read before anything is copied: an edit stamped above it comes after this snapshot.
    m_now = TimelineRevision::current();
    TimelineRevision::noteSnapshot(m_now);
    // Events are shared between highlights and edited in place: after such an edit every row is read again.
    m_lastEventEdit = TimelineRevision::lastEventEdit();
    ++m_snapshot;
}

void ReportRowRecordsCache::end(bool someRows)
{
    // A snapshot of some rows keeps the others for the next one that reads them, until their row is gone.
    std::erase_if(m_entries, [this, someRows](const auto& entry) {
        return entry.second.takenBy != m_snapshot && (!someRows || entry.second.row.expired());
    });
}

std::shared_ptr<const ReportRowRecords> ReportRowRecordsCache::row(
    const std::shared_ptr<Row>& row, const ReportProject* project, int projectNumber,
    const QHash<QString, QString>& variables)
{
    Entry& entry = m_entries[Key { row.get(), project }];
    if (entry.takenBy == m_snapshot)
        return entry.records;
    // A companion app's highlights may be going into the row on another thread meanwhile.
    row->readWriteLock().read([&] {
        const bool unchanged = entry.records && m_lastEventEdit <= entry.checkedAt
            && row->revision() <= entry.checkedAt && entry.row.lock() == row && entry.name == row->name()
            && entry.color == row->color() && entry.size == row->highlights().size()
            && entry.projectNumber == projectNumber && entry.variables == variables;
        if (unchanged)
            return;
        entry = Entry { row, row->name(), row->color(), row->highlights().size(), projectNumber, variables,
            makeRecords(*row, project, projectNumber, variables) };
    });
    entry.takenBy = m_snapshot;
    entry.checkedAt = m_now;
    return entry.records;
}

std::uint64_t ReportRowRecordsCache::recordsMade()
{
    return made.load(std::memory_order_relaxed);
}
