/*
 * Plays items of a playlist package in separate video windows and checks which items each window
 * gets, what it is called and how it ends. The fixture builds a package with two clips, saves it
 * and opens it again; the tests then start playback by double-click, through the view controller
 * or directly on the document. In each case the document's list of sub videos is the place to
 * look: a window that opens adds an entry, and closing the window or the document takes it out.
 * Pictures with a readable frame number tell exactly which part of the source is on screen.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "media/Player.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/common/DrawingGestures.h"
#include "tests/media/MediaFixtures.h"

#include <QTest>
#include <QToolButton>

using namespace playlisttest;

namespace {

using P = PreferenceIdentifier;

// A package of two clips of the frame-indexed video, opened in its window with autoplay off: "corner" is the video
// from its start, "free kick" the 4 s of it from 4 s on (its frames 96 to 191).
class StandalonePlaylistSubVideo : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        // With autoplay off a window rests on its first frame, which lets a test check that frame
        // before it starts playback itself.
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::set(QString::fromLatin1(P::DrawingTool::DrawingToolCleanOnPlay), false);
        const QString source = MediaFixtures::indexedMp4(16, QSize(320, 180));
        ASSERT_FALSE(source.isEmpty());
        // The cut is encoded anew instead of copied, so it can begin exactly at 4 s and not at a
        // nearby key frame. At 24 frames a second that is frame 4 * 24 = 96, and the last one is 8
        // * 24 - 1 = 191.
        const QString cut = MediaFixtures::generated(QStringLiteral("indexed-from-4s-4s-320x180.mp4"),
            { "-ss", "4", "-t", "4", "-i", source, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "24", "-bf", "0" });
        ASSERT_FALSE(cut.isEmpty());
        const auto created = createPackage("Set pieces", { "corner.mp4" }, source);
        ASSERT_TRUE(created);
        // The second clip is put into the package's own video folder by hand, because the item
        // made from it refers to that path.
        const QString copy = QDir(created->fileUrl()).filePath(QStringLiteral("videos/free kick.mp4"));
        ASSERT_TRUE(QFile::copy(cut, copy));
        created->playlist()->addHighlights(
            PlaylistHighlight::initStandaloneVideo(copy, QStringLiteral("free kick"), created->playlist()));
        ASSERT_EQ(created->playlist()->highlights().size(), 2u);
        // The second item was added after the package was created, so it has to be saved before
        // the close to be there on reopening.
        save(*created);
        path = created->fileUrl();
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();

        document = open(path, true).document;
        ASSERT_TRUE(document);
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return outline()->model()->rowCount() == 2; }));
        // In playlist order: items[0] is "corner", items[1] is "free kick".
        items = document->playlist()->highlights();
    }
    void TearDown() override
    {
        PlaylistDocumentFixture::TearDown();
        // Both settings outlive the fixture, so they are removed here to keep them from reaching
        // other tests.
        Preferences::remove(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay));
        Preferences::remove(QString::fromLatin1(P::DrawingTool::DrawingToolCleanOnPlay));
    }

    PlaylistOutlineView* outline() const { return window->playlistViewController()->outlineView(); }
    void doubleClick(const std::shared_ptr<PlaylistHighlight>& item)
    {
        // The rectangle is in viewport coordinates, so the events go to the viewport and not to
        // the outline. The single click selects the row before the double-click acts on it.
        const QRect row = outline()->visualRect(outline()->outlineModel()->indexOf(item.get()));
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(outline()->viewport(), Qt::LeftButton, {}, row.center());
    }
    static SubVideoWindowController* windowOf(const SubVideo& subVideo)
    {
        return dynamic_cast<SubVideoWindowController*>(subVideo.windowController());
    }
    // Reads the number from the picture the layer holds, so it reports what is really shown and
    // not what the player's clock claims.
    static int shownFrame(SubVideoView& view) { return MediaFixtures::frameIndex(view.customVideoLayer()->image()); }

    QString path;
    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;
    PlaylistDocument::ItemList items;
};

} // namespace

// A double-click plays the item from its own start in a window of the document; what is drawn there reaches
// "playlist.json" when the document closes with the window still open.
TEST_F(StandalonePlaylistSubVideo, ADoubleClickPlaysTheItemAndTheDocumentClosesItsWindow)
{
    doubleClick(items[1]);
    ASSERT_EQ(document->subVideos().size(), 1u);
    const auto subVideo = document->subVideos().front();
    SubVideoWindowController* played = windowOf(*subVideo);
    ASSERT_TRUE(played);
    EXPECT_TRUE(played->isVisible());
    EXPECT_EQ(played->window()->windowTitle(), "free kick");
    // The sub video is in the document's list, yet its own document() is empty for a stand-alone
    // playlist.
    EXPECT_FALSE(subVideo->document());
    SubVideoView* view = played->subVideoView();
    ASSERT_EQ(view->highlights().size(), 1u);
    EXPECT_EQ(view->highlights().front()->highlight(), items[1]);

    // The item's own frames: 96 at its start, later ones of its 4 s while playing.
    ASSERT_TRUE(waitUntil([&] { return shownFrame(*view) == 96; })) << shownFrame(*view);
    // Going from 96 to beyond 100 takes at least five frames, about 0.2 s of playback. The second
    // toggle stops it again, so the drawing below is made on a still picture.
    view->togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return shownFrame(*view) > 100; })) << shownFrame(*view);
    EXPECT_LT(shownFrame(*view), 192);
    view->togglePlayback();

    played->window()->resize(960, 640);
    DrawingView* overlay = view->drawingView();
    DrawingToolMainToolbar* toolbar = played->subVideoViewController()->drawingToolMainToolbar();
    ASSERT_TRUE(overlay && toolbar);
    // A drag needs a visible overlay to land on and a current highlight to belong to, and the tool
    // can be clicked only once its toolbar is shown.
    ASSERT_TRUE(waitUntil([&] { return overlay->isVisible() && toolbar->isVisible() && view->currentHighlight(); }));
    QTest::mouseClick(toolbar->buttonForType(DrawingObjectType::line), Qt::LeftButton);
    // The points are given as fractions of the overlay, so the stroke doesn't depend on the
    // window's size.
    dragOn(overlay, overlayPoint(*overlay, { 0.2, 0.3 }), overlayPoint(*overlay, { 0.45, 0.6 }));
    // The stroke is looked up on the playlist's own item, not on the window: that is how it can be
    // saved with the package. One drag makes one object.
    const auto drawing = items[1]->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->objects.size(), 1u);

    // There is no explicit save after the drawing, so finding it in the record shows that closing
    // wrote it. The list and the window are checked at once, the file only after the pending
    // writes have ended.
    document->close();
    EXPECT_TRUE(document->subVideos().empty());
    EXPECT_FALSE(played->isVisible());
    document->waitForWrites();
    EXPECT_TRUE(logContains("Playlist document did close :: close()"));
    const QByteArray record = contents(QDir(path).filePath(QString::fromLatin1(PlaylistDocument::recordFileName)));
    EXPECT_TRUE(record.contains("animatedDrawingInAngle"));
    spinEventLoop(50);
}

// Without a selection the items shown for presentation play; a group alone opens nothing; a window of items with
// different names is named after the document; closing one window leaves the other in the list.
TEST_F(StandalonePlaylistSubVideo, WhatOpensAndHowTheWindowsAreNamed)
{
    // With the first item left out of the presentation and nothing selected, only "free kick"
    // remains to be played.
    items[0]->presentationEnabled = false;
    outline()->clearSelection();
    window->playlistViewController()->playItems();
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoView* presented = windowOf(*document->subVideos().front())->subVideoView();
    ASSERT_EQ(presented->highlights().size(), 1u);
    EXPECT_EQ(presented->highlights().front()->highlight(), items[1]);

    // A header has no video of its own and no children here, so the count stays at the one window
    // already open.
    document->subVideoHighlights(
        { PlaylistHighlight::initHeader(QStringLiteral("First half"), 1, Qt::blue, document->playlist()) }, false);
    EXPECT_EQ(document->subVideos().size(), 1u);

    // Two items share one window here. Their names differ, so neither can serve as the title and
    // the package's name is used.
    document->subVideoHighlights(items, false);
    ASSERT_EQ(document->subVideos().size(), 2u);
    const auto both = document->subVideos().back();
    EXPECT_EQ(windowOf(*both)->window()->windowTitle(), "Set pieces");
    EXPECT_EQ(windowOf(*both)->subVideoView()->highlights().size(), 2u);

    // The older window is closed, so the remaining entry must be the one opened last; comparing it
    // with the kept one shows that the right entry was removed.
    windowOf(*document->subVideos().front())->close();
    ASSERT_EQ(document->subVideos().size(), 1u);
    EXPECT_EQ(document->subVideos().front(), both);
}
