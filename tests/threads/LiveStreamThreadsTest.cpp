/*
 * Races one writer appending 150 parts to a store against two threads that each make 400 requests
 * to the live stream built on it. Each request owns one slot in a tally, raised by its callback,
 * by a refusal or by a successful removal, so a lost ending shows as 0 and a doubled one as 2. The
 * three threads are joined before the store is finished, and the tally is checked after that.
 */
#include "webserver/HLSLive.h"
#include "webserver/StreamStores.h"
#include "capture/fMP4SegmentationData.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::int64_t newestPart(const QByteArray& playlist)
{
    // A last entry of "movie-12.mp4" gives 12. A playlist that names no part gives 0, below any
    // awaited part, since those start at 1.
    const auto at = playlist.lastIndexOf("movie-");
    return at < 0 ? 0 : playlist.mid(at + 6).split('.').front().toLongLong();
}

} // namespace

// Parts arrive on the writer's thread while two server threads add held requests and remove some of them: every
// request ends exactly once (answered, refused or removed), the answered ones with a playlist that reaches their
// part, and the store's end answers the rest with none.
TEST(LiveStreamThreads, partsArriveWhileRequestsAreAddedAndRemoved)
{
    QTemporaryDir project;
    const auto stores = StreamStores::create();
    const auto angle = Angle::create(
        project.path(), QStringLiteral("Angle 1"), QUuid::createUuid(), { AngleVideo::placeholder(0, 10, 0, 0) });
    const auto store = fMP4SegmentationData::initWithURL(
        QByteArray(20, 'i'), project.filePath(QStringLiteral("videos/capture-1.mov")));
    angle->videos().back()->segmentationData = store;
    const auto live = stores->liveStream(QUuid::createUuid(), angle);
    ASSERT_TRUE(live);

    constexpr int parts = 150;
    constexpr int requestsPerThread = 400;
    std::mutex mutex;
    std::vector<int> endings(2 * requestsPerThread, 0);
    std::atomic<int> wrongAnswers = 0;

    std::vector<std::thread> servers;
    for (int server = 0; server < 2; ++server) {
        servers.emplace_back([&, server] {
            for (int index = 0; index < requestsPerThread; ++index) {
                // Server 1 at index 5 uses slot 405, so the two threads never share a slot.
                const int slot = server * requestsPerThread + index;
                const std::int64_t total = store->totalMediaSequenceCount();
                const std::int64_t msn = total + index % 3;
                // Before the first part a request waits for part 1, whatever its number.
                const std::int64_t reached = total < 1 ? 1 : msn;
                std::uint64_t id = 0;
                // The callback can run after this turn of the loop has ended, so it takes slot and
                // reached by value.
                const auto answer = live->request(
                    msn, index % 2 == 0,
                    [&, slot, reached](const std::optional<QByteArray>& playlist) {
                        if (playlist && newestPart(*playlist) < reached)
                            ++wrongAnswers;
                        std::lock_guard lock(mutex);
                        ++endings[std::size_t(slot)];
                    },
                    &id);
                // A removal that returns false adds nothing here: the callback has to account for
                // that slot.
                if (answer == HLSLive::Answer::refused
                    || (answer == HLSLive::Answer::held && index % 5 == 0 && live->removeHeldRequest(id))) {
                    std::lock_guard lock(mutex);
                    ++endings[std::size_t(slot)];
                }
            }
        });
    }
    std::thread writer([&] {
        for (int part = 0; part < parts; ++part)
            store->appendSegment(QByteArray(16, 'p'), 1.0);
    });
    writer.join();
    for (auto& server : servers)
        server.join();
    // Requests still waiting past the last part, such as one for 151, end here without a playlist,
    // so their callbacks count an ending but check no part.
    store->finish();

    EXPECT_EQ(live->heldRequestCount(), 0u);
    EXPECT_EQ(wrongAnswers.load(), 0);
    for (std::size_t slot = 0; slot < endings.size(); ++slot)
        EXPECT_EQ(endings[slot], 1) << slot;
}
