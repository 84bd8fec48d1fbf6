/*
 * Exercises a project's playlists on real package folders inside a temporary directory: creating,
 * importing, saving, deleting and reopening them, and what becomes of the still pictures that
 * highlights and items name. The fixture supplies a document on an empty package, a shared
 * database controller and a responder that logs alerts and presses a button in them. Playlist
 * writes, remote notices and part of the loading finish after the call that starts them, so the
 * tests wait with waitForPendingWrites or waitUntil before they look at files or lists. Tests that
 * need a full save or a reopening build their own ProjectDocument in the same temporary folder
 * with the saveAs, save and open helpers.
 */
#include "tests/project/ProjectPackageSupport.h"

#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/AddVideoFiles.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "services/CoreDataController.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/media/MediaFixtures.h"
#include "video/AngleLayout.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// Endpoint that records playlist deletions and swallows the other notices, so a test can compare
// the log with the exact list it expects.
struct DeletionServer : RemoteEndpoint {
    void sendAllHighlights() override { }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override { }
    void highlightDeleted(const std::shared_ptr<Highlight>&) override { }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { }
    void playlistDeleted(const std::shared_ptr<Playlist>& playlist) override { log << "deleted " + playlist->name(); }
    QStringList log;
};

// The tests share no state: each gets its own temporary folder, database, document and alert log.
// What SetUp installs globally, the alert responder and the shared controller, has to be taken out
// again in TearDown.
class ProjectPlaylists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        registerProjectType();
        database = std::make_shared<CoreDataController>(folder.filePath("Documents"), 0);
        // Installed before the document exists and cleared after it is gone, so the document's
        // whole life falls within the controller's.
        CoreDataController::setShared(database);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            // The press is posted to the event loop, so the responder returns before the alert is
            // answered. The alert is the timer's context object, which drops the press if the
            // alert is destroyed first. The index is copied here, so a later change of answer
            // affects later alerts and not this one.
            QTimer::singleShot(0, &alert, [&alert, index = answer] {
                // The index is capped at the last button: with answer 1, an alert with a single
                // button gets min(1, 1 - 1) = 0.
                alert.pressButton(std::min(index, int(alert.alertButtons().size()) - 1));
            });
        });
        package = folder.filePath("Match.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
        document = std::make_shared<ProjectDocument>();
        // The package is a bare folder that no save has filled; the playlist calls under test
        // create what they need in it.
        document->setFileUrl(package);
        // Gives the document a length without importing a video. The ranges used with this
        // document, the last ending at 13, lie inside the 60.
        document->mainVideo()->setMaxVideoTime(60);
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must not outlive it.
        SkinnedAlert::setTestResponder({});
        document.reset();
        CoreDataController::setShared(nullptr);
    }

    QString playlistFile(const QString& name) const { return QDir(package).filePath("playlists/" + name); }
    // The name is relative to the temporary folder, not to the package. The file is closed when
    // the function returns, so its data is flushed and the path can be read at once.
    QString writeFile(const QString& name, const QByteArray& data) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // A file that cannot be opened reads as empty bytes, so a missing file fails the caller's
    // comparison instead of stopping the test here.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Makes an item of two seconds that is not yet in the list: start 5 gives 5 to 7. The list may
    // be null when only the item's JSON is wanted.
    std::shared_ptr<PlaylistHighlight> clip(const std::shared_ptr<Playlist>& list, const QString& name, double start)
    {
        return PlaylistHighlight::initHighlight(
            name, Qt::red, std::nullopt, nullptr, start, start + 2, document.get(), nullptr, list);
    }
    // A picture in the package's "stillFrames" and a frame naming it.
    std::shared_ptr<StillFrameTimeRange> stillFrame(const QString& packageFolder)
    {
        auto frame = std::make_shared<StillFrameTimeRange>(
            MediaTime(3, 1), MediaTime(2, 1), QUuid::createUuid(), packageFolder);
        // QImage::save does not create folders, so this one has to exist first.
        QDir().mkpath(QDir(packageFolder).filePath("stillFrames"));
        QImage picture(8, 8, QImage::Format_ARGB32);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(Qt::green);
        // The frame decides its own path, and the picture is written exactly there, so a later
        // check of frame->url looks at this file.
        EXPECT_TRUE(picture.save(frame->url.toLocalFile(), "PNG"));
        return frame;
    }

    // Declared first and so destroyed last: the folder is still there while the other members go.
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    QString package;
    std::shared_ptr<ProjectDocument> document;
    QStringList alerts;
    // Index of the button pressed in alerts raised from now on.
    int answer = 0;
};

// The returned name is the one really used. A taken name gets a counter before its extension, so
// three requests for playlist-1 give playlist-1, playlist-1-1 and playlist-1-2.
TEST_F(ProjectPlaylists, NewFilesGetUniqueNamesAndHoldTheirName)
{
    const auto first = document->createPlaylistFile("Attack", QString("playlist-1.Qorlplaylist"));
    const auto second = document->createPlaylistFile("Defence", QString("playlist-1.Qorlplaylist"));
    const auto third = document->createPlaylistFile("Set pieces", QString("playlist-1.Qorlplaylist"));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*first, "playlist-1.Qorlplaylist");
    EXPECT_EQ(*second, "playlist-1-1.Qorlplaylist");
    EXPECT_EQ(*third, "playlist-1-2.Qorlplaylist");
    // Read without waiting for pending writes: the file must be on disk when the call returns,
    // holding nothing but the name.
    EXPECT_EQ(readAll(playlistFile(*second)), R"({"name":"Defence"})");
    const auto fresh = document->createPlaylistFile("Fresh");
    ASSERT_TRUE(fresh);
    // Without a requested name the file is called after a number that may have a fraction, such as
    // playlist-12.5.Qorlplaylist.
    EXPECT_TRUE(QRegularExpression(R"(^playlist-\d+(\.\d+)?\.Qorlplaylist$)").match(*fresh).hasMatch()) << fresh->toStdString();
    // Passes both when the name is refused, which gives the empty fallback, and when it is reduced
    // to a plain file name. A slash in the result is what fails.
    EXPECT_FALSE(document->createPlaylistFile("x", QString("../escape.Qorlplaylist")).value_or("").contains('/'));

    // A document without a file URL has no package to put the file in, so both calls must come
    // back empty.
    ProjectDocument untitled;
    EXPECT_FALSE(untitled.createPlaylistFile("Untitled"));
    EXPECT_FALSE(untitled.createPlaylist("Untitled"));
}

TEST_F(ProjectPlaylists, ASaveWritesTheWholeRecordCompactlyAndMakesAMissingFileAgain)
{
    const auto list = document->createPlaylist("Review");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->shouldCleanup) << "a new playlist may clean its images";
    list->addHighlights(clip(list, "Goal", 5));
    // Removed behind the document's back, so the save has to create the file and cannot rely on
    // overwriting it.
    ASSERT_TRUE(QFile::remove(playlistFile(list->filename)));
    document->savePlaylist(list);
    // The write runs in the background; without this wait the read below could find no file yet.
    document->waitForPendingWrites();
    const QByteArray data = readAll(playlistFile(list->filename));
    // JSON escapes line breaks inside strings, so a raw one could only come from indented output.
    EXPECT_FALSE(data.contains('\n'));
    const QJsonObject record = QJsonDocument::fromJson(data).object();
    EXPECT_EQ(record.value("name").toString(), "Review");
    EXPECT_EQ(record.value("highlights").toArray().size(), 1);
    // The same place in the record where the import test puts a version that is too new.
    EXPECT_TRUE(record.value("version").toObject().contains("application"));
}

TEST_F(ProjectPlaylists, DeletingTrashesTheFileAndImagesAndTellsTheRemoteOnlyWhenShared)
{
    auto server = std::make_shared<DeletionServer>();
    document->remoteDispatch()->setRemoteServer(server);
    const auto shared = document->createPlaylist("Shared");
    const auto plain = document->createPlaylist("Plain");
    ASSERT_TRUE(shared && plain);
    // The two playlists differ in this level alone: it makes the first one shared, while the other
    // keeps its default.
    shared->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readonly;
    // A playlist's image folder carries the full file name, extension included.
    const QString images = QDir(package).filePath("images/" + shared->filename);
    ASSERT_TRUE(QDir().mkpath(images));
    writeFile("unused", {});
    // This picture lies in the package's stillFrames folder, outside the playlist's own image
    // folder, and must outlast the playlist.
    const auto frame = stillFrame(package);
    const auto item = clip(shared, "Goal", 1);
    item->setStillFramesInAngle({ { QUuid::createUuid(), { frame } } });
    shared->addHighlights(item);
    // The writes from creating and filling the playlists are finished first, so that none can put
    // a file back after the deletion.
    document->waitForPendingWrites();

    shared->deleteItemFiles();
    plain->deleteItemFiles();
    EXPECT_FALSE(QFileInfo::exists(playlistFile(shared->filename)));
    EXPECT_FALSE(QFileInfo::exists(images));
    EXPECT_TRUE(QFileInfo::exists(frame->url.toLocalFile())) << "a highlight may share the still frame";
    EXPECT_TRUE(document->playlists().empty());
    // The remote is told later, from the event loop, so the log is still empty right after the
    // deletion.
    ASSERT_TRUE(waitUntil([&] { return !server->log.isEmpty(); }));
    // Leaves time for a wrong notice about the plain playlist to arrive before the log is compared
    // as a whole.
    spinEventLoop(20);
    EXPECT_EQ(server->log, QStringList({ "deleted Shared" }));
}

TEST_F(ProjectPlaylists, AnImportedFileBecomesANewPlaylistUnderANewName)
{
    // This item belongs to no playlist and is made just to obtain a valid record for the file.
    QJsonArray items { clip(nullptr, "Corner", 5)->jsonObject(false, false) };
    const QString path = writeFile("Set pieces.Qorlplaylist",
        QJsonDocument(QJsonObject { { "name", "Corners" }, { "highlights", items } }).toJson());
    // With one playlist already there, the import has to append: the count becomes 2 and back() is
    // the imported one.
    document->createPlaylist("First");
    document->readPlaylistFile(path);
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 2; }));
    const auto imported = document->playlists().back();
    EXPECT_EQ(imported->name(), "Corners") << "named after the file until the record names it";
    // The imported playlist does not keep the source's file name; it gets a generated one like any
    // new playlist.
    EXPECT_TRUE(QRegularExpression(R"(^playlist-\d+(\.\d+)?\.Qorlplaylist$)").match(imported->filename).hasMatch());
    EXPECT_EQ(imported->highlights().size(), 1u);
    // The playlist is listed before its file exists, hence a second wait for the file and then one
    // for its complete content.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(playlistFile(imported->filename)); }));
    document->waitForPendingWrites();
    EXPECT_EQ(QJsonDocument::fromJson(readAll(playlistFile(imported->filename))).object().value("name").toString(),
        "Corners");
    EXPECT_TRUE(alerts.isEmpty());

    // An array is ignored silently; what is not JSON, or a declined newer version, is an error and adds nothing.
    document->readPlaylistFile(writeFile("List.Qorlplaylist", "[1, 2]"));
    EXPECT_TRUE(alerts.isEmpty());
    const QString error = "There was an error importing the playlist file.";
    document->readPlaylistFile(writeFile("Broken.Qorlplaylist", "{ not json"));
    EXPECT_EQ(alerts, QStringList({ error }));
    // The second button declines the newer version. The responder reads this when an alert opens,
    // so it must be set before the import.
    answer = 1;
    alerts.clear();
    document->readPlaylistFile(writeFile("Newer.Qorlplaylist",
        R"json({"name":"n","highlights":[],"version":{"application":{"version":"999.0.0 (1)"}}})json"));
    // Two alerts are due: the question about the newer version, then the error that follows from
    // declining it.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.back(), error);
    // Gives a playlist added late time to show up. The two expected are First and Corners.
    spinEventLoop(50);
    EXPECT_EQ(document->playlists().size(), 2u);
}

TEST_F(ProjectPlaylists, AHighlightRemovedForGoodKeepsThePictureAnItemShows)
{
    const auto row = document->timeline()->addRow("Shot", Qt::red, false);
    const auto kept = row->addHighlight(std::make_shared<Highlight>(row, 1, 3), { .quiet = true, .plain = true });
    const auto gone = row->addHighlight(std::make_shared<Highlight>(row, 10, 13), { .quiet = true, .plain = true });
    const auto shown = stillFrame(package), unshown = stillFrame(package);
    kept->mutableStillFramesInAngle() = { { QUuid::createUuid(), { shown } } };
    gone->mutableStillFramesInAngle() = { { QUuid::createUuid(), { unshown } } };
    const auto list = document->createPlaylist("Review");
    // The item takes over the highlight's still frames, so one picture is now named by a highlight
    // and an item, the other by a highlight alone.
    list->addHighlights(list->makeItemFromHighlight(*kept));

    row->removeHighlight(kept);
    row->removeHighlight(gone);
    // As long as a removal can be undone, its picture is still needed. Clearing the undo stack
    // makes both removals final, and that is when the picture nobody names may go.
    document->undoManager()->removeAllActions();
    EXPECT_TRUE(QFileInfo::exists(shown->url.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(unshown->url.toLocalFile()));
}

TEST_F(ProjectPlaylists, APlaylistSurvivesSavingClosingAndReopeningWithItsStillFrame)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    const QString saved = folder.filePath("Review.Qorlproject");
    QString frameFile;
    {
        ProjectDocument project;
        project.undoManager()->setGroupsByEvent(false);
        // saveAs and save return an optional failure, so having no value means success.
        ASSERT_FALSE(saveAs(project, saved).has_value());
        const QString video = folder.filePath("match.mp4");
        ASSERT_TRUE(QFile::copy(MediaFixtures::keyFramesMp4(20, 24), video));
        bool done = false;
        // The return value covers a failure to start; the end of the import is reported through
        // the callback, which the wait below relies on.
        ASSERT_FALSE(AddVideoFiles::importVideoFile(project, video, AddVideoFiles::Mode::newAngle,
            [&](bool, const std::optional<DocumentFailure>&) { done = true; }));
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_NEAR(project.mainVideo()->maxVideoTime(), 20, 0.1);

        const auto row = project.timeline()->addRow("Attack", QColor(200, 40, 40), false);
        std::vector<std::shared_ptr<Highlight>> highlights;
        for (const double start : { 2.0, 8.0, 14.0 })
            highlights.push_back(
                row->addHighlight(std::make_shared<Highlight>(row, start, start + 3), { .quiet = true, .plain = true }));
        const auto frame = stillFrame(saved);
        frameFile = frame->url.toLocalFile();
        // The frame goes to the second highlight, 8 to 11, under the angle the project is showing.
        highlights[1]->mutableStillFramesInAngle() = { { project.currentAngleLayout()->uuid, { frame } } };
        project.timeline()->addGlobalMarker("Free kick", 17);

        const auto list = project.createPlaylist("Review");
        ASSERT_TRUE(list);
        // Added in the order third, first, second, so that a reopening which sorted items by time
        // would be noticed.
        for (const auto& highlight : { highlights[2], highlights[0], highlights[1] })
            list->addHighlights(list->makeItemFromHighlight(*highlight));
        // The marker stands at 17, with 2 before and 5 after: 17 - 2 = 15, and 17 + 5 = 22 is cut
        // to the video's end at 20.
        list->addGlobalMarker(*project.timeline()->storedGlobalMarkers().front(), nullptr, 2, 5);
        list->scheduleSave(true);
        ASSERT_FALSE(save(project).has_value());
        // Closed, and destroyed at the end of this block, before the package is opened again, so
        // what the second document shows comes from the disk.
        project.close();
    }
    ASSERT_TRUE(QFileInfo::exists(frameFile));

    Opened opened = open(saved);
    ASSERT_TRUE(opened.document);
    // Playlists may still be loading when open returns.
    ASSERT_TRUE(waitUntil([&] { return opened.document->playlists().size() == 1; }));
    const auto list = opened.document->playlists().front();
    EXPECT_EQ(list->name(), "Review");
    QStringList items;
    for (const auto& item : list->highlights())
        items << QString("%1 %2-%3").arg(item->name()).arg(item->start()).arg(item->end());
    EXPECT_EQ(items, QStringList({ "Attack 14-17", "Attack 2-5", "Attack 8-11", "Global Marker 15-20" }));
    // The third item, Attack 8-11, comes from the highlight that was given the frame.
    const auto& frames = list->highlights()[2]->stillFramesInAngle();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames.begin()->second.size(), 1u);
    EXPECT_EQ(frames.begin()->second.front()->url.toLocalFile(), frameFile);
    EXPECT_TRUE(frames.begin()->second.front()->image());

    // Closing keeps the pictures something names and trashes the others.
    const QString stray = stillFrame(saved)->url.toLocalFile();
    opened.document->close();
    EXPECT_TRUE(QFileInfo::exists(frameFile));
    EXPECT_FALSE(QFileInfo::exists(stray));
}

// A package read after a save that died between its playlists and its timeline is the save before: the playlist
// files written ahead of the timeline are rolled back to the copies kept of that save.
TEST_F(ProjectPlaylists, APackageReadAfterACutSaveHasThePlaylistsOfItsTimelinesSave)
{
    const QString saved = folder.filePath("Cut.Qorlproject");
    // Bytes of the package's timeline and settings as the first save left them, by file name.
    std::map<QString, QByteArray> committed;
    {
        ProjectDocument project;
        project.undoManager()->setGroupsByEvent(false);
        ASSERT_FALSE(saveAs(project, saved).has_value());
        const auto item = [&](const std::shared_ptr<Playlist>& list, const QString& name, double start) {
            return PlaylistHighlight::initHighlight(
                name, Qt::red, std::nullopt, nullptr, start, start + 2, &project, nullptr, list);
        };
        const auto first = project.createPlaylist("First");
        const auto second = project.createPlaylist("Second");
        ASSERT_TRUE(first && second);
        first->addHighlights(item(first, "Goal", 5));
        second->addHighlights(item(second, "Save", 9));
        first->scheduleSave(true);
        second->scheduleSave(true);
        ASSERT_FALSE(save(project).has_value());
        // The copies below must be taken from finished files.
        project.waitForPendingWrites();
        // Matches files directly in the package. The playlists lie in a subfolder, so they are not
        // copied here and keep the content of the second save.
        for (const QString& name : QDir(saved).entryList({ "*.json", "*.plist" }, QDir::Files))
            committed[name] = readAll(QDir(saved).filePath(name));
        // A third file at this level would also have to be put back, so the count is checked.
        ASSERT_EQ(committed.size(), 2u);

        // The next save: both playlists grow; then the timeline and settings of the save before are put back, as
        // a save killed after writing its playlists leaves the package.
        first->addHighlights(item(first, "Corner", 20));
        second->addHighlights(item(second, "Block", 30));
        first->scheduleSave(true);
        second->scheduleSave(true);
        ASSERT_FALSE(save(project).has_value());
        // Closed before the old files are put back, so that the project cannot write over them
        // afterwards.
        project.close();
    }
    for (const auto& [name, bytes] : committed) {
        QFile file(QDir(saved).filePath(name));
        // The old content may be shorter than the new, and no tail of the new may remain.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    Opened opened = open(saved);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(waitUntil([&] { return opened.document->playlists().size() == 2; }));
    // The files on disk hold two highlights each; reading one shows that the kept copies were
    // used.
    for (const auto& list : opened.document->playlists())
        EXPECT_EQ(list->highlights().size(), 1u) << list->name().toStdString() << ": the save of the timeline";
    opened.document->close();
}

// A save that fails (here: the playlist's file and the settings are folders in the way) is told once, naming the
// file and the system's reason.
TEST_F(ProjectPlaylists, AFailedSaveShowsOneAlertNamingTheFileAndTheReason)
{
    const QString saved = folder.filePath("Full.Qorlproject");
    ProjectDocument project;
    project.undoManager()->setGroupsByEvent(false);
    ASSERT_FALSE(saveAs(project, saved).has_value());
    const auto list = project.createPlaylist("Review");
    ASSERT_TRUE(list);
    // The playlist's file has to exist before it can be removed below, and no earlier write may
    // still be under way.
    project.waitForPendingWrites();
    list->addHighlights(PlaylistHighlight::initHighlight(
        "Goal", Qt::red, std::nullopt, nullptr, 5, 7, &project, nullptr, list));
    const QString playlistPath = QDir(saved).filePath("playlists/" + list->filename);
    for (const QString& path : { playlistPath, QDir(saved).filePath("project.plist") }) {
        ASSERT_TRUE(QFile::remove(path));
        // A folder cannot be opened for writing as a file, and the folder inside keeps it from
        // being empty, so removing an empty folder would not clear the way either.
        ASSERT_TRUE(QDir().mkpath(path + "/in the way"));
    }
    alerts.clear();
    // The playlist's save asks for the package's save, which fails on the playlist's file first.
    list->scheduleSave(true);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); })) << "waited for the failed save's alert";
    project.waitForPendingWrites();
    // The settings are blocked as well, so a second alert could follow; this gives it time to
    // appear before the count.
    spinEventLoop(50);
    ASSERT_EQ(alerts.size(), 1) << alerts.join(" | ").toStdString();
    EXPECT_TRUE(alerts.front().contains(list->filename)) << alerts.front().toStdString();
    // Takes everything after the first colon and space: "a: b: c" gives "b: c". A text without
    // that separator gives an empty reason and fails.
    const QString reason = alerts.front().section(QStringLiteral(": "), 1);
    EXPECT_FALSE(reason.trimmed().isEmpty()) << alerts.front().toStdString();
    project.close();
}

} // namespace
