#pragma once

#include <QSet>
#include <QString>

struct VPGraph;

// The rows a result run reads of its data source: every row, or only the rows of some names (those the graph's
// Highlights blocks take straight from the Timeline block, and the reference rows of its Overlap blocks). A
// snapshot made for a demand copies no other row (ReportTimeline::snapshot).
class ReportRowDemand {
public:
    static ReportRowDemand everyRow() { return ReportRowDemand(true); }
    // Reads nothing yet (the start of a union, see `add`).
    static ReportRowDemand noRow() { return ReportRowDemand(false); }
    // What a run of `graph` reads: the names when every block after its Timeline block picks one row by name, else
    // every row (a block reading the whole source, or one whose name is not a text).
    static ReportRowDemand of(const VPGraph& graph);

    void add(const ReportRowDemand& other);
    bool isEveryRow() const { return m_everyRow; }
    // Whether the row of that name (as the blocks name it) is read.
    bool includes(const QString& name) const { return m_everyRow || m_names.contains(name); }
    const QSet<QString>& names() const { return m_names; }

    bool operator==(const ReportRowDemand& other) const
    {
        return m_everyRow == other.m_everyRow && (m_everyRow || m_names == other.m_names);
    }

private:
    explicit ReportRowDemand(bool everyRow)
        : m_everyRow(everyRow)
    {
    }

    bool m_everyRow;
    QSet<QString> m_names;
};
