#include "capture/CameraEngineDelegate.h"
#include "capture/RecordingLife.h"

#include <gtest/gtest.h>

namespace {

using Phase = RecordingLife::Phase;

struct NullWriter final : CameraEngineRecordingWriter {
    bool appendVideoSample(const CaptureVideoSample&) override { return true; }
    bool appendAudioSample(const CaptureAudioSample&) override { return true; }
};

} // namespace

// One recording from its arming to its file's end, and what each phase lets through.
TEST(RecordingLifeTest, aRecordingGoesFromArmingToIdleAndEachPhaseDecidesItsSamples)
{
    const RecordingLife idle;
    EXPECT_FALSE(idle.takesSamples());
    const auto armed = idle.armed(QStringLiteral("/p/videos/capture-1.mov"));
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->phase, Phase::arming);
    EXPECT_EQ(armed->generation, 1);
    EXPECT_TRUE(armed->takesSamples());
    EXPECT_TRUE(armed->needsWriter());
    EXPECT_FALSE(armed->writesPictures());
    EXPECT_FALSE(armed->armed(QStringLiteral("/p/videos/capture-2.mov"))) << "one recording at a time";

    auto writer = std::make_shared<NullWriter>();
    const auto recording = armed->withWriter(writer);
    EXPECT_EQ(recording.phase, Phase::recording);
    EXPECT_FALSE(recording.needsWriter());
    EXPECT_TRUE(recording.writesPictures());
    EXPECT_TRUE(recording.writesSound());
    ASSERT_TRUE(recording.askingClock(1));
    EXPECT_FALSE(recording.askingClock(1)->askingClock(1)) << "the clock is asked for once";
    EXPECT_FALSE(recording.askingClock(0)) << "not for an earlier recording";

    const auto stopping = recording.stopped();
    ASSERT_TRUE(stopping);
    EXPECT_FALSE(stopping->isCapturing());
    EXPECT_FALSE(stopping->stopped());
    // What arrived before the stop is still written, but no sound and no new writer.
    EXPECT_TRUE(stopping->takesSamples());
    EXPECT_TRUE(stopping->writesPictures());
    EXPECT_FALSE(stopping->writesSound());
    std::shared_ptr<CameraEngineRecordingWriter> taken;
    const auto finishing = stopping->withoutWriter(taken);
    EXPECT_EQ(taken, writer);
    EXPECT_FALSE(finishing.needsWriter());
    const auto over = finishing.finished(1);
    EXPECT_EQ(over.phase, Phase::idle);
    EXPECT_FALSE(over.file);
    EXPECT_FALSE(over.takesSamples());
}

// A recording armed while the last one still finishes: the old writer leaves with its stop's turn, the new
// recording then makes its own, and the old one's end leaves the new file alone.
TEST(RecordingLifeTest, aRecordingArmedWhileTheLastFinishesKeepsItsOwnFileAndWriter)
{
    auto writer = std::make_shared<NullWriter>();
    const auto first = RecordingLife().armed(QStringLiteral("a.mov"))->withWriter(writer).stopped();
    const auto second = first->armed(QStringLiteral("b.mov"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->phase, Phase::arming);
    EXPECT_EQ(second->generation, 2);
    EXPECT_FALSE(second->needsWriter()) << "not before the stop's turn took the old writer";
    std::shared_ptr<CameraEngineRecordingWriter> taken;
    const auto afterTurn = second->withoutWriter(taken);
    EXPECT_EQ(taken, writer);
    EXPECT_TRUE(afterTurn.needsWriter());
    const auto afterEnd = afterTurn.finished(1);
    EXPECT_EQ(afterEnd.phase, Phase::arming);
    EXPECT_EQ(afterEnd.file, QStringLiteral("b.mov"));
}

// A failed writer: nothing more written or made, once; the stop ends it and the next recording starts clean.
TEST(RecordingLifeTest, aFailedWriterStopsTheWritingUntilTheNextRecording)
{
    const auto armed = *RecordingLife().armed(QStringLiteral("a.mov"));
    for (const auto& life : { armed, armed.withWriter(std::make_shared<NullWriter>()) }) {
        const auto failed = life.failing();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->phase, Phase::failed);
        EXPECT_FALSE(failed->failing());
        EXPECT_TRUE(failed->isCapturing());
        EXPECT_FALSE(failed->takesSamples());
        EXPECT_FALSE(failed->needsWriter());
        EXPECT_FALSE(failed->writesPictures());
        EXPECT_FALSE(failed->armed(QStringLiteral("b.mov")));
        const auto stopped = failed->stopped();
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(stopped->writesPictures());
        std::shared_ptr<CameraEngineRecordingWriter> taken;
        const auto idle = stopped->withoutWriter(taken).finished(1);
        EXPECT_TRUE(idle.writeFailed);
        const auto next = idle.armed(QStringLiteral("b.mov"));
        ASSERT_TRUE(next);
        EXPECT_FALSE(next->writeFailed);
        EXPECT_TRUE(next->needsWriter());
    }
}
