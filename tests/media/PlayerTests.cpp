#include "MediaFixtures.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/TransformCompositionInstruction.h"
#include "media/TransformVideoCompositor.h"
#include "media/VideoComposition.h"
#include "media/Player.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include <chrono>
#include <cstdio>
#include <functional>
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

// A view that takes the player after its first picture (a new project's pane, made once the video is ready) can show
// the picture shown: a paused player sends no further frame.
TEST(Player, TellsThePictureItShows)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    std::optional<bool> sought;
    player.seek(MediaTime(12, 24), [&](bool finished) { sought = finished; });
    ASSERT_TRUE(waitUntil([&] { return sought.has_value(); }));
    ASSERT_TRUE(*sought);
    const auto shown = player.shownFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(MediaFixtures::frameIndex(shown->image), 12);
    EXPECT_FALSE(Player().shownFrame());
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
    player.seek(MediaTime::zero(), [&](bool finished) { ready = finished; });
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
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    EXPECT_EQ(player.rate(), 0);
    EXPECT_EQ(player.currentTime(), MediaTime(2, 1));
    EXPECT_TRUE(observedOnMain);
    EXPECT_GE(observed.size(), 3u); // 2 s of playing at 0.1 s: even a busy main thread sees a few
    EXPECT_TRUE(std::is_sorted(observed.begin(), observed.end()));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.back(), 36);

    player.removeTimeObserver(token);
    size_t count = observed.size();
    player.seek(MediaTime(0, 1));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > MediaTime(1, 10); }));
    player.pause();
    EXPECT_EQ(observed.size(), count);
    EXPECT_GT(player.currentTime(), MediaTime::zero());
}

namespace {

// Waits for the frame handler to show something new after `action`, and returns its index. The handler
// writes to this frame's local, so it goes before the frame does: a later frame would write to a dead stack.
int shownAfter(Player& player, const std::function<void()>& action)
{
    std::optional<int> shown;
    player.setFrameHandler([&](const VideoFrame& frame) { shown = MediaFixtures::frameIndex(frame.image); });
    struct RemoveHandler {
        Player& player;
        ~RemoveHandler() { player.setFrameHandler({}); }
    } removeHandler { player };
    action();
    if (!waitUntil([&] { return shown.has_value(); }))
        return -2;
    return *shown;
}

void waitForSeek(Player& player, const MediaTime& time)
{
    std::optional<bool> done;
    player.seek(time, [&](bool finished) { done = finished; });
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    ASSERT_TRUE(*done);
}

// The index of the frame a seek lands on (a seek while another runs may show a stand-in first).
int landedAfterSeek(Player& player, const MediaTime& time)
{
    std::optional<bool> done;
    player.seek(time, [&](bool finished) { done = finished; });
    if (!waitUntil([&] { return done.has_value(); }) || !*done || !player.shownFrame())
        return -2;
    return MediaFixtures::frameIndex(player.shownFrame()->image);
}

} // namespace

TEST(Player, StepsFrameByFrameBothWays)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    waitForSeek(player, MediaTime(30, 24));
    player.setRate(2);
    std::vector<double> rates;
    player.setRateHandler([&](double rate) { rates.push_back(rate); });

    EXPECT_EQ(shownAfter(player, [&] { player.stepForward(); }), 31);
    EXPECT_EQ(player.rate(), 0); // a step pauses
    EXPECT_EQ(rates, std::vector<double> { 0 });
    EXPECT_EQ(player.currentTime(), MediaTime(31, 24));
    // Back across the key frame at 24: each step lands on the frame before.
    for (int expected = 30; expected >= 20; --expected) {
        ASSERT_EQ(shownAfter(player, [&] { player.stepBackward(); }), expected);
        EXPECT_EQ(player.currentTime(), MediaTime(expected, 24));
    }
    // Both ends hold.
    waitForSeek(player, MediaTime(0, 1));
    EXPECT_EQ(shownAfter(player, [&] { player.stepBackward(); }), 0);
    waitForSeek(player, MediaTime(2, 1));
    EXPECT_EQ(shownAfter(player, [&] { player.stepForward(); }), MediaFixtures::frameCount - 1);
    EXPECT_EQ(shownAfter(player, [&] { player.stepBackward(); }), MediaFixtures::frameCount - 2);
}

TEST(Player, StepsFromTheFrameShownWhenPlaybackPaused)
{
    SKIP_WITHOUT_FFMPEG();
    // Playback decodes frames ahead of the one shown; a step starts from the one shown all the same.
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    waitForSeek(player, MediaTime(4, 24));
    for (bool forward : { false, true }) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        int shown = -1;
        player.setFrameHandler([&](const VideoFrame& frame) { shown = MediaFixtures::frameIndex(frame.image); });
        player.play();
        ASSERT_TRUE(waitUntil([&] { return shown >= 10; }));
        player.pause();
        spinEventLoop(100); // frames decoded ahead arrive while paused
        int paused = shown;
        EXPECT_EQ(shownAfter(player, [&] { forward ? player.stepForward() : player.stepBackward(); }),
            forward ? paused + 1 : paused - 1);
    }
}

TEST(Player, StepSupersedesPendingSeek)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    waitForSeek(player, MediaTime(5, 24));
    std::optional<bool> seek;
    player.seek(MediaTime(40, 24), [&](bool finished) { seek = finished; });
    EXPECT_EQ(shownAfter(player, [&] { player.stepForward(); }), 6);
    ASSERT_TRUE(waitUntil([&] { return seek.has_value(); }));
    EXPECT_FALSE(*seek);
}

TEST(Player, RatesScaleTheClockAndDelayedPlayKeepsItsRate)
{
    SKIP_WITHOUT_FFMPEG();
    // Asked before the item is ready: playback starts at that rate once it is. 30 s, so that no rate reaches
    // the end while the test looks.
    auto item = PlayerItem::create(MediaFixtures::keyFramesMp4(30, 24));
    Player player(item);
    player.setRate(0.5);
    EXPECT_EQ(player.status(), PlayerItem::Status::Unknown);
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > MediaTime::zero(); }));
    EXPECT_EQ(player.rate(), 0.5);
    ASSERT_FALSE(player.isAudioClockActive()); // the steady clock alone paces it

    // Each reading of the media time lies between two readings of the steady clock, so the media time that
    // passed between two readings is bounded by the rate times the steady time around them, however late
    // a busy machine lets the test read.
    struct Reading {
        std::chrono::steady_clock::time_point before;
        MediaTime media;
        std::chrono::steady_clock::time_point after;
    };
    auto read = [&] {
        Reading reading;
        reading.before = std::chrono::steady_clock::now();
        reading.media = player.currentTime();
        reading.after = std::chrono::steady_clock::now();
        return reading;
    };
    auto seconds = [](std::chrono::steady_clock::duration span) { return std::chrono::duration<double>(span).count(); };
    for (double rate : { 0.5, 1.5, 3.0 }) {
        SCOPED_TRACE(rate);
        waitForSeek(player, MediaTime::zero());
        player.setRate(rate);
        const Reading first = read();
        ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= first.media + MediaTime(1, 4); }));
        const Reading second = read();
        EXPECT_EQ(player.rate(), rate); // still playing: the clock ran on undisturbed
        const double media = (second.media - first.media).seconds();
        constexpr double rounding = 1e-5; // the clock counts whole microseconds
        EXPECT_GE(media, rate * seconds(second.before - first.after) - rounding);
        EXPECT_LE(media, rate * seconds(second.after - first.before) + rounding);
        player.pause();
    }
    player.setRate(-1);
    EXPECT_EQ(player.rate(), 0);
}

TEST(Player, PrerollFinishesUnlessASeekComesFirst)
{
    SKIP_WITHOUT_FFMPEG();
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    std::optional<bool> early;
    player.preroll(1, [&](bool finished) { early = finished; });
    ASSERT_TRUE(waitUntil([&] { return early.has_value(); }));
    EXPECT_FALSE(*early); // not ready yet

    waitForSeek(player, MediaTime(1, 1));
    std::optional<bool> ready, superseded;
    player.preroll(2, [&](bool finished) { ready = finished; });
    ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(*ready);

    player.seek(MediaTime(10, 24));
    player.preroll(2, [&](bool finished) { superseded = finished; });
    player.seek(MediaTime(20, 24));
    ASSERT_TRUE(waitUntil([&] { return superseded.has_value(); }));
    EXPECT_FALSE(*superseded);

    player.setVolume(2);
    EXPECT_EQ(player.volume(), 1);
    player.setMuted(true);
    EXPECT_TRUE(player.isMuted());
}

TEST(Player, PlaysACompositionOfSeveralPieces)
{
    SKIP_WITHOUT_FFMPEG();
    auto asset = MediaAsset::load(MediaFixtures::indexedMp4());
    ASSERT_TRUE(asset);
    // The second second first, then the first second: frames 24-47, then 0-23.
    Composition composition;
    ASSERT_FALSE(composition.insertTimeRange(TimeRange(MediaTime(1, 1), MediaTime(1, 1)), *asset, MediaTime::zero()));
    ASSERT_FALSE(composition.insertTimeRange(TimeRange(MediaTime::zero(), MediaTime(1, 1)), *asset, MediaTime(1, 1)));
    auto item = PlayerItem::create(composition);
    ASSERT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(item->duration(), MediaTime(2, 1));
    EXPECT_EQ(item->frameDuration(), MediaTime(100, 2400)); // a 24p video steps by its own frames

    Player player(item);
    EXPECT_EQ(landedAfterSeek(player, MediaTime(5, 24)), 29);
    EXPECT_EQ(landedAfterSeek(player, MediaTime(23, 24)), 47);
    EXPECT_EQ(shownAfter(player, [&] { player.stepForward(); }), 0);
    EXPECT_EQ(player.currentTime(), MediaTime(1, 1));
    EXPECT_EQ(shownAfter(player, [&] { player.stepBackward(); }), 47);
    EXPECT_EQ(landedAfterSeek(player, MediaTime(2, 1)), 23);

    Composition empty;
    auto failed = PlayerItem::create(empty);
    EXPECT_EQ(failed->status(), PlayerItem::Status::Failed);
}

TEST(Player, CountsTheFramesItShowsAndDropsAtThePaneSize)
{
    SKIP_WITHOUT_FFMPEG();
    // At 1x the frames show, at the pane's size and exact; at 16x the clock outruns the 5 ms ticks and
    // the frames passed over count as dropped. Either way every frame after the first is accounted for.
    struct Case {
        double rate;
        bool drops;
    };
    for (Case test : { Case { 1, false }, Case { 16, true } }) {
        SCOPED_TRACE(test.rate);
        Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
        player.setMaximumFrameSize(QSize(160, 160));
        waitForSeek(player, MediaTime::zero());
        std::vector<int> wrong;
        player.setFrameHandler([&](const VideoFrame& frame) {
            int index = MediaFixtures::frameIndex(frame.image);
            if (frame.image.size() != QSize(160, 120) || frame.time != MediaTime(index, 24))
                wrong.push_back(index);
        });
        bool ended = false;
        player.setEndHandler([&] { ended = true; });
        player.setRate(test.rate);
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        Player::Statistics statistics = player.statistics();
        EXPECT_TRUE(wrong.empty()) << "wrong picture for frame " << wrong.front();
        EXPECT_EQ(statistics.framesShown + statistics.framesDropped, MediaFixtures::frameCount - 1);
        // At 1x how many drop is the machine's speed: a loaded one sheds many, and some still show.
        if (test.drops)
            EXPECT_GT(statistics.framesDropped, 0);
        else
            EXPECT_GT(statistics.framesShown, 0);
    }
}

// Decoding stalls while playing until the clock has passed the key frame at 1 s, and the main thread is late too, so
// the frames decoded after the jump to that key frame wait together and pass unseen: those the jump went over count
// as dropped (never decoded) like the others. Every frame after the first is shown or dropped.
TEST(Player, CountsTheFramesAKeyFrameJumpPassesOver)
{
    SKIP_WITHOUT_FFMPEG();
    // Before the player: its decoding thread reads them until the player is gone.
    std::atomic<int> requests = 0;
    std::atomic<bool> clockPastKeyFrame = false;
    // The first three requests decode ahead of the first picture while paused; the next ones are playback's, all
    // asked for at once, and the first of them stalls.
    constexpr int pausedRequests = 3;
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    player.setMaximumFrameSize(QSize(160, 160));
    player.setDecodeHookForTesting([&](Player::DecodeRequest request) {
        if (request != Player::DecodeRequest::NextFrame || ++requests != pausedRequests + 1)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!clockPastKeyFrame && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(waitUntil([&] { return player.shownFrame() && requests >= pausedRequests; }));
    bool ended = false;
    player.setEndHandler([&] { ended = true; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return requests > pausedRequests; }));
    const bool held = holdMainThreadUntil([&] {
        const MediaTime now = player.currentTime();
        if (now >= MediaTime(27, MediaFixtures::frameRate))
            clockPastKeyFrame = true;
        return requests >= pausedRequests + 4 && now >= MediaTime(40, MediaFixtures::frameRate);
    });
    clockPastKeyFrame = true;
    ASSERT_TRUE(held);
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    const Player::Statistics statistics = player.statistics();
    EXPECT_GT(statistics.keyFrameJumps, 0);
    EXPECT_EQ(statistics.framesShown + statistics.framesDropped, MediaFixtures::frameCount - 1);
    // Frames 4 to 23, before the key frame at 1 s, were jumped over.
    EXPECT_GE(statistics.framesDroppedDecoding, 20);
}

// Held and paused, a player decodes nothing ahead after a seek; released, it decodes ahead again, and playing
// decodes ahead although held.
TEST(Player, DecodesNothingAheadWhileHeldAndPaused)
{
    SKIP_WITHOUT_FFMPEG();
    std::atomic<int> ahead = 0;
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    player.setDecodeHookForTesting([&](Player::DecodeRequest request) {
        if (request == Player::DecodeRequest::NextFrame)
            ++ahead;
    });
    ASSERT_TRUE(waitUntil([&] { return player.shownFrame() && ahead >= 3; }));
    player.setDecodingAheadHeld(true);
    EXPECT_EQ(landedAfterSeek(player, MediaTime(10, MediaFixtures::frameRate)), 10);
    const int held = ahead;
    spinEventLoop(200);
    EXPECT_EQ(ahead, held);

    player.setDecodingAheadHeld(false);
    ASSERT_TRUE(waitUntil([&] { return ahead >= held + 3; }));
    EXPECT_EQ(shownAfter(player, [&] { player.stepForward(); }), 11);

    player.setDecodingAheadHeld(true);
    const int released = ahead;
    player.play();
    EXPECT_TRUE(waitUntil([&] { return ahead > released + 3; }));
    player.pause();
}

// Each frame of playback takes twice its own time to decode (a 4K file on a busy machine): the player sheds frames
// instead of seeking. What it shows goes forward in time, each picture the right one for its time, the picture keeps
// up with the clock by jumping to key frames (a second apart here), and no exact seek is asked for while it plays.
// Alike for a file and for a composition drawn by a compositor (whose sources catch up).
TEST(Player, ShedsFramesForwardWhenDecodingFallsBehind)
{
    SKIP_WITHOUT_FFMPEG();
    const QString path = MediaFixtures::indexedMp4(6, QSize(320, 240));
    ASSERT_FALSE(path.isEmpty());
    auto asset = MediaAsset::load(path);
    ASSERT_TRUE(asset);
    for (bool composed : { false, true }) {
        SCOPED_TRACE(composed ? "composed" : "file");
        std::shared_ptr<PlayerItem> item;
        if (composed) {
            Composition composition;
            ASSERT_FALSE(composition.insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset,
                MediaTime::zero()));
            const auto video = composition.tracks(MediaTrack::Kind::Video).front();
            auto drawn = std::make_shared<VideoComposition>();
            drawn->renderSize = QSize(320, 240);
            drawn->frameDuration = MediaTime(1, MediaFixtures::frameRate);
            drawn->instructions = { std::make_shared<TransformCompositionInstruction>(
                TimeRange(MediaTime::zero(), composition.duration()), video->trackID()) };
            drawn->makeCompositor = [] { return std::make_shared<TransformVideoCompositor>(); };
            item = PlayerItem::create(composition, drawn);
        } else {
            item = PlayerItem::create(path);
        }
        // Before the player: its decoding thread reads them until the player is gone.
        std::atomic<bool> playing = false;
        std::atomic<int> exactWhilePlaying = 0;
        Player player(item);
        player.setDecodeHookForTesting([&](Player::DecodeRequest request) {
            if (request == Player::DecodeRequest::ExactFrame) {
                if (playing)
                    ++exactWhilePlaying;
                return;
            }
            if (playing)
                std::this_thread::sleep_for(std::chrono::microseconds(2 * 1000000 / MediaFixtures::frameRate));
        });
        waitForSeek(player, MediaTime::zero());

        struct Shown {
            int index;
            MediaTime time;
        };
        std::vector<Shown> shown;
        player.setFrameHandler(
            [&](const VideoFrame& frame) { shown.push_back({ MediaFixtures::frameIndex(frame.image), frame.time }); });
        bool ended = false;
        player.setEndHandler([&] { ended = true; });
        playing = true;
        player.play();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        playing = false;
        player.setFrameHandler({});

        EXPECT_EQ(exactWhilePlaying, 0);
        ASSERT_GE(shown.size(), 3u);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].time, MediaTime(shown[i].index, MediaFixtures::frameRate));
            if (i > 0) {
                EXPECT_GT(shown[i].index, shown[i - 1].index);
            }
        }
        // Without the jumps, the picture would have reached the middle of the file when the clock reached its end.
        const int frames = 6 * MediaFixtures::frameRate;
        EXPECT_GE(shown.back().index, frames - 2 * MediaFixtures::frameRate);
        const Player::Statistics statistics = player.statistics();
        EXPECT_GT(statistics.framesDropped, 0);
        EXPECT_GT(statistics.keyFrameJumps, 0);
        EXPECT_EQ(statistics.framesShown, int64_t(shown.size()));
    }
}

TEST(Player, ThreePlayersKeepTheirFramesWithinOneBudgetAndGiveThemBackWhenPaused)
{
    SKIP_WITHOUT_FFMPEG();
    constexpr int64_t frameBytes = 3840 * 2160 * 3 / 2;
    auto budget = std::make_shared<FrameMemoryBudget>(3 * 5 * frameBytes);
    std::vector<std::unique_ptr<Player>> players;
    std::vector<int> lastShown(3, -1);
    int ended = 0;
    for (int i = 0; i < 3; ++i) {
        auto player = std::make_unique<Player>();
        player->setFrameMemoryBudget(budget);
        player->setMaximumFrameSize(QSize(640, 360));
        player->replaceCurrentItem(PlayerItem::create(MediaFixtures::indexed4kMp4()));
        player->setFrameHandler([&, i](const VideoFrame& frame) { lastShown[i] = MediaFixtures::frameIndex(frame.image); });
        player->setEndHandler([&] { ++ended; });
        players.push_back(std::move(player));
    }
    for (auto& player : players)
        waitForSeek(*player, MediaTime::zero());
    // A slow machine may already have given back the frames of a player paused while the others loaded.
    std::vector<int> releasesBefore;
    for (auto& player : players)
        releasesBefore.push_back(player->statistics().memoryReleases);
    int64_t most = 0;
    for (auto& player : players)
        player->play();
    ASSERT_TRUE(waitUntil([&] {
        most = std::max(most, budget->usedBytes());
        return ended == 3;
    }));
    EXPECT_LE(most, budget->limit());
    EXPECT_GT(most, 0);

    // Paused at the end: a few seconds later (once the decoding still queued is done) the frames are given back,
    // once, and a step is as exact as before.
    auto released = [&] {
        for (size_t i = 0; i < players.size(); ++i)
            if (players[i]->statistics().memoryReleases == releasesBefore[i])
                return false;
        return budget->usedBytes() == 0;
    };
    ASSERT_TRUE(waitUntil(released));
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(players[i]->statistics().memoryReleases, releasesBefore[i] + 1) << i;
    // Where playback stopped depends on how far decoding kept up; the steps go back from there.
    const int stopped = lastShown[1];
    ASSERT_GE(stopped, 0);
    EXPECT_EQ(shownAfter(*players[1], [&] { players[1]->stepBackward(); }), std::max(stopped - 1, 0));
    EXPECT_EQ(shownAfter(*players[1], [&] { players[1]->stepBackward(); }), std::max(stopped - 2, 0));
    EXPECT_EQ(shownAfter(*players[2], [&] { players[2]->seek(MediaTime(5, 24)); }), 5);
}

TEST(Player, DraggingEndsOnTheExactFrame)
{
    SKIP_WITHOUT_FFMPEG();
    // A drag: seeks follow each other faster than they decode. The ones superseded finish false (and are not
    // decoded once superseded), stand-ins from the decoded frames may show, and the last target shows exactly.
    Player player(PlayerItem::create(MediaFixtures::indexedMp4()));
    waitForSeek(player, MediaTime(20, 24));
    std::vector<int> shown;
    player.setFrameHandler([&](const VideoFrame& frame) { shown.push_back(MediaFixtures::frameIndex(frame.image)); });
    std::vector<std::optional<bool>> finished(8);
    for (int i = 0; i < 8; ++i)
        player.seek(MediaTime(40 - i * 3, 24) + MediaTime(1, 100), [&, i](bool done) { finished[i] = done; });
    ASSERT_TRUE(waitUntil([&] { return finished.back().has_value(); }));
    spinEventLoop(50);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(finished[i], std::optional<bool>(false)) << i;
    EXPECT_EQ(finished.back(), std::optional<bool>(true));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 19);
    EXPECT_EQ(player.currentTime(), MediaTime(19, 24) + MediaTime(1, 100));
    for (int index : shown)
        EXPECT_GE(index, 0);
}

// On Linux an open file keeps playing after it is removed; the player still reports it once it reads again,
// whether it seeks, steps back or plays on, and whether the file is gone or replaced by an empty one.
TEST(Player, AFileRemovedAfterLoadingFailsTheItemWithTheFilesName)
{
    SKIP_WITHOUT_FFMPEG();
    struct Case {
        const char* name;
        bool replacedByEmpty;
        std::function<void(Player&)> act;
        MediaErrorCode code;
    };
    const std::vector<Case> cases {
        { "seek", false, [](Player& p) { p.seek(MediaTime(1, 1)); }, MediaErrorCode::FileNotFound },
        { "step back", false, [](Player& p) { p.stepBackward(); }, MediaErrorCode::FileNotFound },
        { "play on", false, [](Player& p) { p.play(); }, MediaErrorCode::FileNotFound },
        { "seek into an emptied file", true, [](Player& p) { p.seek(MediaTime(1, 2)); }, MediaErrorCode::EmptyFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("match.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), path));
        auto item = PlayerItem::create(path);
        Player player(item);
        std::vector<PlayerItem::Status> statuses;
        player.setStatusHandler([&](PlayerItem::Status status) { statuses.push_back(status); });
        waitForSeek(player, MediaTime(1, 2));
        statuses.clear();

        if (c.replacedByEmpty) {
            // Replaced in one step, so that no read in between finds the file missing.
            const QString emptied = folder.filePath(QStringLiteral("emptied.mp4"));
            QFile empty(emptied);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            empty.close();
            ASSERT_EQ(std::rename(QFile::encodeName(emptied).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        c.act(player);
        ASSERT_TRUE(waitUntil([&] { return item->status() == PlayerItem::Status::Failed; }));
        EXPECT_EQ(statuses, std::vector<PlayerItem::Status> { PlayerItem::Status::Failed });
        EXPECT_EQ(player.status(), PlayerItem::Status::Failed);
        EXPECT_EQ(player.rate(), 0);
        ASSERT_TRUE(item->error());
        EXPECT_EQ(item->error()->code(), c.code);
        EXPECT_TRUE(item->error()->localizedDescription().contains("match.mp4")) << item->error()->what();
        // Nothing more runs: the clock stays where the picture stopped.
        const MediaTime stopped = player.currentTime();
        spinEventLoop(100);
        EXPECT_EQ(player.currentTime(), stopped);
    }
}
