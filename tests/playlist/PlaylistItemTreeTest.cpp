#include "PlaylistTestSupport.h"

#include "playlist/PlaylistItemTree.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

namespace {

// A, G(B, H(C)), D
class PlaylistItemTree : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        a = clip("A", 0, 1);
        g = header("G");
        b = clip("B", 1, 2);
        h = header("H");
        c = clip("C", 2, 3);
        d = clip("D", 3, 4);
        top({ a, g, d });
        adopt(g, { b, h });
        adopt(h, { c });
    }
    void TearDown() override
    {
        Preferences::set(PreferenceIdentifier::Overlay::overlayShowParentName, true);
        Preferences::set(PreferenceIdentifier::General::playlistDisplayIndex, false);
    }

    std::shared_ptr<PlaylistHighlight> a, g, b, h, c, d;
};

TEST_F(PlaylistItemTree, FlatteningKeepsTreeOrder)
{
    PlaylistHighlight::ItemList out;
    flattenPlaylistItems(playlist->highlights(), false, out);
    EXPECT_EQ(names(out).join(""), "ABCD");
    out.clear();
    flattenPlaylistItems(playlist->highlights(), true, out);
    EXPECT_EQ(names(out).join(""), "AGBHCD");
}

TEST_F(PlaylistItemTree, CollectingAddsEachItemOnce)
{
    PlaylistHighlight::ItemList first, second;
    collectPlaylistItemsWithChildren(g, true, first, second);
    collectPlaylistItemsWithChildren(b, true, first, second);
    EXPECT_EQ(names(first).join(""), "GBHC");
    EXPECT_EQ(names(second).join(""), "G");
}

TEST_F(PlaylistItemTree, AncestorsContainmentAndIndexes)
{
    EXPECT_EQ(names(c->ancestors()).join(""), "GH");
    EXPECT_TRUE(a->ancestors().empty());
    EXPECT_TRUE(g->containsDescendant(c));
    EXPECT_FALSE(h->containsDescendant(b));
    EXPECT_FALSE(a->containsDescendant(a));
    EXPECT_EQ(d->indexInParent(), 2);
    EXPECT_EQ(h->indexInParent(), 1);
    const auto loose = clip("Loose", 0, 1, Playlist::initWithDocument("x", "x", nullptr));
    EXPECT_EQ(loose->indexInParent(), 0);
}

TEST_F(PlaylistItemTree, DisplayTitlesCountTheClipsAmongTheirSiblings)
{
    const auto t = PlaylistHighlight::initTitleSlide("T", nullptr, std::nullopt, Qt::black, playlist, 3);
    const auto e = clip("E", 0, 1);
    top({ a, t, e });
    EXPECT_EQ(e->displayIndex(), 1);
    EXPECT_EQ(e->displayTitle(), "2. E");
    EXPECT_EQ(t->displayTitle(), "1. T");
    EXPECT_EQ(a->displayTitle(), "1. A");
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Board", Qt::black, playlist, 3);
    adopt(g, { image });
    EXPECT_EQ(image->displayTitle(), "G - Board");
    EXPECT_EQ(c->displayTitle(), "H - 1. C");
}

TEST_F(PlaylistItemTree, OverlayTitlesFollowTheSettings)
{
    Preferences::set(PreferenceIdentifier::Overlay::overlayShowParentName, true);
    Preferences::set(PreferenceIdentifier::General::playlistDisplayIndex, false);
    EXPECT_EQ(c->overlayTitle(), "H: C");
    Preferences::set(PreferenceIdentifier::Overlay::overlayShowParentName, false);
    Preferences::set(PreferenceIdentifier::General::playlistDisplayIndex, true);
    EXPECT_EQ(d->overlayTitle(), "#2. D");
    EXPECT_EQ(a->overlayTitle(), "#1. A");
}

} // namespace
