#pragma once

#include "reports/ReportSourceSnapshot.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

class ReportProject;
class Row;
class Timeline;

// What a result run reads of one row: a record of each highlight, made on the main thread once per change of the
// row and then only read, from any thread, by every snapshot that takes it while the row stays unchanged.
struct ReportRowRecords {
    QString rowName;
    // The row's highlights in stored order.
    std::vector<ReportHighlightRecord> own;
    // For a project of a multi-project source: what the project counts of each of `own`, at the same position
    // (`own[i].wrapped` is `&wrapped[i]`); empty otherwise.
    std::vector<ReportHighlightRecord> wrapped;
    ReportHighlightList ownList;
    ReportHighlightList wrappedList;
};

// The records of every row of a project made when it was read, off the main thread, for the first snapshot that
// reads the project (ReportRowRecordsCache takes them instead of making its own).
class ReportPreparedRows {
public:
    // Reads `timeline`, without making the wrappers (see `take`): only while nothing else reads or edits it (a
    // project just read from its package, not yet shown). `revision` is TimelineRevision::current() read on the main
    // thread before, and noted as a snapshot there.
    static std::shared_ptr<ReportPreparedRows> make(const Timeline& timeline, const ReportProject& project,
        const QHash<QString, QString>& variables, std::uint64_t revision);

    // The row's records, with the highlights' wrappers of `project` (the one they were made for), when neither the
    // row nor any event has changed since they were made and `number` and `variables` are those they were made
    // for; each row's only once. Main thread.
    std::shared_ptr<const ReportRowRecords> take(const std::shared_ptr<Row>& row, const ReportProject& project,
        int number, const QHash<QString, QString>& variables);

private:
    struct Prepared {
        std::weak_ptr<Row> row;
        QString name;
        QColor color;
        std::size_t size = 0;
        std::shared_ptr<ReportRowRecords> records;
    };
    std::unordered_map<const Row*, Prepared> m_rows;
    std::uint64_t m_revision = 0;
    int m_number = 0;
    QHash<QString, QString> m_variables;
};

// The records of the rows of one data source, kept between snapshots (ReportTimeline::snapshot): a row whose
// revision, name, colour and length have not moved since it was last read is taken as it was, without a copy of
// its highlights. Main thread only.
class ReportRowRecordsCache {
public:
    // Starts a snapshot; `end` lets go of the rows it did not ask for (with `someRows`, a snapshot of the rows of
    // some names only, of the rows that are gone).
    void begin();
    void end(bool someRows = false);

    // The records of a timeline's row, or with `project` those of a contributing project's row (`projectNumber`
    // its ReportProject::recordNumber, `variables` its values).
    std::shared_ptr<const ReportRowRecords> row(const std::shared_ptr<Row>& row, const ReportProject* project = nullptr,
        int projectNumber = 0, const QHash<QString, QString>& variables = {});

    // Highlight records made by every cache of the process so far (each is a copy of a highlight's values).
    static std::uint64_t recordsMade();

private:
    struct Entry {
        std::weak_ptr<Row> row;
        QString name;
        QColor color;
        std::size_t size = 0;
        int projectNumber = 0;
        QHash<QString, QString> variables;
        std::shared_ptr<const ReportRowRecords> records;
        // The snapshot that last took it, and the revision it was read or checked at.
        std::uint64_t takenBy = 0;
        std::uint64_t checkedAt = 0;
    };
    using Key = std::pair<const Row*, const ReportProject*>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.first) ^ (std::hash<const void*>()(key.second) << 1);
        }
    };

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::uint64_t m_snapshot = 0;
    std::uint64_t m_now = 0;
    std::uint64_t m_lastEventEdit = 0;
};
