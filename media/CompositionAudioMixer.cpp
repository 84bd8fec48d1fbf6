/*
 * Mixes tracks by pulling float samples from one decoder per track, weighting them by the track's
 * volume and adding them up. Decoders return chunks of their own size, so what a call does not use
 * waits in `pending` for the next one. Successive reads therefore continue the sound from
 * composition time zero without a break.
 */
#include "media/CompositionAudioMixer.h"

#include "media/AudioDecoder.h"

#include <algorithm>

CompositionAudioMixer::CompositionAudioMixer(
    const std::vector<Source>& tracks, const std::map<std::int32_t, float>& volumes, int rate)
{
    for (const Source& track : tracks) {
        Input input;
        input.decoder = std::make_unique<AudioDecoder>(track.segments, AudioDecoder::Format { rate, 2 });
        input.decoder->start(MediaTime::zero(), 1.0);
        const auto volume = volumes.find(track.trackID);
        input.volume = volume == volumes.end() ? 1.0f : volume->second;
        m_inputs.push_back(std::move(input));
    }
}

// Defined here because the header only declares AudioDecoder, and destroying the decoders needs
// the full type.
CompositionAudioMixer::~CompositionAudioMixer() = default;

std::vector<float> CompositionAudioMixer::read(int frames)
{
    std::vector<float> mixed(size_t(frames) * 2, 0.0f);
    for (auto& input : m_inputs) {
        while (!input.ended && input.pending.size() < mixed.size()) {
            const QByteArray chunk = input.decoder->read();
            // An empty chunk marks the end for good: the decoder is not asked again, though
            // samples still pending are mixed.
            if (chunk.isEmpty()) {
                input.ended = true;
                break;
            }
            const auto* samples = reinterpret_cast<const float*>(chunk.constData());
            input.pending.insert(input.pending.end(), samples, samples + chunk.size() / int(sizeof(float)));
        }
        const size_t available = std::min(input.pending.size(), mixed.size());
        for (size_t i = 0; i < available; ++i)
            mixed[i] += input.pending[i] * input.volume;
        // With 1024 frames asked, 2048 floats are needed; two chunks of 1500 leave 952 for the
        // next call.
        input.pending.erase(input.pending.begin(), input.pending.begin() + std::ptrdiff_t(available));
    }
    // Limited only after all tracks are added: 0.8 + 0.7 - 0.6 gives 0.9, while limiting after
    // each step would give 0.4.
    for (float& sample : mixed)
        sample = std::clamp(sample, -1.0f, 1.0f);
    return mixed;
}
