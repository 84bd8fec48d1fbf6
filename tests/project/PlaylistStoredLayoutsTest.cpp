/*
 * Checks how a package's stored angle layouts become layouts offered for a set of angles, and what
 * is left of them after archiving and reopening. The helpers build presets and angles in memory
 * for the first two tests. The last one takes the whole path through a document on disk: the
 * stored list, an item that uses one of its layouts, a save, an open and the archive in the
 * package's property list. The uuid ties a stored preset to the layout made from it.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "playlist/StoredAngleLayoutPreset.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

using namespace playlisttest;

namespace {

using PlaylistStoredLayouts = PlaylistDocumentFixture;

// Angle numbers count from 1, so angle 2 is items[1] of the angles. Only angle 1 gets audio, which
// lets a check tell the two positions apart.
AnglePositionPreset position(qint16 angle, qint16 zIndex, QRectF rect = {}, float x = 0)
{
    AnglePositionPreset made;
    made.angle = angle;
    made.zIndex = zIndex;
    made.rect = rect;
    made.x = x;
    made.scale = 0.5f;
    made.audio = angle == 1;
    return made;
}

// Each call makes a new identity unless one is passed, which is how two presets come to share a
// uuid.
AngleLayoutPreset preset(
    const QString& title, std::vector<AnglePositionPreset> positions, QUuid uuid = QUuid::createUuid())
{
    AngleLayoutPreset made;
    made.uuid = uuid.toString(QUuid::WithoutBraces);
    made.title = title;
    made.positions = std::move(positions);
    made.color = QColor(Qt::red);
    return made;
}

std::shared_ptr<Angles> anglesOf(int count, const QString& folder)
{
    auto angles = Angles::create(false);
    for (int index = 0; index < count; ++index)
        angles->append(Angle::create(folder, QStringLiteral("Angle %1").arg(index + 1), QUuid::createUuid(), {}, 0));
    return angles;
}

TEST_F(PlaylistStoredLayouts, StoredPresetsAreOfferedWhereTheAnglesAllowThem)
{
    const auto angles = anglesOf(2, folder.path());
    const QUuid imported = angles->layouts()->items.front()->uuid;
    const QUuid wide = QUuid::createUuid();
    // With two angles three of these six are offered. "Imported" has the uuid of a layout the
    // angles already own, "Three" needs an angle 3, and "Wide again" repeats the uuid of "Wide".
    // "Empty" passes without positions, and "Missing angle" passes with its angle 1 while the
    // position for angle 0 is dropped.
    const std::vector<AngleLayoutPreset> stored {
        preset("Imported", { position(1, 0) }, imported),
        preset("Three", { position(3, 0) }),
        preset("Wide",
            { position(1, 2, QRectF(0, 0, 160, 90), 0.25f), position(2, 5, QRectF(160, 90, 160, 90), 0.75f) }, wide),
        preset("Wide again", { position(1, 0) }, wide),
        preset("Empty", {}),
        preset("Missing angle", { position(1, 0), position(0, 9) }),
    };
    const auto offered = notImportedAngleLayouts(stored, *angles);
    ASSERT_EQ(offered.size(), 3u);

    const auto& layout = *offered[0];
    EXPECT_EQ(layout.uuid, wide);
    EXPECT_EQ(layout.title, "Wide (not imported)");
    // The preset is red, but its colour is not taken over.
    EXPECT_FALSE(layout.color);
    // The two rects of 160 by 90 together span 320 by 180, twice one rect in each direction.
    EXPECT_DOUBLE_EQ(layout.width, 2);
    EXPECT_DOUBLE_EQ(layout.height, 2);
    ASSERT_EQ(layout.positions.size(), 2u);
    EXPECT_DOUBLE_EQ(layout.positions[0].x, 0.75) << "zIndex 5 before 2";
    EXPECT_EQ(layout.positions[0].angle.lock(), angles->items[1]);
    EXPECT_FALSE(layout.positions[0].audio);
    EXPECT_DOUBLE_EQ(layout.positions[1].x, 0.25);
    EXPECT_DOUBLE_EQ(layout.positions[1].scale, 0.5);

    EXPECT_EQ(offered[1]->title, "Empty (not imported)");
    EXPECT_TRUE(offered[1]->positions.empty());
    EXPECT_DOUBLE_EQ(offered[1]->width, 0);
    EXPECT_DOUBLE_EQ(offered[1]->height, 0);
    EXPECT_EQ(offered[2]->positions.size(), 1u) << "a position without its angle is left out";

    // Without angles nothing is offered, not even "Empty", which names no angle.
    EXPECT_TRUE(notImportedAngleLayouts(stored, *anglesOf(0, folder.path())).empty());
}

TEST_F(PlaylistStoredLayouts, TheArchiveKeepsEveryField)
{
    const std::vector<AngleLayoutPreset> stored { preset("Wide", { position(2, 5, QRectF(1, 2, 3, 4), 0.75f) }),
        preset("Plain", {}) };
    const auto back = StoredAngleLayoutPreset::unarchive(StoredAngleLayoutPreset::archive(stored));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    // Compared as QUuid, so the way the text is written, with or without braces, does not matter.
    EXPECT_EQ(QUuid::fromString((*back)[0].uuid), QUuid::fromString(stored[0].uuid));
    EXPECT_EQ((*back)[0].title, "Wide");
    EXPECT_EQ((*back)[0].color, QColor(Qt::red));
    EXPECT_EQ((*back)[0].positions, stored[0].positions);
    EXPECT_TRUE((*back)[1].positions.empty());
    // Unreadable data gives no value, which a caller can tell from an archive that holds an empty
    // list.
    EXPECT_FALSE(StoredAngleLayoutPreset::unarchive("junk"));
}

TEST_F(PlaylistStoredLayouts, AnOpenKeepsTheLayoutsItemsUseAndItsItemsShowThem)
{
    const auto created = createPackage("Clips", { "goal.mp4" });
    ASSERT_TRUE(created) << "ffmpeg made no video";
    const auto used = preset("Wide", { position(1, 0, QRectF(0, 0, 320, 180)) });
    // Set before generateLayouts(), which has to find the presets to list them among the item's
    // layouts.
    created->storedAngleLayouts() = { preset("Unused", { position(1, 0) }), used };
    const auto item = created->playlist()->highlights().front();
    item->standaloneAngles->generateLayouts();
    const auto offered = item->standaloneAngles->layouts()->layout(QUuid::fromString(used.uuid));
    ASSERT_TRUE(offered) << "the item's angles list the stored layouts";
    // From here on the item uses "Wide" and nothing uses "Unused", so one stored layout is left
    // after the reopening.
    item->storeAngleLayout(offered);
    save(*created);
    const QString path = created->fileUrl();
    created->setShouldCleanupOnClose(false);
    created->close();
    created->waitForWrites();

    const auto opened = open(path);
    ASSERT_TRUE(opened.document);
    ASSERT_EQ(opened.document->storedAngleLayouts().size(), 1u);
    EXPECT_EQ(opened.document->storedAngleLayouts().front().title, "Wide");
    const auto layout = opened.document->playlist()->highlights().front()->angleLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->uuid, QUuid::fromString(used.uuid));
    EXPECT_EQ(layout->title, "Wide (not imported)");
    // Saved once more to show that " (not imported)" belongs to the layout on show: the archive
    // still says "Wide", so the suffix cannot pile up from save to save.
    save(*opened.document);
    const auto archived = StoredAngleLayoutPreset::unarchive(plist(path).value("storedAngleLayouts").toByteArray());
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->size(), 1u);
    EXPECT_EQ(archived->front().title, "Wide");
}

} // namespace
