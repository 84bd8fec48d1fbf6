#pragma once

#include <cmath>

// The part of a stand-alone item's video that plays, as fractions of its length; (0, 1) is untrimmed.
struct TrimRange {
    double start = 0;
    double end = 1;

    // In force when it differs from (0, 1) and both ends are finite.
    bool isInForce() const { return (start != 0 || end != 1) && std::isfinite(start) && std::isfinite(end); }
    bool operator==(const TrimRange&) const = default;
};
