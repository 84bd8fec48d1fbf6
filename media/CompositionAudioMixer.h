#pragma once

#include "media/CompositionSegment.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AudioDecoder;

// Sound of a composition's audio tracks summed into stereo at one sample rate, each track at its volume
// (1 for a track not named). One thread.
class CompositionAudioMixer {
public:
    struct Source {
        std::int32_t trackID = 0;
        std::vector<CompositionSegment> segments;
    };

    CompositionAudioMixer(const std::vector<Source>& tracks, const std::map<std::int32_t, float>& volumes, int rate);
    ~CompositionAudioMixer();

    // `frames` stereo frames, interleaved; silence where a track has ended.
    std::vector<float> read(int frames);

private:
    struct Input {
        std::unique_ptr<AudioDecoder> decoder;
        std::vector<float> pending;
        float volume = 1;
        bool ended = false;
    };
    std::vector<Input> m_inputs;
};
