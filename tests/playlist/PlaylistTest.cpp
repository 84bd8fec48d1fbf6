/*
 * Checks when a playlist asks its document to save, and how edits at the top level travel through
 * undo to a companion server. Save requests are counted by StandalonePackage and announcements are
 * read as text from the RecordingServer log. Both arrive only once events have been processed, so
 * the tests wait before they compare.
 */
#include "PlaylistTestSupport.h"

namespace {

class PlaylistSaving : public PlaylistFixture { };

// Saves go through the stand-alone document, one per request, after the current event.
TEST_F(PlaylistSaving, ASaveIsQueuedPerRequestUnlessSavingIsOff)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    for (int index = 0; index < 3; ++index)
        list->scheduleSave(true);
    EXPECT_EQ(standalone.saves, 0) << "not before the event is handled";
    EXPECT_TRUE(waitUntil([&] { return standalone.saves == 3; }));

    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    for (const Case& c : { Case { "saving off", [&] { list->shouldSave = false; } },
             Case { "read-only", [&] { list->readOnly = true; } },
             Case { "closing", [&] { standalone.closing = true; } },
             Case { "cleaned up", [&] { list->cleanupCalled = true; } } }) {
        // All four switches are put back first, so that just the one set by the case can hold the
        // save back.
        list->shouldSave = true;
        list->readOnly = false;
        list->cleanupCalled = false;
        standalone.closing = false;
        c.setUp();
        const int before = standalone.saves;
        list->scheduleSave(false);
        // A save that must not come cannot be waited for, so the event loop runs a little and the
        // count has to stay put.
        spinEventLoop(20);
        EXPECT_EQ(standalone.saves, before) << c.what;
    }
}

TEST_F(PlaylistSaving, TopLevelEditsAreUndoneAndAnnouncedToCompanionApps)
{
    const auto server = listen();
    const auto a = clip("A", 0, 1), b = clip("B", 1, 2);
    playlist->addHighlights(a);
    playlist->addHighlights(b, 0);
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "B", "A" }));
    playlist->removeHighlights(a);
    EXPECT_EQ(undo().undoActionName(), "Remove highlight");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "B", "A" }));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "A" }));
    // Three edits and two undos make five messages: undoing the removal announces A as added, and
    // undoing the insertion announces B as deleted.
    ASSERT_TRUE(waitUntil([&] { return server->log.size() == 5; }));
    EXPECT_EQ(server->log, QStringList({ "added A", "added B", "deleted A", "added A", "deleted B" }));
}

} // namespace
