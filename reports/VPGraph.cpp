/*
 * Copies an item's blocks into plain values linked by index, so that a run does not touch the
 * item. It takes two passes: every distinct block gets its index first, because a link may lead to
 * a block later in the list.
 */
#include "reports/VPGraph.h"

#include "reports/ReportItem.h"
#include "reports/ReportItemVPBlock.h"

#include <unordered_map>

VPGraph VPGraph::of(const ReportItem& item)
{
    VPGraph graph;
    std::unordered_map<const ReportItemVPBlock*, int> indexes;
    std::vector<const ReportItemVPBlock*> order;
    for (const auto& block : item.vpBlocks()) {
        // A block listed twice keeps its first index and is copied once.
        if (indexes.emplace(block.get(), static_cast<int>(order.size())).second)
            order.push_back(block.get());
    }
    const auto indexOf = [&indexes](const std::shared_ptr<ReportItemVPBlock>& block) {
        const auto found = indexes.find(block.get());
        return found == indexes.end() ? -1 : found->second;
    };
    graph.blocks.reserve(order.size());
    for (const ReportItemVPBlock* block : order) {
        Block copy { block->uuid(), block->type(), block->endPointType(), block->resolvedParams(), {}, {} };
        if (!isSourceKind(block->type())) {
            copy.inputs.reserve(block->inputs().size());
            for (const auto& input : block->inputs())
                copy.inputs.push_back(indexOf(input));
        }
        for (const auto& output : block->outputs()) {
            const int index = indexOf(output);
            // An output outside the item is dropped, as a run uses these numbers as indexes
            // without checking for -1.
            if (index >= 0 && !isSourceKind(output->type()))
                copy.outputs.push_back(index);
        }
        // Equals the block's number in `indexes`, since both passes follow the same order.
        const int index = static_cast<int>(graph.blocks.size());
        if (block->type() == VPType::Timeline && graph.startBlock < 0)
            graph.startBlock = index;
        if (block->type() == VPType::Number)
            graph.extraInputs.push_back(index);
        graph.blocks.push_back(std::move(copy));
    }
    return graph;
}
