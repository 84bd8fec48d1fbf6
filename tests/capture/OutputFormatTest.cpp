/*
 * Looks up output presets and codecs by name and checks the encoder settings they combine into. A
 * preset is shared and constant, and the codec is handed to `videoSettings` on each call, so the
 * bit rate, profile and reordering come from the pair while the size comes from the preset alone.
 * The last test runs two codecs through one preset at once to show that neither call leaves
 * anything behind for the other.
 */
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::shared_ptr<const OutputCodec> codecNamed(const char* name)
{
    return OutputCodecs::find(QString::fromLatin1(name));
}

} // namespace

TEST(OutputFormatTest, presetsInTheirFixedOrder)
{
    const auto all = OutputFormats::all();
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all[0]->name, QStringLiteral("SD 360"));
    EXPECT_EQ(all[2]->height, 486); // NTSC SD is 486 lines
    EXPECT_EQ(all[5]->localizedName(), QStringLiteral("HD 720 - 1280x720"));
    EXPECT_EQ(all[13]->name, QStringLiteral("4K High"));
    EXPECT_EQ(OutputFormats::all()[7], all[7]); // the same shared objects
    EXPECT_EQ(all[9]->localizedName(), QStringLiteral("2K - 2048x1080"));
    // A preset is found by its localized name as well as by its plain name, and the case must
    // match: "2k" finds nothing.
    EXPECT_EQ(OutputFormats::find(QStringLiteral("2K - 2048x1080")), all[9]);
    EXPECT_EQ(OutputFormats::find(QStringLiteral("2K")), all[9]);
    EXPECT_EQ(OutputFormats::find(QStringLiteral("2k")), nullptr);

    ASSERT_EQ(OutputCodecs::all().size(), 2u);
    EXPECT_EQ(OutputCodecs::all()[0]->codec, QStringLiteral("avc1"));
    EXPECT_EQ(OutputCodecs::all()[1]->name, QStringLiteral("H.265/HEVC"));
    // Part of a name is no match: the codec is called "H.265/HEVC", so "HEVC" alone gives null.
    EXPECT_EQ(OutputCodecs::find(QStringLiteral("HEVC")), nullptr);
}

TEST(OutputFormatTest, videoSettingsByPresetAndCodec)
{
    // The bit rate depends on both columns: HD 1080 takes 8000000 with H.264 but 6000000 with
    // HEVC. The H.264 profile changes with the preset, Main for HD 720 and High for HD 1080.
    const struct {
        const char* preset;
        const char* codec;
        std::int64_t bitRate;
        const char* profile;
        bool reordering;
    } cases[] = {
        { "HD 720", "H.264/AVC", 4000000, OutputFormat::h264MainAutoLevel, false },
        { "HD 1080", "H.264/AVC", 8000000, OutputFormat::h264HighAutoLevel, false },
        { "HD 1080", "H.265/HEVC", 6000000, OutputFormat::hevcMainAutoLevel, true },
        { "NTSC SD", "H.264/AVC", 1500000, OutputFormat::h264MainAutoLevel, false },
        { "4K High", "H.265/HEVC", 60000000, OutputFormat::hevcMainAutoLevel, true },
    };
    for (const auto& row : cases) {
        const auto preset = OutputFormats::find(QString::fromLatin1(row.preset));
        const auto codec = codecNamed(row.codec);
        // `find` returns null for an unknown name, so a misspelt row has to end the test here,
        // before either pointer is dereferenced.
        ASSERT_TRUE(preset && codec) << row.preset;
        const VideoWriterSettings settings = preset->videoSettings(*codec);
        EXPECT_EQ(settings.codec, codec->codec) << row.preset;
        EXPECT_EQ(settings.width, preset->width);
        EXPECT_EQ(settings.height, preset->height);
        EXPECT_EQ(settings.averageBitRate, row.bitRate) << row.preset << " " << row.codec;
        EXPECT_EQ(settings.profileLevel, QString::fromLatin1(row.profile)) << row.preset << " " << row.codec;
        EXPECT_EQ(settings.allowFrameReordering, row.reordering) << row.preset << " " << row.codec;
    }
}

TEST(OutputFormatTest, audioSettingsPerChannel)
{
    const auto hd720 = OutputFormats::find(QStringLiteral("HD 720"));
    // No channels means no audio settings at all, not settings with a count of zero.
    EXPECT_EQ(hd720->audioSettings(0), std::nullopt);
    const auto stereo = hd720->audioSettings(2);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->formatID, OutputFormat::audioFormatMPEG4AAC);
    EXPECT_EQ(stereo->bitRatePerChannel, 96000);
    // Only the rate per channel is set, so stereo comes to 2 x 96000 = 192000 bits a second and
    // the total stays empty.
    EXPECT_EQ(stereo->bitRate, std::nullopt);
    EXPECT_EQ(stereo->channels, 2);
}

// The codec is each holder's own: two holders of one preset on two threads never see each other's choice.
TEST(OutputFormatTest, twoHoldersOnTwoThreadsGetTheirOwnCodec)
{
    const auto preset = OutputFormats::find(QStringLiteral("HD 1080"));
    const auto h264 = codecNamed("H.264/AVC");
    const auto hevc = codecNamed("H.265/HEVC");
    // Each flag is written by one thread alone and read only after the joins, so a plain bool is
    // enough. Once false it stays false, since the && then skips the remaining calls.
    bool h264Right = true;
    bool hevcRight = true;
    std::thread first([&] {
        for (int round = 0; round < 2000; ++round)
            h264Right = h264Right && preset->videoSettings(*h264).codec == QLatin1String("avc1");
    });
    std::thread second([&] {
        for (int round = 0; round < 2000; ++round)
            hevcRight = hevcRight && preset->videoSettings(*hevc).averageBitRate == 6000000;
    });
    first.join();
    second.join();
    EXPECT_TRUE(h264Right);
    EXPECT_TRUE(hevcRight);
}
