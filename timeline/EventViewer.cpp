/*
 * Counts how many highlights of each line carry each event and answers questions about the
 * resulting table. A source is filled line by line and highlight by highlight into flat arrays;
 * build turns event names into column numbers, stores the distinct columns of every highlight and
 * sums them per line and per header. The reading methods go from a row's highlight indexes to
 * those stored columns, so a Row is only meaningful with the model it came from.
 */
#include "timeline/EventViewer.h"

#include "services/CSV.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <algorithm>
#include <limits>
#include <numeric>

// ---------------------------------------------------------------- the source

void EventViewerSource::beginLine(const QString& name, const QColor& color)
{
    lines.push_back(Line { name, color, static_cast<std::uint32_t>(highlights.size()), 0 });
}

// Counts towards the line begun last, so beginLine must have been called before; with no line,
// lines.back() is undefined.
void EventViewerSource::addHighlight(std::shared_ptr<HighlightProtocol> highlight)
{
    highlights.push_back(std::move(highlight));
    ++lines.back().highlightCount;
}

EventViewerSource EventViewerSource::ofTimeline(Timeline& timeline)
{
    EventViewerSource source;
    source.kind = Kind::timeline;
    for (const auto& row : timeline.rows()) {
        if (!row->isVisible)
            continue;
        source.beginLine(row->name(), row->color());
        // Highlights may be added to a row from other threads (companion apps); its lock keeps the list whole.
        row->readWriteLock().read([&] {
            source.highlights.reserve(source.highlights.size() + row->highlights().size());
            for (const auto& highlight : row->highlights()) {
                source.addHighlight(highlight);
                for (const auto& event : highlight->events()) {
                    // A visible timed event gets 1 | 2 = 3, a hidden untimed one 0. A time of 0.0
                    // still counts as timed, since the optional is tested for presence.
                    source.addEvent(
                        event->name(), std::uint8_t((event->time() ? timed : 0) | (event->isVisible ? visible : 0)));
                }
                // Needed for a highlight without events too: build reads eventStart[i + 1] for
                // every highlight, and equal start and end mean none.
                source.endHighlight();
            }
        });
    }
    return source;
}

// ---------------------------------------------------------------- building

std::shared_ptr<EventViewer> EventViewer::build(EventViewerSource source)
{
    auto model = std::make_shared<EventViewer>();
    model->m_kind = source.kind;
    const std::size_t eventCount = source.eventNames.size();
    const std::size_t highlightCount = source.highlights.size();

    // Every distinct name once; one look-up per event.
    QHash<QString, int> ids;
    std::vector<int> eventIds(eventCount);
    // Points into source.eventNames, which must stay unchanged until build returns.
    std::vector<const QString*> names;
    std::vector<int> columnOfId;
    std::vector<int> columnIds;
    for (std::size_t index = 0; index < eventCount; ++index) {
        const QString& name = source.eventNames[index];
        auto found = ids.constFind(name);
        if (found == ids.constEnd()) {
            found = ids.insert(name, static_cast<int>(names.size()));
            names.push_back(&name);
            columnOfId.push_back(-1);
        }
        const int id = found.value();
        eventIds[index] = id;
        const std::uint8_t flags = source.eventFlags[index];
        // Only decides whether the name gets a column. Once one untimed event has made it, timed
        // and hidden events of the same name are counted in it as well. A playlist ignores the
        // visible flag.
        const bool makesColumn = !(flags & EventViewerSource::timed)
            && (source.kind == EventViewerSource::Kind::playlist || (flags & EventViewerSource::visible));
        if (makesColumn && columnOfId[id] < 0) {
            // A placeholder that marks the name as taken, so it enters columnIds once; the real
            // number is set after the sorting, when the order is known.
            columnOfId[id] = 0;
            columnIds.push_back(id);
        }
    }
    if (source.kind == EventViewerSource::Kind::timeline) {
        std::stable_sort(columnIds.begin(), columnIds.end(),
            [&](int a, int b) { return localizedStandardCompare(*names[a], *names[b]) < 0; });
    }
    model->m_headers.reserve(columnIds.size());
    for (std::size_t column = 0; column < columnIds.size(); ++column) {
        columnOfId[columnIds[column]] = static_cast<int>(column);
        model->m_headers.push_back(Header { *names[columnIds[column]], 0 });
        model->m_columnOfName.insert(*names[columnIds[column]], static_cast<int>(column));
    }

    // Each highlight's columns, each once however often it carries the event.
    std::vector<std::uint32_t> seenBy(columnIds.size(), std::numeric_limits<std::uint32_t>::max());
    model->m_columnStart.reserve(highlightCount + 1);
    model->m_hasEvents.resize(highlightCount);
    for (std::uint32_t highlight = 0; highlight < highlightCount; ++highlight) {
        const std::uint32_t first = source.eventStart[highlight];
        const std::uint32_t end = source.eventStart[highlight + 1];
        // Taken from the raw events, so a highlight whose events have no column still counts as
        // having some.
        model->m_hasEvents[highlight] = end > first;
        for (std::uint32_t event = first; event < end; ++event) {
            const int column = columnOfId[eventIds[event]];
            if (column >= 0 && seenBy[column] != highlight) {
                seenBy[column] = highlight;
                model->m_columns.push_back(column);
            }
        }
        model->m_columnStart.push_back(static_cast<std::uint32_t>(model->m_columns.size()));
    }

    // Lines: a timeline's rows as they are; a playlist's items grouped by name and sorted.
    if (source.kind == EventViewerSource::Kind::timeline) {
        model->m_rows.reserve(source.lines.size());
        for (const auto& line : source.lines) {
            Row row { line.name, line.color, {}, {} };
            row.highlightIndexes.resize(line.highlightCount);
            std::iota(row.highlightIndexes.begin(), row.highlightIndexes.end(), line.firstHighlight);
            model->m_rows.push_back(std::move(row));
        }
    } else {
        // Holds positions, not pointers, because m_rows may reallocate while it grows. Items join
        // by exact name, and the line keeps the color of the first. The positions are stale after
        // the sort below, so grouping has to be finished by then.
        QHash<QString, std::size_t> rowOfName;
        for (const auto& line : source.lines) {
            auto found = rowOfName.constFind(line.name);
            if (found == rowOfName.constEnd()) {
                found = rowOfName.insert(line.name, model->m_rows.size());
                model->m_rows.push_back(Row { line.name, line.color, {}, {} });
            }
            auto& indexes = model->m_rows[found.value()].highlightIndexes;
            for (std::uint32_t index = 0; index < line.highlightCount; ++index)
                indexes.push_back(line.firstHighlight + index);
        }
        std::stable_sort(model->m_rows.begin(), model->m_rows.end(),
            [](const Row& a, const Row& b) { return localizedStandardCompare(a.name, b.name) < 0; });
    }

    // Needs the final column numbers and every highlight's column range. As a column occurs once
    // per highlight, each step adds one highlight, not one event.
    for (auto& row : model->m_rows) {
        row.counts.assign(model->m_headers.size(), 0);
        for (const std::uint32_t highlight : row.highlightIndexes) {
            for (std::uint32_t at = model->m_columnStart[highlight]; at < model->m_columnStart[highlight + 1]; ++at)
                ++row.counts[model->m_columns[at]];
        }
        for (std::size_t column = 0; column < row.counts.size(); ++column)
            model->m_headers[column].count += row.counts[column];
    }
    model->m_highlights = std::move(source.highlights);
    return model;
}

// ---------------------------------------------------------------- reading

int EventViewer::Row::eventTotal() const
{
    return std::accumulate(counts.begin(), counts.end(), 0);
}

// For counts 12, 9, 1 and 0 the shades are 1.0, 0.7, 0.1 (raised from -0.1) and 0.0. The empty
// check comes first because max_element would otherwise return an end iterator that must not be
// dereferenced. A column out of range gives a maximum of 0 as well, not the line's own.
std::pair<int, double> EventViewer::Row::opacity(int column) const
{
    if (counts.empty())
        return { 0, 0.0 };
    const int maximum = *std::max_element(counts.begin(), counts.end());
    if (column < 0 || column >= static_cast<int>(counts.size()))
        return { 0, 0.0 };
    const int count = counts[column];
    if (maximum == 0 || count == 0)
        return { maximum, 0.0 };
    return { maximum, std::max(0.1, 1.0 + double(count - maximum) / 10.0) };
}

// The match is exact. A name that occurs only on timed events has no column and gives -1.
int EventViewer::column(const QString& name) const
{
    return m_columnOfName.value(name, -1);
}

// Searches only the highlight's own slice of m_columns; the index must be below the number of
// highlights, since m_columnStart has just one entry more.
bool EventViewer::holds(std::uint32_t highlight, int column) const
{
    const auto first = m_columns.begin() + m_columnStart[highlight];
    const auto end = m_columns.begin() + m_columnStart[highlight + 1];
    return std::find(first, end, column) != end;
}

std::vector<std::shared_ptr<HighlightProtocol>> EventViewer::highlights(const Row& row) const
{
    std::vector<std::shared_ptr<HighlightProtocol>> found;
    found.reserve(row.highlightIndexes.size());
    for (const std::uint32_t index : row.highlightIndexes)
        found.push_back(m_highlights[index]);
    return found;
}

std::vector<std::shared_ptr<HighlightProtocol>> EventViewer::highlights(const Row& row, int column) const
{
    std::vector<std::shared_ptr<HighlightProtocol>> found;
    for (const std::uint32_t index : row.highlightIndexes) {
        if (holds(index, column))
            found.push_back(m_highlights[index]);
    }
    return found;
}

// Uses m_hasEvents instead of the columns, so highlights that carry nothing but timed events are
// found too.
std::vector<std::shared_ptr<HighlightProtocol>> EventViewer::highlightsWithAnyEvent(const Row& row) const
{
    std::vector<std::shared_ptr<HighlightProtocol>> found;
    for (const std::uint32_t index : row.highlightIndexes) {
        if (m_hasEvents[index])
            found.push_back(m_highlights[index]);
    }
    return found;
}

std::vector<std::shared_ptr<HighlightProtocol>> EventViewer::highlights(int column) const
{
    std::vector<std::shared_ptr<HighlightProtocol>> found;
    for (const auto& row : m_rows) {
        auto more = highlights(row, column);
        // The vector is a temporary copy, so its pointers can be moved out without touching the
        // model.
        found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return found;
}

// Every record has headers + 3 cells: two leading ones, one per event and a closing one. With no
// rows the table still has its totals line.
CSV EventViewer::computeTotals() const
{
    // Fixed texts, not translated: other programs read these files.
    QStringList headers { QString(), QStringLiteral("Highlight count") };
    for (const auto& header : m_headers)
        headers.append(header.name);
    headers.append(QStringLiteral("Event total count"));

    QList<QVariantList> data;
    data.reserve(static_cast<qsizetype>(m_rows.size()) + 1);
    for (const auto& row : m_rows) {
        QVariantList line { row.name, row.highlightCount() };
        for (const int count : row.counts)
            line.append(count);
        line.append(row.eventTotal());
        data.append(std::move(line));
    }
    // Blanks fill the name, highlight count and event total cells, which keeps the sums under
    // their own event columns.
    QVariantList totals { QString(), QString() };
    for (const auto& header : m_headers)
        totals.append(header.count);
    totals.append(QString());
    data.append(std::move(totals));
    return CSV(std::move(headers), std::move(data));
}
