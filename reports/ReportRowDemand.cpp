/*
 * Works out from a graph which source rows a run reads, and merges such demands so that one
 * snapshot can serve several runs.
 */
#include "reports/ReportRowDemand.h"

#include "reports/VPGraph.h"
#include "services/VariantExtensions.h"

ReportRowDemand ReportRowDemand::of(const VPGraph& graph)
{
    ReportRowDemand demand = noRow();
    if (graph.startBlock < 0 || graph.startBlock >= static_cast<int>(graph.blocks.size()))
        return demand;
    // A Highlights block with a text name hands on only that row: whatever follows it reads no other.
    for (int output : graph.blocks[static_cast<std::size_t>(graph.startBlock)].outputs) {
        const VPGraph::Block& block = graph.blocks[static_cast<std::size_t>(output)];
        // One output that picks no row by a non-empty text name is enough to demand every row;
        // names gathered before it are dropped.
        const QVariant name = block.params.value(QStringLiteral("name"));
        if (block.type != VPType::Highlights || name.typeId() != QMetaType::QString || name.toString().isEmpty())
            return everyRow();
        demand.m_names.insert(name.toString());
    }
    for (const VPGraph::Block& block : graph.blocks) {
        if (block.type != VPType::Overlap)
            continue;
        const QVariant name = block.params.value(QStringLiteral("name"));
        if (isStringValue(name))
            demand.m_names.insert(name.toString());
    }
    return demand;
}

// Every row absorbs any names, so once either side has it the union stays there.
void ReportRowDemand::add(const ReportRowDemand& other)
{
    if (m_everyRow)
        return;
    if (other.m_everyRow) {
        *this = everyRow();
        return;
    }
    m_names.unite(other.m_names);
}
