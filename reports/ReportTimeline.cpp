/*
 * Reads one live report source (a timeline, a playlist or a set of projects) and answers with a
 * frozen snapshot, highlight lists or name lists. The factories set one kind of source, and the
 * queries try timeline, playlist and projects in that order, falling through to an empty answer.
 * allHighlights and highlightsByTime go through a full snapshot, while rowNamed,
 * restrictToTimeRange and the name lists read the live model directly. Snapshots of timelines and
 * projects share the row cache, which needs begin, then the row reads, then end around each pass.
 */
#include "reports/ReportTimeline.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "reports/ReportProject.h"
#include "reports/ReportRowRecords.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QSet>

#include <algorithm>

namespace {

using HighlightObjects = std::vector<std::shared_ptr<HighlightProtocol>>;

// Order and repeats are kept, and each returned pointer shares ownership, so the result outlives
// the snapshot the records came from.
HighlightObjects objectsOf(const ReportHighlightList& records)
{
    HighlightObjects objects;
    objects.reserve(records.size());
    for (const ReportHighlightRecord* record : records)
        objects.push_back(record->object);
    return objects;
}

// Depth first without headers; all kinds with `everyKind`, else only the highlight items.
std::vector<std::shared_ptr<PlaylistHighlight>> playlistItems(const Playlist& playlist, bool everyKind)
{
    std::vector<std::shared_ptr<PlaylistHighlight>> items;
    flattenPlaylistItems(playlist.highlights(), false, items);
    if (!everyKind)
        std::erase_if(items, [](const auto& item) { return item->type != PlaylistHighlightItemType::Highlight; });
    return items;
}

// Its events go into `events`, which the record points into.
ReportHighlightRecord playlistRecord(
    const std::shared_ptr<PlaylistHighlight>& item, std::vector<ReportHighlightRecord::Event>& events)
{
    events.reserve(item->events().size());
    for (const auto& event : item->events())
        events.push_back({ event->name, event->time, event->name });
    // The span is taken once `events` is filled, so it covers the final buffer. Adding to the
    // vector or destroying it later would leave the record pointing at freed memory.
    return { item, HighlightProtocol::Kind::playlistHighlight, item->start(), item->end(), item->name(),
        item->color(), events, 0, item.get() };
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

// Without duplicates, first occurrence kept.
QStringList distinct(const QStringList& names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            kept.append(name);
        }
    }
    return kept;
}

// By code point of the composed form.
QStringList plainOrder(const QStringList& names)
{
    // Duplicates are dropped by raw text, before composing. A composed "é" and an "e" with a
    // combining accent therefore both stay; they compare equal, and the stable sort leaves them in
    // order of first occurrence.
    QStringList sorted = distinct(names);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
    });
    return sorted;
}

// The projects that take part: enabled, with a loaded timeline.
template <typename Visit>
void forEachContributing(const std::vector<std::shared_ptr<ReportProject>>& projects, Visit visit)
{
    for (const auto& project : projects) {
        // The local pointer holds the timeline for the length of the visit; the visitor gets plain
        // references and must not keep them. A null project entry is skipped like a disabled one.
        const std::shared_ptr<Timeline> timeline
            = project && project->isEnabled() ? project->loadedTimeline() : nullptr;
        if (timeline)
            visit(*project, *timeline);
    }
}

} // namespace

std::vector<std::shared_ptr<HighlightProtocol>> ReportRow::highlights() const
{
    HighlightObjects highlights;
    // Playlist items are matched by their name at the time of this call, so a renamed item joins
    // or leaves the row. All item kinds count here, not just highlights.
    if (const auto playlist = m_playlist.lock()) {
        for (const auto& item : playlistItems(*playlist, true)) {
            if (m_name && item->name() == *m_name)
                highlights.push_back(item);
        }
        return highlights;
    }
    // For projects the rows follow project order, one row's highlights after the other. A row that
    // has been destroyed fails to lock and adds nothing.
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
    // The default constructor is private, which std::make_shared cannot reach, hence the plain
    // new.
    std::shared_ptr<ReportTimeline> source(new ReportTimeline());
    source->m_uuid = QUuid::createUuid();
    source->m_projects = std::move(projects);
    return source;
}

std::shared_ptr<ReportTimeline> ReportTimeline::withPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist)
        return nullptr;
    std::shared_ptr<ReportTimeline> source(new ReportTimeline());
    source->m_uuid = QUuid::createUuid();
    source->m_playlist = playlist;
    // Outlives the weak pointer: rowNamed uses it to answer nothing once the playlist is gone.
    source->m_isPlaylist = true;
    return source;
}

// The uuid is read before the timeline is moved from because m_uuid is declared before m_timeline;
// swapping the members would read a moved-from pointer. A null timeline gives a fresh uuid and an
// empty source.
ReportTimeline::ReportTimeline(std::shared_ptr<Timeline> timeline)
    : m_uuid(timeline ? timeline->uuid() : QUuid::createUuid())
    , m_timeline(std::move(timeline))
{
}

std::shared_ptr<const ReportSourceSnapshot> ReportTimeline::snapshot() const
{
    return snapshot(ReportRowDemand::everyRow());
}

std::shared_ptr<const ReportSourceSnapshot> ReportTimeline::snapshot(const ReportRowDemand& demand) const
{
    auto snapshot = std::make_shared<ReportSourceSnapshot>();
    // The first visible row of each name stands for the name; its list is the row's own. With some rows asked
    // for, only the first visible row of each of their names (in a project's own form) is read, and the rows after
    // the last of them are not looked at.
    const bool someRows = !demand.isEveryRow();
    // Shared by the timeline and project branches, which differ only in the names they look for
    // and in how `recordsOf` obtains a row's records.
    const auto readRows = [someRows](ReportSourceSnapshot::Project& project, Timeline& timeline,
                              const std::vector<QString>& names, const auto& recordsOf) {
        // Counts names, not rows. For the names Goal and Shot and the rows Goal, Pass, Goal, Shot,
        // Corner, the first Goal and Shot are read, the second Goal is skipped, and the loop stops
        // before Corner. This needs `names` without duplicates, or the count would not reach its
        // size.
        std::size_t found = 0;
        for (const auto& row : timeline.rows()) {
            if (someRows && found == names.size())
                break;
            if (!row->isVisible)
                continue;
            const QString& name = row->name();
            if (someRows) {
                // A few names: compared one by one, most rows differ in length already.
                if (std::find(names.begin(), names.end(), name) == names.end() || project.firstRowByName.contains(name))
                    continue;
                ++found;
            }
            std::shared_ptr<const ReportRowRecords> records = recordsOf(row);
            // The map entry points at the list inside the records and shares their ownership, so
            // no list is copied. It has to be made before `records` is moved away below. When
            // every row is read, a later row of the same name still joins `rows` but does not
            // replace the first.
            if (!project.firstRowByName.contains(name))
                project.firstRowByName.insert(
                    name, std::shared_ptr<const ReportHighlightList>(records, &records->ownList));
            project.rows.push_back(std::move(records));
        }
    };
    const std::vector<QString> demanded(demand.names().begin(), demand.names().end());
    if (m_timeline) {
        snapshot->m_kind = ReportSourceSnapshot::Kind::timeline;
        snapshot->m_demand = demand;
        snapshot->m_windowStart = m_timeline->dynamicStartTime();
        snapshot->m_windowEnd = m_timeline->dynamicEndTime();
        ReportSourceSnapshot::Project project;
        project.windowStart = snapshot->m_windowStart;
        project.windowEnd = snapshot->m_windowEnd;
        m_rowRecords->begin();
        readRows(project, *m_timeline, demanded, [this](const auto& row) { return m_rowRecords->row(row); });
        // The flag marks a partial pass: a row that was not read may simply not have been asked
        // for, rather than be gone from the timeline.
        m_rowRecords->end(someRows);
        snapshot->m_projects.push_back(std::move(project));
        return snapshot;
    }
    if (const auto playlist = m_playlist.lock()) {
        // The demand is left at its default of every row, as a playlist is read whole whatever was
        // asked.
        snapshot->m_kind = ReportSourceSnapshot::Kind::playlist;
        ReportSourceSnapshot::Project project;
        QHash<QString, ReportHighlightList> byName;
        for (const auto& item : playlistItems(*playlist, true)) {
            // Both containers are deques, so growing them leaves earlier elements in place. The
            // record pointers collected below and the records' event spans rely on that; a vector
            // would invalidate them.
            const ReportHighlightRecord& record = snapshot->m_records.emplace_back(
                playlistRecord(item, snapshot->m_recordEvents.emplace_back()));
            byName[record.name].push_back(&record);
            // Items of other kinds can be found by name but stay out of the full lists. A playlist
            // has no window, so both lists are the same.
            if (item->type == PlaylistHighlightItemType::Highlight) {
                snapshot->m_all.push_back(&record);
                snapshot->m_byTime.push_back(&record);
            }
        }
        for (auto name = byName.begin(); name != byName.end(); ++name)
            project.firstRowByName.insert(name.key(), std::make_shared<const ReportHighlightList>(std::move(*name)));
        snapshot->m_projects.push_back(std::move(project));
        return snapshot;
    }
    // Reached by an emptied source or one whose playlist is gone; the snapshot keeps its empty
    // kind.
    if (!m_projects)
        return snapshot;
    snapshot->m_kind = ReportSourceSnapshot::Kind::multiProject;
    snapshot->m_demand = demand;
    m_rowRecords->begin();
    // A project keeps its number while the others load or are hidden: the records of its rows made for an earlier
    // snapshot serve again.
    for (const auto& source : *m_projects) {
        const std::shared_ptr<Timeline> timeline = source && source->isEnabled() ? source->loadedTimeline() : nullptr;
        if (!timeline)
            continue;
        // The window goes with the project, since each timeline has its own; the snapshot's own
        // window stays unset here.
        ReportSourceSnapshot::Project project { source->variables(), {}, {}, timeline->dynamicStartTime(),
            timeline->dynamicEndTime() };
        const int number = source->recordNumber();
        // The blocks name a row in placeholder form; the project's own row carries its values.
        std::vector<QString> own;
        for (const QString& name : demanded) {
            QString named = ReportSourceSnapshot::projectName(name, project.variables);
            // Two demanded names can become one: with Team set to Reds, "[Team] goal" and "Reds
            // goal" both give "Reds goal". Keeping one lets the row search stop early.
            if (std::find(own.begin(), own.end(), named) == own.end())
                own.push_back(std::move(named));
        }
        readRows(project, *timeline, own, [&](const auto& row) {
            return m_rowRecords->row(row, source.get(), number, project.variables);
        });
        // Added even when no row matched, so the project still counts as contributing.
        snapshot->m_projects.push_back(std::move(project));
    }
    // One pass spans all projects; ending it inside the loop would treat each project as a pass of
    // its own.
    m_rowRecords->end(someRows);
    return snapshot;
}

std::vector<std::shared_ptr<HighlightProtocol>> ReportTimeline::allHighlights() const
{
    // The temporary snapshot lives until the end of this statement, long enough for the list it
    // returns by reference to be copied into owning pointers.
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
                // The name is left unset for a timeline's row; only playlist and project rows
                // carry one.
                found.m_rows.push_back(row);
                return found;
            }
        }
        return std::nullopt;
    }
    if (m_isPlaylist) {
        if (m_playlist.expired())
            return std::nullopt;
        // The name is not checked against the items, so an unknown name still gives a row, one
        // without highlights.
        found.m_playlist = m_playlist;
        found.m_name = name;
        return found;
    }
    if (!m_projects)
        return std::nullopt;
    found.m_name = name;
    for (const auto& source : *m_projects) {
        const std::shared_ptr<Timeline> timeline = source && source->isEnabled() ? source->loadedTimeline() : nullptr;
        if (!timeline)
            continue;
        // The variables differ per project, so the name is resolved anew for each. A project
        // without a matching row adds nothing, and the result is present even if no project has
        // one.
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
            // A single null or foreign entry empties the whole answer instead of being dropped
            // from it.
            if (!highlight || highlight->highlightKind() != HighlightProtocol::Kind::highlight)
                return {};
            if (ReportSourceSnapshot::isInsideWindow(
                    highlight->start(), highlight->end(), m_timeline->dynamicStartTime(), m_timeline->dynamicEndTime()))
                inside.push_back(highlight);
        }
        return inside;
    }
    // Playlist and project lists come back unchanged, without a window check.
    return m_projects || !m_playlist.expired() ? highlights : HighlightObjects();
}

// Also drops the cached row records, which share ownership of highlight objects. Snapshots already
// handed out keep their own shares and stay readable.
void ReportTimeline::empty()
{
    m_timeline.reset();
    m_playlist.reset();
    m_projects.reset();
    *m_rowRecords = {};
}

QStringList ReportTimeline::highlightNames() const
{
    QStringList names;
    if (m_timeline) {
        for (const auto& row : m_timeline->rows()) {
            if (row->isVisible && !row->highlights().empty())
                names.append(row->name());
        }
    } else if (const auto playlist = m_playlist.lock()) {
        for (const auto& item : playlistItems(*playlist, false))
            names.append(item->name());
    } else if (m_projects) {
        forEachContributing(*m_projects, [&names](const ReportProject& project, Timeline& timeline) {
            const auto variables = project.variables();
            for (const auto& row : timeline.rows()) {
                if (row->isVisible && !row->highlights().empty())
                    names.append(ReportSourceSnapshot::placeholderName(row->name(), variables));
            }
        });
    }
    // Names of different projects can merge here: "Reds goal" and "Blues goal" both read "[Team]
    // goal" once each project's value is replaced, and only one is kept.
    return plainOrder(names);
}

QStringList ReportTimeline::eventNames() const
{
    return eventNamesOf(false);
}

QStringList ReportTimeline::timedEventNames() const
{
    return eventNamesOf(true);
}

QStringList ReportTimeline::eventNamesOf(bool timed) const
{
    if (m_timeline)
        return timed ? m_timeline->timedEventNames() : m_timeline->eventNames();
    QStringList names;
    if (const auto playlist = m_playlist.lock()) {
        for (const auto& item : playlistItems(*playlist, false)) {
            for (const auto& event : item->events()) {
                // What counts is whether a time is set, not its value: an event at 0 seconds is
                // timed.
                if (event->time.has_value() == timed)
                    names.append(event->name);
            }
        }
        return plainOrder(names);
    }
    if (m_projects) {
        forEachContributing(*m_projects, [&names, timed](const ReportProject& project, Timeline& timeline) {
            const auto variables = project.variables();
            for (const QString& name : timed ? timeline.timedEventNames() : timeline.eventNames())
                names.append(ReportSourceSnapshot::placeholderName(name, variables));
        });
    }
    // Not sorted, so that each project's own order survives; a name shared by several projects
    // stays at its first place.
    return distinct(names);
}
