/*
 * Turns a preset row into writer settings and finds presets by their stored text. The table holds
 * rates in thousands of bits per second; they become bits per second only when settings are built,
 * where the codec passed in also decides the video rate and profile. Lookup goes through the same
 * shared list that callers enumerate.
 */
#include "capture/OutputFormat.h"

#include "capture/OutputCodec.h"

QString OutputFormat::localizedName() const
{
    return QStringLiteral("%1 - %2x%3").arg(name).arg(width).arg(height);
}

VideoWriterSettings OutputFormat::videoSettings(const OutputCodec& codec) const
{
    VideoWriterSettings settings;
    settings.codec = codec.codec;
    settings.width = int(width);
    settings.height = int(height);
    if (codec.isHEVC()) {
        // HEVC gets three quarters of the preset's rate: 8000 gives 6,000,000 bit/s here, against
        // 8,000,000 for H.264.
        settings.averageBitRate = videoBitrate * 750;
        settings.allowFrameReordering = true;
        settings.profileLevel = QString::fromLatin1(hevcMainAutoLevel);
    } else {
        settings.averageBitRate = videoBitrate * 1000;
        // The limit is inclusive: both 720-line presets still use the Main profile, the 1080-line
        // ones use High.
        settings.profileLevel = QString::fromLatin1(height <= 720 ? h264MainAutoLevel : h264HighAutoLevel);
        settings.allowFrameReordering = false;
    }
    return settings;
}

std::optional<AudioWriterSettings> OutputFormat::audioSettings(int channels) const
{
    if (channels == 0)
        return std::nullopt;
    AudioWriterSettings settings;
    settings.formatID = audioFormatMPEG4AAC;
    // The rate is per channel and isn't divided among them: 96 gives 96,000 bit/s for each of two
    // channels.
    settings.bitRatePerChannel = std::int32_t(audioBitrate * 1000);
    settings.channels = channels;
    settings.channelLayout
        = channels == 2 ? AudioWriterSettings::ChannelLayout::stereo : AudioWriterSettings::ChannelLayout::unspecified;
    return settings;
}

std::vector<std::shared_ptr<const OutputFormat>> OutputFormats::all()
{
    static const std::vector<std::shared_ptr<const OutputFormat>> presets = [] {
        struct Row {
            const char* name;
            std::int64_t width, height, videoBitrate, audioBitrate;
        };
        // Append new rows at the end: inserting or reordering would make a position stored in an
        // old archive pick another preset.
        const Row rows[] = {
            { "SD 360", 640, 360, 700, 32 },
            { "NTSC DV", 720, 480, 1500, 32 },
            { "NTSC SD", 720, 486, 1500, 32 },
            { "PAL", 720, 576, 1500, 32 },
            { "MD 576", 1024, 576, 2000, 48 },
            { "HD 720", 1280, 720, 4000, 96 },
            { "HD 720 High", 1280, 720, 8000, 96 },
            { "HD 1080", 1920, 1080, 8000, 96 },
            { "HD 1080 High", 1920, 1080, 16000, 128 },
            { "2K", 2048, 1080, 16000, 128 },
            { "2K High", 2048, 1080, 32000, 128 },
            { "UHD", 3840, 2160, 40000, 128 },
            { "4K", 4096, 2160, 40000, 128 },
            { "4K High", 4096, 2160, 80000, 128 },
        };
        std::vector<std::shared_ptr<const OutputFormat>> made;
        for (const Row& row : rows) {
            made.push_back(std::make_shared<const OutputFormat>(
                QString::fromLatin1(row.name), row.width, row.height, row.videoBitrate, row.audioBitrate));
        }
        return made;
    }();
    return presets;
}

std::shared_ptr<const OutputFormat> OutputFormats::find(const QString& stored)
{
    for (const auto& preset : all()) {
        // Either form matches, whole text only: "HD 720" and "HD 720 - 1280x720" give the same
        // preset, never "HD 720 High".
        if (preset->name == stored || preset->localizedName() == stored)
            return preset;
    }
    return nullptr;
}
