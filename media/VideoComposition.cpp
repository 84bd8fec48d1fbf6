/*
 * Finds the instruction for a composition time and rounds times down to the output frame grid.
 * Both lookups read the composition's own fields and change nothing.
 */
#include "media/VideoComposition.h"

std::shared_ptr<const VideoCompositionInstruction> VideoComposition::instructionAt(const MediaTime& time) const
{
    for (const auto& instruction : instructions) {
        const TimeRange range = instruction->timeRange();
        if (time >= range.start() && time < range.end())
            return instruction;
    }
    // Ranges exclude their end, so without this the composition's very last moment would have no
    // instruction.
    if (!instructions.empty() && time == instructions.back()->timeRange().end())
        return instructions.back();
    return nullptr;
}

MediaTime VideoComposition::frameStart(const MediaTime& time) const
{
    if (!frameDuration.isNumeric() || frameDuration <= MediaTime::zero() || !time.isNumeric()
        || time <= MediaTime::zero())
        return MediaTime(0, frameDuration.isNumeric() ? frameDuration.timescale() : 600);
    // Counted in the frame's own timescale, so 24p frames start exactly at k/24 s.
    const MediaTime inScale = time.convertScale(frameDuration.timescale(), MediaTime::Rounding::TowardZero);
    // With frames of 1001/30000 s, a time of 1 s is 30000 units: 29 whole frames, giving
    // 29029/30000.
    const int64_t frames = inScale.value() / frameDuration.value();
    return MediaTime(frames * frameDuration.value(), frameDuration.timescale());
}
