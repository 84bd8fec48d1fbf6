#pragma once

#include "reports/VPEndPointType.h"
#include "reports/VPType.h"

#include <QUuid>
#include <QVariantMap>

#include <optional>
#include <vector>

class ReportItem;

// A copy of a report item's block graph as a result run reads it, taken on the main thread: each block's uuid,
// kind, end-point type, resolved parameters and links (indexes into `blocks`, in connection order). An input from
// a block outside the item is kept as -1 so that the block still waits for it; links into "Timeline" and
// "Number" blocks are left out, as those take no inputs.
struct VPGraph {
    struct Block {
        QUuid uuid;
        VPType type = VPType::Timeline;
        std::optional<VPEndPointType> endPointType;
        QVariantMap params;
        std::vector<int> inputs;
        std::vector<int> outputs;
    };

    std::vector<Block> blocks;
    // The item's first "Timeline" block, or -1.
    int startBlock = -1;
    // The item's "Number" blocks in list order.
    std::vector<int> extraInputs;

    static VPGraph of(const ReportItem& item);
};
