/*
 * Checks when a Playlist saves, what its search shows and what a copy shares with its original.
 * The fixture gives a playlist inside a project; StandalonePackage stands in for a document that
 * owns one playlist and counts its saves. Saves are queued and run from the event loop, so the
 * tests wait or spin it before they look at the results.
 */
#include "PlaylistTestSupport.h"

#include "platform/UserDefaults.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistSearchReplace.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QFileInfo>

namespace {

class PlaylistContainer : public PlaylistFixture {
protected:
    // Where a project's playlist is saved in the package; the rename test uses it to see that no
    // file was written.
    QString recordFile(const Playlist& list) const
    {
        return QDir(package).filePath("playlists/" + list.filename);
    }
};

TEST_F(PlaylistContainer, SavesRunAfterTheEventOnePerCallInTheirOrder)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    QStringList log;
    list->addChangeObserver([&](PlaylistChange change) {
        if (change == PlaylistChange::reload)
            log << QString("reload after save %1").arg(standalone.saves);
    });
    // Calls 1, 4, 6, 7 and 10 ask for a reload, and the log must name exactly these saves. Merged
    // saves would give fewer than ten, reordered ones other numbers.
    const bool reloads[] = { true, false, false, true, false, true, true, false, false, true };
    for (const bool reload : reloads)
        list->scheduleSave(reload);
    // Still zero, because the event loop has not run since the calls.
    EXPECT_EQ(standalone.saves, 0);
    ASSERT_TRUE(waitUntil([&] { return standalone.saves == 10; }));
    EXPECT_EQ(log,
        QStringList({ "reload after save 1", "reload after save 4", "reload after save 6", "reload after save 7",
            "reload after save 10" }));
}

TEST_F(PlaylistContainer, OnlyAStandaloneDocumentSavesOnANameChange)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    list->setName("Corners");
    ASSERT_TRUE(waitUntil([&] { return standalone.saves == 1; }));
    EXPECT_EQ(standalone.cacheDrops, 1);

    playlist->setName("Set pieces");
    // Something that must not happen cannot be waited for, so the loop runs a while first.
    spinEventLoop(20);
    EXPECT_FALSE(QFileInfo::exists(recordFile(*playlist)));

    // After the clean-up nothing is saved any more.
    list->cleanupImages();
    list->setName("Free kicks");
    list->scheduleSave(true);
    list->save(true);
    spinEventLoop(20);
    EXPECT_EQ(standalone.saves, 1);
}

TEST_F(PlaylistContainer, GlobalSearchIsNeverSaved)
{
    const auto results = Playlist::initGlobalSearch(project.get());
    EXPECT_EQ(results->name(), "Global Search");
    EXPECT_FALSE(results->searchReplace());
    results->addHighlights(clip("A", 0, 1, results));
    results->scheduleSave(true);
    spinEventLoop(30);
    EXPECT_FALSE(QDir(package).exists("playlists"));
}

TEST_F(PlaylistContainer, ASearchMarksTheMatchesAtEachReadAndItsEndShowsAllAgain)
{
    const auto group = header("Attacks");
    const auto corner = clip("Corner", 0, 1), shot = clip("Shot", 1, 2), pass = clip("Pass", 2, 3);
    // This clip is found by its event and not by its name, "Pass".
    pass->addEventNamed("Corner kick");
    top({ group, shot });
    adopt(group, { corner, pass });
    QStringList told;
    playlist->addChangeObserver([&](PlaylistChange change) {
        if (change == PlaylistChange::searchState)
            told << (playlist->searchReplace()->searching() ? "searching" : "stopped");
    });
    // Reads the highlights anew at each call, since that is when matches are judged; a list kept
    // from before would show old results.
    const auto visible = [&] {
        PlaylistHighlight::ItemList all;
        flattenPlaylistItems(playlist->highlights(), true, all);
        QStringList names;
        for (const auto& item : all) {
            if (item->isVisible)
                names << item->name();
        }
        return names;
    };

    EXPECT_EQ(visible(), QStringList({ "Attacks", "Corner", "Pass", "Shot" })) << "no search: nothing changes";
    playlist->searchReplace()->search("corner");
    EXPECT_EQ(visible(), QStringList({ "Corner", "Pass" }));
    shot->rename("Corner shot"); // judged again at the next read
    EXPECT_EQ(visible(), QStringList({ "Corner", "Pass", "Corner shot" }));
    playlist->searchReplace()->search("attack");
    EXPECT_EQ(visible(), QStringList({ "Attacks" })) << "group names are searched";
    playlist->searchReplace()->stop();
    EXPECT_EQ(visible(), QStringList({ "Attacks", "Corner", "Pass", "Corner shot" }));
    // The second search is told although one was already running; renaming the clip tells nothing.
    EXPECT_EQ(told, QStringList({ "searching", "searching", "stopped" }));
}

TEST_F(PlaylistContainer, TheSearchScopeComesFromTheSettings)
{
    QTemporaryDir settings;
    auto defaults = std::make_shared<UserDefaults>(QDir(settings.path()).filePath("Quorlane.defaults"));
    // Has to come before registerDefaults(), so that the preferences land in this store and not in
    // the real one.
    UserDefaults::setStandardForTesting(defaults);
    Preferences::registerDefaults();
    const auto item = clip("Shot", 0, 1);
    item->setCommentValue(QString("far post"));
    top({ item });
    const auto matches = [&](const std::shared_ptr<Playlist>& list) {
        list->searchReplace()->search("far");
        return list->searchReplace()->matchingItems(list->highlights()).size();
    };
    // The text is in the comment alone, and comments are not searched by default.
    EXPECT_EQ(matches(playlist), 0u);
    Preferences::set(PreferenceIdentifier::SearchReplace::Playlist::PlaylistSearchReplaceSearchHighlightComments, true);
    // Created after the setting was changed, and asked in place of the first playlist.
    const auto later = Playlist::initWithDocument("Later.Qorlplaylist", "Later", project.get());
    top({ item }, later);
    EXPECT_EQ(matches(later), 1u);
    UserDefaults::setStandardForTesting(nullptr);
}

TEST_F(PlaylistContainer, ACopyOfASharedPlaylistIsUnsharedWithItsOwnItemsAndEngine)
{
    // Makes the original a shared, read-only playlist; the copy must take over neither this level
    // nor the identifier.
    playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readonly;
    const auto group = header("G");
    const auto a = clip("A", 0, 1);
    top({ a, group });
    adopt(group, { clip("B", 1, 2) });
    const auto copy = Playlist::initCopying(*playlist);
    EXPECT_EQ(copy->synchedPlaylist.accessLevel, SyncedPlaylist::AccessLevel::none);
    EXPECT_NE(copy->synchedPlaylist.uuid, playlist->synchedPlaylist.uuid);
    ASSERT_TRUE(copy->searchReplace());
    EXPECT_NE(copy->searchReplace(), playlist->searchReplace());
    EXPECT_EQ(copy->name(), "Match");
    EXPECT_EQ(copy->filename, playlist->filename);
    EXPECT_EQ(copy->document(), project.get());
    ASSERT_EQ(names(copy->highlights()), QStringList({ "A", "G" }));
    // The names are equal but the objects are not, so a change to a copied item leaves the
    // original alone. The copied items also name the copy as their playlist.
    EXPECT_NE(copy->highlights()[0], a);
    EXPECT_EQ(copy->highlights()[0]->playlist(), copy);
    EXPECT_EQ(names(copy->highlights()[1]->children()), QStringList({ "B" }));
}

} // namespace
