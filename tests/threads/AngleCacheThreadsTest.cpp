#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/Angles.h"

#include <QUuid>

#include <atomic>
#include <thread>

namespace {

using AngleCacheThreads = PackageFixture;

// The compositor's rendering thread fills the angle's composition cache and looks up its colour cubes per frame
// while the main thread drops the cache and the field-colour queue swaps in new cubes. Run under
// ThreadSanitizer by scripts/tsan.
TEST_F(AngleCacheThreads, ARenderingWorkerSharesTheCacheAndTheCubesWithTheMainThread)
{
    SKIP_WITHOUT_FFMPEG();
    // Angles compile their compositions as at start-up.
    VideoCompilation::installAngleCompositionBuilder();
    addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("indexed.mp4"));
    auto angles = Angles::create(false);
    auto angle = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    ASSERT_TRUE(angle->appendVideoFile(QStringLiteral("indexed.mp4")));
    auto record = std::make_shared<AngleVideoFieldColor>();
    record->items = { { 0.5, { QColor(40, 140, 50) } }, { 1.5, { QColor(60, 160, 60) } } };
    angle->videos().front()->fieldColor = record;
    angles->append(angle);
    const auto layout = angles->layouts()->firstLayout();
    ASSERT_NE(layout, nullptr);

    std::atomic<bool> stop = false;
    std::atomic<int> frames = 0;
    std::atomic<int> missing = 0;
    std::thread renderer([&] {
        while (!stop) {
            if (!angle->composition() || !layout->composition())
                ++missing;
            (void)angle->colorCube(1);
            (void)angle->averageFieldColor(0.2);
            ++frames;
        }
    });
    for (int round = 0; round < 30; ++round) {
        angle->dropComposition();
        angle->detectFieldColorsAsync();
        spinEventLoop(5);
    }
    ASSERT_TRUE(waitUntil([&] { return frames > 30; }));
    stop = true;
    renderer.join();
    EXPECT_EQ(missing, 0);
    // The cubes come back whole: two samples, one cube between them.
    ASSERT_TRUE(waitUntil([&] { return angle->colorCubes().size() == 1; }));
    EXPECT_TRUE(angle->composition());
}

} // namespace
