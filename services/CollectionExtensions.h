#pragma once

#include <set>
#include <vector>

// The members of an index set in ascending order.
template <typename Index> std::vector<Index> indexSetArray(const std::set<Index>& indexes)
{
    return std::vector<Index>(indexes.begin(), indexes.end());
}
