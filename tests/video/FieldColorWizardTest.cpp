/*
 * Tests the wizard that collects field colours from three screenshots of a video and writes them
 * into the video's colour record. The step tests drive a wizard through wizardAt and check times,
 * skips, blockers and reset without any video file. The save tests apply fixed picks to records in
 * memory, then save beside a real package video. Both file tests start from a wizard walked to
 * step 6, which by then holds one pick for each screenshot step.
 */
#include "tests/video/VideoTestSupport.h"

#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/FieldColorWizard.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const std::vector<QColor> start { QColor(40, 120, 40) };
const std::vector<QColor> mid { QColor(50, 130, 50), QColor(60, 140, 60) };
const std::vector<QColor> end { QColor(70, 150, 70) };

// A wizard at `step` of a video of `duration` seconds, a colour picked on every screenshot passed.
FieldColorWizard wizardAt(int step, double duration)
{
    FieldColorWizard wizard;
    wizard.seed(131);
    wizard.reset();
    // `step` must be at most 7: the wizard stays at 7 once there, so a larger number would loop
    // for ever. The step reached has no colour yet, because a pick is added only just before
    // leaving a screenshot step.
    while (wizard.currentStep() < step) {
        if (wizard.isScreenshotStep())
            wizard.addColor(QColor(0, 128, 0));
        wizard.showNextStep(duration);
    }
    return wizard;
}

} // namespace

TEST(FieldColorWizardSteps, ScreenshotTimesStayInsideTheVideo)
{
    struct Case {
        double duration, start, middle, end;
    };
    // The long videos keep 5 s from both ends, as in 1200 - 5 = 1195, which for 10 s makes all
    // three times 5. The 8 s video keeps a tenth instead: 0.8 and 7.2.
    for (const Case& c : { Case { 1200, 5, 600, 1195 }, Case { 10, 5, 5, 5 }, Case { 8, 0.8, 4, 7.2 }, Case { 0, 0, 0, 0 } }) {
        SCOPED_TRACE(c.duration);
        FieldColorWizard wizard = wizardAt(3, c.duration);
        EXPECT_DOUBLE_EQ(wizard.currentScreenshotTime(), c.start);
        wizard.addColor(Qt::green);
        EXPECT_DOUBLE_EQ(*wizard.showNextStep(c.duration), c.middle);
        wizard.addColor(Qt::green);
        EXPECT_DOUBLE_EQ(*wizard.showNextStep(c.duration), c.end);
    }
}

// Skip moves by 300 s and falls back to a random time of the step's part once it would leave it.
TEST(FieldColorWizardSteps, SkipOfATwentyMinuteVideo)
{
    struct Case {
        int step;
        std::vector<double> exact; // the times of the first skips
        double low, high; // the range of the fall-back after them
    };
    // Skips start from 5, 600 and 1195 s. Step 3 reaches 305, but 605 is past 600; step 4 reaches
    // 900, but 1200 is past 960; step 5 would land on 1495, so its first skip is already random.
    for (const Case& c : { Case { 3, { 305 }, 0, 600 }, Case { 4, { 900 }, 480, 960 }, Case { 5, {}, 600, 1200 } }) {
        SCOPED_TRACE(c.step);
        for (std::uint32_t seed : { 1u, 2u, 3u, 4u, 5u }) {
            FieldColorWizard wizard = wizardAt(c.step, 1200);
            wizard.seed(seed);
            wizard.addColor(Qt::green);
            for (double time : c.exact)
                EXPECT_DOUBLE_EQ(*wizard.skipScreenshot(1200), time);
            const double fallBack = *wizard.skipScreenshot(1200);
            EXPECT_GE(fallBack, c.low);
            EXPECT_LE(fallBack, c.high);
            // The picked colours stay.
            EXPECT_EQ(wizard.currentColors().size(), 1u);
        }
    }
    // A seeded generator repeats itself.
    FieldColorWizard one = wizardAt(5, 1200), two = wizardAt(5, 1200);
    one.seed(7);
    two.seed(7);
    // At step 5 of this video the first skip is random, so equal results come from the seed and
    // not from the fixed 300 s move.
    EXPECT_EQ(one.skipScreenshot(1200), two.skipScreenshot(1200));
    EXPECT_FALSE(wizardAt(2, 1200).skipScreenshot(1200));
}

TEST(FieldColorWizardSteps, NextIsHeldWithoutAVideoOrAColourAndResetForgetsThePicks)
{
    FieldColorWizard wizard = wizardAt(2, 1200);
    EXPECT_EQ(wizard.blocker(false), FieldColorWizard::Blocker::noVideo);
    EXPECT_EQ(wizard.blocker(true), FieldColorWizard::Blocker::none);
    wizard.showNextStep(1200);
    EXPECT_EQ(wizard.blocker(true), FieldColorWizard::Blocker::noColor);
    wizard.addColor(Qt::green);
    wizard.addColor(Qt::darkGreen);
    EXPECT_TRUE(wizard.removeColor(0));
    // Removing green moved dark green to index 0, so index 1 is now out of range and is refused.
    EXPECT_FALSE(wizard.removeColor(1));
    EXPECT_EQ(wizard.currentColors(), std::vector<QColor> { QColor(Qt::darkGreen) });
    EXPECT_EQ(wizard.blocker(true), FieldColorWizard::Blocker::none);

    wizard.reset();
    EXPECT_EQ(wizard.currentStep(), 1);
    EXPECT_TRUE(wizard.colors(3).empty());
    // Done is the last step.
    FieldColorWizard done = wizardAt(7, 1200);
    EXPECT_EQ(done.currentStep(), 7);
    done.showNextStep(1200);
    EXPECT_EQ(done.currentStep(), 7);
}

TEST(FieldColorWizardSave, PicksReplaceEachEntryByItsThirdOfTheVideo)
{
    AngleVideoFieldColor record;
    // The thirds of 1200 s meet at 400 and 800 s, so 5, 300 and 395 take the start colours, 600
    // the middle ones, and 900 and 1195 the end ones.
    for (double time : { 5.0, 300.0, 395.0, 600.0, 900.0, 1195.0 })
        record.items[time] = { QColor(200, 0, 0) };
    FieldColorWizard::applyPicks(record, 1200, start, mid, end);
    EXPECT_TRUE(record.customColors);
    const AngleVideoFieldColor::Items expected {
        { 5, start }, { 300, start }, { 395, start }, { 600, mid }, { 900, end }, { 1195, end } };
    EXPECT_EQ(record.items, expected);

    // A record without entries gets them at the screenshot times, so that the picks reach the cubes.
    AngleVideoFieldColor empty;
    FieldColorWizard::applyPicks(empty, 1200, start, mid, end);
    EXPECT_EQ(empty.items, (AngleVideoFieldColor::Items { { 5, start }, { 600, mid }, { 1195, end } }));
}

struct FieldColorWizardFiles : PackageFixture {
    std::shared_ptr<AngleVideo> video;
    void SetUp() override
    {
        PackageFixture::SetUp();
        video = AngleVideo::open(addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("wide.mp4")), 0, 0, 0, true);
        ASSERT_NE(video, nullptr);
    }
    FieldColorWizard picked() const
    {
        FieldColorWizard wizard = wizardAt(6, video->originalDuration);
        return wizard;
    }
};

TEST_F(FieldColorWizardFiles, AVideoWithoutARecordGetsOneWrittenBesideIt)
{
    ASSERT_EQ(video->fieldColor, nullptr);
    ASSERT_TRUE(picked().save(*video, video->originalDuration));
    ASSERT_NE(video->fieldColor, nullptr);
    // Read back from disk, since the record in memory could look right even if the file were
    // wrong.
    const auto stored = AngleVideoFieldColor::load(video->fieldColorPath());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->customColors);
    EXPECT_EQ(stored->items.size(), 3u);
    EXPECT_EQ(stored->items.begin()->second, std::vector<QColor> { QColor(0, 128, 0) });
}

// A record that cannot be written is named, and the video keeps the colours it had.
TEST_F(FieldColorWizardFiles, AFailedWriteKeepsTheOldRecord)
{
    auto old = std::make_shared<AngleVideoFieldColor>();
    old->items[1] = { QColor(200, 0, 0) };
    video->fieldColor = old;
    ASSERT_TRUE(QDir().mkpath(video->fieldColorPath())); // a folder where the file should go
    const auto saved = picked().save(*video, video->originalDuration);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().localizedDescription().contains(QStringLiteral("\"wide.fieldColor\"")))
        << saved.error().what();
    // The same pointer is not enough: picks written straight into the shared record would pass
    // this check, so its contents are compared too.
    EXPECT_EQ(video->fieldColor, old);
    EXPECT_FALSE(old->customColors);
    EXPECT_EQ(old->items.begin()->second, std::vector<QColor> { QColor(200, 0, 0) });
}
