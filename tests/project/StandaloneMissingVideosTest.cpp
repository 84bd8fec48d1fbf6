/*
 * Saves and closes a playlist package, deletes some of its videos and opens it again, checking the
 * alert about missing files and the playlist's shouldCleanup flag. The flag ends up false when
 * videos are missing and true when all are there.
 */
#include "tests/project/PlaylistDocumentSupport.h"

using namespace playlisttest;

namespace {

class StandaloneMissingVideos : public PlaylistDocumentFixture {
protected:
    // A saved package of `count` clips, closed again; `removed` of their videos deleted afterwards.
    QString packageWithMissingVideos(int count, int removed)
    {
        QStringList names;
        for (int n = 0; n < count; ++n)
            names << QStringLiteral("clip%1.mp4").arg(n, 2, 10, QLatin1Char('0'));
        const auto created = createPackage(QStringLiteral("Missing"), names);
        if (!created)
            return {};
        const QString path = created->fileUrl();
        // Set before close(), so that closing leaves the package on disk to be opened again. The
        // pending writes must end before the videos are deleted.
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();
        // `removed` must not exceed `count`, as it indexes `names`.
        for (int n = 0; n < removed; ++n)
            QFile::remove(QDir(path).filePath(QStringLiteral("videos/") + names[n]));
        return path;
    }

    QStringList alertTexts;
};

TEST_F(StandaloneMissingVideos, TellsTheFirstTenOfTwelveAndKeepsTheFilesOfThePackage)
{
    const QString path = packageWithMissingVideos(12, 12);
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg made no video";
    SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
        alertTexts << alert.text();
        // The press waits for the event loop, after this responder has returned. With the alert as
        // context, the timer is dropped if the alert is destroyed first.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const Opened result = open(path);
    ASSERT_TRUE(result.document);
    ASSERT_EQ(alertTexts.size(), 1);
    const QString text = alertTexts.front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("There are 12 highlights that have no video files."))) << qPrintable(text);
    // Ten entries, each the clip's name and its missing file, then "...".
    for (int n = 0; n < 10; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("clip%1:\nclip%1.mp4").arg(n, 2, 10, QLatin1Char('0')))) << n;
    // Numbering starts at 00, so clip09 is the tenth entry and clip10 the first left out, although
    // the heading counts all 12.
    EXPECT_FALSE(text.contains(QStringLiteral("clip10:")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n...")));
    EXPECT_FALSE(result.document->playlist()->shouldCleanup);
}

TEST_F(StandaloneMissingVideos, APackageWithAllItsVideosAllowsTheCleanUp)
{
    const QString path = packageWithMissingVideos(2, 0);
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg made no video";
    // Compared with the count before opening, so alerts from building the package do not matter.
    const int before = alerts;
    const Opened result = open(path);
    ASSERT_TRUE(result.document);
    EXPECT_EQ(alerts, before);
    EXPECT_TRUE(result.document->playlist()->shouldCleanup);
}

} // namespace
