// The Tribune camera away for 5 s in the live match day (MatchdayLiveStream.h): its playlist through the
// drop-out, its parts on time again after its return and its rate line once it is back.
#include "tests/matchday/MatchdayLiveStream.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using liveend::MatchDayLiveStream;

// Through the Tribune camera's absence its live playlist announces a part each second as the seconds pass (the
// picture before held), and from two parts after its return the parts come as soon after their second as
// before it went.
TEST_F(MatchDayLiveStream, thePlaylistAnnouncesAPartEachSecondThroughADropOut)
{
    const liveend::AngleStream* found = liveend::angleNamed(recordings().front(), QStringLiteral("Tribune"));
    ASSERT_TRUE(found);
    const liveend::AngleStream& tribune = *found;
    // A part for each second the recording ran, as the seconds pass.
    ASSERT_FALSE(all().recordedSeconds.empty());
    ASSERT_GT(double(tribune.listedAt.size()), all().recordedSeconds.front() - 3);
    // How long after its own second each part was listed.
    std::vector<double> before;
    std::vector<std::pair<std::int64_t, double>> lateness;
    const std::int64_t first = tribune.listedAt.begin()->first;
    for (const auto& [number, at] : tribune.listedAt) {
        const double late = at - double(number - first + 1);
        lateness.emplace_back(number, late);
        if (at < liveend::awayFrom)
            before.push_back(late);
    }
    ASSERT_FALSE(before.empty());
    const double usual = *std::min_element(before.begin(), before.end());
    double previous = tribune.listedAt.begin()->second;
    for (const auto& [number, at] : tribune.listedAt) {
        EXPECT_LT(at - previous, 2.0) << "no part for " << at - previous << " s before part " << number;
        previous = at;
    }
    for (const auto& [number, late] : lateness) {
        const double at = tribune.listedAt.at(number);
        if (at > liveend::awayTo + 2 || (at > liveend::awayFrom && at < liveend::awayTo)) {
            EXPECT_LT(late - usual, 1.0) << "part " << number << " listed at " << at << " s";
        }
    }
}

// One line per camera over the capture view, and the camera back after its drop-out reads its rate again, not the
// 0 measured while it was away.
TEST_F(MatchDayLiveStream, eachCameraHasOneRateLineReadingItsLiveRateAfterTheDropOut)
{
    const auto& angles = recordings().front();
    EXPECT_EQ(all().rateLines.size(), qsizetype(angles.size()))
        << all().rateLines.join(QStringLiteral(" | ")).toStdString();
    for (const QString& line : all().rateLines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+: 30\\.00 fps$")).match(line).hasMatch())
            << line.toStdString();
}

namespace liveend {

// Where the Tribune camera's pictures came back on the recording's clock: the end of the longest stretch its file
// repeated the picture before ("Repeated pictures to keep the clock: 120 (4.000 s) from 4.100 s to 8.100 s").
std::optional<double> returnedAt(const QString& log)
{
    const QRegularExpression episode(
        QStringLiteral("Repeated pictures to keep the clock: \\d+ \\(([0-9.]+) s\\) from [0-9.]+ s to ([0-9.]+) s"));
    std::optional<double> longest;
    std::optional<double> end;
    for (auto match = episode.globalMatch(log); match.hasNext();) {
        const auto found = match.next();
        if (!longest || found.captured(1).toDouble() > *longest) {
            longest = found.captured(1).toDouble();
            end = found.captured(2).toDouble();
        }
    }
    return end;
}

} // namespace liveend

// From the second part after the Tribune camera's return its live parts are listed as soon after their second as
// before it went.
TEST_F(MatchDayLiveStream, theLivePartsAreOnTimeAgainFromTheSecondPartAfterTheCamerasReturn)
{
    const liveend::AngleStream* found = liveend::angleNamed(recordings().front(), QStringLiteral("Tribune"));
    ASSERT_TRUE(found);
    const auto back = liveend::returnedAt(found->log);
    ASSERT_TRUE(back) << found->log.toStdString();
    const std::int64_t first = found->listedAt.begin()->first;
    double usual = 1e9;
    for (const auto& [number, at] : found->listedAt)
        if (at < liveend::awayFrom)
            usual = std::min(usual, at - double(number - first + 1));
    // The part holding the return, then the first whole one after it: from the next one on, on time. Half a
    // second covers a busy machine's jitter, not a backlog of pictures still to encode.
    int judged = 0;
    for (const auto& [number, at] : found->listedAt) {
        const double from = double(number - first);
        if (from < std::ceil(*back) + 1)
            continue;
        ++judged;
        EXPECT_LT(at - (from + 1) - usual, 0.5)
            << "part " << number << " from " << from << " s, the camera back at " << *back << " s";
    }
    EXPECT_GE(judged, 1) << "the camera came back at " << *back << " s, too late to judge its parts";
}
