#pragma once

#include "media/CaptureSample.h"

#include <vector>

// Power of one channel of a sound block in dB full scale: the RMS average and the peak, both at the floor for
// silence.
struct AudioChannelPower {
    float averagePowerLevel = 0;
    float peakHoldLevel = 0;
};

class CaptureAudioLevels {
public:
    static constexpr float powerFloor = -160.0f;

    CaptureAudioLevels() = delete;

    // One entry per channel of the block.
    static std::vector<AudioChannelPower> channelPowers(const CaptureAudioSample& sample);
    // The meter value of a channel's average power: 80 at full scale, near 0 for silence.
    static float previewLevel(const AudioChannelPower& power);
    // The level of each of `channels` interleaved channels on the decibel-like scale offset by -40 (full-scale
    // samples near 50); negative infinity for silence; empty when `channels` is below 1 or the block holds no
    // whole sample.
    static std::vector<float> sampleLevels(const CaptureAudioSample& sample, int channels);
};
