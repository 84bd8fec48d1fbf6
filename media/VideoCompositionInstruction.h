#pragma once

#include "media/TimeRange.h"

#include <cstdint>
#include <optional>
#include <vector>

// What a video composition asks its compositor to draw over one range of composition time. Compositors know
// their own instruction classes and take them over with a dynamic cast. Instructions are immutable once they are
// handed to a player or an exporter: their threads read them while the main thread goes on.
class VideoCompositionInstruction {
public:
    virtual ~VideoCompositionInstruction() = default;

    virtual TimeRange timeRange() const = 0;
    virtual bool enablePostProcessing() const { return false; }
    // Whether the compositor is asked for every output frame, even when no source frame changed.
    virtual bool containsTweening() const { return true; }
    // Nothing: every video track of the composition supplies a source frame.
    virtual std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const { return std::nullopt; }
    // 0: none.
    virtual std::int32_t passthroughTrackID() const { return 0; }
};
