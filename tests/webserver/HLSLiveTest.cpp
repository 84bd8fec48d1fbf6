#include "webserver/HLSLive.h"
#include "webserver/StreamStores.h"
#include "capture/fMP4SegmentationData.h"
#include "tests/common/TestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One recorded angle of a project with its part store and live stream, in stores of the test's own.
struct LiveFixture {
    QTemporaryDir project;
    std::shared_ptr<StreamStores> stores = StreamStores::create();
    QUuid document = QUuid::createUuid();
    std::shared_ptr<Angle> angle = Angle::create(
        project.path(), QStringLiteral("Angle 1"), QUuid::createUuid(), { AngleVideo::placeholder(0, 10, 0, 0) });
    std::shared_ptr<fMP4SegmentationData> store = fMP4SegmentationData::initWithURL(
        QByteArray(50, 'i'), project.filePath(QStringLiteral("videos/capture-1.mov")));
    std::shared_ptr<HLSLive> live;
    // What each request was answered with, by the request's name, in order.
    std::vector<std::pair<QString, std::optional<QString>>> answers;

    explicit LiveFixture(int parts = 0)
    {
        angle->videos().back()->segmentationData = store;
        live = stores->liveStream(document, angle);
        for (int part = 0; part < parts; ++part)
            store->appendSegment(QByteArray(10, 'p'), 1.0);
    }
    HLSLive::Callback answer(const QString& name)
    {
        return [this, name](const std::optional<QByteArray>& playlist) {
            answers.emplace_back(name, playlist ? std::optional<QString>(QString::fromUtf8(*playlist)) : std::nullopt);
        };
    }
    std::vector<QString> answered() const
    {
        std::vector<QString> names;
        for (const auto& entry : answers)
            names.push_back(entry.first);
        return names;
    }
    void addPart() { store->appendSegment(QByteArray(10, 'p'), 1.0); }
};

using Names = std::vector<QString>;

} // namespace

TEST(HLSLive, heldRequestsAreAnsweredByThePartTheyAskFor)
{
    {
        SCOPED_TRACE("msn 5 at a total of 3");
        LiveFixture fixture(3);
        EXPECT_EQ(fixture.live->request(5, false, fixture.answer("five")), HLSLive::Answer::held);
        fixture.addPart();
        EXPECT_TRUE(fixture.answers.empty());
        fixture.addPart();
        ASSERT_EQ(fixture.answered(), Names { "five" });
        EXPECT_TRUE(fixture.answers[0].second->endsWith(QStringLiteral("movie-5.mp4\r\n")));
        EXPECT_EQ(fixture.live->heldRequestCount(), 0u);
    }
    {
        SCOPED_TRACE("no number before the first part, and numbers already there");
        LiveFixture fixture;
        EXPECT_EQ(fixture.live->request(std::nullopt, false, fixture.answer("any")), HLSLive::Answer::held);
        EXPECT_EQ(fixture.live->request(4, false, fixture.answer("four")), HLSLive::Answer::held);
        fixture.addPart();
        // Before the first part every request waits for part 1.
        EXPECT_EQ(fixture.answered(), (Names { "four", "any" }));
        EXPECT_EQ(fixture.live->request(1, false, fixture.answer("one")), HLSLive::Answer::answered);
        EXPECT_EQ(fixture.live->request(std::nullopt, false, fixture.answer("now")), HLSLive::Answer::answered);
    }
    {
        SCOPED_TRACE("7, 8 and 7, then part 7");
        LiveFixture fixture(6);
        for (const auto& [name, msn] : std::vector<std::pair<QString, int>> { { "7a", 7 }, { "8", 8 }, { "7b", 7 } })
            ASSERT_EQ(fixture.live->request(msn, false, fixture.answer(name)), HLSLive::Answer::held);
        fixture.addPart();
        EXPECT_EQ(fixture.answered(), (Names { "7b", "7a" }));
        EXPECT_EQ(fixture.live->heldRequestCount(), 1u);
    }
}

TEST(HLSLive, skipAnswersWithTheDeltaPlaylist)
{
    LiveFixture fixture(11);
    fixture.live->request(12, true, fixture.answer("delta"));
    fixture.live->request(12, false, fixture.answer("full"));
    fixture.addPart();
    ASSERT_EQ(fixture.answered(), (Names { "full", "delta" }));
    EXPECT_EQ(*fixture.answers[0].second, fixture.store->playlist(false));
    EXPECT_EQ(*fixture.answers[1].second, fixture.store->playlist(true));
    EXPECT_TRUE(fixture.answers[1].second->contains(QStringLiteral("#EXT-X-SKIP:SKIPPED-SEGMENTS=2\r\n")));
}

// The bounds of held requests: a number more than two ahead is refused, a removed request is never answered.
TEST(HLSLive, farNumbersAreRefusedAndRemovedRequestsStaySilent)
{
    LiveFixture fixture(3);
    EXPECT_EQ(fixture.live->request(6, false, fixture.answer("six")), HLSLive::Answer::refused);
    std::uint64_t id = 0;
    EXPECT_EQ(fixture.live->request(5, false, fixture.answer("five"), &id), HLSLive::Answer::held);
    EXPECT_TRUE(fixture.live->removeHeldRequest(id));
    EXPECT_FALSE(fixture.live->removeHeldRequest(id));
    fixture.addPart();
    fixture.addPart();
    EXPECT_TRUE(fixture.answers.empty());
}

// The end of the feed answers every held request at once with the final playlist, whatever part it waited for
// (a full one or a delta one as asked), and later requests too, even for parts far past the end; the stream stays
// in the live store.
TEST(HLSLive, theEndOfTheFeedAnswersEveryRequestWithTheFinalPlaylist)
{
    LiveFixture fixture(2);
    fixture.live->request(3, false, fixture.answer("three"));
    fixture.live->request(4, true, fixture.answer("four"));
    fixture.store->end();
    ASSERT_EQ(fixture.answered(), (Names { "three", "four" }));
    EXPECT_EQ(fixture.live->request(40, false, fixture.answer("forty")), HLSLive::Answer::answered);
    for (const auto& [name, text] : fixture.answers) {
        ASSERT_TRUE(text) << name.toStdString();
        EXPECT_TRUE(text->endsWith(QStringLiteral("movie-2.mp4\r\n#EXT-X-ENDLIST\r\n"))) << name.toStdString();
    }
    EXPECT_EQ(fixture.live->heldRequestCount(), 0u);
    EXPECT_EQ(fixture.stores->liveStream(fixture.document, fixture.angle), fixture.live);

    // A feed that ended before its first part answers with the empty final playlist.
    LiveFixture empty;
    empty.live->request(std::nullopt, false, empty.answer("first"));
    empty.store->end();
    ASSERT_EQ(empty.answers.size(), 1u);
    ASSERT_TRUE(empty.answers.front().second);
    EXPECT_TRUE(empty.answers.front().second->endsWith(QStringLiteral("#EXT-X-ENDLIST\r\n")));
}

// The end of the store answers every held request with none, clears the angle video's store and removes only
// this angle from the live store.
TEST(HLSLive, unregisterAnswersHeldRequestsWithNoneAndLeavesTheOtherAngle)
{
    LiveFixture fixture(1);
    const auto other = Angle::create(fixture.project.path(), QStringLiteral("Angle 2"), QUuid::createUuid(),
        { AngleVideo::placeholder(0, 10, 0, 0) });
    other->videos().back()->segmentationData = fMP4SegmentationData::initWithURL(
        QByteArray(5, 'i'), fixture.project.filePath(QStringLiteral("videos/capture-2.mov")));
    ASSERT_TRUE(fixture.stores->liveStream(fixture.document, other));
    fixture.live->request(2, false, fixture.answer("two"));
    fixture.live->request(3, false, fixture.answer("three"));

    fixture.store->finish();
    ASSERT_EQ(fixture.answers.size(), 2u);
    EXPECT_FALSE(fixture.answers[0].second);
    EXPECT_FALSE(fixture.answers[1].second);
    const auto angles = fixture.stores->hlsLive.get(StreamStores::key(fixture.document));
    ASSERT_TRUE(angles);
    EXPECT_EQ(angles->size(), 1u);
    EXPECT_TRUE(angles->count(StreamStores::key(other->uuid)));
    EXPECT_TRUE(waitUntil([&] { return !fixture.angle->videos().back()->segmentationData; }));
    EXPECT_EQ(fixture.live->request(std::nullopt, false, fixture.answer("late")), HLSLive::Answer::answered);
    EXPECT_FALSE(fixture.answers.back().second);
}

TEST(StreamStores, liveStreamsFollowTheAngleAndRemovalIsHarmless)
{
    LiveFixture fixture;
    // The stream follows the last video, the one being recorded, and is the store's delegate.
    for (int video = 0; video < 2; ++video)
        fixture.angle->addVideo(AngleVideo::placeholder(20 * (video + 1), 10, 0, 0));
    ASSERT_EQ(fixture.angle->videos().size(), 3u);
    fixture.stores->hlsLive.removeAll();
    fixture.angle->videos().back()->segmentationData = fixture.store;
    const auto live = fixture.stores->liveStream(fixture.document, fixture.angle);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->angleVideo().lock(), fixture.angle->videos().back());
    EXPECT_EQ(fixture.store->delegate(), live);
    EXPECT_EQ(fixture.stores->liveStream(fixture.document, fixture.angle), live);

    const auto empty = Angle::create(fixture.project.path(), QStringLiteral("Empty"), QUuid::createUuid());
    EXPECT_FALSE(HLSLive::create(StreamStores::key(fixture.document), fixture.store, empty, fixture.stores));

    // Removing a document without entries changes nothing; removing from stores already gone does nothing.
    StreamStores::removeDocument(fixture.stores, StreamStores::key(QUuid::createUuid()));
    EXPECT_EQ(fixture.stores->hlsLive.count(), 1u);
    StreamStores::removeDocument(fixture.stores, StreamStores::key(fixture.document));
    EXPECT_TRUE(fixture.stores->hlsLive.isEmpty());
    std::weak_ptr<StreamStores> gone = StreamStores::create();
    StreamStores::removeDocument(gone, StreamStores::key(fixture.document));
    // A stream whose stores are gone still ends cleanly.
    fixture.stores.reset();
    fixture.store->finish();
}
