#include "capture/IPCaptureTiming.h"
#include "capture/IPCaptureError.h"
#include "capture/IPCaptureSoundLayout.h"
#include "capture/RecordingTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

TEST(IPCaptureTimingTest, picturesBehindTheLastAreDroppedOrStartAnew)
{
    using Verdict = IPCaptureTiming::Verdict;
    const struct {
        std::int64_t pts;
        Verdict verdict;
    } steps[] = {
        { 1000, Verdict::accept },
        { 995, Verdict::drop }, // 5 behind
        { 1000, Verdict::accept }, // the same time
        { 899, Verdict::acceptAsNewStart }, // 101 behind: the new reference
        { 900, Verdict::accept },
        { 800, Verdict::drop }, // exactly 100 behind
        { -1, Verdict::acceptAsNewStart }, // far behind
        { -1, Verdict::drop }, // negative: no time
        { std::numeric_limits<std::int64_t>::min(), Verdict::acceptAsNewStart },
        { std::numeric_limits<std::int64_t>::max(), Verdict::accept },
    };
    IPCaptureTiming timing;
    for (const auto& step : steps)
        EXPECT_EQ(timing.check(step.pts), step.verdict) << step.pts;
    timing.resetPts();
    EXPECT_EQ(timing.check(0), Verdict::accept);
}

TEST(IPCaptureTimingTest, theRateUsedAlwaysTimesPictures)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double detected;
        std::optional<double> manual;
        double rate;
        bool ask;
    } cases[] = {
        { nan, std::nullopt, 25.0, false }, // 0/0 announced
        { 29.97, std::nullopt, 29.97, false },
        { 25, 30.0, 30, true },
        { 30, 25.0, 25, false },
        { nan, 50.0, 50, false },
        { inf, std::nullopt, 25.0, false },
        { 0.5, std::nullopt, 25.0, false },
        { 1e12, std::nullopt, 25.0, false },
        { 25, nan, 25.0, false },
    };
    for (const auto& row : cases) {
        const auto choice = IPCaptureTiming::chooseFrameRate(row.detected, row.manual);
        EXPECT_EQ(choice.rate, row.rate) << row.detected;
        EXPECT_EQ(choice.askUser, row.ask) << row.detected;
    }
    EXPECT_NEAR(IPCaptureTiming::pictureDuration(29.97).seconds(), 1 / 29.97, 1e-5);
}

// A camera's clock over its connections: each goes on after the time the camera was away, whatever its stream's
// times; a jump back or far ahead within one goes on the same way, and a stream without times keeps the host's.
TEST(IPCaptureTimingTest, theSourceClockGoesOnAcrossConnectionsAndJumps)
{
    const double none = std::nan("");
    const struct {
        const char* what;
        bool newConnection;
        double connectedAt; // NaN: not told
        double stream; // NaN: none
        double host;
        double expected;
    } steps[] = {
        { "first", false, none, 50.0, 1000.0, 0.0 },
        { "next picture", false, none, 50.04, 1000.04, 0.04 },
        { "a stall keeps the stream's times", false, none, 50.08, 1002.0, 0.08 },
        { "21 s away, the stream at zero again", true, none, 0.0, 1023.0, 21.08 },
        { "on", false, none, 0.5, 1023.5, 21.58 },
        { "a step back of 5 s", false, none, -4.5, 1023.54, 21.62 },
        { "a jump an hour ahead", false, none, 3595.5, 1023.58, 21.66 },
        { "no time: the host's", true, none, none, 1024.58, 22.66 },
        // Connected at 1030 (5.42 s away), the first pictures read while the connection opened arrive a second late.
        { "a connection's first pictures, late", true, 1030.0, 7.0, 1031.0, 28.08 },
        { "the next, in time", false, none, 8.0, 1031.01, 29.08 },
        // Connected at 1040 (8.99 s away), a camera that only began to send 1.2 s later. After a second of that the
        // run moves so that its pictures arrive as far after their times as the run's before did (1001.92 s).
        { "a plugged-back camera's first picture", true, 1040.0, 0.0, 1041.2, 38.07 },
        { "its next, as late", false, none, 0.5, 1041.7, 38.57 },
        { "a second on: moved by its lateness", false, none, 1.0, 1042.2, 40.28 },
        { "and on from there", false, none, 1.5, 1042.7, 40.78 },
    };
    IPCaptureSourceClock clock;
    for (const auto& step : steps) {
        if (step.newConnection)
            clock.startAnew(std::isnan(step.connectedAt) ? std::nullopt : std::optional(step.connectedAt));
        const MediaTime stream = std::isnan(step.stream) ? MediaTime() : MediaTime::fromSeconds(step.stream, 90000);
        EXPECT_NEAR(clock.place(stream, step.host).seconds(), step.expected, 1e-4) << step.what;
    }
}

// A stream that sends its sound 1.2 s ahead of its pictures keeps one clock through a freeze of its sender: the
// pictures after it step back from the sound before them, not from the pictures, and their times go on.
TEST(IPCaptureTimingTest, soundAheadOfItsPicturesIsNoStepBack)
{
    using Kind = IPCaptureSourceClock::Kind;
    IPCaptureSourceClock clock;
    const auto at = [&](double stream, double host, Kind kind) {
        return clock.place(MediaTime::fromSeconds(stream, 90000), host, kind).seconds();
    };
    EXPECT_NEAR(at(10.0, 100.0, Kind::video), 0.0, 1e-4);
    EXPECT_NEAR(at(11.2, 100.0, Kind::audio), 1.2, 1e-4);
    EXPECT_NEAR(at(10.04, 100.04, Kind::video), 0.04, 1e-4);
    EXPECT_NEAR(at(11.24, 100.04, Kind::audio), 1.24, 1e-4);
    // Frozen 2 s; the pictures and sound then go on where they were.
    EXPECT_NEAR(at(10.08, 102.04, Kind::video), 0.08, 1e-4);
    EXPECT_NEAR(at(11.28, 102.05, Kind::audio), 1.28, 1e-4);
    // A real step back (the camera's clock started again) still starts anew: after the last time of either kind
    // and the 0.05 s that passed.
    EXPECT_NEAR(at(0.0, 102.1, Kind::video), 1.33, 1e-4);
}

TEST(IPCaptureTimingTest, errorsKeepTheirCodesAndTexts)
{
    EXPECT_EQ(int(IPCaptureError::unableToOpenURL), 0);
    EXPECT_EQ(int(IPCaptureError::errorOpeningCodec), 6);
    EXPECT_EQ(localizedDescription(IPCaptureError::codecNotFound), QStringLiteral("Codec not found"));
    EXPECT_EQ(localizedDescription(IPCaptureError::issueRetrievingContext),
        QStringLiteral("An allocated pointer was not available"));
}

// A connection's pictures without times: its first (decoded before its packets carried times) is held and takes
// the time one picture before the next; one after a timed picture takes the time one picture after it; a stream
// without any times is timed by the host clock (an invalid time), with only its first picture held once.
TEST(IPCaptureTimingTest, picturesWithoutATimeAreTimedByTheirNeighbours)
{
    const double none = std::nan("");
    const MediaTime picture = MediaTime::fromSeconds(0.04, 90000);
    const struct {
        const char* what;
        bool newConnection;
        double time; // NaN: none
        bool hold;
        double held; // the held picture's time, NaN: none released; -1: released without a time
        double answered; // NaN: without a time
    } steps[] = {
        { "a connection's first, without a time", true, none, true, none, none },
        { "the next tells it", false, 1.0, false, 0.96, 1.0 },
        { "one without after a timed one", false, none, false, none, 1.04 },
        { "timed again", false, 1.08, false, none, 1.08 },
        { "a stream without times: the first is held", true, none, true, none, none },
        { "the second releases it, both by the host clock", false, none, false, -1, none },
        { "and the rest go straight on", false, none, false, none, none },
    };
    IPCapturePictureTimes times;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.newConnection)
            times.startAnew();
        const auto answer
            = times.next(std::isnan(step.time) ? MediaTime() : MediaTime::fromSeconds(step.time, 90000), picture);
        EXPECT_EQ(answer.holdThis, step.hold);
        EXPECT_EQ(answer.releaseHeld, !std::isnan(step.held));
        if (step.held >= 0)
            EXPECT_NEAR(answer.heldTime.seconds(), step.held, 1e-4);
        else if (step.held == -1) {
            EXPECT_FALSE(answer.heldTime.isNumeric());
        }
        if (std::isnan(step.answered))
            EXPECT_FALSE(answer.time.isNumeric());
        else
            EXPECT_NEAR(answer.time.seconds(), step.answered, 1e-4);
    }
}

// A plugged-back camera that began to send 1.5 s after its connection was asked for, its sound 80 ms ahead of its
// pictures or behind them: after the first second its times move by that lateness, the whole run (what was placed
// while it was judged is moved by the reader's hold), so each moment's sound and picture take the same offset,
// whichever kind comes first, and the run has no step. Its pictures then arrive as soon after their times as the
// first connection's did (at once), however soon the camera began to send.
TEST(IPCaptureTimingTest, aSettledMoveKeepsEachMomentsSoundWithItsPicture)
{
    using Kind = IPCaptureSourceClock::Kind;
    const struct {
        const char* what;
        double soundLead; // seconds the sound arrives ahead of the pictures of its moment
        double late; // seconds after the open that the camera's first moment arrives
    } cases[] = {
        { "sound 80 ms ahead", 0.08, 1.5 },
        { "sound 80 ms behind", -0.08, 1.5 },
        { "a server starting its stream", 0.08, 0.5 },
        { "on time", -0.08, 0.02 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        IPCaptureSourceClock clock;
        // Away for 20 s: the new connection's first picture lies far ahead of the last one, and must not be
        // taken for a jump of the stream's clock after the sound that came before it.
        clock.place(MediaTime::fromSeconds(100.0, 90000), 0.0);
        const double connectedAt = 20.0;
        clock.startAnew(connectedAt);
        // Every 20 ms of the stream a picture and a sound block, in the order of their arrival.
        struct Arrival {
            double host;
            double stream;
            Kind kind;
        };
        std::vector<Arrival> arrivals;
        for (int moment = 0; moment < 150; ++moment) {
            const double stream = 0.02 * moment;
            const double pictureAt = connectedAt + row.late + stream + std::max(row.soundLead, 0.0);
            arrivals.push_back({ pictureAt, stream, Kind::video });
            arrivals.push_back({ pictureAt - row.soundLead, stream, Kind::audio });
        }
        std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) { return a.host < b.host; });
        std::map<std::pair<int, int>, double> offsets; // (moment, kind) → placed − stream
        std::vector<std::pair<int, int>> held;
        for (const auto& arrival : arrivals) {
            const double placed = clock.place(MediaTime::fromSeconds(arrival.stream, 90000), arrival.host, arrival.kind).seconds();
            const std::pair<int, int> key { int(std::lround(arrival.stream / 0.02)), int(arrival.kind) };
            offsets[key] = placed - arrival.stream;
            if (clock.settling()) {
                held.push_back(key);
            } else {
                for (const auto& waiting : std::exchange(held, {}))
                    offsets[waiting] += clock.settledMove().seconds();
            }
        }
        EXPECT_TRUE(held.empty());
        // Placed after the 20 s away (the first connection started at zero), then moved by the pictures' lateness.
        const double move = row.late + std::max(row.soundLead, 0.0);
        for (int moment = 0; moment < 150; ++moment) {
            EXPECT_NEAR(offsets.at({ moment, int(Kind::audio) }), 20 + move, 0.005) << "moment " << moment;
            EXPECT_NEAR(offsets.at({ moment, int(Kind::video) }), 20 + move, 0.005) << "moment " << moment;
        }
    }
}

// A plugged-back camera whose stream began 1.2 s after its connection was asked for, and whose 2 s read while the
// connection opened a loaded machine decodes at twice the real rate, catching up only 2 s later: the lateness is
// judged once it stops falling, so the run moves by the camera's 1.2 s, not by a burst's lateness (which would
// place the live pictures after their arrival, to be taken back over the burst).
TEST(IPCaptureTimingTest, aSlowlyDecodedBurstIsJudgedOnceItIsOver)
{
    IPCaptureSourceClock clock;
    clock.place(MediaTime::fromSeconds(100.0, 90000), 0.0);
    clock.startAnew(20.0);
    const auto arrival = [](double stream) { return std::max(23.2 + stream / 2, 21.2 + stream + 0.02); };
    std::vector<double> held;
    std::vector<double> offsets;
    for (int picture = 0; picture < 300; ++picture) {
        const double stream = picture / 30.0;
        const double placed = clock.place(MediaTime::fromSeconds(stream, 90000), arrival(stream)).seconds();
        if (clock.settling()) {
            held.push_back(placed - stream);
            continue;
        }
        for (const double waiting : std::exchange(held, {}))
            offsets.push_back(waiting + clock.settledMove().seconds());
        offsets.push_back(placed - stream);
    }
    ASSERT_EQ(offsets.size(), 300u);
    EXPECT_NEAR(clock.settledMove().seconds(), 1.22, 0.02);
    for (const double offset : offsets)
        EXPECT_NEAR(offset, 21.22, 0.02);
}

// A live camera stopped for 5 s and started again, three times, on each protocol's start-up: its stream begins
// some time after the connection is asked for (a listener's handshake, an RTSP session's set-up), and the
// pictures read while the connection opens arrive in one burst. However long that takes, every run's pictures
// sit where the first run's did against the camera's own clock, within one picture, and end there within a few
// milliseconds. An HTTP camera's pictures mostly arrive 20 to 40 ms after the best its network allows, at the
// best only now and then: the second a run is judged by may hold none of those, which moves the run too far, and
// judged each time against the run before it would creep a little later at every drop-out; the run's first
// arrival at the best moves it back.
TEST(IPCaptureTimingTest, everyRunAfterAReconnectionKeepsTheFirstRunsOffset)
{
    const struct {
        const char* what;
        double startUp; // seconds from the connection asked for to the camera's first picture
        double burst; // seconds of pictures read while the connection opens
        double latency; // transport and decoding, at best
        bool rarelyAtBest; // 20 to 40 ms later but once in 97 pictures, past each run's first two seconds
    } protocols[] = {
        { "SRT", 0.3, 0.2, 0.03, false },
        { "RTMP", 0.25, 0.5, 0.05, false },
        { "RTSP", 0.8, 1.0, 0.02, false },
        { "HTTP", 0.2, 0.4, 0.04, true },
        { "a slow server", 1.5, 2.0, 0.06, false },
    };
    constexpr double rate = 30;
    for (const auto& row : protocols) {
        SCOPED_TRACE(row.what);
        IPCaptureSourceClock clock;
        std::vector<std::vector<double>> runs; // placed − camera time, per picture of each run
        std::vector<double> held;
        double cameraStart = 1000; // the camera's clock (host seconds) when its run begins
        for (int run = 0; run < 4; ++run) {
            runs.emplace_back();
            const double connectedAt = cameraStart - row.startUp;
            if (run > 0)
                clock.startAnew(connectedAt);
            // Each run of the camera's stream starts its times at 2 s (a new sender), its pictures 10 s long.
            for (int picture = 0; picture < int(10 * rate); ++picture) {
                const double camera = cameraStart + picture / rate;
                // A burst's pictures all arrive as it ends; then each a few ms after the best, as a network goes.
                double jitter = 0.004 * ((picture * 7) % 5);
                if (row.rarelyAtBest)
                    jitter = (picture + 31 * run) % 97 == 70 ? 0 : 0.02 + 0.005 * ((picture * 7) % 5);
                const double arrival = std::max(camera, cameraStart + row.burst) + row.latency + jitter;
                const double placed = clock.place(MediaTime::fromSeconds(2 + picture / rate, 90000), arrival).seconds();
                if (clock.settling()) {
                    held.push_back(placed - camera);
                    continue;
                }
                for (const double waiting : std::exchange(held, {}))
                    runs.back().push_back(waiting + clock.settledMove().seconds());
                runs.back().push_back(placed - camera);
            }
            ASSERT_TRUE(held.empty());
            // Away for 5 s, then the camera's server takes its time again.
            cameraStart += 10 + 5 + row.startUp;
        }
        // The first run's offset is the camera clock's start on the source clock.
        const double first = runs.front().front();
        for (std::size_t run = 0; run < runs.size(); ++run) {
            for (const double offset : runs[run])
                ASSERT_NEAR(offset, first, 1 / rate) << "run " << run;
            EXPECT_NEAR(runs[run].back(), first, 0.003) << "run " << run;
        }
    }
}

// A camera back while the machine is too busy to decode its pictures as fast as they come (20 of its 30 a second):
// the burst read while the connection opened and the pictures after it arrive ever later, and the run is judged
// by them, too late. Once the machine keeps up again its pictures arrive as soon after their times as the first
// run's did, and the run moves back: within one picture of the first run's offset within 2 s of the machine keeping
// up, to its end.
TEST(IPCaptureTimingTest, aRunJudgedWhileTheMachineWasBusyMovesBackOnceItKeepsUp)
{
    constexpr double rate = 30;
    IPCaptureSourceClock clock;
    struct Placed {
        double arrival;
        double offset;
    };
    std::vector<Placed> placed;
    std::vector<Placed> held;
    const auto place = [&](double stream, double camera, double arrival) {
        const double time = clock.place(MediaTime::fromSeconds(stream, 90000), arrival).seconds();
        if (clock.settling()) {
            held.push_back({ arrival, time - camera });
            return;
        }
        for (Placed& waiting : std::exchange(held, {}))
            placed.push_back({ waiting.arrival, waiting.offset + clock.settledMove().seconds() });
        placed.push_back({ arrival, time - camera });
    };
    for (int picture = 0; picture < int(10 * rate); ++picture)
        place(picture / rate, 1000 + picture / rate, 1000 + picture / rate + 0.03);
    const double first = placed.front().offset;
    // Away for 5 s; asked for again at 1015, the camera's stream begins 0.3 s later, a second of it read at once.
    clock.startAnew(1015);
    const double cameraStart = 1015.3;
    const double keepsUp = 1025;
    double decoded = cameraStart + 1.0;
    for (int picture = 0; picture < int(20 * rate); ++picture) {
        const double camera = cameraStart + picture / rate;
        decoded = std::max(decoded + (decoded < keepsUp ? 0.05 : 0.002), camera + 0.03);
        place(7 + picture / rate, camera, decoded);
    }
    ASSERT_TRUE(held.empty());
    int judged = 0;
    for (const Placed& each : placed) {
        if (each.arrival < keepsUp + 2)
            continue;
        ++judged;
        ASSERT_NEAR(each.offset, first, 1 / rate) << "arrived at " << each.arrival;
    }
    EXPECT_GT(judged, int(5 * rate));
}

// The same return with the camera's sound beside its pictures, decoded as late as they are. The sound keeps its
// place while the pictures move back and follows them in one step once they hold still: the sound that step would
// lay over what was handed on already is left out in one piece no longer than the move back, no sound starts
// before the one before it has ended, and at the end sound and pictures are in step within what a recording allows.
TEST(IPCaptureTimingTest, theSoundFollowsAMoveBackInOnePieceAndEndsInStepWithThePictures)
{
    constexpr double rate = 30;
    constexpr int soundRate = 44100;
    constexpr std::int64_t blockFrames = 1024;
    IPCaptureSourceClock clock;
    IPCaptureSoundLayout layout(soundRate, blockFrames / 4);
    struct Sound {
        double start; // on the source clock
        double camera; // the camera's time of its first frame kept
        std::int64_t frames;
    };
    std::vector<Sound> sounds;
    std::vector<Sound> heldSounds;
    std::vector<double> pictureOffsets;
    std::vector<double> heldPictures;
    std::vector<double> pieces;
    std::int64_t leftOut = 0;
    double judgedMove = 0;
    const auto release = [&] {
        const double move = clock.settledMove().seconds();
        if (!heldPictures.empty() || !heldSounds.empty())
            judgedMove = move;
        for (const double offset : std::exchange(heldPictures, {}))
            pictureOffsets.push_back(offset + move);
        for (Sound& sound : std::exchange(heldSounds, {}))
            sounds.push_back({ sound.start + move, sound.camera, sound.frames });
    };
    const auto picture = [&](double stream, double camera, double arrival) {
        const double time = clock.place(MediaTime::fromSeconds(stream, 90000), arrival).seconds();
        if (clock.settling()) {
            heldPictures.push_back(time - camera);
            return;
        }
        release();
        pictureOffsets.push_back(time - camera);
    };
    const auto sound = [&](double stream, double camera, double arrival) {
        const MediaTime placed = clock.place(
            MediaTime::fromSeconds(stream, soundRate), arrival, IPCaptureSourceClock::Kind::audio);
        const auto placement = layout.place(placed, blockFrames);
        leftOut += placement.leftOut;
        if (placement.pieceSeconds)
            pieces.push_back(*placement.pieceSeconds);
        if (placement.leftOut == blockFrames)
            return;
        const Sound kept { placement.start.seconds(), camera + double(placement.leftOut) / soundRate,
            blockFrames - placement.leftOut };
        if (clock.settling()) {
            heldSounds.push_back(kept);
            return;
        }
        release();
        sounds.push_back(kept);
    };
    // Each picture, then the sound blocks that begin before the next one, all arriving as the picture does.
    std::int64_t block = 0;
    const auto run = [&](double streamStart, double cameraStart, int count, const auto& arrival) {
        block = 0;
        for (int index = 0; index < count; ++index) {
            const double at = arrival(index);
            picture(streamStart + index / rate, cameraStart + index / rate, at);
            for (; double(block * blockFrames) / soundRate < (index + 1) / rate; ++block) {
                const double offset = double(block * blockFrames) / soundRate;
                sound(streamStart + offset, cameraStart + offset, at);
            }
        }
    };
    run(0, 1000, int(10 * rate), [](int index) { return 1000 + index / rate + 0.03; });
    const double first = pictureOffsets.front();
    clock.startAnew(1015);
    layout.startAnew();
    const std::size_t firstRunSounds = sounds.size();
    const double cameraStart = 1015.3;
    const double keepsUp = 1025;
    double decoded = cameraStart + 1.0;
    run(7, cameraStart, int(20 * rate), [&](int index) {
        decoded = std::max(decoded + (decoded < keepsUp ? 0.05 : 0.002), cameraStart + index / rate + 0.03);
        return decoded;
    });
    ASSERT_TRUE(heldPictures.empty() && heldSounds.empty());
    EXPECT_NEAR(pictureOffsets.back(), first, 1 / rate);

    const double movedBack = judgedMove - clock.settledMove().seconds();
    EXPECT_GT(movedBack, 0.5) << "the run moved back";
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces.front(), double(leftOut) / soundRate, 1e-6);
    EXPECT_LE(pieces.front(), movedBack + 1e-6);
    EXPECT_NEAR(sounds.back().start - sounds.back().camera, pictureOffsets.back(), RecordingTimeline::soundTolerance);
    for (std::size_t index = firstRunSounds + 1; index < sounds.size(); ++index) {
        const Sound& before = sounds[index - 1];
        ASSERT_GE(sounds[index].start, before.start + double(before.frames) / soundRate - 1e-6) << "sound " << index;
    }
}
