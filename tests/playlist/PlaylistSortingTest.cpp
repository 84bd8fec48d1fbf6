/*
 * Checks playlist sorting in three steps: how one list is ordered by key and direction, which
 * levels of a tree a sort reaches, and what follows a sort in saving and announcing. The first
 * test calls the static Playlist::sortedItems and compares names only, so no tree is needed. The
 * others fill the fixture's playlist through top and adopt, which leave no undo step behind, and
 * then call sortItems on it. Order -1 is expected to run upwards and 1 downwards.
 */
#include "PlaylistTestSupport.h"

namespace {

class PlaylistSorting : public PlaylistFixture {
protected:
    std::shared_ptr<PlaylistHighlight> coloured(const QString& name, const QColor& color)
    {
        auto item = clip(name, 0, 1);
        // The fixture's clip makes its items red, so the colour under test is stored over that
        // afterwards.
        item->storeColor(color);
        return item;
    }
};

TEST_F(PlaylistSorting, EachKeyOrdersALevelStably)
{
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Image", Qt::black, playlist, 5);
    struct Case {
        const char* key;
        int order;
        PlaylistHighlight::ItemList items;
        QStringList expected;
    };
    // Names compare without regard to case and with digits as numbers, so "clip 2" stands before
    // "Clip 10". Equal keys keep their input order: "red" stays before "red 2", and B before A
    // when both are one second long. By start time the image goes before the clips and the header
    // after them, and order 1 turns that round as well.
    const std::vector<Case> cases {
        { "name", -1, { clip("Clip 10", 0, 1), clip("clip 2", 0, 1), clip("Clip 1", 0, 1) },
            { "Clip 1", "clip 2", "Clip 10" } },
        { "name", 1, { clip("Clip 2", 0, 1), clip("Clip 10", 0, 1) }, { "Clip 10", "Clip 2" } },
        { "color", -1,
            { coloured("blue", Qt::blue), coloured("grey", QColor(128, 128, 128)), coloured("green", Qt::green),
                coloured("red", Qt::red), coloured("dark red", QColor(128, 0, 0)), coloured("red 2", Qt::red),
                coloured("black", Qt::black) },
            { "black", "dark red", "red", "red 2", "grey", "green", "blue" } },
        { "color", 1, { coloured("red", Qt::red), coloured("blue", Qt::blue), coloured("green", Qt::green) },
            { "blue", "green", "red" } },
        { "starttime", -1, { clip("12 s", 12, 13), header("group"), image, clip("3 s", 3, 4) },
            { "Image", "3 s", "12 s", "group" } },
        { "starttime", 1, { clip("12 s", 12, 13), image, header("group"), clip("3 s", 3, 4) },
            { "group", "12 s", "3 s", "Image" } },
        { "length", -1, { clip("B", 0, 1), clip("A", 0, 1) }, { "B", "A" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(Playlist::sortedItems(c.items, c.key, c.order)), c.expected) << c.key << " " << c.order;
}

TEST_F(PlaylistSorting, SelectedGroupsSortOnlyTheirChildrenAndTheWholeSortEveryLevel)
{
    const auto first = header("First"), second = header("Second"), nested = header("Nested"), other = header("Other");
    top({ clip("Z", 0, 1), other, first, second });
    adopt(first, { clip("C", 0, 1), nested, clip("A", 0, 1) });
    adopt(nested, { clip("Y", 0, 1), clip("X", 0, 1) });
    adopt(second, { clip("E", 0, 1), clip("D", 0, 1) });
    adopt(other, { clip("Q", 0, 1), clip("P", 0, 1) });

    playlist->sortItems("name", -1, PlaylistHighlight::ItemList { first, second });
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "Z", "Other", "First", "Second" }));
    EXPECT_EQ(names(first->children()), QStringList({ "A", "C", "Nested" }));
    // Nested is a child of a selected group but not selected itself, so its own children keep
    // their order.
    EXPECT_EQ(names(nested->children()), QStringList({ "Y", "X" }));
    EXPECT_EQ(names(second->children()), QStringList({ "D", "E" }));
    EXPECT_EQ(names(other->children()), QStringList({ "Q", "P" }));

    playlist->sortItems("name", 1);
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "Z", "Second", "Other", "First" }));
    // Y, X is already the descending order, so this alone would not show that the nested level was
    // reached; the ascending sort that follows does.
    EXPECT_EQ(names(nested->children()), QStringList({ "Y", "X" }));
    playlist->sortItems("name", -1);
    EXPECT_EQ(names(nested->children()), QStringList({ "X", "Y" }));
    EXPECT_EQ(names(other->children()), QStringList({ "P", "Q" }));
    EXPECT_FALSE(undo().canUndo()) << "sorting is not undoable";
}

TEST_F(PlaylistSorting, ASortIsSavedAndASharedProjectPlaylistSentWhole)
{
    // RecordingServer does not override playlistRefresh, so the whole-playlist message is logged
    // here.
    struct RefreshServer : RecordingServer {
        void playlistRefresh(const std::shared_ptr<Playlist>& list) override { log << "refresh " + list->name(); }
    };
    playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readwrite;
    auto server = std::make_shared<RefreshServer>();
    project->remoteDispatch()->setRemoteServer(server);
    top({ clip("B", 0, 1), clip("A", 0, 1) });
    playlist->sortItems("name", -1);
    // A key that names no ordering is still announced, hence two refreshes in the log.
    playlist->sortItems("unknown", -1);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(package).filePath("playlists/Match.Qorlplaylist")); }));
    project->waitForPendingWrites();
    EXPECT_EQ(server->log, QStringList({ "refresh Match", "refresh Match" }));

    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    list->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readwrite;
    list->sortItems("name", -1);
    EXPECT_TRUE(waitUntil([&] { return standalone.saves >= 1; }));
    // The stand-alone playlist is shared at the same level, yet the project's server hears nothing
    // of its sort.
    EXPECT_EQ(server->log.size(), 2);
}

} // namespace
