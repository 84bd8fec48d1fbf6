#pragma once

#include <cstdint>

// One audio stream of a network camera, as the reader found it.
struct IPCaptureAudioCodec {
    IPCaptureAudioCodec(std::int64_t index, std::int64_t channels, std::uint32_t codec)
        : index(index)
        , channels(channels)
        , codec(codec)
    {
    }

    std::int64_t index; // FFmpeg stream number
    std::int64_t channels;
    std::uint32_t codec; // FFmpeg codec identifier
};
