/*
 * Reads the monotonic clock as nanosecond ticks and turns ticks into seconds through the stored
 * time base.
 */
#include "services/AbsoluteTime.h"

#include <time.h>

const AbsoluteTime& AbsoluteTime::shared()
{
    static const AbsoluteTime instance;
    return instance;
}

std::uint64_t AbsoluteTime::now()
{
    timespec spec {};
    clock_gettime(CLOCK_MONOTONIC, &spec);
    return std::uint64_t(spec.tv_sec) * 1'000'000'000u + std::uint64_t(spec.tv_nsec);
}

double AbsoluteTime::seconds(std::uint64_t hostTime) const
{
    // With the 1/1 base, 1,500,000,000 ticks become 1.5.
    const std::uint64_t product = hostTime * m_timebaseInfo.numer;
    return double(product) / double(m_timebaseInfo.denom) / 1e9;
}
