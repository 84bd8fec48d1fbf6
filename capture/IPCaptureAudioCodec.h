#pragma once

#include "platform/KeyedCoding.h"

#include <cstdint>
#include <memory>

class KeyedUnarchiver;

// One audio stream of a network camera, as the reader found it; archived inside the camera's connection.
class IPCaptureAudioCodec final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.IPCaptureAudioCodec";

    IPCaptureAudioCodec(std::int64_t index, std::int64_t channels, std::uint32_t codec)
        : index(index)
        , channels(channels)
        , codec(codec)
    {
    }

    static void registerKeyedClass();
    // Never fails: a missing or mistyped entry reads 0.
    static std::shared_ptr<IPCaptureAudioCodec> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    std::int64_t index; // FFmpeg stream number
    std::int64_t channels;
    std::uint32_t codec; // FFmpeg codec identifier

    bool operator==(const IPCaptureAudioCodec& other) const
    {
        return index == other.index && channels == other.channels && codec == other.codec;
    }
};
