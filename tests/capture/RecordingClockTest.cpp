#include "capture/RecordingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Kind = RecordingClock::Kind;

// Pictures at 30 a second from `from` to `to` seconds of the source clock, each arriving `late(source)` after it;
// the largest distance of a placed picture from its true time (`truth(source)`).
double worstDistance(RecordingClock& clock, double from, double to, const std::function<double(double)>& arrival,
    const std::function<double(double)>& truth)
{
    double worst = 0;
    for (double source = from; source < to; source += 1 / 30.0)
        worst = std::max(worst, std::abs(clock.place(Kind::video, source, arrival(source)) - truth(source)));
    return worst;
}

} // namespace

// The source's clock is the host's shifted by 1000 s; pictures arrive with a delay of their own.
TEST(RecordingClockTest, picturesKeepTheirOwnTimesAgainstTheirArrival)
{
    const auto truth = [](double source) { return source + 1000; };
    {
        SCOPED_TRACE("a first picture that arrived late is no reference: the earliest arrival is");
        RecordingClock clock;
        EXPECT_EQ(clock.place(Kind::video, 0, 1000.2), 1000.2);
        EXPECT_LT(worstDistance(
                      clock, 1 / 30.0, 10, [](double s) { return s + 1000; }, truth),
            0.2 + 1e-9);
        EXPECT_NEAR(clock.place(Kind::video, 10, 1010.01), 1010, 1e-9);
    }
    {
        SCOPED_TRACE("a network stall of 2 s, then a burst: the late pictures keep their times");
        RecordingClock clock;
        const auto arrival = [](double s) { return s < 3 || s > 5.5 ? s + 1000 : std::max(s + 1000, 1005.0); };
        EXPECT_LT(worstDistance(clock, 0, 12, arrival, truth), 1e-9);
    }
    {
        SCOPED_TRACE("a source clock 500 ppm slow: the offset follows, a few milliseconds each window");
        RecordingClock clock;
        const auto arrival = [](double s) { return s * 1.0005 + 1000; };
        const auto real = [](double s) { return s * 1.0005 + 1000; };
        EXPECT_LT(worstDistance(clock, 0, 600, arrival, real), 1 / 30.0);
    }
    {
        SCOPED_TRACE("a source clock that stopped for 3 s and went on: the offset jumps after a window");
        RecordingClock clock;
        worstDistance(
            clock, 0, 10, [](double s) { return s + 1000; }, truth);
        const auto arrival = [](double s) { return s + 1003; };
        worstDistance(clock, 10, 10 + RecordingClock::window + 0.1, arrival, arrival);
        EXPECT_LT(worstDistance(clock, 16, 20, arrival, arrival), 1e-9);
    }
}

// A source back after 10 s away. A network camera puts its new run after the gap itself, from when its connection
// was asked for, and its stream began a moment later: the run keeps its times, without a step five seconds in or a
// creep of the offset window by window. A source whose clock stopped while it was away still jumps to its arrivals.
TEST(RecordingClockTest, aRunAfterAnAbsenceKeepsTheTimesItsSourceGaveIt)
{
    const struct {
        const char* what;
        double resumedSource; // source seconds of the run's first picture, which arrives at 1020 + early
        double early; // how much earlier than its arrivals the run's times sit
        bool keepsItsTimes;
    } cases[] = {
        { "times 1.2 s early", 20, 1.2, true },
        { "times 0.5 s early", 20, 0.5, true },
        { "a clock that stopped while away", 10, 10, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RecordingClock clock;
        worstDistance(
            clock, 0, 10, [](double s) { return s + 1000; }, [](double s) { return s + 1000; });
        const auto arrival = [&](double s) { return s - row.resumedSource + 1020 + row.early; };
        const auto kept = [&](double s) { return s + 1000; };
        const double until = row.resumedSource + 25;
        if (row.keepsItsTimes) {
            EXPECT_LT(worstDistance(clock, row.resumedSource, until, arrival, kept), 1e-9);
        } else {
            worstDistance(clock, row.resumedSource, row.resumedSource + RecordingClock::window + 0.1, arrival, arrival);
            EXPECT_LT(worstDistance(clock, row.resumedSource + 6, until, arrival, arrival), 1e-9);
        }
    }
}

// Sound on the pictures' clock shares their mapping; sound on a clock of its own keeps its own.
TEST(RecordingClockTest, soundSharesThePicturesClockOnlyWhenItIsTheirs)
{
    const struct {
        const char* what;
        double soundSource; // of the sound that arrives at 1000.5
        bool shares;
        double placed;
    } cases[] = {
        { "the same clock, the sound 20 ms later on its way", 0.48, true, 1000.48 },
        { "a clock 40 s apart", 40.48, false, 1000.5 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RecordingClock clock;
        clock.place(Kind::video, 0, 1000);
        clock.place(Kind::video, 0.5, 1000.5);
        EXPECT_NEAR(clock.place(Kind::audio, row.soundSource, 1000.5), row.placed, 1e-9);
        EXPECT_EQ(clock.soundSharesPictureClock(), row.shares);
    }
}

// A camera back after 10 s away whose sound now arrives 50 ms sooner against its pictures than before (its blocks
// fall otherwise on the stream): the sound keeps the place the pictures' mapping gives it, and the pictures stay
// where their arrivals put them; a sound block far ahead (another clock after all) still moves the mapping.
TEST(RecordingClockTest, soundAheadOfItsPlaceAfterAnAbsenceLeavesThePicturesWhereTheyAre)
{
    RecordingClock clock;
    for (int picture = 0; picture < 90; ++picture) {
        clock.place(Kind::video, picture / 30.0, 1000.05 + picture / 30.0);
        clock.place(Kind::audio, picture / 30.0, 1000.05 + picture / 30.0);
    }
    for (int picture = 0; picture < 90; ++picture) {
        const double source = 13 + picture / 30.0;
        EXPECT_NEAR(clock.place(Kind::audio, source, source + 1000), source + 1000.05, 1e-9) << picture;
        EXPECT_NEAR(clock.place(Kind::video, source, source + 1000.05), source + 1000.05, 1e-9) << picture;
    }
    EXPECT_NEAR(clock.place(Kind::audio, 20, 1018), 1018, 1e-9);
}
