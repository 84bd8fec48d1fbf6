#pragma once

#include "reports/VPData.h"

#include <memory>
#include <vector>

// A block's node: built from the block's resolved parameters and the records that reached it for one evaluation,
// then dropped.
class VP {
public:
    virtual ~VP() = default;
    // The output record; nothing lets the block's last input through unchanged.
    virtual std::shared_ptr<VPData> evaluate() = 0;

    std::vector<std::shared_ptr<VPData>> inputs;
};
