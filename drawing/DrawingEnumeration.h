#pragma once

#include <optional>
#include <type_traits>

// The stored enumerations of drawings run from 0 to their last case; a raw value outside gives nothing.
template <class Enumeration, Enumeration last> std::optional<Enumeration> drawingEnumerationFromRaw(long long raw)
{
    if (raw < 0 || raw > static_cast<long long>(last))
        return std::nullopt;
    return static_cast<Enumeration>(raw);
}

template <class Enumeration>
requires std::is_enum_v<Enumeration>
int rawValue(Enumeration value)
{
    return static_cast<int>(value);
}
