/*
 * Finds the filter by address, not by name; one in both of a layer's lists gets the "filters."
 * prefix.
 */
#include "platform/LayerFilter.h"

#include "platform/Layer.h"

#include <algorithm>

QString LayerFilter::keyPrefix(const Layer& layer) const
{
    const bool own = std::any_of(
        layer.filters.begin(), layer.filters.end(), [&](const auto& entry) { return entry.get() == this; });
    return (own ? QStringLiteral("filters.") : QStringLiteral("backgroundFilters.")) + name + QLatin1Char('.');
}
