#pragma once

// Small helpers of Timeline's edits, shared by the files its class is split over.

#include "platform/UndoManager.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace timelineediting {

inline bool isUndoing(const UndoManager* undoManager)
{
    return undoManager && undoManager->isUndoing();
}

template <typename List, typename Predicate> auto firstIndex(const List& list, Predicate predicate)
{
    const auto found = std::find_if(list.begin(), list.end(), predicate);
    return found == list.end() ? std::optional<std::size_t>() : std::optional<std::size_t>(found - list.begin());
}

} // namespace timelineediting
