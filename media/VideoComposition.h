#pragma once

#include "media/MediaTime.h"
#include "media/VideoCompositionInstruction.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VideoCompositor;

// How a composition's video tracks become one picture: output frames of `frameDuration` at `renderSize`, each drawn
// by a compositor (made per player or export by `makeCompositor`) following the instruction that covers its time.
// Immutable once handed to a player item.
struct VideoComposition {
    QSize renderSize;
    MediaTime frameDuration = MediaTime(1, 25);
    // Output pictures are renderSize x renderScale (a player shows them smaller than the render size).
    double renderScale = 1.0;
    std::vector<std::shared_ptr<const VideoCompositionInstruction>> instructions;
    std::function<std::shared_ptr<VideoCompositor>()> makeCompositor;
    // The composition track whose timing drives the frames (a time-code track, written as "tmcd"); 0: none.
    std::int32_t sourceTrackIDForFrameTiming = 0;
    // Drawn over every composed picture of an export (overlay texts, drawings), at the frame's composition time;
    // empty: nothing is laid over. Called on the exporter's thread.
    std::function<void(QImage& picture, const MediaTime& time)> animationTool;

    // The instruction whose range holds `time` (start included, end excluded; the last one also at its end).
    std::shared_ptr<const VideoCompositionInstruction> instructionAt(const MediaTime& time) const;
    // The start of the output frame that shows `time`: a whole number of frame durations from 0.
    MediaTime frameStart(const MediaTime& time) const;
};
