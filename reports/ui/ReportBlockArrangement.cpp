/*
 * Two recursive walks along the block outputs, both from the first Timeline block, fill one map of
 * columns and one of rows, keyed by block address. The entry function then reads both maps in the
 * order of the input list and turns each pair into a point. Blocks found in neither map are
 * collected on the way and placed last, because their row depends on the largest row the walk gave
 * out.
 */
#include "reports/ui/ReportBlockArrangement.h"

#include "reports/ReportItemVPBlock.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double arrangedStepX = 150 + 25;
constexpr double arrangedStepY = 100 + 25;

struct BlockArrangementState {
    std::unordered_map<const ReportItemVPBlock*, int> columns;
    std::unordered_map<const ReportItemVPBlock*, int> rows;
    std::unordered_set<const ReportItemVPBlock*> onPath;

    void assignColumn(int column, const ReportItemVPBlock& block)
    {
        // A block already on the current path closes a loop; going on would raise its column
        // without end.
        if (onPath.count(&block))
            return;
        const auto found = columns.find(&block);
        // If A and C are both outputs of the start and C also follows A, C gets column 2 through
        // A, and the direct link asking for 1 stops here. With C listed first, it gets 1 and is
        // raised to 2 later.
        if (found != columns.end() && found->second >= column)
            return;
        columns[&block] = column;
        onPath.insert(&block);
        for (const auto& output : block.outputs())
            assignColumn(column + 1, *output);
        onPath.erase(&block);
    }

    // The first visit wins, and it has visited everything below the block already.
    void assignRow(int row, const ReportItemVPBlock& block)
    {
        if (!rows.emplace(&block, row).second)
            return;
        int index = 0;
        // The first output shares its block's row and the next ones go below: outputs of a block
        // in row 2 ask for rows 2, 3 and 4.
        for (const auto& output : block.outputs())
            assignRow(row + index++, *output);
    }
};

} // namespace

std::vector<std::pair<std::shared_ptr<ReportItemVPBlock>, QPointF>> arrangedPositions(
    const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks)
{
    const auto start = std::find_if(
        blocks.begin(), blocks.end(), [](const auto& block) { return block->type() == VPType::Timeline; });
    if (start == blocks.end())
        return {};
    BlockArrangementState arrangement;
    arrangement.assignColumn(0, **start);
    arrangement.assignRow(0, **start);
    int lastRow = 0;
    for (const auto& [block, row] : arrangement.rows)
        lastRow = std::max(lastRow, row);

    std::vector<std::pair<std::shared_ptr<ReportItemVPBlock>, QPointF>> positions;
    std::vector<std::shared_ptr<ReportItemVPBlock>> unreached;
    for (const auto& block : blocks) {
        const auto column = arrangement.columns.find(block.get());
        const auto row = arrangement.rows.find(block.get());
        if (column != arrangement.columns.end() && row != arrangement.rows.end())
            positions.emplace_back(block, QPointF(arrangedStepX * column->second + 10, arrangedStepY * row->second + 10));
        else if (row == arrangement.rows.end())
            unreached.push_back(block);
    }
    // With rows 0 to 2 in use, the third unreached block lands at (175 * 2 + 10, 125 * 3 + 10),
    // which is (360, 385).
    for (std::size_t index = 0; index < unreached.size(); ++index)
        positions.emplace_back(
            unreached[index], QPointF(arrangedStepX * static_cast<double>(index) + 10, arrangedStepY * (lastRow + 1) + 10));
    return positions;
}
