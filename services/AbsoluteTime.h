#pragma once

#include <cstdint>

// The host clock's time base: host ticks x numerator / denominator are nanoseconds. Host time here is the
// monotonic clock in nanoseconds, so the base is 1/1. One instance, read once, safe against concurrent first use.
class AbsoluteTime {
public:
    struct TimebaseInfo {
        std::uint32_t numer = 1;
        std::uint32_t denom = 1;
    };

    static const AbsoluteTime& shared();
    const TimebaseInfo& timebaseInfo() const { return m_timebaseInfo; }

    // Now, in host ticks.
    static std::uint64_t now();
    // ticks x numer / denom / 10^9, the product in unsigned 64-bit arithmetic.
    double seconds(std::uint64_t hostTime) const;

private:
    AbsoluteTime() = default;
    TimebaseInfo m_timebaseInfo;
};
