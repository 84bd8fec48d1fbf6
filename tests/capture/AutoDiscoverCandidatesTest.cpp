#include "capture/AutoDiscoverCandidates.h"
#include "capture/CaptureDeviceFormatInfo.h"

#include <gtest/gtest.h>

namespace {

CaptureDeviceFormat discoverFormat(int width, int height, int fields, std::vector<double> rates)
{
    CaptureDeviceFormat format;
    format.formatName = QStringLiteral("YUYV 4:2:2");
    format.width = width;
    format.height = height;
    format.fieldCount = fields;
    for (double rate : rates)
        format.frameRateRanges.push_back({ rate, rate });
    return format;
}

QStringList discoverNames(const std::vector<AVCaptureDeviceFormatWithFrameRate>& candidates)
{
    QStringList names;
    for (const auto& candidate : candidates)
        names << QStringLiteral("%1x%2%3 %4")
                     .arg(candidate.format.width)
                     .arg(candidate.format.height)
                     .arg(candidate.format.fieldCount == 1 ? "p" : "i")
                     .arg(candidate.frameRateDescription);
    return names;
}

} // namespace

// Larger first, progressive before interlaced of the same size (100 points more), rates from the fastest down,
// each with the frame duration the form stores.
TEST(AutoDiscoverCandidates, formatsAreTriedLargestAndFastestFirst)
{
    const auto candidates = AutoDiscoverCandidates::formats({ discoverFormat(1280, 720, 1, { 25 }),
        discoverFormat(1920, 1080, 2, { 25 }), discoverFormat(1920, 1080, 1, { 25, 30, 29.97 }) });
    EXPECT_EQ(discoverNames(candidates),
        QStringList({ "1920x1080p 30.0 fps", "1920x1080p 29.97 fps", "1920x1080p 25.0 fps", "1920x1080i 25.0 fps",
            "1280x720p 25.0 fps" }));
    EXPECT_EQ(candidates[1].frameRateIndex, 2997);
    EXPECT_EQ(candidates[1].frameRate, MediaTime(10000, 299700));
    EXPECT_TRUE(AutoDiscoverCandidates::formats({}).empty());
}

// The 32-bit score of the stored form wraps for very large pictures; the search's order does not.
TEST(AutoDiscoverCandidates, largeFormatsKeepTheirPlace)
{
    const VideoDimension huge { 65536, 40000, 8, true, 4, 2, 2 };
    EXPECT_LT(huge.score(), 0);
    EXPECT_EQ(AutoDiscoverCandidates::wideScore(huge), 65536LL * 40000 + 8 + 40 + 4 + 2 + 100);
    EXPECT_EQ(AutoDiscoverCandidates::wideScore(std::nullopt), 0);
    const auto candidates
        = AutoDiscoverCandidates::formats({ discoverFormat(1920, 1080, 1, { 30 }), discoverFormat(65536, 40000, 1, { 30 }) });
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates.front().format.width, 65536);
}

// All 1080-line modes before any 720-line mode; within one height by the field dominance code: unknown, lower
// field first, progressive, progressive segmented, upper field first.
TEST(AutoDiscoverCandidates, deckLinkModesByLinesThenFieldDominance)
{
    const std::uint32_t unknown = 0, lower = 0x6c6f7772, progressive = 0x70726f67, segmented = 0x70736620,
                        upper = 0x75707072;
    const auto sorted = AutoDiscoverCandidates::deckLinkSettings({
        { QStringLiteral("720p50"), 1, 1280, 720, progressive },
        { QStringLiteral("1080i50"), 2, 1920, 1080, upper },
        { QStringLiteral("1080PsF25"), 3, 1920, 1080, segmented },
        { QStringLiteral("1080p25"), 4, 1920, 1080, progressive },
        { QStringLiteral("NTSC"), 5, 720, 486, lower },
        { QStringLiteral("1080?"), 6, 1920, 1080, unknown },
    });
    QStringList names;
    for (const auto& setting : sorted)
        names << setting.name;
    EXPECT_EQ(names, QStringList({ "1080?", "1080p25", "1080PsF25", "1080i50", "720p50", "NTSC" }));
}
