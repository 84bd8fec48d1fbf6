/*
 * Drives the preview that the Space key opens from a playlist's outline, with real key and mouse
 * events on a real window. The fixture writes a package to disk, closes it and opens it again, so
 * the preview works on a document that was loaded rather than just built. The preview controller
 * is reached through a shared instance, so it has to be installed before the first key press and
 * taken out again after the test.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/QuickView.h"
#include "app/ui/QuickViewPlayerView.h"
#include "app/ui/QuickViewWindowController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "media/Player.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistViewController.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "tests/media/MediaFixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace playlisttest;

namespace {

// A package with one clip of an ffmpeg test picture, opened in its window, and a title slide added to it.
class StandalonePlaylistQuickView : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        QuickView::install();
        const QString source = MediaFixtures::generated(QStringLiteral("quickview-corner.mp4"),
            { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=24:d=4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                "yuv420p" });
        ASSERT_FALSE(source.isEmpty());
        const auto created = createPackage("Set pieces", { "corner.mp4" }, source);
        ASSERT_TRUE(created);
        const QString path = created->fileUrl();
        // The package is reopened from its path below, so this first instance must leave its files
        // behind, and its writes must have ended before they are read again.
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();

        document = open(path, true).document;
        ASSERT_TRUE(document);
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
        const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
        intro = PlaylistHighlight::initTitleSlide("Intro", PlaylistTitleSlidePreset::builtInLayouts(style).front(),
            PlaylistTitleSlideData::makePlaceholder(), Qt::black, document->playlist(), 3);
        document->playlist()->addHighlights(intro);
        // Rows follow the playlist with a delay, and a click needs a row to land on: one for the
        // clip, one for the slide. The clip was there first, so it is at the front.
        ASSERT_TRUE(waitUntil([&] { return outline()->model()->rowCount() == 2; }));
        corner = document->playlist()->highlights().front();
    }
    void TearDown() override
    {
        // The preview goes first, while the document it shows still exists; only then is the hook
        // removed and the document torn down.
        quick().close();
        PlaylistViewController::installQuickView({});
        PlaylistDocumentFixture::TearDown();
    }

    static QuickViewWindowController& quick() { return *QuickView::shared().windowController(); }
    PlaylistOutlineView* outline() const { return window->playlistViewController()->outlineView(); }
    void spaceOn(const std::shared_ptr<PlaylistHighlight>& item)
    {
        // The click selects the row and the focus makes the outline receive the key, so the
        // preview is asked for this item.
        const QRect row = outline()->visualRect(outline()->outlineModel()->indexOf(item.get()));
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, row.center());
        outline()->setFocus();
        QTest::keyClick(outline(), Qt::Key_Space);
    }

    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;
    std::shared_ptr<PlaylistHighlight> corner, intro;
};

} // namespace

TEST_F(StandalonePlaylistQuickView, SpacePreviewsTheClipAndTheSlideAndTheCloseOfThePackageEndsThePreview)
{
    spaceOn(corner);
    ASSERT_TRUE(waitUntil([&] { return quick().window()->isVisible(); }));
    QuickViewPlayerView* player = quick().videoView();
    QSignalSpy frames(player, &PlayerViewCustom::imageChanged);
    // Both conditions are needed: the count shows that pictures reach the view, the time that the
    // clip advances.
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= 5 && player->player()->currentTime().seconds() > 0.3; }))
        << "the clip of the package plays";
    // Compares the ratio without dividing: a picture of 640 by 480 gives 640 * 240 = 480 * 320 =
    // 153600, so a scaled picture passes while a stretched one fails.
    EXPECT_EQ(player->currentImage().size().width() * 240, player->currentImage().size().height() * 320);
    // Sent without a click, so the selection is unchanged and the same key now closes the preview.
    QTest::keyClick(outline(), Qt::Key_Space);
    EXPECT_FALSE(quick().window()->isVisible());

    spaceOn(intro);
    ASSERT_TRUE(waitUntil([&] { return quick().window()->isVisible(); }));
    EXPECT_EQ(quick().image().size(), QSize(1920, 1080));
    EXPECT_FALSE(quick().imageView()->pictureRect().isEmpty());

    // Space on the clip replaces the slide; closing the package closes the preview with its player.
    spaceOn(corner);
    // The view may have no player yet just after the slide, hence the null check inside the wait.
    ASSERT_TRUE(waitUntil([&] { return player->player() && player->player()->currentTime().seconds() > 0.1; }));
    EXPECT_FALSE(quick().visualFX()->isVisible());
    document->close();
    EXPECT_FALSE(quick().window()->isVisible());
    EXPECT_EQ(player->player(), nullptr);
}
