#include "tests/project/PlaylistDocumentSupport.h"

#include "playlist/ui/PlaylistOutlineView.h"
#include "project/ui/StandalonePlaylistWindowController.h"

#include <QAbstractItemModel>
#include <QProgressBar>

using namespace playlisttest;

namespace {

using StandalonePlaylistWindow = PlaylistDocumentFixture;

// Opened for display, the package shows its items in the outline once they are in; closing the window closes the
// document, which cleans up as it goes.
TEST_F(StandalonePlaylistWindow, TheWindowShowsTheItemsAndClosingItClosesTheDocument)
{
    const auto created = createPackage("Clips", { "goal.mp4", "shot.mp4" });
    ASSERT_TRUE(created) << "ffmpeg made no video";
    const QString path = created->fileUrl();
    created->setShouldCleanupOnClose(false);
    created->close();
    created->waitForWrites();

    bool ended = false;
    std::shared_ptr<PlaylistDocument> document;
    DocumentController::shared().openDocument(path, true, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
        document = std::dynamic_pointer_cast<PlaylistDocument>(opened);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_TRUE(document);
    opened.push_back(document);
    auto* window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->playlistViewController()->outlineView()->model()->rowCount() == 2; }));
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_FALSE(window->progressBar()->isVisible());
    EXPECT_EQ(window->window()->windowTitle(), "Clips");

    window->window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->isClosed(); }));
    EXPECT_FALSE(document->window());
    EXPECT_TRUE(logContains("Playlist document did close :: close()"));
    EXPECT_TRUE(QFileInfo::exists(QDir(path).filePath("videos/goal.mp4")));
}

} // namespace
