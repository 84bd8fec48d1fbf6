#pragma once

#include "media/MediaTime.h"
#include "media/TimeRange.h"
#include "platform/TextLayer.h"

#include <memory>

class AngleLayout;
struct AnglePosition;

// The title of one angle of a layout over the video: shown only while the player's time lies in the range of
// the composition instruction of that angle.
class CATextLayerAngle : public TextLayer {
public:
    static std::shared_ptr<CATextLayerAngle> make() { return std::make_shared<CATextLayerAngle>(); }
    // A copy of `other`'s text and look; the range and the position start empty.
    static std::shared_ptr<CATextLayerAngle> makeFrom(const TextLayer& other);

    TimeRange timeRange = TimeRange::zero();
    // Refers to the position inside its layout; gone with the layout.
    std::weak_ptr<const AnglePosition> anglePosition;

    // The weak reference to `layout`'s position `index` (nothing outside the positions).
    static std::weak_ptr<const AnglePosition> positionOf(const std::shared_ptr<AngleLayout>& layout, size_t index);
    // Opacity 1 while `time` lies in `timeRange`, else 0.
    void updateVisibility(const MediaTime& time);
};
