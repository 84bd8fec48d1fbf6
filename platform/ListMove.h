#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

// Moves the element at `from` of an ordered list to just before the element that stood at `to` before the move,
// or to the end when `to` is the list's size. An index out of range, or `to` equal to `from`, leaves the list as
// it is; so does `to` = `from` + 1: one place towards the end takes `from` + 2.
template <typename List> void moveElement(List& list, long long from, long long to)
{
    const auto count = static_cast<long long>(std::size(list));
    if (from < 0 || from >= count || to < 0 || to > count || from == to)
        return;
    auto element = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(std::begin(list) + from);
    if (from < to)
        --to;
    list.insert(std::begin(list) + to, std::move(element));
}
