/*
 * Reads a track's channel count and sample rate, treating zero or negative values as not given.
 */
#include "media/TrackAudioFormat.h"

std::uint32_t audioChannelCount(const MediaTrack& track)
{
    return track.isAudio() && track.channelCount > 0 ? std::uint32_t(track.channelCount) : 0;
}

double audioSampleRate(const MediaTrack& track)
{
    return track.isAudio() && track.sampleRate > 0 ? double(track.sampleRate) : 44100.0;
}
