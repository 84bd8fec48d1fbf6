#pragma once

#include "media/MediaTime.h"
#include "media/TimeRange.h"

#include <memory>

class MediaAsset;

// One piece of a composition track: a range of an asset's track shown over a range of composition
// time, or an empty piece (a gap) when there is no asset. The two ranges differ in length only when
// the piece was scaled; then media plays faster or slower.
struct CompositionSegment {
    std::shared_ptr<const MediaAsset> asset;
    int sourceTrackID = -1;
    TimeRange sourceRange; // asset time; invalid for a gap
    TimeRange targetRange; // composition time

    bool isEmpty() const { return !asset; }
    // The asset time shown at `compositionTime` (inside targetRange); invalid for a gap.
    MediaTime sourceTime(const MediaTime& compositionTime) const;
};
