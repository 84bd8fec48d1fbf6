#include "capture/fMP4SegmentationData.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CountingDelegate final : fMP4SegmentationDelegate {
    std::vector<std::int64_t> added;
    int unregistered = 0;
    int ended = 0;
    void segmentAdded(std::int64_t total) override { added.push_back(total); }
    void streamEnded() override { ++ended; }
    void unregister() override { ++unregistered; }
};

struct StoreFixture {
    QTemporaryDir project;
    QString recording = project.filePath(QStringLiteral("videos/capture-1.mov"));

    std::shared_ptr<fMP4SegmentationData> make(int initBytes = 812)
    {
        return fMP4SegmentationData::initWithURL(QByteArray(initBytes, 'i'), recording);
    }
    QByteArray readPart(const fMP4SegmentationData& store, std::int64_t start) const
    {
        QFile file(QDir(store.url()).filePath(QString::number(start) + QStringLiteral(".mp4")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// The stream of the example: an 812-byte init, three parts, a second init between the first two.
TEST(LivePartStore, playlistOfThreePartsWithADiscontinuityIsExact)
{
    StoreFixture fixture;
    const auto store = fixture.make();
    ASSERT_TRUE(store);
    EXPECT_EQ(QDir::cleanPath(store->url()), QDir::cleanPath(fixture.project.filePath("segmentationData/capture-1")));
    store->appendSegment(QByteArray(40211, 'a'), 1.0);
    store->markDiscontinuity();
    store->appendSegment(QByteArray(38876, 'b'), 0.966666);
    store->appendSegment(QByteArray(41002, 'c'), 1.0);

    const QString expected
        = QStringLiteral("#EXTM3U\r\n"
                         "#EXT-X-TARGETDURATION:1\r\n"
                         "#EXT-X-VERSION:9\r\n"
                         "#EXT-X-SERVER-CONTROL:CAN-BLOCK-RELOAD=YES,HOLD-BACK=3.0,CAN-SKIP-UNTIL=10.0\r\n"
                         "#EXT-X-MEDIA-SEQUENCE:1\r\n"
                         "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"812@0\"\r\n"
                         "#EXTINF:1.0,\r\n"
                         "#EXT-X-BYTERANGE:40211@812\r\n"
                         "movie-1.mp4\r\n"
                         "#EXT-X-DISCONTINUITY\r\n"
                         "#EXTINF:0.96667,\r\n"
                         "#EXT-X-BYTERANGE:38876@41023\r\n"
                         "movie-2.mp4\r\n"
                         "#EXTINF:1.0,\r\n"
                         "#EXT-X-BYTERANGE:41002@79899\r\n"
                         "movie-3.mp4\r\n");
    EXPECT_EQ(store->playlist(false), expected);
    // Three parts are no more than a delta playlist keeps.
    EXPECT_EQ(store->playlist(true), expected);
    EXPECT_EQ(fixture.readPart(*store, 812), QByteArray(40211, 'a'));
    EXPECT_EQ(fixture.readPart(*store, 41023), QByteArray(38876, 'b'));
    EXPECT_EQ(fixture.readPart(*store, 79899), QByteArray(41002, 'c'));
    EXPECT_EQ(store->currentDataCount(), 812 + 40211 + 38876 + 41002);
}

TEST(LivePartStore, anEmptyStoreListsTheHeaderOnlyAndEmptyDataMakesNone)
{
    StoreFixture fixture;
    EXPECT_FALSE(fixture.make(0));
    const auto store = fixture.make(10);
    const QStringList lines = store->playlist(true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[4], QStringLiteral("#EXT-X-MEDIA-SEQUENCE:1"));
}

// 305 parts keep the newest 300 files; a discontinuity that left the window goes with it; a delta playlist lists
// the newest 10 after its skip line; the delegate hears of every part.
TEST(LivePartStore, windowKeepsTheNewest300PartsAndDeltaListsTheLast10)
{
    StoreFixture fixture;
    const auto store = fixture.make(100);
    const auto delegate = std::make_shared<CountingDelegate>();
    store->setDelegate(delegate);
    store->markDiscontinuity(); // before part 1, which drops out
    for (int part = 1; part <= 305; ++part) {
        if (part == 304)
            store->markDiscontinuity();
        store->appendSegment(QByteArray(10, char('a' + part % 26)), 0.999983);
    }
    EXPECT_EQ(delegate->added.size(), 305u);
    EXPECT_EQ(delegate->added.back(), 305);
    EXPECT_EQ(QDir(store->url()).entryList(QDir::Files).size(), 300);
    EXPECT_TRUE(fixture.readPart(*store, 100).isEmpty());
    EXPECT_EQ(store->parts().front().start, 100 + 5 * 10);
    EXPECT_EQ(store->discontinued(), std::vector<std::int64_t> { 100 + 303 * 10 });

    const QString full = store->playlist(false);
    EXPECT_TRUE(full.contains(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:6\r\n#EXT-X-MAP")));
    EXPECT_TRUE(full.contains(QStringLiteral("#EXTINF:0.99998,\r\n#EXT-X-BYTERANGE:10@150\r\nmovie-6.mp4")));
    EXPECT_FALSE(full.contains(QStringLiteral("#EXT-X-SKIP")));
    EXPECT_EQ(full.count(QStringLiteral("#EXT-X-DISCONTINUITY")), 1);

    const QStringList delta = store->playlist(true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(delta[6], QStringLiteral("#EXT-X-SKIP:SKIPPED-SEGMENTS=290"));
    EXPECT_EQ(delta[7], QStringLiteral("#EXTINF:0.99998,"));
    EXPECT_EQ(delta[9], QStringLiteral("movie-296.mp4"));
    EXPECT_EQ(delta.count(QStringLiteral("#EXT-X-DISCONTINUITY")), 1);
    EXPECT_EQ(delta.back(), QStringLiteral("movie-305.mp4"));
    EXPECT_EQ(delta.size(), 7 + 10 * 3 + 1);
}

// The end of the feed: the playlist keeps its parts and closes with the end tag (delta playlists too), the
// parts stay readable, nothing is added after it, and the delegate hears of it once. Finishing later still
// deletes the folder.
TEST(LivePartStore, anEndedStoreClosesItsPlaylistAndKeepsItsParts)
{
    StoreFixture fixture;
    const auto store = fixture.make(100);
    const auto delegate = std::make_shared<CountingDelegate>();
    store->setDelegate(delegate);
    for (int part = 1; part <= 12; ++part)
        store->appendSegment(QByteArray(10, 'p'), 1.0);
    store->appendSegment(QByteArray(7, 'l'), 0.4);
    store->end();
    store->end();
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_TRUE(store->ended());
    EXPECT_FALSE(store->finished());
    store->appendSegment(QByteArray(9, 'z'), 1.0);
    EXPECT_EQ(store->totalMediaSequenceCount(), 13);
    for (const bool skip : { false, true }) {
        const QString text = store->playlist(skip);
        EXPECT_TRUE(text.endsWith(QStringLiteral("#EXTINF:0.4,\r\n#EXT-X-BYTERANGE:7@220\r\nmovie-13.mp4\r\n#EXT-X-ENDLIST\r\n")))
            << text.toStdString();
    }
    EXPECT_EQ(fixture.readPart(*store, 220), QByteArray(7, 'l'));
    EXPECT_EQ(QDir(store->url()).entryList(QDir::Files).size(), 13);
    store->finish();
    EXPECT_EQ(delegate->unregistered, 1);
    EXPECT_FALSE(QFileInfo::exists(store->url()));
}

// Finishing tells the delegate, empties the playlist and deletes the parts with their folder; later parts are
// not kept.
TEST(LivePartStore, finishDeletesTheFolderAndEndsThePlaylist)
{
    StoreFixture fixture;
    const auto store = fixture.make();
    const auto delegate = std::make_shared<CountingDelegate>();
    store->setDelegate(delegate);
    store->appendSegment(QByteArray(5, 'x'), 1.0);
    const QString folder = store->url();
    ASSERT_TRUE(QFileInfo::exists(folder));
    store->finish();
    EXPECT_EQ(delegate->unregistered, 1);
    EXPECT_TRUE(store->finished());
    EXPECT_TRUE(store->playlist(false).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    store->appendSegment(QByteArray(5, 'y'), 1.0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(delegate->added.size(), 1u);
}

// A part is listed and counted only once its file is whole: one whose file cannot be written is never offered to
// a player (which would get nothing where the playlist promised a part), and the next goes on after it.
TEST(LivePartStore, aPartIsListedOnlyOnceItsFileIsWritten)
{
    StoreFixture fixture;
    const auto store = fixture.make();
    ASSERT_TRUE(store);
    auto delegate = std::make_shared<CountingDelegate>();
    store->setDelegate(delegate);
    store->appendSegment(QByteArray(100, 'a'), 1.0);
    // The folder gives way to a file of its name: the next part's file cannot be written.
    ASSERT_TRUE(QDir(store->url()).removeRecursively());
    ASSERT_TRUE(writeTestFile(store->url(), "not a folder"));
    store->appendSegment(QByteArray(200, 'b'), 1.0);
    EXPECT_EQ(store->totalMediaSequenceCount(), 1);
    EXPECT_EQ(store->parts().size(), 1u);
    EXPECT_EQ(delegate->added, (std::vector<std::int64_t> { 1 }));
    EXPECT_FALSE(store->playlist(false).contains(QStringLiteral("movie-2.mp4")));
}
