/*
 * Runs the title slide presets against a real store in a temporary folder, going through the
 * controller that is shared by the whole process. Each test begins with an empty store, and the
 * fetch itself fills it with a default preset when it finds none. From there the tests create,
 * edit or remove presets, then fetch again and compare the results. The shared controller has to
 * be set before a preset call and is cleared after each test, so nothing carries over.
 */
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/CoreDataController.h"
#include "services/PlaylistTitleSlide.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QStringList presetNames(const PlaylistTitleSlidePreset::List& presets)
{
    QStringList names;
    for (const auto& preset : presets)
        names << preset->name;
    return names;
}

} // namespace

// Presets in a real store in a folder of the test.
class PlaylistTitleSlidePresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        reopen();
    }
    void TearDown() override { CoreDataController::setShared(nullptr); }
    void reopen()
    {
        // The old controller is let go before the new one is built. In a single statement the new
        // one would be constructed while the old one was still shared, leaving two on the same
        // folder.
        CoreDataController::setShared(nullptr);
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
    }

    QTemporaryDir documents;
};

TEST_F(PlaylistTitleSlidePresets, AnEmptyStoreGivesTheDefaultPresetWithTheElevenLayouts)
{
    const auto presets = PlaylistTitleSlidePreset::fetchAll();
    ASSERT_EQ(presets.size(), 1u);
    // A reference into `presets`, which therefore has to stay alive to the end of the test, past
    // the reopening.
    const auto& preset = *presets.front();
    EXPECT_EQ(preset.name, "Default");
    ASSERT_TRUE(preset.configuration);
    QStringList names;
    for (const auto& layout : preset.layouts) {
        names << layout->name();
        EXPECT_EQ(layout->config(), preset.configuration); // one style object for all
        ASSERT_FALSE(layout->items().empty());
        // The logo is the last item of every layout. Its rectangle is left, top, width, height in
        // fractions, so it ends at 0.9 + 0.08 = 0.98 across and 0.85 + 0.08 = 0.93 down.
        const auto& logo = layout->items().back();
        EXPECT_EQ(logo.type, PlaylistTitleSlideLayoutType::Logo);
        EXPECT_EQ(logo.rect, QRectF(0.9, 0.85, 0.08, 0.08));
        for (const auto& item : layout->items())
            EXPECT_NE(item.type, PlaylistTitleSlideLayoutType::Margins);
    }
    EXPECT_EQ(names,
        QStringList({ "Title", "Title top", "Title bottom", "Banner", "Text", "Image", "Text + Image", "Image + Text",
            "Title vertical", "Text vertical", "Image vertical" }));
    // Index 6 is "Text + Image" in the list of names above. Its two columns run from 0 to 0.48 and
    // from 0.52 to 1, which leaves a gap of 0.04.
    const auto& textAndImage = preset.layouts[6]->items();
    ASSERT_EQ(textAndImage.size(), 4u);
    EXPECT_EQ(textAndImage[1].rect, QRectF(0, 0, 0.48, 0.8));
    EXPECT_EQ(textAndImage[2].rect, QRectF(0.52, 0, 0.48, 0.8));
    EXPECT_EQ(textAndImage[2].type, PlaylistTitleSlideLayoutType::Image);
    // Index 9 is "Text vertical": its first item is upright text, its second is not.
    const auto& vertical = preset.layouts[9]->items();
    EXPECT_TRUE(vertical[0].vertical);
    EXPECT_EQ(vertical[0].alignment, "center");
    EXPECT_FALSE(vertical[1].vertical);
    EXPECT_EQ(preset.layouts[3]->items()[0].alignment, "center");

    // Stored: the store opened again has the same one preset, not a second default.
    CoreDataController::shared()->save();
    reopen();
    const auto again = PlaylistTitleSlidePreset::fetchAll();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->id, preset.id);
    EXPECT_EQ(again.front()->configuration->marginLeft, preset.configuration->marginLeft);
}

TEST_F(PlaylistTitleSlidePresets, TheFetchSortsByPlainLocaleOrder)
{
    for (const char* name : { "Preset 10", "Preset 9", "preset 2" })
        ASSERT_TRUE(PlaylistTitleSlidePreset::create(name, PlaylistTitleSlideStyle::makeDefault()));
    // Numbers are compared as text here (where "preset 2" goes depends on the locale).
    const QStringList names = presetNames(PlaylistTitleSlidePreset::fetchAll());
    // Three and not four: a store that already holds presets gets no default added.
    ASSERT_EQ(names.size(), 3);
    // The names first differ at "1" against "9", so 10 comes before 9; an order by number would
    // turn them round.
    EXPECT_LT(names.indexOf("Preset 10"), names.indexOf("Preset 9"));
}

TEST_F(PlaylistTitleSlidePresets, RemovingTheLastPresetBringsBackADefault)
{
    // This first fetch is what puts the default preset into the empty store, so that there is one
    // to remove.
    auto presets = PlaylistTitleSlidePreset::fetchAll();
    ASSERT_EQ(presets.size(), 1u);
    ASSERT_TRUE(presets.front()->remove());
    presets = PlaylistTitleSlidePreset::fetchAll();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets.front()->name, "Default");
    EXPECT_EQ(presets.front()->layouts.size(), 11u);
    // Its style went with it.
    const auto styles = CoreDataController::shared()->fetch<PlaylistTitleSlideConfiguration>();
    ASSERT_TRUE(styles);
    // The one style left belongs to the new default; a style left behind by the removed preset
    // would make it two.
    EXPECT_EQ(styles->size(), 1u);
}

TEST_F(PlaylistTitleSlidePresets, AStyleEditIsStoredWithItsCornerAndSeenByEveryLayout)
{
    auto preset = PlaylistTitleSlidePreset::fetchAll().front();
    preset->configuration->logoPosition = "bottomLeft";
    preset->configuration->marginTop = 20;
    // The layouts hold the same style object as the preset, so the edit shows in the first and the
    // last of the eleven before anything is stored.
    EXPECT_EQ(preset->layouts[0]->config()->marginTop, 20);
    EXPECT_EQ(preset->layouts[10]->config()->marginTop, 20);
    ASSERT_TRUE(preset->store());
    const auto stored = PlaylistTitleSlidePreset::fetchAll().front();
    EXPECT_EQ(stored->configuration->logoPosition, "bottomLeft");
    EXPECT_EQ(stored->configuration->marginTop, 20);
}
