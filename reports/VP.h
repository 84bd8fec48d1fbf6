#pragma once

#include "reports/VPData.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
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

// The case of a block's enumeration whose stored text is exactly `text` (case matters), else nothing.
template <typename Enumeration, std::size_t size>
std::optional<Enumeration> storedCase(const std::array<const char*, size>& names, const QString& text)
{
    for (std::size_t index = 0; index < size; ++index) {
        if (text == QLatin1String(names[index]))
            return static_cast<Enumeration>(index);
    }
    return std::nullopt;
}
