// A project whose package is renamed or moved in the file manager while it is open.

#include "platform/CanonicalPath.h"
#include "platform/PackageLock.h"
#include "platform/PackageMoveWatcher.h"
#include "tests/app/SavedProjectWindow.h"
#include "app/ui/AnalyserViewController.h"
#include "media/Player.h"
#include "timeline/Timeline.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "video/AngleVideo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSocketNotifier>

namespace {

struct MovedProjectEndToEnd : SavedProjectWindow {};

} // namespace

// The open project follows its package to the new name: its title, its lock, its videos and its saves go there, and
// the old place is not made again with a timeline and settings but no video.
TEST_F(MovedProjectEndToEnd, aPackageRenamedWhileOpenIsFollowed)
{
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("wide.mp4"));
    ASSERT_FALSE(projecttest::save(*document).has_value());
    const QString before = document->fileUrl();
    auto* pane = qobject_cast<VideoViewController*>(controller()->contentViewController()->videoPane()->content());
    ASSERT_TRUE(pane);
    // Played once before the move, so that the picture shown is the project's as saved.
    pane->mainVideoPlayer()->play();
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer() && pane->mainPlayer()->currentTime().seconds() > 0.5; }));
    pane->pausePlayback();
    const PlayerItem* shown = pane->mainPlayer()->currentItem().get();
    QDir().mkpath(folder.filePath(QStringLiteral("Saison 2026 – Équipe")));
    const QString moved = QDir(folder.filePath(QStringLiteral("Saison 2026 – Équipe"))).filePath("Finale ü.Qorlproject");
    ASSERT_TRUE(QDir().rename(before, moved));

    ASSERT_TRUE(waitUntil([&] { return document->fileUrl() == QFileInfo(moved).absoluteFilePath(); }));
    EXPECT_TRUE(waitUntil([&] { return window()->windowTitle().contains(QStringLiteral("Finale ü")); }))
        << window()->windowTitle().toStdString();
    // Held there too, so that a second Quorlane does not take the moved package for a free one.
    const std::optional<PackageLock::Holder> lock = PackageLock::read(moved);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->path, canonicalPath(moved));
    ASSERT_EQ(videos().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return videos().front()->url == QDir(moved).filePath("videos/wide.mp4"); }))
        << videos().front()->url.toStdString();

    // The picture plays from the moved file.
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->currentItem().get() != shown; }));
    pane->seekToSeconds(1.0);
    pane->mainVideoPlayer()->play();
    ASSERT_TRUE(waitUntil([&] {
        Player* player = pane->mainPlayer();
        return player
            && (player->status() == PlayerItem::Status::Failed || !alerts.isEmpty()
                || player->currentTime().seconds() > 1.5);
    }));
    EXPECT_NE(pane->mainPlayer()->status(), PlayerItem::Status::Failed);
    EXPECT_TRUE(alerts.filter("can no longer be played").isEmpty()) << alerts.join("\n").toStdString();

    document->timeline()->addRow(QStringLiteral("Corner"), QColor(20, 160, 20), false);
    ASSERT_FALSE(projecttest::save(*document).has_value());
    const QJsonArray rows = projecttest::readJson(QDir(moved).filePath("timeline.json")).value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value("name").toString(), "Corner");
    EXPECT_FALSE(QFileInfo::exists(before));
}

// The picture shown asks for its file at the old place after the package moved but before the move is heard of: that
// file is gone, yet nothing is missing, so the analyst is not told that the video can no longer be played, and the
// picture plays from the moved file.
TEST_F(MovedProjectEndToEnd, aPictureAskedForBeforeTheMoveIsHeardOfIsNotAFailure)
{
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("wide.mp4"));
    ASSERT_FALSE(projecttest::save(*document).has_value());
    auto* pane = qobject_cast<VideoViewController*>(controller()->contentViewController()->videoPane()->content());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitUntil(
        [&] { return pane->mainPlayer() && pane->mainPlayer()->status() == PlayerItem::Status::ReadyToPlay; }));
    const std::shared_ptr<PlayerItem> shown = pane->mainPlayer()->currentItem();
    const double duration = shown->duration().seconds();
    const QString moved = folder.filePath(QStringLiteral("Renamed.Qorlproject"));
    ASSERT_TRUE(QDir().rename(document->fileUrl(), moved));

    // The file notifications wait, so that the picture fails at the old place first: far from the frames decoded
    // ahead, it is read from the file.
    auto* watcher = document->findChild<PackageMoveWatcher*>();
    auto* notifications = watcher ? watcher->findChild<QSocketNotifier*>() : nullptr;
    ASSERT_TRUE(notifications);
    notifications->setEnabled(false);
    pane->seekToSeconds(duration - 1.0);
    EXPECT_TRUE(waitUntil([&] { return shown->status() == PlayerItem::Status::Failed; }))
        << "the picture did not ask for the old place";
    notifications->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->currentItem() != shown; }));
    EXPECT_EQ(document->fileUrl(), QFileInfo(moved).absoluteFilePath());
    pane->seekToSeconds(0);
    pane->mainVideoPlayer()->play();
    ASSERT_TRUE(waitUntil([&] {
        Player* player = pane->mainPlayer();
        return player
            && (player->status() == PlayerItem::Status::Failed || !alerts.isEmpty()
                || player->currentTime().seconds() > 1.0);
    }));
    EXPECT_NE(pane->mainPlayer()->status(), PlayerItem::Status::Failed);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
}

// A project whose only video was moved away, opened on after the question that names it, says the file is missing
// and where it goes, not that the video is of an unreadable format, which sent the analyst to convert a file that
// was fine.
TEST_F(MovedProjectEndToEnd, aProjectWhoseVideoIsMissingSaysSo)
{
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("Final Ü.mp4"));
    ASSERT_FALSE(projecttest::save(*document).has_value());
    const QString package = document->fileUrl();
    document->close();
    spinEventLoop(20);
    document.reset();
    ASSERT_TRUE(QDir().rename(QDir(package).filePath("videos/Final Ü.mp4"), folder.filePath("Moved away.mp4")));

    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    document = opened.document;
    showWindow();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() >= 2; })) << alerts.join("\n").toStdString();
    EXPECT_TRUE(alerts[0].contains("missing")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[1].contains("Final Ü.mp4 are missing") || alerts[1].contains("missing: Final Ü.mp4"))
        << alerts[1].toStdString();
    EXPECT_FALSE(alerts[1].contains("unreadable format")) << alerts[1].toStdString();
    EXPECT_TRUE(alerts[1].contains("“videos”")) << alerts[1].toStdString();
}
