/*
 * Pins down the choices an export offers and the values derived from them. The catalogue tests
 * compare formats, codecs and sample rates by position and by pointer, so both the order of a list
 * and the identity of its entries are part of what callers may rely on. The later tests cover the
 * size a preset gives for a source and the frame duration written into a video composition. For
 * the latter, clips generated with ffmpeg are wrapped in compositions by two helpers and handed to
 * applyFrameTiming.
 */
#include "export/AudioExportCodec.h"
#include "export/AudioSampleRate.h"
#include "export/VideoCompositionFrameTiming.h"
#include "export/VideoExportCodec.h"
#include "export/VideoExportFormat.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "media/VideoComposition.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportCatalogues, FormatsInMenuOrderFoundByNameOrTitle)
{
    const auto formats = VideoExportFormats::all();
    const std::vector<std::pair<QString, QString>> expected {
        { "No compression (Pass through)", ExportSession::presetPassthrough },
        { "4K (H.265/HEVC)", ExportSession::presetHEVC3840x2160 },
        { "HD 1080 (H.265/HEVC)", ExportSession::presetHEVC1920x1080 },
        { "HD 1080", ExportSession::preset1920x1080 },
        { "HD 720", ExportSession::preset1280x720 },
        { "Highest", ExportSession::presetHighestQuality },
        { "Medium", ExportSession::presetMediumQuality },
        { "Low", ExportSession::presetLowQuality },
    };
    // Fatal on a mismatch, because the loop indexes both lists and a shorter catalogue would be
    // read past its end.
    ASSERT_EQ(formats.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(formats[i]->name, expected[i].first);
        EXPECT_EQ(formats[i]->setting, expected[i].second);
        EXPECT_TRUE(ExportSession::isKnownPreset(formats[i]->setting));
        // Either text finds the entry, and the first match wins.
        EXPECT_EQ(VideoExportFormats::find(formats[i]->name), formats[i]);
        // Comparing pointers also proves that no earlier entry answers to this one's name or
        // title, since the lookup would then return that entry.
        EXPECT_EQ(VideoExportFormats::find(formats[i]->localizedName), formats[i]);
    }
    // The sized formats are never translated, so a stored "HD 720" finds its entry in any language.
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_EQ(formats[i]->localizedName, formats[i]->name);
    // Matching is case-sensitive, and an unknown text gives null rather than a default entry.
    EXPECT_EQ(VideoExportFormats::find(QStringLiteral("hd 720")), nullptr);
    EXPECT_EQ(VideoExportFormats::find(QStringLiteral("Custom")), nullptr);
}

TEST(ExportCatalogues, EveryCallIsAFreshListOfTheSameEntries)
{
    auto first = VideoExportCodecs::all();
    auto second = VideoExportCodecs::all();
    EXPECT_NE(&first, &second);
    // Emptying one returned list must affect neither a list handed out before nor one fetched
    // later.
    first.clear();
    ASSERT_EQ(second.size(), 11u);
    EXPECT_EQ(VideoExportCodecs::all().size(), 11u);
    const auto third = VideoExportCodecs::all();
    for (size_t i = 0; i < third.size(); ++i)
        EXPECT_EQ(third[i].get(), second[i].get());
    // Both temporary lists live until the comparison is done, so equal addresses mean one shared
    // entry and not memory that was freed and used again.
    EXPECT_EQ(VideoExportFormats::all()[4].get(), VideoExportFormats::all()[4].get());
    EXPECT_EQ(AudioExportCodecs::all()[0].get(), AudioExportCodecs::all()[0].get());
    EXPECT_EQ(AudioSampleRates::all()[3].get(), AudioSampleRates::all()[3].get());
}

TEST(ExportCatalogues, CodecsRatesAndTheirSettings)
{
    const auto main40 = VideoExportCodecs::find(QStringLiteral("H.264 Main 4.0"));
    ASSERT_NE(main40, nullptr);
    // The setting has to be read from the entry and not worked out from its name: the entry named
    // 4.0 carries h264Main41.
    EXPECT_EQ(main40->setting, QLatin1String(VideoExportCodec::h264Main41));
    EXPECT_EQ(main40->codec, QLatin1String("avc1"));
    EXPECT_EQ(VideoExportCodecs::all().front()->name, QStringLiteral("H.264 Baseline Auto"));
    EXPECT_EQ(VideoExportCodecs::find(QStringLiteral("H.264 Main Auto"))->setting,
        QLatin1String(VideoExportCodec::h264MainAutoLevel));
    // HEVC has no profile level: its setting is the codec type.
    const auto hevc = VideoExportCodecs::all().back();
    EXPECT_EQ(hevc->name, QStringLiteral("H.265/HEVC"));
    EXPECT_EQ(hevc->setting, hevc->codec);
    EXPECT_EQ(hevc->codec, QLatin1String("hvc1"));
    EXPECT_EQ(VideoExportCodecs::find(QStringLiteral("h.264 main 4.0")), nullptr);

    const auto audio = AudioExportCodecs::all();
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(audio[0]->name, QStringLiteral("AAC"));
    // The setting packs four ASCII characters with the first in the highest byte: 0x61 'a', 0x61
    // 'a', 0x63 'c', 0x20 space. The trailing space is part of the value.
    EXPECT_EQ(audio[0]->setting, 0x61616320u); // 'aac '
    EXPECT_EQ(audio[1]->setting, 0x6161636cu); // 'aacl'
    EXPECT_EQ(audio[2]->name, QStringLiteral("AAC Enhanced Low Delay"));
    EXPECT_EQ(audio[2]->setting, 0x61616365u); // 'aace'

    struct Row {
        const char* name;
        int rate, lowest, highest;
    };
    // The data rate limits depend on the sample rate: 24 kHz ends at 128000, while 44.1 and 48 kHz
    // reach 320000.
    const Row rows[] = { { "24.000 kHz", 24000, 32000, 128000 }, { "32.000 kHz", 32000, 64000, 256000 },
        { "44.100 kHz", 44100, 64000, 320000 }, { "48.000 kHz", 48000, 64000, 320000 } };
    const auto rates = AudioSampleRates::all();
    ASSERT_EQ(rates.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rates[i]->name, QString::fromLatin1(rows[i].name));
        EXPECT_EQ(rates[i]->rate, rows[i].rate);
        EXPECT_EQ(rates[i]->lowestDataRate, rows[i].lowest);
        EXPECT_EQ(rates[i]->highestDataRate, rows[i].highest);
    }
    EXPECT_EQ(AudioSampleRates::find(QStringLiteral("44.100 kHz")), rates[2]);
}

TEST(ExportCatalogues, OutputSizeFitsThePresetNeverEnlargesAndKeepsSidesEven)
{
    struct Case {
        const char* preset;
        QSize render;
        QSize expected;
    };
    // One scale serves both sides, the smaller of the two ratios and at most 1: 3840x1080 into
    // 1280x720 gives min(1/3, 2/3), hence 1280x360. Sides are then cut down to even numbers: at
    // 16:9 a width of 568 gives a height of 319.5, which becomes 318 and not 320. Passthrough is
    // exempt and keeps its odd 321x241.
    const Case cases[] = {
        { ExportSession::preset1280x720, QSize(1920, 1080), QSize(1280, 720) },
        { ExportSession::preset1280x720, QSize(320, 240), QSize(320, 240) }, // never enlarged
        { ExportSession::preset1280x720, QSize(3840, 1080), QSize(1280, 360) }, // wide layouts fit the width
        { ExportSession::preset1920x1080, QSize(3840, 2160), QSize(1920, 1080) },
        { ExportSession::presetHEVC3840x2160, QSize(1920, 1080), QSize(1920, 1080) },
        { ExportSession::presetHighestQuality, QSize(2561, 1441), QSize(2560, 1440) }, // the source size, even
        { ExportSession::presetMediumQuality, QSize(1920, 1080), QSize(568, 318) },
        { ExportSession::presetLowQuality, QSize(320, 240), QSize(170, 128) },
        { ExportSession::presetPassthrough, QSize(321, 241), QSize(321, 241) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportSession::outputSize(QString::fromLatin1(c.preset), c.render), c.expected) << c.preset;
}

// Puts the whole file at time zero and then adds the requested number of empty time-code tracks. A
// file that fails to load is recorded as a test failure and yields an empty composition, so the
// result is not null. The checks are non-fatal because gtest's ASSERT macros need a function
// returning void.
std::shared_ptr<Composition> catalogueCompositionOf(const QString& path, int timecodeTracks = 0)
{
    auto asset = MediaAsset::load(path);
    EXPECT_TRUE(bool(asset)) << path.toStdString();
    auto composition = std::make_shared<Composition>();
    if (!asset)
        return composition;
    // A result that tests false means the insertion succeeded.
    EXPECT_FALSE(
        composition->insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, MediaTime::zero()));
    for (int i = 0; i < timecodeTracks; ++i)
        composition->addTrack(MediaTrack::Kind::Timecode);
    return composition;
}

// The rate is passed to ffmpeg as text, so a fraction such as 24000/1001 works as well as a
// decimal. It is also part of the file name, which keeps clips of different rates apart.
QString videoAtRate(const QString& rate)
{
    return MediaFixtures::generated(QStringLiteral("rate-%1.mp4").arg(rate),
        { "-f", "lavfi", "-i", QStringLiteral("testsrc=s=64x48:r=%1:d=0.5").arg(rate), "-c:v", "libx264", "-preset",
            "ultrafast" });
}

TEST(ExportFrameTiming, FromTheFirstVideoTrackOrTheRequestedDuration)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        const char* rate;
        MediaTime expected;
    };
    // The duration is 100 over the rate times 100, with the fraction dropped: 23.976 gives 2397.6
    // and so 100/2397. At 150 fps the source rate is not used and 1/25 takes its place.
    const Case cases[] = {
        { "120", MediaTime(100, 12000) },
        { "24", MediaTime(100, 2400) },
        // A 23.976 source keeps its own frames instead of becoming 25 fps.
        { "24000/1001", MediaTime(100, 2397) },
        { "29.97", MediaTime(100, 2997) },
        { "150", MediaTime(1, 25) },
    };
    for (const Case& c : cases) {
        auto composition = catalogueCompositionOf(videoAtRate(QString::fromLatin1(c.rate)));
        VideoComposition video;
        applyFrameTiming(composition.get(), MediaTime::invalid(), true, video);
        // Value and timescale are checked separately to fix the exact fraction, not just an equal
        // length of time.
        EXPECT_EQ(video.frameDuration.value(), c.expected.value()) << c.rate;
        EXPECT_EQ(video.frameDuration.timescale(), c.expected.timescale()) << c.rate;
        EXPECT_EQ(video.sourceTrackIDForFrameTiming, 0);
    }

    auto composition = catalogueCompositionOf(videoAtRate(QStringLiteral("24")), 2);
    const auto timecodes = composition->tracks(MediaTrack::Kind::Timecode);
    ASSERT_EQ(timecodes.size(), 2u);
    struct Requested {
        MediaTime requested;
        MediaTime expected;
    };
    // With the flag false, only a positive, finite request is taken. The clip runs at 24 fps, so
    // 1/25 in the other rows shows that the fallback is not read from the source.
    const Requested requests[] = {
        { MediaTime(1, 50), MediaTime(1, 50) },
        { MediaTime::zero(), MediaTime(1, 25) },
        { MediaTime(-1, 30), MediaTime(1, 25) },
        { MediaTime::invalid(), MediaTime(1, 25) },
        { MediaTime::positiveInfinity(), MediaTime(1, 25) },
        { MediaTime::negativeInfinity(), MediaTime(1, 25) },
    };
    for (const Requested& r : requests) {
        // A fresh object for each request, so that no result can be left over from the row before.
        VideoComposition video;
        applyFrameTiming(composition.get(), r.requested, false, video);
        EXPECT_EQ(video.frameDuration, r.expected);
        // The first time-code track drives the frames.
        EXPECT_EQ(video.sourceTrackIDForFrameTiming, timecodes.front()->trackID());
    }

    VideoComposition none;
    // Starts from a non-zero ID so that the 0 expected below proves the call resets it, even
    // without a composition.
    none.sourceTrackIDForFrameTiming = 7;
    applyFrameTiming(nullptr, MediaTime::invalid(), true, none);
    EXPECT_EQ(none.frameDuration, MediaTime(1, 25));
    EXPECT_EQ(none.sourceTrackIDForFrameTiming, 0);
    Composition empty;
    // Without a video track there is no rate to follow, so the duration is 1/25 although the flag
    // asks for the source's.
    applyFrameTiming(&empty, MediaTime::invalid(), true, none);
    EXPECT_EQ(none.frameDuration, MediaTime(1, 25));
}

} // namespace
