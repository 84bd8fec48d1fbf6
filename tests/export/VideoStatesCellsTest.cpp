/*
 * Checks the texts, row heights and icons that the video states view derives from an AngleVideo,
 * and how a repair picks its export and its file names. No view or project is opened: placeholder
 * videos are filled by hand and passed to static functions, so each expectation rests on the
 * fields set beside it. The last test alone uses the disk, in a temporary folder, because a free
 * name depends on the files that exist.
 */
#include "export/ui/VideoStatesViewController.h"
#include "media/ExportSession.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectDocument.h"
#include "video/AngleVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each call makes a new placeholder, so a test may change its fields without touching another
// video. The given issues replace whatever list the placeholder has.
std::shared_ptr<AngleVideo> statesVideo(std::vector<AssetError> issues = {})
{
    auto video = AngleVideo::placeholder(0, 10, 0, 0);
    video->foundIssues = std::move(issues);
    return video;
}

} // namespace

// The subtitle counts every issue and every video that has one.
TEST(VideoStatesCells, subtitleCountsIssuesAndVideos)
{
    EXPECT_EQ(VideoStatesViewController::subtitle({}), QStringLiteral("No issues detected"));
    EXPECT_EQ(VideoStatesViewController::subtitle({ statesVideo(), statesVideo() }), QStringLiteral("No issues detected"));
    // The issues add up to 1 + 0 + 2 = 3, while the clean video in the middle is left out of the
    // count of 2 videos.
    EXPECT_EQ(VideoStatesViewController::subtitle({ statesVideo({ AssetError::videoKeyFrameIssue }), statesVideo(),
                  statesVideo({ AssetError::unknownContainer, AssetError::videoLowFrameRate }) }),
        QStringLiteral("Detected 3 possible issues in 2 videos"));
}

// The status of each state of a repair, the issue lines and the row height.
TEST(VideoStatesCells, rowsShowTheRepairState)
{
    struct Case {
        bool tryingToFix;
        float progress;
        std::optional<QString> error;
        QString state;
    };
    // A progress of 42.7 has to read 42%: the fraction is cut off, as rounding would give 43%. A
    // running repair at 0 reads as waiting, not as 0%.
    const Case cases[] = {
        { false, 0, std::nullopt, QString() },
        { true, 0, std::nullopt, QStringLiteral("Waiting for fix...") },
        { true, 42.7f, std::nullopt, QStringLiteral("Fixing: 42%") },
        { false, 0, QStringLiteral("Cancelled"), QStringLiteral("Cancelled") },
        { false, 0, QStringLiteral("Fix implemented"), QStringLiteral("Fix implemented") },
        // A status text stands before the progress.
        { true, 10, QStringLiteral("Can't insert new audio track"), QStringLiteral("Can't insert new audio track") },
        // Progress without a running repair shows nothing.
        { false, 50, std::nullopt, QString() },
    };
    for (const Case& c : cases) {
        auto video = statesVideo();
        video->tryingToFix = c.tryingToFix;
        video->fixProgress = c.progress;
        video->fixError = c.error;
        EXPECT_EQ(VideoStatesViewController::stateText(*video), c.state) << c.state.toStdString();
    }

    auto clean = statesVideo();
    EXPECT_EQ(VideoStatesViewController::issuesText(*clean), QStringLiteral("No issues detected"));
    // The height is 18 for each line of issuesText: a clean video still has its one line, and the
    // three issues below give 3 * 18 = 54.
    EXPECT_EQ(VideoStatesViewController::rowHeight(*clean), 18);
    EXPECT_EQ(VideoStatesViewController::actionImageName(*clean), QStringLiteral("hammer"));
    auto broken = statesVideo({ AssetError::notPlayable, AssetError::videoLowFrameRate, AssetError::notExportable });
    EXPECT_EQ(VideoStatesViewController::issuesText(*broken),
        QStringLiteral("The video is marked as not playable.\nThe video frame rate is lower than 24fps.\n"
                       "The video is marked as not exportable."));
    EXPECT_EQ(VideoStatesViewController::rowHeight(*broken), 54);
    EXPECT_EQ(VideoStatesViewController::actionImageName(*broken), QStringLiteral("exclamationmark.triangle.fill"));
    // A repair that has no export job (yet) offers nothing to click.
    broken->tryingToFix = true;
    EXPECT_EQ(VideoStatesViewController::actionImageName(*broken), std::nullopt);
}

// Which export a set of issues gets.
TEST(VideoStatesCells, theIssuesChooseTheExport)
{
    using Choice = AngleVideoFix::ExportChoice;
    // The second member is set only for the choice that uses no ExportSession preset.
    const Choice passThrough { QString::fromLatin1(ExportSession::presetPassthrough), std::nullopt };
    const Choice highest { QString::fromLatin1(ExportSession::presetHighestQuality), std::nullopt };
    const Choice hevc { QString::fromLatin1(ExportSession::presetHEVCHighestQuality), std::nullopt };
    const Choice reencode { QStringLiteral("FixAngleVideo"), QStringLiteral("FixAngleVideo") };
    struct Case {
        std::vector<AssetError> issues;
        QString format;
        Choice expected;
    };
    // Rows with two issues show which one wins: unknownContainer alone gets the pass-through, but
    // together with videoKeyFrameIssue it gets the re-encoding. An empty list or an empty format
    // still gives a choice, so the caller has no separate case for them.
    const Case cases[] = {
        { { AssetError::unknownContainer }, "vide/avc1", passThrough },
        { { AssetError::unknownContainer }, "vide/hvc1", passThrough },
        // Not exportable is re-encoded, alone or with a wrong container: a pass-through would keep the defect.
        { { AssetError::notExportable }, "vide/avc1", highest },
        { { AssetError::notExportable, AssetError::unknownContainer }, "vide/avc1", highest },
        { { AssetError::unknownCodec }, "vide/hvc1", hevc },
        { { AssetError::audioIssue }, "vide/avc1", highest },
        { { AssetError::noPreciseDurationAndTiming }, "vide/hvc1", reencode },
        { { AssetError::unknownContainer, AssetError::videoKeyFrameIssue }, "vide/avc1", reencode },
        { { AssetError::videoLowFrameRate }, "", reencode },
        { {}, "vide/avc1", highest },
        { {}, "", highest },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleVideoFix::exportChoice(c.issues, c.format), c.expected)
            << c.format.toStdString() << " " << c.issues.size();
}

// The video itself is never created, so both functions work from its path. outputPath also looks
// for files in the way, while replacementPath only swaps the extension and may return the path it
// was given, as game.mov shows.
TEST(VideoStatesCells, theRepairWritesBesideTheVideoUnderAFreeName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("game.mp4"));
    EXPECT_EQ(AngleVideoFix::outputPath(video), folder.filePath(QStringLiteral("game.tmp.mov")));
    QFile taken(folder.filePath(QStringLiteral("game.tmp.mov")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // With game.tmp.mov taken, the exact next name is left open. What counts is that it differs,
    // stays in the folder of the video and belongs to no existing file.
    const QString next = AngleVideoFix::outputPath(video);
    EXPECT_NE(next, taken.fileName());
    EXPECT_EQ(QFileInfo(next).absolutePath(), QFileInfo(video).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(next));
    EXPECT_EQ(AngleVideoFix::replacementPath(video), folder.filePath(QStringLiteral("game.mov")));
    EXPECT_EQ(AngleVideoFix::replacementPath(folder.filePath(QStringLiteral("game.mov"))),
        folder.filePath(QStringLiteral("game.mov")));
}
