/*
 * Turns stored preferences, or the name of a preset, into the video and audio settings for a
 * writer. The custom path looks up stored titles in the codec and rate catalogues, puts defaults
 * in place of unknown ones and clamps the audio bit rate to the limits of the chosen sample rate.
 * The preset path picks one row of a constant table and adapts the picture width to the source.
 * Both paths leave the audio out when the track is missing or has no channels, and both write
 * stereo.
 */
#include "export/ExportSettings.h"

#include "export/AudioDataRate.h"
#include "export/AudioExportCodec.h"
#include "export/AudioSampleRate.h"
#include "export/VideoExportCodec.h"
#include "media/ExportSession.h"
#include "media/MediaTrack.h"
#include "media/TrackAudioFormat.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>
#include <array>

namespace ExportSettings {

namespace {

    // Both fallbacks are searched for by number in the catalogues, so an entry with exactly this
    // rate must exist there; otherwise an unknown title gives null.
    constexpr std::int32_t unknownAudioDataRate = 192000;
    constexpr std::int32_t unknownSampleRate = 44100;

    // The output of one preset. The width is used as it stands only for a source size of 0 x 0;
    // otherwise presetExportSettings derives it from the height.
    struct FixedRow {
        int width;
        int height;
        const char* codec;
        const char* profileLevel; // null for none
        int bitRateKbps; // units of 1024 bit/s
        std::optional<int> maxKeyFrameInterval;
        double sampleRate;
        std::int32_t audioBitRate;
    };

    using C = VideoExportCodec;
    // Rows A to G.
    constexpr std::array<FixedRow, 7> fixedRows { {
        { 1920, 1080, C::codecTypeHEVC, nullptr, 17500, std::nullopt, 44100, 98304 },
        { 1920, 1080, C::codecTypeHEVC, nullptr, 4000, std::nullopt, 44100, 98304 },
        { 1920, 1080, C::codecTypeH264, C::h264HighAutoLevel, 6000, std::nullopt, 44100, 98304 },
        { 1280, 720, C::codecTypeH264, C::h264MainAutoLevel, 4000, std::nullopt, 44100, 98304 },
        { 1280, 720, C::codecTypeH264, C::h264MainAutoLevel, 5000, 25, 44100, 131072 },
        { 568, 320, C::codecTypeH264, C::h264MainAutoLevel, 900, std::nullopt, 32000, 256000 },
        { 224, 128, C::codecTypeH264, C::h264BaselineAutoLevel, 200, std::nullopt, 24000, 32000 },
    } };

    // Two presets, passthrough and highest quality, look at the source: a height of 1080 takes row
    // C, 1079 takes row D. Names that match nothing also end at row D, so there is a row for every
    // input.
    const FixedRow& fixedRow(const QString& preset, const QSize& size)
    {
        // These enumerators index fixedRows, so both must keep the same order.
        enum { A, B, C, D, E, F, G };
        if (preset == QLatin1String(ExportSession::presetHEVC3840x2160))
            return fixedRows[A];
        if (preset == QLatin1String(ExportSession::presetHEVC1920x1080)
            || preset == QLatin1String(ExportSession::presetHEVCHighestQuality))
            return fixedRows[B];
        if (preset == QLatin1String(hestavelPreset))
            return fixedRows[E];
        if (preset == QLatin1String(ExportSession::presetPassthrough)
            || preset == QLatin1String(ExportSession::presetHighestQuality))
            return fixedRows[size.height() >= 1080 ? C : D];
        if (preset == QLatin1String(ExportSession::preset1920x1080))
            return fixedRows[C];
        if (preset == QLatin1String(ExportSession::presetMediumQuality))
            return fixedRows[F];
        if (preset == QLatin1String(ExportSession::presetLowQuality))
            return fixedRows[G];
        return fixedRows[D];
    }

    // Sets the channel count and the layout together, so that the two cannot disagree, whatever
    // number of channels the source has.
    AudioWriterSettings stereo(AudioWriterSettings settings)
    {
        settings.channels = 2;
        settings.channelLayout = AudioWriterSettings::ChannelLayout::stereo;
        return settings;
    }

} // namespace

const std::vector<double>& supportedExportSampleRates()
{
    static const std::vector<double> rates { 24000, 32000, 44100, 48000 };
    return rates;
}

double supportedExportSampleRate(std::optional<double> rate)
{
    const auto& rates = supportedExportSampleRates();
    // Exact comparison works because these whole numbers are held exactly in a double: 48000
    // passes, while 22050 or a missing rate gives 44100.
    if (rate && std::find(rates.begin(), rates.end(), *rate) != rates.end())
        return *rate;
    return 44100;
}

std::shared_ptr<const VideoExportCodec> exportVideoCodec(const QString& title)
{
    if (auto codec = VideoExportCodecs::find(title))
        return codec;
    // front() needs a catalogue with at least one entry.
    return VideoExportCodecs::all().front();
}

std::shared_ptr<const AudioExportCodec> exportAudioCodec(const QString& title)
{
    if (auto codec = AudioExportCodecs::find(title))
        return codec;
    return AudioExportCodecs::all().front();
}

std::shared_ptr<const AudioSampleRate> exportSampleRate(const QString& title)
{
    if (title.isEmpty())
        return nullptr;
    if (auto rate = AudioSampleRates::find(title))
        return rate;
    for (const auto& rate : AudioSampleRates::all())
        if (rate->rate == unknownSampleRate)
            return rate;
    return nullptr;
}

std::shared_ptr<const AudioDataRate> exportAudioDataRate(const QString& title)
{
    if (title.isEmpty())
        return nullptr;
    if (auto rate = AudioDataRates::find(title))
        return rate;
    // The same search by number as for the sample rate. When it finds nothing, the null result
    // makes keptAudioSettings leave the bit rate unset.
    for (const auto& rate : AudioDataRates::all())
        if (rate->rate == unknownAudioDataRate)
            return rate;
    return nullptr;
}

std::int32_t writtenAudioBitRate(const AudioDataRate& dataRate, const AudioSampleRate* sampleRate)
{
    // Without a chosen sample rate the bounds are 24000 and 320000, so 400000 is written as
    // 320000. std::clamp requires the lower bound not to exceed the upper, which each catalogue
    // entry must respect.
    const std::int32_t lowest = sampleRate ? sampleRate->lowestDataRate : 24000;
    const std::int32_t highest = sampleRate ? sampleRate->highestDataRate : 320000;
    return std::clamp(dataRate.rate, lowest, highest);
}

VideoWriterSettings exportVideoSettings(const QSize& size)
{
    using P = PreferenceIdentifier::Export::Video;
    VideoWriterSettings settings;
    if (Preferences::getBool(P::videoExportSize, false)) {
        settings.width = int(Preferences::getInt(P::videoExportSizeWidth, 0));
        settings.height = int(Preferences::getInt(P::videoExportSizeHeight, 0));
    } else {
        settings.width = size.width();
        settings.height = size.height();
    }
    std::optional<std::int64_t> bitRate;
    if (Preferences::getBool(P::videoExportDataRate, false)) {
        // The limit is checked before multiplying: 2147483647 / 1024 is 2097151, so 2097151 still
        // gives 2147482624 bit/s and 2097152 gives the maximum.
        const qint64 kbps = Preferences::getInt(P::videoExportDataRateKbps, 0);
        // A product past the encoder's maximum is capped rather than wrapped.
        bitRate = kbps > maximumVideoBitRate / 1024 ? maximumVideoBitRate : kbps * 1024;
    }
    const auto codec = exportVideoCodec(Preferences::getString(P::videoExportCodec, {}));
    settings.codec = codec->codec;
    // HEVC takes no compression properties at all, not even the bit rate.
    if (codec->codec == QLatin1String(VideoExportCodec::codecTypeH264)) {
        settings.profileLevel = codec->setting;
        settings.averageBitRate = bitRate;
    }
    return settings;
}

std::optional<AudioWriterSettings> exportAudioSettings(const MediaTrack* track)
{
    if (!Preferences::getBool(PreferenceIdentifier::Export::Audio::audioExportEnabled, false))
        return std::nullopt;
    // Past the switch both audio functions share one path, so a change there affects ordinary
    // exports and repaired videos alike.
    return keptAudioSettings(track);
}

std::optional<AudioWriterSettings> keptAudioSettings(const MediaTrack* track)
{
    using P = PreferenceIdentifier::Export::Audio;
    if (!track || audioChannelCount(*track) == 0)
        return std::nullopt;
    AudioWriterSettings settings;
    settings.formatID = exportAudioCodec(Preferences::getString(P::audioExportCodec, {}))->setting;
    // Resolved before the data rate, whose clamping needs the limits of this entry.
    const auto sampleRate = exportSampleRate(Preferences::getString(P::audioExportSampleRate, {}));
    // With an empty title the source decides: a 48000 Hz track stays at 48000, a 96000 Hz one
    // becomes 44100.
    settings.sampleRate = sampleRate ? sampleRate->rate : supportedExportSampleRate(audioSampleRate(*track));
    if (const auto dataRate = exportAudioDataRate(Preferences::getString(P::audioExportDataRate, {})))
        settings.bitRate = writtenAudioBitRate(*dataRate, sampleRate.get());
    return stereo(settings);
}

WriterSettings presetExportSettings(const QString& preset, const MediaTrack* track, const QSize& size)
{
    const FixedRow& row = fixedRow(preset, size);
    WriterSettings settings;
    VideoWriterSettings& video = settings.video;
    video.width = row.width;
    video.height = row.height;
    video.codec = QString::fromLatin1(row.codec);
    if (row.profileLevel)
        video.profileLevel = QString::fromLatin1(row.profileLevel);
    video.averageBitRate = std::int64_t(row.bitRateKbps) * 1024;
    video.maxKeyFrameInterval = row.maxKeyFrameInterval;
    if (size.width() != 0 || size.height() != 0) {
        // The source's aspect ratio at the row's height; a side of 0 or less gives 16:9.
        const double aspect = size.width() > 0 && size.height() > 0 ? double(size.height()) / size.width() : 0.5625;
        // The aspect is height over width, so dividing by it gives the width: a 1440 x 1080 source
        // in row D has 0.75, and 720 / 0.75 is 960.
        video.width = int(row.height / aspect);
    }
    if (track && audioChannelCount(*track) != 0) {
        AudioWriterSettings audio;
        audio.formatID = AudioExportCodecs::formatMPEG4AAC;
        audio.sampleRate = row.sampleRate;
        audio.bitRate = row.audioBitRate;
        settings.audio = stereo(audio);
    }
    return settings;
}

} // namespace ExportSettings
