/*
 * Calls the static rules of SubVideoPresentation directly, without a player or a window. Small
 * builders make playlist items and angle layouts that carry just the fields a case varies. The
 * checks cover what happens when an item ends, which speeds are accepted and how they are written,
 * the order of layouts and their dots, and the time playback resumes from.
 */
#include "subvideo/SubVideoPresentation.h"
#include "playlist/PlaylistHighlight.h"
#include "video/AngleLayout.h"

#include <gtest/gtest.h>

namespace {

using Mode = PlaylistHighlightPlaybackMode;
using End = SubVideoPresentation::EntryEnd;

std::shared_ptr<PlaylistHighlight> item(Mode mode, bool pauseAfter, float speed = 1)
{
    auto made = PlaylistHighlight::initHighlight(
        QStringLiteral("Corner"), Qt::red, std::nullopt, nullptr, 0, 4, nullptr, nullptr, nullptr);
    made->presentationPlaybackMode = mode;
    made->presentationPauseAfterHighlight = pauseAfter;
    made->presentationSpeed = speed;
    return made;
}

std::shared_ptr<AngleLayout> layout(const char* title, bool system)
{
    auto made = std::make_shared<AngleLayout>(QString::fromLatin1(title), std::vector<AnglePosition> {});
    made->systemLayout = system;
    return made;
}

} // namespace

TEST(SubVideoPresentation, WhatAnItemDoesAtItsEnd)
{
    // The count is how many repeats the item has had: RepeatOnce repeats at 0 and is done at 1.
    struct Case {
        Mode mode;
        bool pauseAfter;
        int count;
        End expected;
    };
    // A pause waits for the repeats: RepeatOnce with a pause repeats at count 0 and pauses at
    // count 1, while Repeat goes on repeating even with the pause set.
    for (const Case& c : { Case { Mode::Normal, false, 0, End::playOn }, Case { Mode::Normal, true, 0, End::pause },
             Case { Mode::RepeatOnce, false, 0, End::repeat }, Case { Mode::RepeatOnce, true, 0, End::repeat },
             Case { Mode::RepeatOnce, false, 1, End::playOn }, Case { Mode::RepeatOnce, true, 1, End::pause },
             Case { Mode::Repeat, true, 0, End::repeat }, Case { Mode::Repeat, false, 7, End::repeat } }) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " pause " << c.pauseAfter << " count " << c.count);
        EXPECT_EQ(SubVideoPresentation::atEntryEnd(*item(c.mode, c.pauseAfter), c.count), c.expected);
    }
    // The three modes form a ring, so three steps from Normal lead back to Normal.
    EXPECT_EQ(SubVideoPresentation::nextPlaybackMode(Mode::Normal), Mode::RepeatOnce);
    EXPECT_EQ(SubVideoPresentation::nextPlaybackMode(Mode::RepeatOnce), Mode::Repeat);
    EXPECT_EQ(SubVideoPresentation::nextPlaybackMode(Mode::Repeat), Mode::Normal);
}

TEST(SubVideoPresentation, SpeedsAndTheirTitles)
{
    for (float offered : SubVideoPresentation::offeredSpeeds()) {
        EXPECT_EQ(SubVideoPresentation::playableSpeed(*item(Mode::Normal, false, offered)), offered);
        // Titles must read back to exactly the same float, with no tolerance.
        EXPECT_EQ(SubVideoPresentation::rateFromTitle(SubVideoPresentation::rateTitle(offered)), offered);
    }
    // A speed no menu offers (an older file) plays at 1x.
    for (float stored : { 3.0f, 0.0f, -2.0f, 100.0f })
        EXPECT_EQ(SubVideoPresentation::playableSpeed(*item(Mode::Normal, false, stored)), 1.0f) << stored;
    EXPECT_EQ(SubVideoPresentation::rateTitle(0.5f), QStringLiteral("0.5x"));
    EXPECT_EQ(SubVideoPresentation::rateTitle(1.25f), QStringLiteral("1.25x"));
    EXPECT_EQ(SubVideoPresentation::rateTitle(2.0f), QStringLiteral("2x"));
    // A title needs both a number above zero and the trailing x.
    for (const char* title : { "", "x", "fast", "2", "-1x", "0x" })
        EXPECT_FALSE(SubVideoPresentation::rateFromTitle(QString::fromLatin1(title))) << title;
}

TEST(SubVideoPresentation, LayoutOrderDotsAndResumeTime)
{
    // Results are compared by pointer; the system flag alternates so that the dot filters below
    // differ.
    auto a = layout("A", true), b = layout("B", false), c = layout("C", true), d = layout("D", false);
    const std::vector<std::shared_ptr<AngleLayout>> three { a, b, c };
    EXPECT_EQ(SubVideoPresentation::nextLayout(three, c), a);
    EXPECT_EQ(SubVideoPresentation::nextLayout(three, a), b);
    // A layout outside the list, like none at all, counts as standing on the first one, so the
    // second comes next.
    EXPECT_EQ(SubVideoPresentation::nextLayout(three, layout("elsewhere", true)), b);
    EXPECT_EQ(SubVideoPresentation::nextLayout(three, nullptr), b);
    // With a single layout there is nothing to change to, hence null rather than the same layout.
    EXPECT_EQ(SubVideoPresentation::nextLayout({ a }, a), nullptr);

    const std::vector<std::shared_ptr<AngleLayout>> four { a, b, c, d };
    // Setting 1 takes every layout, 2 the system ones, 3 the others; values outside 1 to 3 give no
    // dots.
    EXPECT_EQ(SubVideoPresentation::dotIndexes(four, 1), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(SubVideoPresentation::dotIndexes(four, 2), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(SubVideoPresentation::dotIndexes(four, 3), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(SubVideoPresentation::dotIndexes(four, 0).empty());
    EXPECT_TRUE(SubVideoPresentation::dotIndexes(four, 4).empty());

    // The time goes back by the second argument but not below the third, or below 0 without one:
    // 12 - 5 = 7 is raised to 10, 20 - 5 = 15 stays, and 3 - 5 = -2 becomes 0.
    EXPECT_DOUBLE_EQ(SubVideoPresentation::resumeTime(12, 5, 10.0), 10);
    EXPECT_DOUBLE_EQ(SubVideoPresentation::resumeTime(20, 5, 10.0), 15);
    EXPECT_DOUBLE_EQ(SubVideoPresentation::resumeTime(12, 0, 10.0), 12);
    EXPECT_DOUBLE_EQ(SubVideoPresentation::resumeTime(3, 5, std::nullopt), 0);
}
