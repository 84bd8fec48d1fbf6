#include "media/VideoOutput.h"
#include "MediaFixtures.h"
#include "media/Player.h"
#include "platform/SerialQueue.h"
#include "tests/common/TestSupport.h"

#include <atomic>
#include <thread>

// The output gets the pictures the player shows, with their item times, and tells its delegate of the next one
// on its own queue, once per request.
TEST(VideoOutput, PullsShownFramesByItemTime)
{
    SKIP_WITHOUT_FFMPEG();
    auto item = PlayerItem::create(MediaFixtures::indexedMp4());
    auto output = std::make_shared<VideoOutput>();
    item->addOutput(output);
    item->addOutput(output);
    EXPECT_EQ(item->outputs().size(), 1u);
    auto queue = std::make_shared<SerialQueue>("com.Quorlane.videoOutputQueue");
    std::atomic<int> told { 0 };
    std::atomic<bool> toldOnQueue { true };
    output->setDelegate(
        [&, raw = queue.get()] {
            toldOnQueue = toldOnQueue && raw->isCurrent();
            ++told;
        },
        queue);
    output->requestNotificationOfMediaDataChange(0.1);
    EXPECT_FALSE(output->copyFrame(MediaTime::zero()));

    Player player(item);
    ASSERT_TRUE(waitUntil([&] { return output->hasNewFrame(MediaTime::zero()); }));
    ASSERT_TRUE(waitUntil([&] { return told == 1; }));
    EXPECT_TRUE(toldOnQueue);
    auto first = output->copyFrame(MediaTime::zero());
    ASSERT_TRUE(first);
    EXPECT_EQ(MediaFixtures::frameIndex(first->image), 0);
    EXPECT_FALSE(output->hasNewFrame(MediaTime::zero()));
    // Copied before, still the picture on show.
    EXPECT_TRUE(output->copyFrame(MediaTime(1, 100)));

    bool sought = false;
    player.seek(MediaTime(30, 24), [&](bool) { sought = true; });
    ASSERT_TRUE(waitUntil([&] { return sought; }));
    EXPECT_TRUE(output->hasNewFrame(MediaTime(30, 24)));
    // An earlier time than the picture's (a seek back on its way) has no picture yet.
    EXPECT_FALSE(output->copyFrame(MediaTime(10, 24)));
    auto later = output->copyFrame(MediaTime(30, 24));
    ASSERT_TRUE(later);
    EXPECT_EQ(MediaFixtures::frameIndex(later->image), 30);
    EXPECT_EQ(later->time, MediaTime(30, 24));
    spinEventLoop(50);
    EXPECT_EQ(told, 1); // not asked again

    item->removeOutput(output);
    output->requestNotificationOfMediaDataChange(0.1);
    sought = false;
    player.seek(MediaTime(5, 24), [&](bool) { sought = true; });
    ASSERT_TRUE(waitUntil([&] { return sought; }));
    spinEventLoop(50);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(output->hasNewFrame(MediaTime(5, 24)));
}
