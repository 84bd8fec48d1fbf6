/*
 * Builds title layers for angles, ties them to a position in a layout and switches them on and off
 * by time.
 */
#include "video/CATextLayerAngle.h"

#include "video/AngleLayout.h"

std::shared_ptr<CATextLayerAngle> CATextLayerAngle::makeFrom(const TextLayer& other)
{
    auto layer = make();
    layer->string = other.string;
    layer->font = other.font;
    layer->fontSize = other.fontSize;
    layer->foregroundColor = other.foregroundColor;
    layer->alignment = other.alignment;
    layer->wrapped = other.wrapped;
    layer->opacity = other.opacity;
    return layer;
}

std::weak_ptr<const AnglePosition> CATextLayerAngle::positionOf(const std::shared_ptr<AngleLayout>& layout, size_t index)
{
    if (!layout || index >= layout->positions.size())
        return {};
    // Shares the layout's ownership, so the reference expires with the layout.
    return std::shared_ptr<const AnglePosition>(layout, &layout->positions[index]);
}

void CATextLayerAngle::updateVisibility(const MediaTime& time)
{
    // Overwrites any opacity that makeFrom copied.
    opacity = timeRange.containsTime(time) ? 1 : 0;
}
