/*
 * Turns blocks of interleaved 16-bit or float samples into levels per channel, keeping no state
 * between calls. channelPowers measures the RMS and peak of each channel in dB, and previewLevel
 * maps that average onto a linear meter. sampleLevels is a separate path with its own scale, and
 * it takes the channel count from its caller instead of the block. Both paths read the bytes
 * through normalizedSample.
 */
#include "capture/CaptureAudioLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float decibelsOf(double amplitude)
{
    // The negated comparison also catches NaN, so log10 sees only positive values. An amplitude of
    // 0.5 gives about -6.02, and anything below 1e-8 ends at the floor.
    if (!(amplitude > 0))
        return CaptureAudioLevels::powerFloor;
    return std::max(CaptureAudioLevels::powerFloor, float(20.0 * std::log10(amplitude)));
}

// Reads the i-th sample of the block scaled to [-1, 1].
double normalizedSample(const CaptureAudioSample& sample, int index)
{
    // The index counts samples across all channels: frame 3 of channel 1 in stereo is 3 * 2 + 1 =
    // 7, at byte 14 for int16. memcpy keeps the read valid when the bytes are not aligned for the
    // sample type.
    if (sample.format == CaptureAudioSample::SampleFormat::int16) {
        std::int16_t value;
        std::memcpy(&value, sample.data.constData() + index * 2, 2);
        return value / 32768.0;
    }
    float value;
    std::memcpy(&value, sample.data.constData() + index * 4, 4);
    return value;
}

} // namespace

std::vector<AudioChannelPower> CaptureAudioLevels::channelPowers(const CaptureAudioSample& sample)
{
    const int channels = sample.channels;
    const int frames = sample.frameCount();
    std::vector<AudioChannelPower> powers(std::size_t(std::max(0, channels)));
    for (int channel = 0; channel < channels; ++channel) {
        double squares = 0;
        double peak = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const double value = normalizedSample(sample, frame * channels + channel);
            squares += value * value;
            peak = std::max(peak, std::abs(value));
        }
        const double rms = frames > 0 ? std::sqrt(squares / frames) : 0;
        powers[std::size_t(channel)] = { decibelsOf(rms), decibelsOf(peak) };
    }
    return powers;
}

float CaptureAudioLevels::previewLevel(const AudioChannelPower& power)
{
    // An average of -20 dB gives 0.1 * 80 = 8.
    return float(std::pow(10.0, power.averagePowerLevel * 0.05) * 80.0);
}

std::vector<float> CaptureAudioLevels::sampleLevels(const CaptureAudioSample& sample, int channels)
{
    std::vector<float> levels;
    if (channels < 1)
        return levels;
    const bool integers = sample.format == CaptureAudioSample::SampleFormat::int16;
    if ((integers && sample.data.size() <= 1) || (!integers && sample.data.size() <= 3))
        return levels;
    const int count = int(sample.data.size() / (integers ? 2 : 4));
    const int frames = count < channels ? 0 : count / channels;
    levels.reserve(std::size_t(channels));
    for (int channel = 0; channel < channels; ++channel) {
        double sum = 0;
        // Every frame but the last, as the meters have always summed.
        for (int index = channel; index < count - channels; index += channels) {
            // The factor undoes the division in normalizedSample, so integers are squared at their
            // raw value.
            const double value = integers ? normalizedSample(sample, index) * 32768.0 : normalizedSample(sample, index);
            sum += value * value;
        }
        // Both sample kinds on the integer scale: the RMS of float samples times full scale.
        const double rms = frames > 0 ? std::sqrt(sum / frames) : 0;
        // An integer RMS of 32768 gives 90.3 - 40 = 50.3. No floor applies here, unlike in
        // decibelsOf.
        levels.push_back(float(20.0 * std::log10(integers ? rms : rms * 32767.0) - 40.0));
    }
    return levels;
}
