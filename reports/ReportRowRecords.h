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
    // The events of every record of `own` and of `wrapped`, one list for each: a record's events are its part.
    std::vector<ReportHighlightRecord::Event> ownEvents;
    std::vector<ReportHighlightRecord::Event> wrappedEvents;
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
