#include "project/ProjectDocument.h"

#include "capture/CameraEngine.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts what the live output asks of an engine's recording writer.
class CountingWriter : public CameraEngineRecordingWriter {
public:
    int configured = 0;
    int finished = 0;
    bool appendVideoSample(const CaptureVideoSample&) override { return true; }
    bool appendAudioSample(const CaptureAudioSample&) override { return true; }
    void configureSegmentWriter(const LiveOutputPreset&) override { ++configured; }
    void finishSegmentWriter() override { ++finished; }
};

// A video pane that capture commands reach: it records what it was told.
class CapturingPane : public VideoPane {
public:
    bool inCaptureMode = false;
    int starts = 0;
    int stops = 0;
    int fullscreens = 0;
    bool wantsLiveOutput = true;
    bool liveStream = false;
    std::vector<std::shared_ptr<CameraEngine>> engines;

    void resumePlayback() override { }
    void pausePlayback() override { }
    void togglePlayPause() override { }
    void seekToSeconds(double) override { }
    void startRecording() override { }
    void stopRecording() override { }
    void reloadPlayerItemAsync() override { }
    Player* mainPlayer() const override { return nullptr; }
    bool captureMode() const override { return inCaptureMode; }
    void startCapture() override
    {
        ++starts;
        inCaptureMode = true;
    }
    void stopCapture(bool cleanup) override
    {
        EXPECT_FALSE(cleanup);
        ++stops;
        inCaptureMode = false;
    }
    void toggleFullscreen() override { ++fullscreens; }
    const std::vector<std::shared_ptr<CameraEngine>>& cameraEngines() const override { return engines; }
    bool shouldStartSegmentWriter() const override { return wantsLiveOutput; }
    void setHasLiveStream(bool live) override { liveStream = live; }
};

struct ProjectCaptureCommands : ::testing::Test {
    ProjectDocument document;
    CapturingPane pane;
    std::vector<std::shared_ptr<CountingWriter>> writers;

    void SetUp() override { document.setVideoPane(&pane); }
    void TearDown() override { document.setVideoPane(nullptr); }

    void addEngines(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto engine = CameraEngine::createFake(nullptr, nullptr);
            auto writer = std::make_shared<CountingWriter>();
            engine->setVideoWriter(writer);
            pane.engines.push_back(engine);
            writers.push_back(writer);
        }
    }
};

TEST_F(ProjectCaptureCommands, OutsideARecordingTheCommandEntersAndLeavesCaptureModeWithoutAQuestion)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    document.startCapture();
    EXPECT_EQ(pane.starts, 1);
    document.startCapture();
    EXPECT_EQ(pane.stops, 1);
    EXPECT_EQ(answerer.shown, 0);
    document.toggleFullscreen();
    EXPECT_EQ(pane.fullscreens, 1);
}

TEST_F(ProjectCaptureCommands, WhileRecordingTheCommandAsksAndOnlyYesStops)
{
    pane.inCaptureMode = true;
    document.mainVideo()->didStartRecording();
    for (const int answer : { 1, 0 }) { // "No", then "Yes"
        AlertAnswerer answerer([&](const QString& text, const QStringList& buttons) {
            EXPECT_EQ(buttons, QStringList({ "Yes", "No" })) << text.toStdString();
            return answer;
        });
        document.startCapture();
        ASSERT_TRUE(waitUntil([&] { return answerer.shown >= 1; }));
        // Every alert shown is named: one that is not the question says where it came from.
        EXPECT_EQ(answerer.texts, QStringList { "Are you sure you want to stop capturing?" })
            << answerer.texts.join(QStringLiteral(" | ")).toStdString();
        spinEventLoop(20);
        EXPECT_EQ(pane.stops, answer == 0 ? 1 : 0);
        EXPECT_EQ(pane.inCaptureMode, answer != 0);
    }
    EXPECT_EQ(pane.starts, 0);
}

TEST_F(ProjectCaptureCommands, TheRemoteServerStartsTheLiveFeedOfTheEnginesWithoutOne)
{
    addEngines(2);
    pane.engines[0]->startSegmentWriter.store(true);
    // Not recording: nothing changes.
    document.startLiveSegmentWriters();
    EXPECT_FALSE(pane.liveStream);
    EXPECT_FALSE(pane.engines[1]->startSegmentWriter.load());

    document.mainVideo()->didStartRecording();
    document.startLiveSegmentWriters();
    EXPECT_TRUE(pane.liveStream);
    EXPECT_EQ(writers[0]->configured, 0);
    EXPECT_EQ(writers[1]->configured, 1);
    EXPECT_TRUE(pane.engines[1]->startSegmentWriter.load());
}

TEST_F(ProjectCaptureCommands, WithoutLiveOutputAskedForTheRemoteServerStartsNoFeed)
{
    addEngines(1);
    pane.wantsLiveOutput = false;
    document.mainVideo()->didStartRecording();
    document.startLiveSegmentWriters();
    EXPECT_FALSE(pane.liveStream);
    EXPECT_EQ(writers[0]->configured, 0);
}

TEST_F(ProjectCaptureCommands, StoppingTheRemoteServerFinishesOnlyTheRunningFeedsAndKeepsTheLiveStreamFlag)
{
    addEngines(2);
    pane.engines[1]->startSegmentWriter.store(true);
    pane.liveStream = true;
    document.stopLiveSegmentWriters(); // not recording
    EXPECT_EQ(writers[1]->finished, 0);

    document.mainVideo()->didStartRecording();
    document.stopLiveSegmentWriters();
    EXPECT_EQ(writers[0]->finished, 0);
    EXPECT_EQ(writers[1]->finished, 1);
    EXPECT_FALSE(pane.engines[1]->startSegmentWriter.load());
    EXPECT_TRUE(pane.liveStream);
}

} // namespace

// A recording starts where the project's videos end: its project message tells the devices so, not the time the
// play head was left at.
TEST_F(ProjectCaptureCommands, ARecordingStartsTheProjectFiguresAtItsOwnStart)
{
    MainVideo& video = *document.mainVideo();
    video.setCurrentTime(41.5, true);
    ASSERT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, 41.5);
    pane.inCaptureMode = true;
    video.didStartRecording();
    EXPECT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, video.durationAtStartRecording());
    video.setRecordedTime(3);
    EXPECT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, video.durationAtStartRecording() + 3);
}
