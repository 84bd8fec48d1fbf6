#include "MediaFixtures.h"
#include "media/Player.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <optional>
#include <vector>

namespace {

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TEST(Player, ItemLoadsAndShowsFirstFrame)
{
    SKIP_WITHOUT_FFMPEG();
    auto item = PlayerItem::create(MediaFixtures::indexedMp4());
    EXPECT_EQ(item->status(), PlayerItem::Status::Unknown);
    Player player(item);
    std::vector<int> shown;
    player.setFrameHandler([&](const VideoFrame& frame) { shown.push_back(MediaFixtures::frameIndex(frame.image)); });
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(item->duration(), MediaTime(2, 1));
    EXPECT_EQ(shown.front(), 0);

    auto broken = PlayerItem::create(MediaFixtures::emptyFile());
    std::optional<bool> finished;
    Player failing(broken);
    failing.seek(MediaTime(1, 1), [&](bool result) { finished = result; });
    ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(broken->status(), PlayerItem::Status::Failed);
    ASSERT_TRUE(broken->error());
    EXPECT_EQ(broken->error()->code(), MediaErrorCode::EmptyFile);
}

TEST(Player, LaterSeekSupersedesEarlierOne)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    int lastShown = -1;
    player.setFrameHandler([&](const VideoFrame& frame) { lastShown = MediaFixtures::frameIndex(frame.image); });
    std::optional<bool> first, second;
    bool completionsOnMain = true;
    player.seek(MediaTime(30, 24), [&](bool finished) {
        completionsOnMain = completionsOnMain && onMainThread();
        first = finished;
    });
    player.seek(MediaTime(10, 24) + MediaTime(1, 100), [&](bool finished) {
        completionsOnMain = completionsOnMain && onMainThread();
        second = finished;
    });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    EXPECT_TRUE(completionsOnMain);
    EXPECT_EQ(lastShown, 10);
    EXPECT_EQ(player.currentTime(), MediaTime(10, 24) + MediaTime(1, 100));

    // Past the end: the time stops at the duration and the last frame shows.
    std::optional<bool> end;
    player.seek(MediaTime(5, 1), [&](bool finished) { end = finished; });
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_TRUE(*end);
    EXPECT_EQ(player.currentTime(), MediaTime(2, 1));
    EXPECT_EQ(lastShown, MediaFixtures::frameCount - 1);
}

TEST(Player, PlaysOnTheSystemClockToTheEnd)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    std::vector<int> shown;
    player.setFrameHandler([&](const VideoFrame& frame) { shown.push_back(MediaFixtures::frameIndex(frame.image)); });
    std::optional<bool> ready;
    player.seek(MediaTime(36, 24), [&](bool finished) { ready = finished; });
    ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }));

    std::vector<MediaTime> observed;
    bool observedOnMain = true;
    int token = player.addPeriodicTimeObserver(MediaTime(1, 10), [&](const MediaTime& time) {
        observedOnMain = observedOnMain && onMainThread();
        observed.push_back(time);
    });
    bool ended = false;
    player.setEndHandler([&] { ended = true; });
    player.play();
    EXPECT_EQ(player.rate(), 1);
    ASSERT_TRUE(waitUntil([&] { return ended; }, 5000));

    EXPECT_EQ(player.rate(), 0);
    EXPECT_EQ(player.currentTime(), MediaTime(2, 1));
    EXPECT_TRUE(observedOnMain);
    EXPECT_GE(observed.size(), 3u); // 0.5 s of playing at 0.1 s
    EXPECT_TRUE(std::is_sorted(observed.begin(), observed.end()));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.back(), 36);

    player.removeTimeObserver(token);
    size_t count = observed.size();
    player.seek(MediaTime(0, 1));
    player.play();
    spinEventLoop(300);
    player.pause();
    EXPECT_EQ(observed.size(), count);
    EXPECT_GT(player.currentTime(), MediaTime::zero());
}
