#pragma once

#include "media/MediaTime.h"

class Composition;
struct VideoComposition;

// Gives an export's video composition its frame duration and its source of frame timing. With
// `fromVideoTrack`, the duration is one frame of the composition's first video track (its nominal rate, 24p
// staying 1/24 s, 23.976 its own), and 1/25 s for a rate that is missing or above 120 or without a video track;
// otherwise it is `requested`, or 1/25 s when that is not a positive finite time. The first time-code track of
// the composition drives the frames; without one, none does (0).
void applyFrameTiming(const Composition* composition, const MediaTime& requested, bool fromVideoTrack,
    VideoComposition& videoComposition);
// The nominal rate of the first media of the first video track; 0 without one.
double firstVideoFrameRate(const Composition& composition);
