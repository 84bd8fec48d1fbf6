/*
 * Builds one small tree of clips and headers and checks the functions that walk it: flattening,
 * collecting, ancestors, sibling indexes, angle videos, and the titles derived from an item's
 * place. The tests start from the tree that SetUp makes, and some rearrange it. Expected orders
 * are written as joined names, so "AGBHCD" reads as a depth-first walk with each header before its
 * children. The overlay title test changes shared preferences, and TearDown sets both to fixed
 * values so that the next test does not inherit them.
 */
#include "PlaylistTestSupport.h"

#include "playlist/PlaylistAngleVideos.h"
#include "playlist/PlaylistItemTree.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QUuid>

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
    // With the flag false the headers G and H drop out, but their children still come through in
    // place.
    EXPECT_EQ(names(out).join(""), "ABCD");
    out.clear();
    flattenPlaylistItems(playlist->highlights(), true, out);
    EXPECT_EQ(names(out).join(""), "AGBHCD");
}

// The field-colour wizard offers the videos of the highlights, grouped ones too, in tree order; an image's angles
// and items without angles add none.
TEST_F(PlaylistItemTree, AngleVideosOfTheHighlightsInTreeOrder)
{
    // Returns the same pointers that the angle holds, so the comparison at the end is by identity
    // and not by equal content.
    const auto give = [](const std::shared_ptr<PlaylistHighlight>& item, int count) {
        std::vector<std::shared_ptr<AngleVideo>> videos;
        for (int index = 0; index < count; ++index)
            videos.push_back(AngleVideo::placeholder(index * 10, 10, 0, 0));
        item->standaloneAngles = Angles::create(false);
        item->standaloneAngles->append(Angle::create(QString(), QStringLiteral("Wide"), QUuid::createUuid(), videos));
        return videos;
    };
    const auto first = give(a, 2);
    const auto grouped = give(c, 1);
    give(d, 1);
    // D keeps the angle it was just given, so its type alone must exclude it. Expected are the two
    // videos of A, then the one of C, found two groups deep.
    d->type = PlaylistHighlightItemType::Image;
    give(g, 1); // a header's own angles are not the videos of a highlight

    std::vector<std::shared_ptr<AngleVideo>> expected = first;
    expected.insert(expected.end(), grouped.begin(), grouped.end());
    EXPECT_EQ(playlistAngleVideos(playlist->highlights()), expected);
}

TEST_F(PlaylistItemTree, CollectingAddsEachItemOnce)
{
    PlaylistHighlight::ItemList first, second;
    collectPlaylistItemsWithChildren(g, true, first, second);
    // B already came in as a child of G, so this call adds it to neither list.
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
    // Neither `top` nor `adopt` has placed this item, and its index is still 0, not a negative
    // number.
    const auto loose = clip("Loose", 0, 1, Playlist::initWithDocument("x", "x", nullptr));
    EXPECT_EQ(loose->indexInParent(), 0);
}

TEST_F(PlaylistItemTree, DisplayTitlesCountTheClipsAmongTheirSiblings)
{
    const auto t = PlaylistHighlight::initTitleSlide("T", nullptr, std::nullopt, Qt::black, playlist, 3);
    const auto e = clip("E", 0, 1);
    top({ a, t, e });
    // E is third in the list, but only the clip A counts before it; the slide T does not. The
    // title adds one to this index.
    EXPECT_EQ(e->displayIndex(), 1);
    EXPECT_EQ(e->displayTitle(), "2. E");
    EXPECT_EQ(t->displayTitle(), "1. T");
    EXPECT_EQ(a->displayTitle(), "1. A");
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Board", Qt::black, playlist, 3);
    adopt(g, { image });
    EXPECT_EQ(image->displayTitle(), "G - Board");
    // C still names H although `top` has taken G out of the top level: the prefix comes from the
    // parent link.
    EXPECT_EQ(c->displayTitle(), "H - 1. C");
}

TEST_F(PlaylistItemTree, OverlayTitlesFollowTheSettings)
{
    Preferences::set(PreferenceIdentifier::Overlay::overlayShowParentName, true);
    Preferences::set(PreferenceIdentifier::General::playlistDisplayIndex, false);
    EXPECT_EQ(c->overlayTitle(), "H: C");
    Preferences::set(PreferenceIdentifier::Overlay::overlayShowParentName, false);
    Preferences::set(PreferenceIdentifier::General::playlistDisplayIndex, true);
    // D follows A and G, but the header takes no number, so D is the second.
    EXPECT_EQ(d->overlayTitle(), "#2. D");
    EXPECT_EQ(a->overlayTitle(), "#1. A");
}

} // namespace
