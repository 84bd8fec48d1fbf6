#pragma once

#include "media/MediaTrack.h"

#include <cstdint>

// The audio format of a track, as the export's audio settings need it.
// Channels of the track's audio; 0 for a track that is not audio.
std::uint32_t audioChannelCount(const MediaTrack& track);
// The sample rate of an audio track; 44100 for any other track or an audio track that names none.
double audioSampleRate(const MediaTrack& track);
