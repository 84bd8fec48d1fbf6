#pragma once

#include <QPointF>

#include <memory>
#include <utility>
#include <vector>

class ReportItemVPBlock;

// Where "Arrange" puts each block of a graph: in the column of the longest path from the first Timeline block and
// the row of its first visit, 175 points across and 125 down from (10, 10); blocks the Timeline block does not
// reach go to one extra row below, in list order. A block is revisited only when its column grows, so a graph of
// diamonds costs no more than its links, and a loop from a stored file ends. Empty without a Timeline block.
std::vector<std::pair<std::shared_ptr<ReportItemVPBlock>, QPointF>> arrangedPositions(
    const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks);
