#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CSV;
class HighlightProtocol;
class Timeline;

// What the event viewer counts, copied on the main thread (`ofTimeline`, or the playlist's maker) so that a
// worker can count while the analyst goes on editing: the lines with their highlights and every event's name and
// flags. The highlights are only carried through, never read, off the main thread.
struct EventViewerSource {
    enum class Kind {
        // One line per visible row, in order; columns are the visible untimed event names, sorted.
        timeline,
        // One line per item; items of one name are one line, lines sorted by name; columns are the untimed event
        // names in the order they first occur.
        playlist,
    };
    enum EventFlag : std::uint8_t { timed = 1, visible = 2 };
    struct Line {
        QString name;
        QColor color;
        // Indexes into `highlights`, in line order.
        std::uint32_t firstHighlight = 0;
        std::uint32_t highlightCount = 0;
    };

    Kind kind = Kind::timeline;
    std::vector<Line> lines;
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    // The events of highlight i are eventNames[eventStart[i]] up to eventStart[i + 1].
    std::vector<std::uint32_t> eventStart { 0 };
    std::vector<QString> eventNames;
    std::vector<std::uint8_t> eventFlags;

    // Filling: a line, then its highlights, each followed by its events.
    void beginLine(const QString& name, const QColor& color);
    void addHighlight(std::shared_ptr<HighlightProtocol> highlight);
    void addEvent(const QString& name, std::uint8_t flags)
    {
        eventNames.push_back(name);
        eventFlags.push_back(flags);
    }
    void endHighlight() { eventStart.push_back(static_cast<std::uint32_t>(eventNames.size())); }

    // The visible rows of the timeline (a search hides the others) with all their highlights, each row under its
    // read lock. Main thread.
    static EventViewerSource ofTimeline(Timeline& timeline);
};

// The event viewer's table: one line per row (or playlist name) and one column per event name, each cell the number
// of the line's highlights carrying that event at least once (timed or not), with the totals. Built once from a
// source on any thread, then only read, on the main thread (it holds the highlights).
class EventViewer {
public:
    struct Header {
        QString name;
        // Highlights over all lines that carry the event.
        int count = 0;
    };
    struct Row {
        QString name;
        QColor color;
        // One count per header, in header order.
        std::vector<int> counts;
        // Indexes into the model's highlights.
        std::vector<std::uint32_t> highlightIndexes;

        int highlightCount() const { return static_cast<int>(highlightIndexes.size()); }
        // The sum of the counts.
        int eventTotal() const;
        // The largest count of the line and the cell's shade: 1 for the line's most frequent event, 0.1 less per
        // unit below it, never below 0.1 unless the count is 0 (0.0).
        std::pair<int, double> opacity(int column) const;
    };

    EventViewer() = default;
    static std::shared_ptr<EventViewer> build(EventViewerSource source);

    EventViewerSource::Kind kind() const { return m_kind; }
    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<Header>& headers() const { return m_headers; }
    // The column of an event name, or -1.
    int column(const QString& name) const;

    // The line's highlights, all of them or only those holding an event of the column's name (-1: those holding any
    // event at all), in line order.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(const Row& row) const;
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(const Row& row, int column) const;
    std::vector<std::shared_ptr<HighlightProtocol>> highlightsWithAnyEvent(const Row& row) const;
    // Over all lines in line order.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(int column) const;

    // The table as a CSV record: an empty header, "Highlight count", the event names and "Event total count"; one
    // line per row; a closing line of the column totals.
    CSV computeTotals() const;

private:
    bool holds(std::uint32_t highlight, int column) const;

    EventViewerSource::Kind m_kind = EventViewerSource::Kind::timeline;
    std::vector<Header> m_headers;
    std::vector<Row> m_rows;
    std::vector<std::shared_ptr<HighlightProtocol>> m_highlights;
    // Per highlight, its columns (each once): m_columns[m_columnStart[i]] up to m_columnStart[i + 1].
    std::vector<std::uint32_t> m_columnStart { 0 };
    std::vector<int> m_columns;
    std::vector<std::uint8_t> m_hasEvents;
    QHash<QString, int> m_columnOfName;
};
