#pragma once

#include "reports/ReportRowDemand.h"
#include "timeline/HighlightProtocol.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

struct ReportRowRecords;

// One highlight of a report's data source as a result run reads it: copied on the main thread, read on the
// result queue while the main thread goes on editing the model.
struct ReportHighlightRecord {
    struct Event {
        // A multi-project highlight's event answers to its name in placeholder form ("[Team] goal"), and to
        // `ownName` as the project stored it; the other kinds have one name.
        QString name;
        std::optional<double> time;
        QString ownName;
    };

    // Identity and what the results hand back; only the main thread reads through it.
    std::shared_ptr<HighlightProtocol> object;
    HighlightProtocol::Kind kind = HighlightProtocol::Kind::highlight;
    double start = 0;
    double end = 0;
    QString name;
    QColor color;
    // Held by whoever holds the record (a row's records keep every event of the row in one list).
    std::span<const Event> events;
    // The contributing project of a multi-project source's highlight (its ReportProject::recordNumber), else 0.
    int project = 0;
    // With the kind, what makes two records the same highlight: the timeline highlight or playlist item, for a
    // multi-project highlight the timeline highlight it wraps; null for other kinds, which are the same as nothing.
    const HighlightProtocol* identity = nullptr;
    // A multi-project source's timeline highlight: what its project counts of it.
    const ReportHighlightRecord* wrapped = nullptr;

    double duration() const { return end - start; }
};

using ReportHighlightList = std::vector<const ReportHighlightRecord*>;

// The sum of the highlights' durations in seconds.
double totalDuration(const ReportHighlightList& highlights);

// What a report's data source held when a result was asked for (ReportTimeline::snapshot): its highlights, the
// first row of every name of each contributing project (every item of a name of a playlist) and the report window. Made
// on the main thread, then only read, from any thread; it keeps the model objects it names alive, so the last copy is
// let go on the main thread. A timeline's rows are shared with the snapshots before and after it while they stay
// unchanged (ReportRowRecordsCache), and the lists of every highlight are made only when a run asks for them.
class ReportSourceSnapshot {
public:
    enum class Kind { empty, timeline, playlist, multiProject };

    Kind kind() const { return m_kind; }
    // Every highlight: a timeline's visible rows in order, a playlist's highlight items in flattened order, or
    // each contributing project's after the other.
    const ReportHighlightList& allHighlights() const;
    // The same inside the report window (each project's own window for a multi-project source).
    const ReportHighlightList& highlightsByTime() const;
    // The highlights of the row of that name, unwrapped and without the window: a timeline's first visible row
    // of the name (nothing without one); for a multi-project source the first row of each contributing project
    // named after the name with that project's "[variable]" values put in (a present list, maybe empty); nothing
    // for an empty source.
    std::optional<ReportHighlightList> rowHighlights(const QString& name) const;
    // A timeline's list inside its report window (empty when it holds anything but timeline highlights); a
    // playlist's or a multi-project list as it is; nothing for an empty source.
    ReportHighlightList restrictToTimeRange(ReportHighlightList highlights) const;

    // The highlights inside the report window holding an untimed event of the name: a timeline lists one once per
    // such event, the other kinds once. A multi-project source matches a bracket name in placeholder form and any
    // other name as each project stored it.
    ReportHighlightList highlightsWithEvent(const QString& name) const;
    // The same for timed events, each highlight once.
    ReportHighlightList highlightsWithTimedEvent(const QString& name) const;
    // Those of `highlights` holding an untimed event of the name. On a multi-project source a bracket name is
    // matched in placeholder form on each highlight as its project counts it; timeline highlights of no
    // contributing project and other kinds are dropped then.
    ReportHighlightList filterHighlightsByEvent(const ReportHighlightList& highlights, const QString& name) const;

    // Whether a result run would read the same here as in `other`: the same highlights (by identity and by every
    // field a run reads) in the same lists, rows and window. A multi-project source wraps its highlights anew for
    // each snapshot, so two of them are never the same.
    bool readsAs(const ReportSourceSnapshot& other) const;

    // The rows it holds: every row, or those of some names only (ReportTimeline::snapshot). A run that asked a
    // snapshot of some rows for anything else (every highlight, another row) was answered empty and must be made
    // again on a snapshot of every row: `readBeyondItsRows` tells, from the thread that ran it.
    const ReportRowDemand& demand() const { return m_demand; }
    bool readBeyondItsRows() const { return m_readBeyond.load(std::memory_order_relaxed); }
    // The highlight records of its rows and items, what a run reads at most once per block.
    std::size_t recordCount() const;

    // Contains both "[" and "]".
    static bool isBracketName(const QString& name);
    // Every variable value in `name` replaced by its "[key]", one variable after the other in key order.
    static QString placeholderName(const QString& name, const QHash<QString, QString>& variables);
    // The name a project uses for `name`: every "[token]" replaced by the project's value of that variable, or by
    // the bare token when it has none.
    static QString projectName(const QString& name, const QHash<QString, QString>& variables);
    // Strictly inside: after the start and before the end that are set.
    static bool isInsideWindow(double start, double end, std::optional<double> from, std::optional<double> to);

private:
    friend class ReportTimeline;

    struct Project {
        QHash<QString, QString> variables;
        QHash<QString, std::shared_ptr<const ReportHighlightList>> firstRowByName;
        // A timeline's (or contributing project's) visible rows in order, and its window.
        std::vector<std::shared_ptr<const ReportRowRecords>> rows;
        std::optional<double> windowStart;
        std::optional<double> windowEnd;
    };

    void makeLists() const;
    // False, noting it, when only some rows were read.
    bool holdsEveryRow() const;

    Kind m_kind = Kind::empty;
    ReportRowDemand m_demand = ReportRowDemand::everyRow();
    mutable std::atomic<bool> m_readBeyond { false };
    // A playlist's items, and their events.
    std::deque<ReportHighlightRecord> m_records;
    std::deque<std::vector<ReportHighlightRecord::Event>> m_recordEvents;
    std::vector<Project> m_projects;
    std::optional<double> m_windowStart;
    std::optional<double> m_windowEnd;
    // Made from the rows at the first ask (a playlist's at once).
    mutable std::once_flag m_listsMade;
    mutable ReportHighlightList m_all;
    mutable ReportHighlightList m_byTime;
};
