#include "reports/ReportTimeline.h"

#include "reports/ReportProject.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

namespace {

using HighlightObjects = std::vector<std::shared_ptr<HighlightProtocol>>;

HighlightObjects objectsOf(const ReportHighlightList& records)
{
    HighlightObjects objects;
    objects.reserve(records.size());
    for (const ReportHighlightRecord* record : records)
        objects.push_back(record->object);
    return objects;
}

// A timeline highlight takes its row's name and colour, read once per row.
ReportHighlightRecord timelineRecord(const std::shared_ptr<Highlight>& highlight, const Row& row)
{
    ReportHighlightRecord record { highlight, HighlightProtocol::Kind::highlight, highlight->start(), highlight->end(),
        row.name(), row.color(), {} };
    record.events.reserve(highlight->events().size());
    for (const auto& event : highlight->events())
        record.events.push_back({ event->name(), event->time() });
    return record;
}

ReportHighlightRecord wrappedRecord(std::shared_ptr<HighlightProtocol> highlight)
{
    ReportHighlightRecord record { highlight, highlight->highlightKind(), highlight->start(), highlight->end(),
        highlight->name(), highlight->color(), {} };
    for (const auto& event : highlight->allEvents())
        record.events.push_back({ event->eventName(), event->eventTime() });
    return record;
}

// The visible rows in display order.
std::vector<std::shared_ptr<Row>> visibleRows(Timeline& timeline)
{
    std::vector<std::shared_ptr<Row>> rows;
    for (const auto& row : timeline.rows()) {
        if (row->isVisible)
            rows.push_back(row);
    }
    return rows;
}

} // namespace

std::vector<std::shared_ptr<HighlightProtocol>> ReportRow::highlights() const
{
    HighlightObjects highlights;
    for (const auto& weak : m_rows) {
        if (const auto row = weak.lock())
            highlights.insert(highlights.end(), row->highlights().begin(), row->highlights().end());
    }
    return highlights;
}

std::shared_ptr<ReportTimeline> ReportTimeline::withTimeline(std::shared_ptr<Timeline> timeline)
{
    if (!timeline)
        return nullptr;
    return std::make_shared<ReportTimeline>(std::move(timeline));
}

std::shared_ptr<ReportTimeline> ReportTimeline::withProjects(std::vector<std::shared_ptr<ReportProject>> projects)
{
    std::shared_ptr<ReportTimeline> source(new ReportTimeline());
    source->m_uuid = QUuid::createUuid();
    source->m_projects = std::move(projects);
    return source;
}

ReportTimeline::ReportTimeline(std::shared_ptr<Timeline> timeline)
    : m_uuid(timeline ? timeline->uuid() : QUuid::createUuid())
    , m_timeline(std::move(timeline))
{
}

std::shared_ptr<const ReportSourceSnapshot> ReportTimeline::snapshot() const
{
    auto snapshot = std::make_shared<ReportSourceSnapshot>();
    if (m_timeline) {
        snapshot->m_kind = ReportSourceSnapshot::Kind::timeline;
        snapshot->m_windowStart = m_timeline->dynamicStartTime();
        snapshot->m_windowEnd = m_timeline->dynamicEndTime();
        ReportSourceSnapshot::Project project;
        for (const auto& row : visibleRows(*m_timeline)) {
            ReportHighlightList rowList;
            rowList.reserve(row->highlights().size());
            for (const auto& highlight : row->highlights()) {
                const ReportHighlightRecord& record = snapshot->m_records.emplace_back(timelineRecord(highlight, *row));
                rowList.push_back(&record);
                snapshot->m_all.push_back(&record);
                if (ReportSourceSnapshot::isInsideWindow(
                        record.start, record.end, snapshot->m_windowStart, snapshot->m_windowEnd))
                    snapshot->m_byTime.push_back(&record);
            }
            if (!project.firstRowByName.contains(row->name()))
                project.firstRowByName.insert(row->name(), std::move(rowList));
        }
        snapshot->m_projects.push_back(std::move(project));
        return snapshot;
    }
    if (!m_projects)
        return snapshot;
    snapshot->m_kind = ReportSourceSnapshot::Kind::multiProject;
    for (const auto& source : *m_projects) {
        const std::shared_ptr<Timeline> timeline = source && source->isEnabled() ? source->loadedTimeline() : nullptr;
        if (!timeline)
            continue;
        ReportSourceSnapshot::Project project { source->variables(), {} };
        const auto from = timeline->dynamicStartTime();
        const auto to = timeline->dynamicEndTime();
        for (const auto& row : visibleRows(*timeline)) {
            ReportHighlightList rowList;
            for (const auto& highlight : row->highlights()) {
                rowList.push_back(&snapshot->m_records.emplace_back(timelineRecord(highlight, *row)));
                const ReportHighlightRecord& wrapped
                    = snapshot->m_records.emplace_back(wrappedRecord(source->wrap(highlight)));
                snapshot->m_all.push_back(&wrapped);
                if (ReportSourceSnapshot::isInsideWindow(highlight->start(), highlight->end(), from, to))
                    snapshot->m_byTime.push_back(&wrapped);
            }
            if (!project.firstRowByName.contains(row->name()))
                project.firstRowByName.insert(row->name(), std::move(rowList));
        }
        snapshot->m_projects.push_back(std::move(project));
    }
    return snapshot;
}

std::vector<std::shared_ptr<HighlightProtocol>> ReportTimeline::allHighlights() const
{
    return objectsOf(snapshot()->allHighlights());
}

std::vector<std::shared_ptr<HighlightProtocol>> ReportTimeline::highlightsByTime() const
{
    return objectsOf(snapshot()->highlightsByTime());
}

std::optional<ReportRow> ReportTimeline::rowNamed(const QString& name) const
{
    ReportRow found;
    if (m_timeline) {
        for (const auto& row : visibleRows(*m_timeline)) {
            if (row->name() == name) {
                found.m_rows.push_back(row);
                return found;
            }
        }
        return std::nullopt;
    }
    if (!m_projects)
        return std::nullopt;
    found.m_name = name;
    for (const auto& source : *m_projects) {
        const std::shared_ptr<Timeline> timeline = source && source->isEnabled() ? source->loadedTimeline() : nullptr;
        if (!timeline)
            continue;
        const QString own = ReportSourceSnapshot::projectName(name, source->variables());
        for (const auto& row : visibleRows(*timeline)) {
            if (row->name() == own) {
                found.m_rows.push_back(row);
                break;
            }
        }
    }
    return found;
}

std::vector<std::shared_ptr<HighlightProtocol>> ReportTimeline::restrictToTimeRange(
    const std::vector<std::shared_ptr<HighlightProtocol>>& highlights) const
{
    if (m_timeline) {
        HighlightObjects inside;
        for (const auto& highlight : highlights) {
            if (!highlight || highlight->highlightKind() != HighlightProtocol::Kind::highlight)
                return {};
            if (ReportSourceSnapshot::isInsideWindow(
                    highlight->start(), highlight->end(), m_timeline->dynamicStartTime(), m_timeline->dynamicEndTime()))
                inside.push_back(highlight);
        }
        return inside;
    }
    return m_projects ? highlights : HighlightObjects();
}

void ReportTimeline::empty()
{
    m_timeline.reset();
    m_projects.reset();
}
