#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// How an `AssetWriter` encodes its video input. The codec is the four-character type: "avc1" (H.264) or "hvc1"
// (HEVC). Unset compression fields leave the choice to the encoder.
struct VideoWriterSettings {
    int width = 0;
    int height = 0;
    QString codec;
    std::optional<QString> profileLevel; // H.264 only, see VideoExportCodec
    std::optional<std::int64_t> averageBitRate; // bit/s
    std::optional<int> maxKeyFrameInterval; // frames
    // False keeps the encoder from reordering frames (no B-frames); unset leaves it to the encoder.
    std::optional<bool> allowFrameReordering;
    // False makes key frames only where the caller asks for them (and at the interval), none at a cut in the
    // picture; unset leaves it to the encoder.
    std::optional<bool> keyFramesAtCuts;

    bool operator==(const VideoWriterSettings&) const = default;
};

// How an `AssetWriter` encodes its audio input. Without a format the input cannot be configured.
struct AudioWriterSettings {
    enum class ChannelLayout { unspecified, stereo };

    std::optional<std::uint32_t> formatID; // four-character code, see AudioExportCodecs
    double sampleRate = 44100;
    std::optional<std::int32_t> bitRate; // bit/s; unset lets the encoder choose
    int channels = 2;
    ChannelLayout channelLayout = ChannelLayout::stereo;
    std::optional<std::int32_t> bitRatePerChannel; // bit/s of each channel, used when `bitRate` is unset

    bool operator==(const AudioWriterSettings&) const = default;
};
