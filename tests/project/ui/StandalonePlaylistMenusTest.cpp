/*
 * Drives a standalone playlist window through its menu actions and checks the effect on the
 * document and the outline. The fixture creates a package of two clips, closes it and opens it
 * from disk in a window. Actions are looked up by object name and triggered as a click in the menu
 * would do. Results that arrive through the event loop are polled before the next step.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/StandalonePlaylistWindowController.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QUrl>

using namespace playlisttest;

namespace {

// Holds one package open in its window. The path outlives the document, so a test can close the
// window and open the same package again.
class StandalonePlaylistMenus : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        const auto created = createPackage(QStringLiteral("Clips"), { "goal.mp4", "shot.mp4" });
        ASSERT_TRUE(created) << "ffmpeg made no video";
        path = created->fileUrl();
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }
    // Replaces document and window with those of a fresh opening, and waits for the two rows. Its
    // assertions end only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void openWindow()
    {
        const Opened result = open(path, true);
        ASSERT_TRUE(result.document);
        document = result.document;
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return rows() == 2; }));
    }
    int rows() const { return window->playlistViewController()->outlineView()->model()->rowCount(); }
    // The first action with this object name anywhere below the window, or null when there is
    // none.
    QAction* item(const char* name) const
    {
        for (QAction* each : window->window()->findChildren<QAction*>(QString::fromLatin1(name)))
            return each;
        return nullptr;
    }
    QStringList menuTitles() const
    {
        QStringList titles;
        // The '&' that marks a mnemonic is removed, so "&File" would compare as "File".
        for (QAction* each : static_cast<QMainWindow*>(window->window())->menuBar()->actions())
            titles << each->text().remove(QLatin1Char('&'));
        return titles;
    }

    QString path;
    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;
};

// File and Edit carry the document's commands; reverting to a saved state is never one of them.
TEST_F(StandalonePlaylistMenus, FileAndEditWorkOnTheDocumentAndTheOutline)
{
    EXPECT_EQ(menuTitles(), QStringList({ "File", "Edit", "Playlist", "Help" }));
    for (const char* name : { "saveDocument", "duplicateDocument", "performClose", "exportVideo", "csvEventViewerReport",
             "undo", "redo", "copy", "paste", "delete", "selectAll" })
        EXPECT_TRUE(item(name)) << name;
    EXPECT_FALSE(item("revertDocumentToSaved"));
    EXPECT_FALSE(PlaylistDocument::validateMenuItem(QStringLiteral("revertDocumentToSaved")));
    EXPECT_FALSE(PlaylistDocument::validateMenuItem(QString()));

    // A drop of a movie, undone and redone from the menu.
    QMimeData movie;
    movie.setUrls({ QUrl::fromLocalFile(video()) });
    ASSERT_TRUE(window->playlistViewController()->acceptDrop(movie, nullptr, nullptr, -1, false));
    // Each step waits for its row count, 3 after the drop, 2 after undo and 3 after redo, so that
    // the next action starts from a settled outline.
    ASSERT_TRUE(waitUntil([&] { return rows() == 3; }));
    ASSERT_TRUE(item("undo")->isEnabled());
    item("undo")->trigger();
    ASSERT_TRUE(waitUntil([&] { return rows() == 2; }));
    item("redo")->trigger();
    ASSERT_TRUE(waitUntil([&] { return rows() == 3; }));

    item("selectAll")->trigger();
    // The result can be empty, so it is tested before its size is read.
    ASSERT_TRUE(window->playlistViewController()->outlineView()->selectedItems());
    EXPECT_EQ(window->playlistViewController()->outlineView()->selectedItems()->size(), 3u);
    item("delete")->trigger();
    EXPECT_TRUE(document->playlist()->highlights().empty());
}

// The copy is found by searching the shared document list, since the menu action returns nothing.
TEST_F(StandalonePlaylistMenus, DuplicateOpensACopyInItsOwnWindow)
{
    const size_t before = DocumentController::shared().documents().size();
    item("duplicateDocument")->trigger();
    std::shared_ptr<PlaylistDocument> copy;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& each : DocumentController::shared().documents()) {
            auto standalone = std::dynamic_pointer_cast<PlaylistDocument>(each);
            // Passes over the original and accepts a copy only when both clips are in its
            // playlist, so a document still being filled is polled again.
            if (standalone && standalone != document && standalone->playlist()
                && standalone->playlist()->highlights().size() == 2)
                copy = standalone;
        }
        return copy != nullptr;
    }));
    opened.push_back(copy);
    EXPECT_GT(DocumentController::shared().documents().size(), before);
    EXPECT_TRUE(copy->window());
    EXPECT_TRUE(copy->displayName().endsWith("copy")) << qPrintable(copy->displayName());
}

// The dividers of the split view are where the analyst left them when a window opens again.
TEST_F(StandalonePlaylistMenus, TheDividersAreKept)
{
    window->window()->resize(800, 500);
    window->toggleReportView();
    const QList<int> sizes = window->splitViewController()->sizes();
    // The last pane must have a width here; otherwise the final comparison could hold with 0 on
    // both sides.
    ASSERT_GT(sizes.last(), 0);
    window->window()->close();
    // The first document has to be closed before its path is opened again, so that openWindow gets
    // a new window.
    ASSERT_TRUE(waitUntil([&] { return document->isClosed(); }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_FALSE(window->reportPaneCollapsed());
    EXPECT_EQ(window->splitViewController()->sizes().last(), sizes.last());
}

// The event editor is offered the names the items use, each once, numbers by value.
TEST_F(StandalonePlaylistMenus, EventNamesOfTheItems)
{
    const auto& items = document->playlist()->highlights();
    items[0]->addEventNamed(QStringLiteral("Pass 10"));
    items[0]->addEventNamed(QStringLiteral("Pass 2"));
    items[1]->addEventNamed(QStringLiteral("Pass 2"));
    items[1]->addEventAtTime(QStringLiteral("Shot"), 0.5);
    // "Pass 2" was added to both items but is listed once. It precedes "Pass 10" because 2 is less
    // than 10, while a plain text comparison would put '1' before '2'.
    EXPECT_EQ(document->eventNames(false), QStringList({ "Pass 2", "Pass 10" }));
    // With true the list holds the name added at a time, with false the names added without one.
    EXPECT_EQ(document->eventNames(true), QStringList({ "Shot" }));
}

} // namespace
