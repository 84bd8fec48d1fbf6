/*
 * Checks the layouts offered for angle previews, which carry a title and a size but no video.
 * Appending a preview rebuilds the layouts from the previews and the stored presets, so presets
 * are stored before the model is built. Positions refer to previews instead of angles and are
 * silent.
 */
#include "video/AnglesPreview.h"
#include "services/AngleLayoutPreset.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"

namespace {

struct AnglesPreviewLayouts : PackageFixture {
    // Appending links the preview back to the model. The size given here is the one the layouts
    // later report as their video size.
    std::shared_ptr<AnglesPreview> previews(int count)
    {
        auto model = std::make_shared<AnglesPreview>();
        for (int i = 1; i <= count; ++i) {
            auto preview = std::make_shared<AnglePreview>();
            preview->title = QStringLiteral("Cam %1").arg(i);
            preview->size = QSizeF(640, 360);
            model->append(preview);
        }
        return model;
    }
    // Stores positions with sound switched on, so that a test can see it being dropped for
    // previews. The x value is half the angle number less one: angle 1 at 0, angle 3 at 1.
    void storePreset(const QString& title, std::vector<int> angles)
    {
        AngleLayoutPreset preset;
        preset.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preset.title = title;
        for (int angle : angles) {
            AnglePositionPreset position;
            position.angle = qint16(angle);
            position.audio = true;
            position.x = 0.5f * float(angle - 1);
            position.rect = QRectF(0, 0, 320, 90);
            preset.positions.push_back(position);
        }
        ASSERT_TRUE(database->insert(preset));
    }
};

} // namespace

TEST_F(AnglesPreviewLayouts, singlesBuiltInsAndTheFittingPresetsInOrder)
{
    storePreset(QStringLiteral("First and third"), { 1, 3 });
    storePreset(QStringLiteral("First"), { 1 });
    struct Case {
        int previews;
        QStringList titles;
    };
    // Presets follow the generated layouts in the order they were stored. "First and third" needs
    // three previews because of its angle 3, so it is absent for one and two. Five previews have
    // no built-in combination, but both presets remain.
    const std::vector<Case> cases {
        { 1, { "Cam 1", "First" } },
        { 2, { "Cam 1", "Cam 2", "2 angles horizontal", "2 angles vertical", "First" } },
        { 3, { "Cam 1", "Cam 2", "Cam 3", "3 angles horizontal", "First and third", "First" } },
        { 5, { "Cam 1", "Cam 2", "Cam 3", "Cam 4", "Cam 5", "First and third", "First" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previews);
        auto model = previews(c.previews);
        QStringList titles;
        for (const auto& layout : model->layouts->items)
            titles.append(layout->title);
        EXPECT_EQ(titles, c.titles);
        // Appending moves current along, so after building the model it equals the number of
        // previews.
        EXPECT_EQ(model->current, c.previews);
        for (const auto& layout : model->layouts->items) {
            EXPECT_EQ(layout->videoSize, QSize(640, 360));
            for (const auto& position : layout->positions) {
                EXPECT_FALSE(position.audio) << layout->title.toStdString();
                // The layout code shares its position type with real angles. For previews the
                // angle reference stays empty and the preview reference is set.
                EXPECT_FALSE(position.angle.lock());
                EXPECT_TRUE(position.anglePreview.lock());
            }
        }
    }
}

TEST_F(AnglesPreviewLayouts, twoPreviewsPlaceTheSecondBesideOrBelowWithStableIdentities)
{
    auto model = previews(2);
    const auto& layouts = model->layouts->items;
    ASSERT_EQ(layouts.size(), 4u);
    const auto& horizontal = layouts[2];
    EXPECT_EQ(horizontal->width, 2);
    EXPECT_EQ(horizontal->height, 1);
    // Offsets are fractions of the whole layout: with two columns the second starts at 0.5, and
    // with two rows the same holds for y.
    EXPECT_EQ(horizontal->positions[1].x, 0.5);
    EXPECT_EQ(horizontal->positions[1].anglePreview.lock(), model->items[1]);
    const auto& vertical = layouts[3];
    EXPECT_EQ(vertical->width, 1);
    EXPECT_EQ(vertical->height, 2);
    EXPECT_EQ(vertical->positions[1].y, 0.5);
    EXPECT_TRUE(horizontal->systemLayout);
    // The identities are the same fixed ones that real angles get, so a layout chosen among the
    // previews can be found again by its uuid.
    EXPECT_EQ(horizontal->uuid, QUuid::fromString(QStringLiteral("00000002-0001-0000-0000-000000000001")));
    EXPECT_EQ(layouts[1]->uuid, QUuid::fromString(QStringLiteral("00000001-0001-0000-0000-000000000002")));

    std::vector<QUuid> before;
    for (const auto& layout : layouts)
        before.push_back(layout->uuid);
    model->generateLayouts();
    // The layouts are read anew through the model, because the reference taken at the top belongs
    // to the list from before the rebuild.
    std::vector<QUuid> after;
    for (const auto& layout : model->layouts->items)
        after.push_back(layout->uuid);
    EXPECT_EQ(after, before);
    EXPECT_EQ(model->items[0]->angles.lock(), model);
}
