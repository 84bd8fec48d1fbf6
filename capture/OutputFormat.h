#pragma once

#include "media/AssetWriterSettings.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class OutputCodec;

// An output preset of recordings and of the live feed: a picture size with video and audio bit rates. The
// presets are shared and immutable; the codec is chosen by each holder and passed in when settings are built,
// so two holders of one preset never see each other's codec.
class OutputFormat {
public:
    static constexpr const char* h264MainAutoLevel = "H264_Main_AutoLevel";
    static constexpr const char* h264HighAutoLevel = "H264_High_AutoLevel";
    static constexpr const char* hevcMainAutoLevel = "HEVC_Main_AutoLevel";
    static constexpr std::uint32_t audioFormatMPEG4AAC = 0x61616320; // 'aac '

    OutputFormat(
        QString name, std::int64_t width, std::int64_t height, std::int64_t videoBitrate, std::int64_t audioBitrate)
        : name(std::move(name))
        , width(width)
        , height(height)
        , videoBitrate(videoBitrate)
        , audioBitrate(audioBitrate)
    {
    }

    const QString name;
    const std::int64_t width;
    const std::int64_t height;
    const std::int64_t videoBitrate; // kbit/s, before the codec's factor
    const std::int64_t audioBitrate; // kbit/s per channel

    // "HD 720 - 1280x720".
    QString localizedName() const;
    QSizeF size() const { return QSizeF(double(width), double(height)); }

    VideoWriterSettings videoSettings(const OutputCodec& codec) const;
    // Nothing for 0 channels.
    std::optional<AudioWriterSettings> audioSettings(int channels) const;
};

// The live feed's output preset and codec: without a preset the feed encodes with the recording's settings,
// without a codec as H.264.
struct LiveOutputPreset {
    std::shared_ptr<const OutputFormat> format;
    std::shared_ptr<const OutputCodec> codec;
};

class OutputFormats {
public:
    OutputFormats() = delete;

    // The fourteen presets in their fixed order (old archives store a position in it); the same objects on
    // every call.
    static std::vector<std::shared_ptr<const OutputFormat>> all();
    // The first preset whose name or localized name equals `stored`; null when none does.
    static std::shared_ptr<const OutputFormat> find(const QString& stored);
};
