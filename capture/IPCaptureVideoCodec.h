#pragma once

#include "platform/KeyedCoding.h"

#include <cstdint>
#include <memory>

class KeyedUnarchiver;

// One video stream of a network camera, as the reader found it; archived inside the camera's connection.
class IPCaptureVideoCodec final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.IPCaptureVideoCodec";

    IPCaptureVideoCodec(std::int64_t index, std::int64_t width, std::int64_t height, std::uint32_t codec)
        : index(index)
        , width(width)
        , height(height)
        , codec(codec)
    {
    }

    static void registerKeyedClass();
    // Never fails: a missing or mistyped entry reads 0.
    static std::shared_ptr<IPCaptureVideoCodec> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    std::int64_t index; // FFmpeg stream number, counted over every stream of the container
    std::int64_t width;
    std::int64_t height;
    std::uint32_t codec; // FFmpeg codec identifier, 0 for none

    bool operator==(const IPCaptureVideoCodec& other) const
    {
        return index == other.index && width == other.width && height == other.height && codec == other.codec;
    }
};

// The integer under `key`, 0 when it is missing or not an integer; shared by the stream records.
std::int64_t decodeStreamInteger(KeyedUnarchiver& coder, const QString& key);
// The codec identifier under `key`: 0 unless it is a number that fits 32 unsigned bits.
std::uint32_t decodeStreamCodec(KeyedUnarchiver& coder, const QString& key);
