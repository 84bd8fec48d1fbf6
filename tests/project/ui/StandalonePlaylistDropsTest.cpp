/*
 * Moves playlist items and movie files into standalone playlist packages by paste and by drop, and
 * checks the rows, the files in the package's "videos" folder and the alerts that result. The
 * fixture writes two packages to disk and opens each again before a test starts, so the tests work
 * on documents loaded from files. Copies between packages and saves finish later than the call
 * that starts them, so a test waits for them before it looks at names or files.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/StandalonePlaylistWindowController.h"
#include "media/MediaAsset.h"
#include "platform/DragType.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

using namespace playlisttest;

namespace {

// Two packages of the clips "goal" and "shot", each open in its window; alerts are answered and their texts kept.
class StandalonePlaylistDrops : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            // The progress sheet of a copy stays until the copy ends.
            if (alert.text() == "Creating standalone playlist")
                return;
            alertTexts << alert.text();
            // The button is pressed from the event loop, not inside the responder call. With the
            // alert as the timer's context, the press is dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        ASSERT_NO_FATAL_FAILURE(first = openPackage(QStringLiteral("First")));
        ASSERT_NO_FATAL_FAILURE(second = openPackage(QStringLiteral("Second")));
    }

    // Creates the package, closes it and opens it from its path. It returns only after the wait
    // for two rows in the outline, because the tests read and select rows at once.
    std::shared_ptr<PlaylistDocument> openPackage(const QString& name)
    {
        const auto created = createPackage(name, { "goal.mp4", "shot.mp4" });
        EXPECT_TRUE(created) << "ffmpeg made no video";
        if (!created)
            return nullptr;
        // The path is read before the document closes. Cleanup is switched off because the same
        // package is opened again below, and the pending writes must end before that.
        const QString path = created->fileUrl();
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();
        auto result = open(path, true);
        EXPECT_TRUE(result.document);
        EXPECT_TRUE(waitUntil([&] { return view(result.document.get()) && rows(result.document.get()) == 2; }));
        return result.document;
    }
    // Null when the document has no window or one of another kind.
    static StandalonePlaylistViewController* view(PlaylistDocument* document)
    {
        auto* window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        return window ? window->playlistViewController() : nullptr;
    }
    // Needs a document whose view exists, which is why openPackage tests view() first. Only
    // top-level rows count; children of a group do not.
    static int rows(PlaylistDocument* document) { return view(document)->outlineView()->model()->rowCount(); }
    static QStringList names(const PlaylistDocument& document)
    {
        QStringList result;
        for (const auto& item : document.playlist()->highlights())
            result << item->name();
        return result;
    }
    // Sorted by name, so that expected lists have a fixed order: "goal-1.mp4" comes before
    // "goal.mp4" because '-' sorts before '.'.
    static QStringList videoFiles(const PlaylistDocument& document)
    {
        return QDir(QDir(document.fileUrl()).filePath("videos")).entryList(QDir::Files, QDir::Name);
    }
    void selectFirstRow(PlaylistDocument* document)
    {
        auto* outline = view(document)->outlineView();
        outline->selectionModel()->select(
            outline->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList alertTexts;
    std::shared_ptr<PlaylistDocument> first;
    std::shared_ptr<PlaylistDocument> second;
};

// A paste in the package the items came from inserts copies; in another package it copies their videos in, a taken
// name getting "-1", and the copy plays from this package after the package is opened again.
TEST_F(StandalonePlaylistDrops, APasteInsertsHereAndCopiesTheVideosIntoAnotherPackage)
{
    selectFirstRow(first.get());
    view(first.get())->copy();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(DragType::standalonePlaylistItem));
    // With no row selected, the pasted clip is expected after the last row: goal, shot, goal.
    view(first.get())->outlineView()->clearSelection();
    view(first.get())->paste();
    EXPECT_EQ(names(*first), QStringList({ "goal", "shot", "goal" }));
    EXPECT_EQ(videoFiles(*first), QStringList({ "goal.mp4", "shot.mp4" })) << "nothing is copied for its own items";

    view(second.get())->paste();
    // The copy of the videos runs on after paste() returns, so names and files are compared only
    // once it has ended.
    ASSERT_TRUE(view(second.get())->waitForCopy(scaledMs(20000)));
    EXPECT_EQ(names(*second), QStringList({ "goal", "shot", "goal" }));
    EXPECT_EQ(videoFiles(*second), QStringList({ "goal-1.mp4", "goal.mp4", "shot.mp4" }));
    const auto pasted = second->playlist()->highlights().back();
    ASSERT_TRUE(pasted->standaloneAngles);
    const auto copied = pasted->standaloneAngles->allVideos().front();
    EXPECT_EQ(QFileInfo(copied->url).fileName(), "goal-1.mp4");
    ASSERT_TRUE(copied->asset);
    EXPECT_EQ(copied->asset->path(), copied->url) << "it plays from this package";
    EXPECT_EQ(pasted->playlistDocument(), second.get());
    EXPECT_TRUE(alertTexts.isEmpty()) << qPrintable(alertTexts.join('\n'));

    // The path is kept for opening the package again, and the save comes before the close so that
    // the pasted third item is read back from disk.
    const QString path = second->fileUrl();
    save(*second);
    second->close();
    const Opened again = open(path);
    ASSERT_TRUE(again.document);
    ASSERT_EQ(again.document->playlist()->highlights().size(), 3u);
    EXPECT_TRUE(again.document->playlist()->shouldCleanup) << "every video is there";
}

// A video of the source gone: nothing is copied and nothing inserted, after the alert that names it.
TEST_F(StandalonePlaylistDrops, AMissingSourceVideoRefusesBeforeAnyCopy)
{
    QMimeData data;
    // Both clips are archived while their files still exist, so the record goes on naming shot.mp4
    // after its removal. goal.mp4 stays available, which shows that one missing file stops the
    // whole copy.
    ASSERT_TRUE(view(first.get())->writeItems(first->playlist()->highlights(), data));
    ASSERT_TRUE(QFile::remove(QDir(first->fileUrl()).filePath("videos/shot.mp4")));
    const auto record = PlaylistItemsRecord::read(data.data(DragType::standalonePlaylistItem));
    ASSERT_TRUE(record);
    // True although nothing will be inserted: the refusal shows in the alert, not in this result.
    ASSERT_TRUE(view(second.get())->copyStandaloneItems(*record, nullptr, -1));
    ASSERT_TRUE(view(second.get())->waitForCopy(scaledMs(20000)));
    EXPECT_EQ(names(*second), QStringList({ "goal", "shot" }));
    EXPECT_EQ(videoFiles(*second), QStringList({ "goal.mp4", "shot.mp4" }));
    ASSERT_EQ(alertTexts.size(), 1);
    EXPECT_TRUE(alertTexts.front().startsWith("There is a video file missing for highlight shot with the name shot.mp4"));
}

// Drops: two movies give two rows and one save, undone in one step each; a row that is no group takes nothing; a
// project that is not open cannot give its items.
TEST_F(StandalonePlaylistDrops, DropsOfMoviesOntoRowsAndFromClosedProjects)
{
    auto* outline = view(first.get());
    int saves = 0;
    QObject::connect(first.get(), &Document::didSave, [&] { ++saves; });
    QMimeData movies;
    movies.setUrls({ QUrl::fromLocalFile(video()), QUrl::fromLocalFile(video(2)) });
    // "goal" is a plain clip, so a drop onto it is refused. The list compared after the next drop
    // also shows that this one added nothing.
    EXPECT_FALSE(outline->acceptDrop(movies, nullptr, first->playlist()->highlights().front(), -1, false));
    ASSERT_TRUE(outline->acceptDrop(movies, nullptr, nullptr, -1, false));
    // The new rows follow the order of the urls: video() is clip-3, video(2) is clip-2.
    EXPECT_EQ(names(*first), QStringList({ "goal", "shot", "clip-3", "clip-2" }));
    // The event loop runs first so that a deferred save can start, then its writes are awaited,
    // then pending events are delivered. Only after that is the count final, and a second save
    // would show as 2.
    spinEventLoop(50);
    first->waitForWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(videoFiles(*first).contains("clip-2.mp4"));
    ASSERT_TRUE(first->undoManager()->canUndo());
    // One undo for each of the two movies.
    first->undoManager()->undo();
    first->undoManager()->undo();
    EXPECT_EQ(names(*first), QStringList({ "goal", "shot" }));

    // Not a movie: no item, and nothing copied.
    const QString text = folder.filePath("notes.mov");
    // The suffix is that of a movie but the content is text, so the file is turned down for what
    // it holds and not for its name.
    ASSERT_TRUE(writeFile(text, "not a movie"));
    QMimeData broken;
    broken.setUrls({ QUrl::fromLocalFile(text) });
    // The drop itself is accepted; the failure to make an item is told by the alert.
    EXPECT_TRUE(outline->acceptDrop(broken, nullptr, nullptr, -1, false));
    EXPECT_EQ(names(*first).size(), 2);
    EXPECT_FALSE(videoFiles(*first).contains("notes.mov"));
    EXPECT_TRUE(alertTexts.contains("Error creating the playlist item for this video"));

    // Items copied in a project that has been closed since.
    const QString closed = folder.filePath("Closed.Qorlproject");
    // The folder exists on disk but no open document belongs to it, which is the state a closed
    // project leaves.
    ASSERT_TRUE(QDir().mkpath(closed));
    const auto archived = PlaylistItemsRecord::archive({ first->playlist()->highlights().front() }, closed);
    ASSERT_TRUE(archived);
    QMimeData project;
    project.setData(DragType::playlistItem, *archived);
    // Cleared so that the comparison below sees this drop's alert alone, without the one from the
    // broken movie.
    alertTexts.clear();
    EXPECT_FALSE(outline->acceptDrop(project, nullptr, nullptr, -1, false));
    EXPECT_EQ(alertTexts, QStringList({ "Error finding the original document to extract the video part!" }));
    EXPECT_EQ(names(*first).size(), 2);
}

} // namespace
