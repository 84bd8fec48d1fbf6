#include "capture/VideoDimension.h"

std::int32_t VideoDimension::score() const
{
    // 32-bit arithmetic that wraps as the stored form's does.
    const std::uint32_t sum = std::uint32_t(width) * std::uint32_t(height) + std::uint32_t(depth) + 10u * std::uint32_t(u)
        + 2u * std::uint32_t(v) + std::uint32_t(y) + (progressive ? 100u : 0u);
    return std::int32_t(sum);
}

std::int32_t score(const std::optional<VideoDimension>& dimension)
{
    return dimension ? dimension->score() : 0;
}
