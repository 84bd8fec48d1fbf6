#pragma once

#include "drawing/DrawingEnumeration.h"

// Where the user asked an object's layers to lie, stored as "sortingOrderPrefered".
enum class DrawingObjectSortingOrder {
    undefined = 0,
    preferUnder = 1,
    preferAbove = 2,
};

inline std::optional<DrawingObjectSortingOrder> drawingObjectSortingOrderFromRaw(long long raw)
{
    return drawingEnumerationFromRaw<DrawingObjectSortingOrder, DrawingObjectSortingOrder::preferAbove>(raw);
}
