/*
 * Checks how the settings handed to the video and audio writers are worked out, from the user's
 * stored preferences or from a named preset. Tests on the fixture write preferences into a fresh
 * store, build the settings again and compare the result; the plain tests pass titles and rates
 * straight to the lookups and need no store. Two inputs recur: an empty title means that nothing
 * was chosen, while a title that matches no entry is replaced by a fallback entry.
 */
#include "export/AudioDataRate.h"
#include "export/AudioExportCodec.h"
#include "export/AudioSampleRate.h"
#include "export/ExportSettings.h"
#include "export/VideoExportCodec.h"
#include "media/ExportSession.h"
#include "media/MediaTrack.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ExportSettings;
using V = PreferenceIdentifier::Export::Video;
using A = PreferenceIdentifier::Export::Audio;

// Fills in just what the audio settings are tested against. A channel count of 0 stands for a
// track without sound.
MediaTrack audioTrack(int sampleRate, int channels)
{
    MediaTrack track;
    track.kind = MediaTrack::Kind::Audio;
    track.sampleRate = sampleRate;
    track.channelCount = channels;
    return track;
}

// Registered defaults in a store of its own, so settings of earlier runs never leak in.
struct ExportSettingsTest : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;

    // The store is made standard before the defaults are registered, so that they land in it.
    void SetUp() override
    {
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
    }
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }
};

TEST(AudioDataRates, SevenSharedRatesFoundByExactName)
{
    const auto first = AudioDataRates::all();
    const auto second = AudioDataRates::all();
    ASSERT_EQ(first.size(), 7u);
    const std::vector<int> rates { 32000, 64000, 96000, 128000, 192000, 256000, 320000 };
    for (size_t i = 0; i < rates.size(); ++i) {
        EXPECT_EQ(first[i]->rate, rates[i]);
        EXPECT_EQ(first[i]->name, QStringLiteral("%1 kbps").arg(rates[i] / 1000));
        // Compares pointers, not contents: repeated calls hand out the same entries, so callers
        // may tell rates apart by identity.
        EXPECT_EQ(first[i], second[i]);
    }
    EXPECT_EQ(AudioDataRates::find(QStringLiteral("128 kbps"))->rate, 128000);
    // The name has to match to the letter; without its space the title finds nothing, and the
    // result is null instead of a near match.
    EXPECT_EQ(AudioDataRates::find(QStringLiteral("128kbps")), nullptr);
}

TEST_F(ExportSettingsTest, VideoFromTheUserSettings)
{
    // Defaults at the source's size: H.264 Main with no bit rate.
    VideoWriterSettings video = exportVideoSettings(QSize(1920, 1080));
    EXPECT_EQ(video,
        (VideoWriterSettings { 1920, 1080, VideoExportCodec::codecTypeH264, QString(VideoExportCodec::h264MainAutoLevel),
            std::nullopt, std::nullopt }));

    // Preferences add up from here to the end of the test. Turning both switches on without
    // choosing values brings in the registered ones, 1280 by 720 and 2560000 bits per second.
    Preferences::set(V::videoExportSize, true);
    Preferences::set(V::videoExportDataRate, true);
    video = exportVideoSettings(QSize(1920, 1080));
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.averageBitRate, 2560000);

    // A product past 64 bits is capped, never wrapped.
    Preferences::set(V::videoExportDataRateKbps, qlonglong(std::numeric_limits<qint64>::max() / 2));
    EXPECT_EQ(exportVideoSettings(QSize(1920, 1080)).averageBitRate, maximumVideoBitRate);

    // HEVC takes neither a profile nor the bit rate.
    Preferences::set(V::videoExportCodec, QStringLiteral("H.265/HEVC"));
    // The data rate switch is still on here and has no effect, while the chosen size still
    // applies.
    EXPECT_EQ(exportVideoSettings(QSize(1920, 1080)),
        (VideoWriterSettings { 1280, 720, VideoExportCodec::codecTypeHEVC, std::nullopt, std::nullopt, std::nullopt }));

    Preferences::set(V::videoExportCodec, QStringLiteral("H.264 Nowhere"));
    // An unknown title falls back to the Baseline entry, not to the Main profile that the
    // registered default gives.
    video = exportVideoSettings(QSize(1920, 1080));
    EXPECT_EQ(video.codec, VideoExportCodec::codecTypeH264);
    EXPECT_EQ(video.profileLevel, QString(VideoExportCodec::h264BaselineAutoLevel));
}

TEST_F(ExportSettingsTest, AudioRatesAndDataRates)
{
    // Empty titles mean no choice: the sample rate then follows the source, and no bit rate is
    // set.
    struct Case {
        int sourceRate;
        QString sampleRate;
        QString dataRate;
        double expectedRate;
        std::optional<int> expectedBitRate;
    };
    // The rate is settled first and then limits the bit rate. A source of 22050 cannot be written
    // and becomes 44100. At 24000 a choice of 320 kbps is lowered to 128000, and at 44100 a choice
    // of 32 kbps is raised to 64000, while 48000 takes 320 kbps as it is. The unknown "lots"
    // becomes 192000, and "11 kHz" becomes 44100 even though the source runs at 48000.
    const std::vector<Case> cases {
        { 22050, "", "", 44100, std::nullopt },
        { 48000, "", "", 48000, std::nullopt },
        { 48000, "24.000 kHz", "320 kbps", 24000, 128000 },
        { 48000, "24.000 kHz", "32 kbps", 24000, 32000 },
        { 48000, "44.100 kHz", "32 kbps", 44100, 64000 },
        { 48000, "", "320 kbps", 48000, 320000 },
        { 48000, "", "lots", 48000, 192000 },
        { 48000, "11 kHz", "", 44100, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.sampleRate + " / " + c.dataRate));
        // Both preferences are written on every turn, empty ones too, so no case inherits a choice
        // from the one before.
        Preferences::set(A::audioExportSampleRate, c.sampleRate);
        Preferences::set(A::audioExportDataRate, c.dataRate);
        const MediaTrack track = audioTrack(c.sourceRate, 2);
        const auto audio = exportAudioSettings(&track);
        // Has to stop the test here, since the lines below read through the optional.
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->formatID, AudioExportCodecs::formatMPEG4AAC);
        EXPECT_EQ(audio->sampleRate, c.expectedRate);
        EXPECT_EQ(audio->bitRate, c.expectedBitRate);
    }
}

// The entries the export pane shows for stored titles are those the settings are built from.
TEST(ExportSettingsEntries, StoredTitlesAndTheEntriesUsedInTheirPlace)
{
    EXPECT_EQ(exportVideoCodec(QStringLiteral("H.265/HEVC"))->name, "H.265/HEVC");
    EXPECT_EQ(exportVideoCodec(QStringLiteral("H.264 Nowhere"))->name, "H.264 Baseline Auto");
    EXPECT_EQ(exportAudioCodec(QStringLiteral("AAC Low Delay"))->name, "AAC Low Delay");
    EXPECT_EQ(exportAudioCodec(QStringLiteral("Vorbis"))->name, "AAC");
    // Null for an empty title tells the caller to follow the source; an unknown title gets a real
    // entry, 44.100 kHz, instead.
    EXPECT_EQ(exportSampleRate(QString()), nullptr);
    EXPECT_EQ(exportSampleRate(QStringLiteral("32.000 kHz"))->rate, 32000);
    EXPECT_EQ(exportSampleRate(QStringLiteral("11 kHz"))->name, "44.100 kHz");
    EXPECT_EQ(exportAudioDataRate(QString()), nullptr);
    EXPECT_EQ(exportAudioDataRate(QStringLiteral("96 kbps"))->rate, 96000);
    EXPECT_EQ(exportAudioDataRate(QStringLiteral("lots"))->name, "192 kbps");
    // Plain AAC answers false, so true marks a title whose own codec is not the one that gets
    // written.
    EXPECT_TRUE(AudioExportCodecs::writtenAsAacLc(exportAudioCodec(QStringLiteral("AAC Enhanced Low Delay"))->setting));
    EXPECT_FALSE(AudioExportCodecs::writtenAsAacLc(exportAudioCodec(QStringLiteral("AAC"))->setting));

    const auto low = exportAudioDataRate(QStringLiteral("32 kbps"));
    // The limits depend on the sample rate: 32 kbps is lifted to 64000 at 44.100 kHz, but stays
    // 32000 when no rate is given. The entry behind get() lives until the end of the full
    // expression, so the raw pointer is good for the call.
    EXPECT_EQ(writtenAudioBitRate(*low, exportSampleRate(QStringLiteral("44.100 kHz")).get()), 64000);
    EXPECT_EQ(writtenAudioBitRate(*low, nullptr), 32000);
    const auto high = exportAudioDataRate(QStringLiteral("320 kbps"));
    EXPECT_EQ(writtenAudioBitRate(*high, exportSampleRate(QStringLiteral("24.000 kHz")).get()), 128000);
}

TEST_F(ExportSettingsTest, AudioChannelsAndAbsence)
{
    const MediaTrack mono = audioTrack(44100, 1);
    const auto audio = exportAudioSettings(&mono);
    ASSERT_TRUE(audio);
    // A mono source is still written with two channels and the stereo layout.
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->channelLayout, AudioWriterSettings::ChannelLayout::stereo);

    const MediaTrack silent = audioTrack(44100, 0);
    // No channels and no track come to the same thing: no audio settings, and so no audio in the
    // movie.
    EXPECT_FALSE(exportAudioSettings(&silent));
    EXPECT_FALSE(exportAudioSettings(nullptr));

    // A codec title of no codec writes the first codec, as the video's does.
    Preferences::set(A::audioExportCodec, QStringLiteral("Vorbis"));
    const auto unknown = exportAudioSettings(&mono);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->formatID, AudioExportCodecs::formatMPEG4AAC);

    // The switch wins over the track: the same mono track that gave settings above now gives none.
    Preferences::set(A::audioExportEnabled, false);
    EXPECT_FALSE(exportAudioSettings(&mono));
}

TEST_F(ExportSettingsTest, PresetRowsAtTheSourcesAspect)
{
    const MediaTrack stereoTrack = audioTrack(48000, 2);
    // The preset brings its own audio rate: the track runs at 48000, the result at 44100.
    WriterSettings hestavel = presetExportSettings(hestavelPreset, &stereoTrack, QSize(1920, 1080));
    EXPECT_EQ(hestavel.video,
        (VideoWriterSettings { 1280, 720, VideoExportCodec::codecTypeH264, QString(VideoExportCodec::h264MainAutoLevel),
            5120000, 25 }));
    ASSERT_TRUE(hestavel.audio);
    EXPECT_EQ(*hestavel.audio,
        (AudioWriterSettings { AudioExportCodecs::formatMPEG4AAC, 44100, 131072, 2,
            AudioWriterSettings::ChannelLayout::stereo }));

    // The height of 720 is kept and the width follows the source: 720 * 640 / 480 = 960. A
    // negative width gives no usable aspect, so the preset's own 1280 stays.
    EXPECT_EQ(presetExportSettings(hestavelPreset, &stereoTrack, QSize(640, 480)).video.width, 960);
    EXPECT_EQ(presetExportSettings(hestavelPreset, &stereoTrack, QSize(-4, 480)).video.width, 1280);

    // A source larger than the preset is brought down to 1920 by 1080. With no track there are no
    // audio settings either.
    const WriterSettings highest = presetExportSettings(ExportSession::presetHighestQuality, nullptr, QSize(3840, 2160));
    EXPECT_EQ(highest.video,
        (VideoWriterSettings { 1920, 1080, VideoExportCodec::codecTypeH264, QString(VideoExportCodec::h264HighAutoLevel),
            6144000, std::nullopt }));
    EXPECT_FALSE(highest.audio);
    // A source smaller than the preset keeps its height of 720 and is not enlarged.
    EXPECT_EQ(presetExportSettings(ExportSession::presetHighestQuality, nullptr, QSize(1280, 720)).video.height, 720);

    // An empty source size has no aspect to follow, so the preset's own 224 by 128 is used.
    const WriterSettings low = presetExportSettings(ExportSession::presetLowQuality, &stereoTrack, QSize(0, 0));
    EXPECT_EQ(low.video.width, 224);
    EXPECT_EQ(low.video.height, 128);
    EXPECT_EQ(low.video.averageBitRate, 204800);
    ASSERT_TRUE(low.audio);
    EXPECT_EQ(low.audio->sampleRate, 24000);

    // HEVC rows carry only their bit rate; an unknown preset is row D.
    const WriterSettings hevc = presetExportSettings(ExportSession::presetHEVC3840x2160, nullptr, QSize(1920, 1080));
    EXPECT_EQ(hevc.video.codec, VideoExportCodec::codecTypeHEVC);
    EXPECT_EQ(hevc.video.averageBitRate, 17920000);
    EXPECT_FALSE(hevc.video.profileLevel);
    EXPECT_EQ(presetExportSettings(QStringLiteral("Nowhere"), nullptr, QSize(0, 0)).video.averageBitRate, 4096000);
}

TEST_F(ExportSettingsTest, ACallersChangeStaysItsOwn)
{
    // Settings are handed out as copies. Were the preset's stored values reachable through the
    // result, the width of 2 and the missing bit rate set here would turn up in the second call.
    WriterSettings first = presetExportSettings(hestavelPreset, nullptr, QSize(0, 0));
    first.video.width = 2;
    first.video.averageBitRate.reset();
    const WriterSettings second = presetExportSettings(hestavelPreset, nullptr, QSize(0, 0));
    EXPECT_EQ(second.video.width, 1280);
    EXPECT_EQ(second.video.averageBitRate, 5120000);
}

TEST(ExportSampleRates, OnlyTheFourWrittenRatesPass)
{
    // The order counts as well as the values: the vectors are compared element by element, rising
    // from 24000.
    EXPECT_EQ(supportedExportSampleRates(), (std::vector<double> { 24000, 32000, 44100, 48000 }));
    EXPECT_EQ(supportedExportSampleRate(32000.0), 32000.0);
    // An unsupported rate becomes 44100 and not the nearest supported one, which for 96000 would
    // be 48000. A missing rate is treated the same way.
    EXPECT_EQ(supportedExportSampleRate(96000.0), 44100.0);
    EXPECT_EQ(supportedExportSampleRate(std::nullopt), 44100.0);
}

} // namespace
