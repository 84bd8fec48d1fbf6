#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/FlashAndBeep.h"
#include "tests/media/MediaFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace flashandbeep;

namespace {

// Named apart from the other export tests' helper: a unity batch compiles both files as one.
MediaTime reelSeconds(double value)
{
    return MediaTime::fromSeconds(value, 600000);
}

} // namespace

// A reel of two highlights copied without encoding, each starting a second after a key frame: each starts at its
// key frame, the second after the whole first, and every tone sounds with its flash through both.
TEST(PassThroughSync, soundKeepsToItsPictureThroughEveryHighlightOfAReel)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = flashAndBeepVideo();
    ASSERT_FALSE(source.isEmpty());
    auto asset = MediaAsset::load(source);
    ASSERT_TRUE(asset);
    auto composition = std::make_shared<Composition>();
    ASSERT_FALSE(
        composition->insertTimeRange(TimeRange::fromStartEnd(reelSeconds(3), reelSeconds(4.5)), *asset, reelSeconds(0)));
    ASSERT_FALSE(
        composition->insertTimeRange(TimeRange::fromStartEnd(reelSeconds(5), reelSeconds(6.5)), *asset, reelSeconds(1.5)));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reel.mov"));
    ASSERT_TRUE(exportAndWait(composition, path, QString::fromLatin1(ExportSession::presetPassthrough)));

    // From 2.0 s to 4.5 s, then from 4.0 s to 6.5 s of the source.
    const auto flashes = flashTimes(path);
    const auto beeps = beepTimes(path);
    ASSERT_EQ(flashes.size(), 4u);
    const double expected[] = { 0, 2, 2.5, 4.5 };
    ASSERT_EQ(beeps.size(), flashes.size());
    for (size_t i = 0; i < flashes.size(); ++i) {
        EXPECT_NEAR(flashes[i], expected[i], frameSeconds) << "flash " << i;
        EXPECT_NEAR(beeps[i], flashes[i], frameSeconds) << "tone " << i;
    }
    EXPECT_NEAR(probe(path, "a:0", "stream=duration").toDouble(), 5, 2 * frameSeconds);
}
