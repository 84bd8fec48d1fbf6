/*
 * Applies edits to a playlist as a companion sends them (insert, remove, move, update) and checks
 * the resulting tree, the undo history and the messages that go back out. The fixture shares a
 * small tree through a recording server, and the tests compare the tree as text and the server's
 * log as a list. Messages are queued, so `sent` runs the event loop before it reads the log. An
 * edit is accepted only when the playlist's access level is readwrite and the items it names are
 * known.
 */
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistItemTree.h"
#include "remote/RemotePlaylistHighlight.h"
#include "tests/playlist/PlaylistTestSupport.h"

#include <functional>

namespace {

// The tree as "name" and "group[child, child]" texts, depth first.
QString treeText(const PlaylistHighlight::ItemList& items)
{
    // Brackets follow each header, even an empty one, so "Attack[]" is a group without children
    // and "Attack" would be a clip.
    QStringList parts;
    for (const auto& item : items) {
        QString text = item->name();
        if (item->type == PlaylistHighlightItemType::Header)
            text += "[" + treeText(item->children()) + "]";
        parts << text;
    }
    return parts.join(", ");
}

// Describes an existing item as a companion would. Comment, events and parent are left at their
// defaults, so a test that needs them sets them itself.
RemotePlaylistHighlight recordOf(const std::shared_ptr<PlaylistHighlight>& item)
{
    RemotePlaylistHighlight record;
    record.uuid = item->uuid;
    record.name = item->name();
    record.color = item->color();
    record.start = item->start();
    record.end = item->end();
    record.type = qint64(item->type);
    return record;
}

// Describes an item the playlist does not hold yet: each call makes a new identity. Without a
// parent the record is meant for the top level.
RemotePlaylistHighlight newRecord(const QString& name, std::optional<QUuid> parent = std::nullopt)
{
    RemotePlaylistHighlight record;
    record.uuid = QUuid::createUuid();
    record.name = name;
    record.color = Qt::green;
    record.start = 1;
    record.end = 4;
    record.parent = parent;
    return record;
}

// Fixture with the tree Attack[Corner, Cross], Shot, whose items report to a recording server.
class PlaylistRemoteEdits : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        group = header("Attack");
        corner = clip("Corner", 1, 3);
        cross = clip("Cross", 4, 6);
        shot = clip("Shot", 7, 9);
        adopt(group, { corner, cross });
        top({ group, shot });
        server = listen();
        // The four items must have dispatch on for their changes to reach the server's log.
        for (const auto& item : { group, corner, cross, shot })
            item->remoteDispatchEnabled = true;
    }
    QString tree() const { return treeText(playlist->highlights()); }
    // The companions' messages once the queued ones have run.
    QStringList sent()
    {
        spinEventLoop(50);
        // Takes the log and leaves it empty, so each call returns only the messages since the
        // previous one. Calling it without using the result discards what came from preparation.
        return std::exchange(server->log, {});
    }

    std::shared_ptr<PlaylistHighlight> group, corner, cross, shot;
    std::shared_ptr<RecordingServer> server;
};

} // namespace

TEST_F(PlaylistRemoteEdits, EachEditNeedsAPlaylistSharedForWritingAndAKnownItem)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        QString changed;
    };
    // Each edit runs three times per case, once for each access level. The records are therefore
    // built inside the lambdas, from the item as it then is, and an insert gets a new identity on
    // each run.
    const std::vector<Case> cases {
        { "insert", [this] { playlist->remoteInsertItems(newRecord("Goal"), 1); },
            "Attack[Corner, Cross], Goal, Shot" },
        { "remove", [this] { playlist->remoteRemoveItems(recordOf(cross)); },
            "Attack[Corner], Shot" },
        { "move", [this] { playlist->remoteMoveItem(recordOf(shot), corner->uuid); },
            "Attack[Corner, Shot, Cross]" },
        { "update",
            [this] {
                auto record = recordOf(corner);
                record.name = "Short corner";
                playlist->remoteUpdateItem(record);
            },
            "Attack[Short corner, Cross], Shot" },
    };
    const QString before = tree();
    // Work queued by SetUp runs before the history is cleared, so that the checks of `canUndo`
    // below concern the edits alone.
    spinEventLoop(20);
    undo().removeAllActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto level : { SyncedPlaylist::AccessLevel::none, SyncedPlaylist::AccessLevel::readonly }) {
            playlist->synchedPlaylist.accessLevel = level;
            c.edit();
            EXPECT_EQ(tree(), before);
        }
        // Sharing for reading was not enough above; from here on the same edit must go through.
        playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readwrite;
        c.edit();
        EXPECT_EQ(tree(), c.changed);
        // Each edit is one undo step, as the user's own edits are, and redoes as it was.
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(tree(), before);
        // One undo emptied the history, so the edit was exactly one step.
        EXPECT_FALSE(undo().canUndo());
        ASSERT_TRUE(undo().redo());
        EXPECT_EQ(tree(), c.changed);
        // Leaves the tree as it was before the case, which the next case relies on.
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(tree(), before);
    }
    sent();

    // An item nobody knows changes nothing, and move and update tell the server to refresh the companion.
    auto unknown = newRecord("Nobody");
    playlist->remoteRemoveItems(unknown);
    EXPECT_FALSE(playlist->remoteMoveItem(unknown, std::nullopt));
    EXPECT_FALSE(playlist->remoteUpdateItem(unknown));
    // Here the item is known but the target is not; the move is refused and does not fall back to
    // the top level.
    EXPECT_FALSE(playlist->remoteMoveItem(recordOf(shot), QUuid::createUuid()));
    // Inserting an identity the tree already holds is refused too.
    playlist->remoteInsertItems(recordOf(shot), 0);
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(shot->remoteDispatchEnabled);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(PlaylistRemoteEdits, InsertPlacesTheItemInItsGroupOrAtTheEnd)
{
    // The group now holds five children, Corner, Cross, A, B and C, so index 2 lies in the middle
    // and 9 is beyond the end.
    adopt(group, { clip("A", 1, 2), clip("B", 1, 2), clip("C", 1, 2) });
    sent();
    // The index counts within the group. Third lands before A; an index past the end appends, as
    // does the negative one at the top level.
    playlist->remoteInsertItems(newRecord("Third", group->uuid), 2);
    playlist->remoteInsertItems(newRecord("Last", group->uuid), 9);
    playlist->remoteInsertItems(newRecord("End"), -1);
    // A parent that is no group puts the item at the top level.
    playlist->remoteInsertItems(newRecord("Loose", shot->uuid), 0);
    EXPECT_EQ(tree(), "Loose, Attack[Corner, Cross, Third, A, B, C, Last], Shot, End");
    EXPECT_EQ(sent(), QStringList({ "added Third", "added Last", "added End", "added Loose" }));

    auto timed = newRecord("Timed");
    timed.events = { { "Goal", std::nullopt }, { "Shot", 2.5 } };
    playlist->remoteInsertItems(timed, 0);
    const auto item = playlist->itemWithUuid(timed.uuid);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->events().size(), 2u);
    EXPECT_EQ(item->events()[1]->time, 2.5);
    // The new item is tied to the playlist's project just as local items are.
    EXPECT_EQ(item->document(), project.get());

    // A stand-alone playlist takes no companion items.
    StandalonePackage standalone(folder.path());
    auto own = Playlist::initWithPlaylistDocument(folder.path(), "Own", &standalone);
    // Access is readwrite, so it is the kind of playlist and not the sharing level that refuses
    // the insert.
    own->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readwrite;
    own->remoteInsertItems(newRecord("Goal"), 0);
    EXPECT_TRUE(own->highlights().empty());
}

TEST_F(PlaylistRemoteEdits, MovePlacesTheItemFirstInAGroupOrAfterItsTarget)
{
    // The three forms of a target: none puts the item first at the top level, a group takes it as
    // its first child, and a clip gets it directly behind itself, in the clip's own parent.
    EXPECT_TRUE(playlist->remoteMoveItem(recordOf(cross), std::nullopt));
    EXPECT_EQ(tree(), "Cross, Attack[Corner], Shot");
    EXPECT_TRUE(playlist->remoteMoveItem(recordOf(shot), group->uuid));
    EXPECT_EQ(tree(), "Cross, Attack[Shot, Corner]");
    EXPECT_TRUE(playlist->remoteMoveItem(recordOf(cross), shot->uuid));
    EXPECT_EQ(tree(), "Attack[Shot, Cross, Corner]");
    sent();

    // A group goes with its children: each leaves, then each comes back in tree order.
    auto free = clip("Free kick", 1, 2);
    free->remoteDispatchEnabled = true;
    // The message for adding this item is discarded by the next line, so the log below holds the
    // group's move alone.
    playlist->addHighlights(free);
    sent();
    EXPECT_TRUE(playlist->remoteMoveItem(recordOf(group), free->uuid));
    EXPECT_EQ(tree(), "Free kick, Attack[Shot, Cross, Corner]");
    EXPECT_EQ(sent(),
        QStringList({ "deleted Attack", "deleted Shot", "deleted Cross", "deleted Corner", "added Attack",
            "added Shot", "added Cross", "added Corner" }));

    // Into itself: refused, and every item reports again.
    EXPECT_FALSE(playlist->remoteMoveItem(recordOf(group), cross->uuid));
    EXPECT_FALSE(playlist->remoteMoveItem(recordOf(group), group->uuid));
    EXPECT_EQ(tree(), "Free kick, Attack[Shot, Cross, Corner]");
    for (const auto& item : { group, shot, cross, corner })
        EXPECT_TRUE(item->remoteDispatchEnabled);
}

TEST_F(PlaylistRemoteEdits, UpdateTakesTheTextsTimesAndEventsOnce)
{
    auto record = recordOf(corner);
    record.name = "Short corner";
    record.color = Qt::yellow;
    record.start = 2;
    record.end = 5;
    record.comment = "Near post";
    // An event is a duplicate when name and time both agree: the second Goal and the second Shot
    // at 12.5 go, while Shot at 13 stays, which leaves three of five.
    record.events = { { "Goal", std::nullopt }, { "Goal", std::nullopt }, { "Shot", 12.5 }, { "Shot", 12.5 },
        { "Shot", 13.0 } };
    record.type = 1; // the kind is not the companion's to change
    ASSERT_TRUE(playlist->remoteUpdateItem(record));
    EXPECT_EQ(corner->name(), "Short corner");
    EXPECT_EQ(corner->color(), QColor(Qt::yellow));
    EXPECT_EQ(corner->start(), 2);
    EXPECT_EQ(corner->end(), 5);
    EXPECT_EQ(corner->comment(), std::optional<QString>("Near post"));
    EXPECT_EQ(corner->type, PlaylistHighlightItemType::Highlight);
    QStringList events;
    for (const auto& event : corner->events())
        events << event->name + (event->time ? "@" + QString::number(*event->time) : QString());
    EXPECT_EQ(events, QStringList({ "Goal", "Shot@12.5", "Shot@13" }));
    // Name, colour, times, comment and events all changed, yet the companions get a single
    // message.
    EXPECT_EQ(sent(), QStringList({ "edited Short corner" }));

    // NaN compares false with everything, so an ordinary range check could let it pass. The whole
    // update is refused and the start stays at 2.
    record.start = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(playlist->remoteUpdateItem(record));
    EXPECT_EQ(corner->start(), 2);

    // Undo gives back what the item had, and tells the companions again.
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(corner->name(), "Corner");
    EXPECT_EQ(corner->start(), 1);
    EXPECT_EQ(corner->end(), 3);
    EXPECT_FALSE(corner->comment());
    EXPECT_TRUE(corner->events().empty());
    EXPECT_EQ(sent(), QStringList({ "edited Corner" }));
}
