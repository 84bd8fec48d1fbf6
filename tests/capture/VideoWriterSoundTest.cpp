#include "tests/capture/VideoWriterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Stereo sound of 1,024 frames at 44.1 kHz from `seconds` of the source's clock: silent but for a click (5 ms of a
// loud square wave) at each whole second.
CaptureAudioSample clickBlock(double seconds)
{
    constexpr int frames = 1024;
    CaptureAudioSample block;
    block.time = MediaTime::fromSeconds(seconds, 44100);
    block.sampleRate = 44100;
    block.channels = 2;
    block.data = QByteArray(frames * 2 * 2, '\0');
    auto* samples = reinterpret_cast<std::int16_t*>(block.data.data());
    for (int i = 0; i < frames; ++i) {
        const double at = seconds + i / 44100.0;
        const double intoSecond = at - std::floor(at);
        if (intoSecond < 0.005)
            samples[2 * i] = samples[2 * i + 1] = std::int16_t((i / 11) % 2 ? 26000 : -26000);
    }
    return block;
}

// Where the file's sound starts: with the encoder's priming, before zero.
double soundStartTime(const QString& path)
{
    return stream(probe(path), QStringLiteral("audio")).value(QStringLiteral("start_time")).toString().toDouble();
}

// Where the decoded sound is loud first after `from` seconds; -1 nowhere.
double clickAfter(const std::vector<qint16>& sound, int rate, double from)
{
    for (auto index = std::size_t(std::max(0.0, from * rate)); index < sound.size(); ++index)
        if (std::abs(int(sound[index])) > 8000)
            return double(index) / rate;
    return -1;
}

// Each of `seconds` has its click in the file's sound within `tolerance` seconds.
void expectClicksAt(const QString& path, std::initializer_list<double> seconds, double tolerance)
{
    const double start = soundStartTime(path);
    const auto sound = decodedSound(path, 44100);
    for (const double second : seconds)
        EXPECT_NEAR(start + clickAfter(sound, 44100, second - 0.3 - start), second, tolerance) << second;
}

} // namespace

// Pictures and sound at real timings through a drop-out of the camera (its clock jumps by the time away, as the
// network reader's does) and a busy encoder that refuses sound: the sound becomes silence at its own time, and
// every click stays within 40 ms of its picture's second.
TEST(VideoWriterTest, soundStaysWithItsPicturesAcrossADropOutAndABusyEncoder)
{
    WriterFixture fixture;
    auto writer = fixture.makeWithSound(30.0);
    const std::unique_ptr<void, void (*)(void*)> release(
        writer.get(), [](void*) { AssetWriter::holdVideoEncodingForTesting(false); });
    // Sound arrives a block after its start, pictures as they are taken; the camera is away from 2 s to 5 s, and
    // the encoder is held from 5.2 s to 10.5 s (its sound queue, which goes before the pictures, fills in 4 s of it).
    struct Event {
        double arrival;
        bool video;
        double source;
    };
    std::vector<Event> events;
    const auto add = [&](double from, double to) {
        for (int frame = int(std::ceil(from * 30 - 1e-9)); frame < int(to * 30 - 1e-9); ++frame)
            events.push_back({ frame / 30.0, true, frame / 30.0 });
        for (double block = from; block < to; block += 1024 / 44100.0)
            events.push_back({ block + 1024 / 44100.0, false, block });
    };
    add(0, 2);
    add(5, 12);
    std::stable_sort(
        events.begin(), events.end(), [](const Event& a, const Event& b) { return a.arrival < b.arrival; });
    bool held = false;
    int soundRefused = 0;
    for (const auto& event : events) {
        fixture.clock = 100.0 + event.arrival;
        if (!held && event.arrival >= 5.2 && event.arrival < 10.5) {
            held = true;
            AssetWriter::holdVideoEncodingForTesting(true);
        } else if (held && event.arrival >= 10.5) {
            held = false;
            AssetWriter::holdVideoEncodingForTesting(false);
        }
        if (event.video) {
            if (held) {
                writer->appendVideoSample({ fixture.picture, MediaTime::fromSeconds(50 + event.source, 90000) });
                // The queue is stuck from the hold's first picture on, whatever sound went before it.
                ASSERT_TRUE(waitUntil([] { return AssetWriter::videoEncodingWaitsForTesting(); }));
            } else
                fixture.append(*writer, 50 + event.source);
        } else {
            if (!held) {
                ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
            }
            soundRefused += !writer->appendAudioSample(clickBlock(50 + event.source));
        }
    }
    EXPECT_GT(soundRefused, 0);
    writer->endAt(112.0);
    fixture.finish(*writer);
    ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();

    const auto video = packets(fixture.path, QStringLiteral("v:0"));
    ASSERT_FALSE(video.empty());
    // The camera's absence is held by the picture before, again as a key frame at 3 s and 4 s.
    std::vector<double> repeats;
    for (const Packet& packet : video)
        if (packet.time > 2.5 && packet.time < 4.9) {
            repeats.push_back(packet.time);
            EXPECT_TRUE(packet.key) << packet.time;
        }
    ASSERT_EQ(repeats.size(), 2u);
    EXPECT_NEAR(repeats[0], 3.0, 1e-3);
    EXPECT_NEAR(repeats[1], 4.0, 1e-3);
    const auto afterGap = std::find_if(video.begin(), video.end(), [](const Packet& p) { return p.time > 4.9; });
    ASSERT_NE(afterGap, video.end());
    EXPECT_NEAR(afterGap->time, 5.0, 1 / 30.0);
    EXPECT_TRUE(afterGap->key);
    // The decoded sound starts with the encoder's priming, before zero.
    const double start = soundStartTime(fixture.path);
    EXPECT_LE(start, 0.0);
    const auto sound = decodedSound(fixture.path, 44100);
    EXPECT_NEAR(start + double(sound.size()) / 44100, 12.0, 0.05);
    // The click at 10 s was refused with the sound around it: silence there.
    for (const double second : { 1.0, 5.0, 6.0, 7.0, 8.0, 11.0 }) {
        EXPECT_NEAR(start + clickAfter(sound, 44100, second - 0.3 - start), second, 0.01) << second;
    }
    EXPECT_GT(start + clickAfter(sound, 44100, 9.5 - start), 10.5);
    const QString log = fixture.log();
    EXPECT_TRUE(log.contains(QStringLiteral(": Wrote silence to keep the clock: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nSound refused by the busy encoder, written as silence: ")))
        << log.toStdString();
    const auto silence = QRegularExpression(QStringLiteral("\nSilence written: ([0-9.]+) s\n")).match(log);
    ASSERT_TRUE(silence.hasMatch()) << log.toStdString();
    // The drop-out's 3 s and the refused sound.
    EXPECT_GT(silence.captured(1).toDouble(), 3.5);
}

// A camera plugged back delivers the two seconds read while its connection opened at once, while the encoder is
// busy with a picture: the sound queue holds all of that sound, and its clicks are written, none as silence.
TEST(VideoWriterTest, aBurstOfTwoSecondsKeepsItsSound)
{
    WriterFixture fixture;
    auto writer = fixture.makeWithSound(30.0);
    const std::unique_ptr<void, void (*)(void*)> release(
        writer.get(), [](void*) { AssetWriter::holdVideoEncodingForTesting(false); });
    constexpr double block = 1024 / 44100.0;
    // Source seconds 0 to 1 live, 1 to 3 in one burst at 3 s, 3 to 4 live again.
    const auto deliver = [&](double from, double to, bool live) {
        double sound = from;
        for (int frame = int(std::ceil(from * 30 - 1e-9)); frame < int(to * 30 - 1e-9); ++frame) {
            const double at = frame / 30.0;
            if (live) {
                fixture.clock = 100.0 + at;
                fixture.append(*writer, 50 + at);
            } else {
                writer->appendVideoSample({ fixture.picture, MediaTime::fromSeconds(50 + at, 90000) });
                ASSERT_TRUE(waitUntil([] { return AssetWriter::videoEncodingWaitsForTesting(); }));
            }
            for (; sound < std::min(at + 1 / 30.0, to); sound += block) {
                if (live) {
                    fixture.clock = 100.0 + sound + block;
                    ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
                }
                EXPECT_TRUE(writer->appendAudioSample(clickBlock(50 + sound))) << "sound at " << sound;
            }
        }
    };
    deliver(0, 1, true);
    fixture.clock = 103.0;
    AssetWriter::holdVideoEncodingForTesting(true);
    deliver(1, 3, false);
    AssetWriter::holdVideoEncodingForTesting(false);
    deliver(3, 4, true);
    fixture.finish(*writer);
    ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();
    expectClicksAt(fixture.path, { 1.0, 2.0, 3.0 }, 0.01);
    EXPECT_FALSE(fixture.log().contains(QStringLiteral("Sound refused by the busy encoder"))) << fixture.log().toStdString();
}

// A picture and the sound taken with it stay together wherever the pictures fall on the frame rate's slots: the
// first picture reached the writer 12 ms late, so that the later ones lie 12 ms before their slots, and the
// sound moves with them. Each second's click sounds at its second's picture, the first sound at its own time.
TEST(VideoWriterTest, soundMovesWithThePicturesSlots)
{
    WriterFixture fixture;
    auto writer = fixture.makeWithSound(30.0);
    struct Event {
        double arrival;
        bool video;
        double source;
    };
    std::vector<Event> events;
    for (int frame = 0; frame < 120; ++frame)
        events.push_back({ frame / 30.0 + (frame == 0 ? 0.012 : 0), true, frame / 30.0 });
    for (double block = 0.1; block < 4; block += 1024 / 44100.0)
        events.push_back({ block + 1024 / 44100.0, false, block });
    std::stable_sort(
        events.begin(), events.end(), [](const Event& a, const Event& b) { return a.arrival < b.arrival; });
    for (const auto& event : events) {
        fixture.clock = 100.0 + event.arrival;
        if (event.video) {
            fixture.append(*writer, 50 + event.source);
        } else {
            ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
            writer->appendAudioSample(clickBlock(50 + event.source));
        }
    }
    fixture.finish(*writer);
    ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();
    expectClicksAt(fixture.path, { 1.0, 2.0, 3.0 }, 0.004);
}

// At the stop the pictures are held to it and the sound runs to it as silence: both end at the stop, within a
// picture. Sound still on its way (half a second of it, as a network camera's blocks come), and a camera away for
// the last 3 s, which leaves its last picture held through the absence with a key frame at each second of it.
TEST(VideoWriterTest, soundAndPicturesEndTogetherAtTheStop)
{
    struct Case {
        const char* name;
        double picturesTo;
        double soundTo;
        double stop;
    };
    for (const Case& test : {
             Case { "sound still on its way", 3.0, 2.5, 3.0 },
             Case { "a camera away for the last 3 s", 2.0, 2.0, 5.0 },
         }) {
        SCOPED_TRACE(test.name);
        WriterFixture fixture;
        auto writer = fixture.makeWithSound(30.0);
        // The sound taken with each picture comes with it.
        double block = 0;
        for (int frame = 0; frame < int(std::lround(test.picturesTo * 30)); ++frame) {
            fixture.clock = 100.0 + frame / 30.0;
            fixture.append(*writer, 50 + frame / 30.0);
            for (; block < std::min(test.soundTo, (frame + 1) / 30.0); block += 1024 / 44100.0) {
                ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
                writer->appendAudioSample(clickBlock(50 + block));
            }
        }
        fixture.clock = 100.0 + test.stop;
        writer->endAt(100.0 + test.stop);
        fixture.finish(*writer);
        ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();
        const auto video = packets(fixture.path, QStringLiteral("v:0"));
        ASSERT_FALSE(video.empty());
        const double picturesEnd = video.back().time + 1 / 30.0;
        EXPECT_NEAR(picturesEnd, test.stop, 1 / 30.0) << fixture.log().toStdString();
        for (double second = 1; second < test.stop - 1e-6; ++second)
            EXPECT_TRUE(std::any_of(video.begin(), video.end(),
                [&](const Packet& packet) { return packet.key && std::abs(packet.time - second) < 1e-3; }))
                << "no key frame at " << second;
        const double start = soundStartTime(fixture.path);
        const auto sound = decodedSound(fixture.path, 44100);
        EXPECT_NEAR(start + double(sound.size()) / 44100, picturesEnd, 1 / 30.0);
        // The clicks heard before the absence, silence through it.
        expectClicksAt(fixture.path, { 1.0 }, 1 / 30.0);
        if (test.soundTo < test.stop - 1) {
            EXPECT_LT(clickAfter(sound, 44100, test.soundTo + 0.1 - start), 0.0);
        }
    }
}

// A microphone lost while its last sound still waits behind a picture the encoder is busy with: that sound is
// written before the sound ends, and the file completes with its pictures going on.
TEST(VideoWriterTest, soundWaitingAtAMicrophonesLossIsWrittenBeforeItEnds)
{
    WriterFixture fixture;
    auto writer = fixture.makeWithSound(30.0);
    const std::unique_ptr<void, void (*)(void*)> release(
        writer.get(), [](void*) { AssetWriter::holdVideoEncodingForTesting(false); });
    const auto take = [&](double from, double to) {
        for (int frame = int(std::lround(from * 30)); frame < int(std::lround(to * 30)); ++frame) {
            fixture.clock = 100.0 + frame / 30.0;
            fixture.append(*writer, 50 + frame / 30.0);
        }
    };
    const auto hear = [&](double from, double to) {
        for (double block = from; block < to; block += 1024 / 44100.0) {
            ASSERT_TRUE(waitUntil([&] { return writer->isReadyForMoreMediaData(false); }));
            fixture.clock = 100.0 + block + 1024 / 44100.0;
            writer->appendAudioSample(clickBlock(50 + block));
        }
    };
    take(0, 1);
    hear(0, 1);
    AssetWriter::holdVideoEncodingForTesting(true);
    take(1, 1 + 1 / 30.0);
    ASSERT_TRUE(waitUntil([] { return AssetWriter::videoEncodingWaitsForTesting(); }));
    hear(1, 2);
    writer->markAudioFinished();
    AssetWriter::holdVideoEncodingForTesting(false);
    take(1 + 1 / 30.0, 4);
    writer->endAt(104.0);
    fixture.finish(*writer);
    ASSERT_TRUE(writer->didComplete()) << fixture.log().toStdString();
    const auto sound = decodedSound(fixture.path, 44100);
    EXPECT_NEAR(soundStartTime(fixture.path) + double(sound.size()) / 44100, 2.0, 0.05);
    const auto video = packets(fixture.path, QStringLiteral("v:0"));
    ASSERT_FALSE(video.empty());
    EXPECT_NEAR(video.back().time + 1 / 30.0, 4.0, 1 / 30.0);
}
