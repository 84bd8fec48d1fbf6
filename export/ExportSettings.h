#pragma once

#include "media/AssetWriterSettings.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AudioDataRate;
class AudioExportCodec;
class AudioSampleRate;
class VideoExportCodec;
struct MediaTrack;

// The writer settings of exports that encode through the reader and writer: from the user's custom export
// settings, or from the fixed table of a named preset. Pure functions of their arguments, the preferences and
// constant tables; any thread may call them.
namespace ExportSettings {

// The family of the cloud upload's fixed settings.
inline constexpr const char* hestavelPreset = "Hestavel";

struct WriterSettings {
    VideoWriterSettings video;
    std::optional<AudioWriterSettings> audio;
};

// Above this the encoder takes no average bit rate; larger products of "videoExportDataRateKbps" stop here.
inline constexpr std::int64_t maximumVideoBitRate = 2147483647;

// The audio sample rates an export writes, in Hz.
const std::vector<double>& supportedExportSampleRates();
// `rate` when it is one of the supported rates, else 44100.
double supportedExportSampleRate(std::optional<double> rate);

// The catalogue entries a custom export uses for stored titles, which the export pane shows too. A title that names
// no entry gives the one used in its place: the first codec (for sound AAC), 44.100 kHz, 192 kbps. An empty rate
// title gives none: the source's sample rate, the encoder's own bit rate.
std::shared_ptr<const VideoExportCodec> exportVideoCodec(const QString& title);
std::shared_ptr<const AudioExportCodec> exportAudioCodec(const QString& title);
std::shared_ptr<const AudioSampleRate> exportSampleRate(const QString& title);
std::shared_ptr<const AudioDataRate> exportAudioDataRate(const QString& title);
// The bit rate written for `dataRate` at `sampleRate` (none: the source's rate), within what the encoder allows.
std::int32_t writtenAudioBitRate(const AudioDataRate& dataRate, const AudioSampleRate* sampleRate);

// The user's video settings for a picture of `size` (the render size, or the source's natural size).
VideoWriterSettings exportVideoSettings(const QSize& size);
// The user's audio settings for the source audio track; none without a track, without channels or with audio off.
std::optional<AudioWriterSettings> exportAudioSettings(const MediaTrack* track);
// The same with audio on whatever the setting says: a repaired video keeps its sound.
std::optional<AudioWriterSettings> keptAudioSettings(const MediaTrack* track);
// The fixed settings of `preset`, at the row's height in the source's aspect ratio; audio only when the source
// track has channels. Each call returns its own copy.
WriterSettings presetExportSettings(const QString& preset, const MediaTrack* track, const QSize& size);

} // namespace ExportSettings
