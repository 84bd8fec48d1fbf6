#pragma once

#include <cstdint>

// One video stream of a network camera, as the reader found it.
struct IPCaptureVideoCodec {
    IPCaptureVideoCodec(std::int64_t index, std::int64_t width, std::int64_t height, std::uint32_t codec)
        : index(index)
        , width(width)
        , height(height)
        , codec(codec)
    {
    }

    std::int64_t index; // FFmpeg stream number, counted over every stream of the container
    std::int64_t width;
    std::int64_t height;
    std::uint32_t codec; // FFmpeg codec identifier, 0 for none
};
