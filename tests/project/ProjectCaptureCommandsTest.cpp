#include "project/ProjectDocument.h"

#include "capture/CameraEngine.h"
#include "project/RecordingSession.h"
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

// The window's video pane, as far as the capture commands reach it.
class FullscreenPane : public VideoPane {
public:
    int fullscreens = 0;

    void resumePlayback() override { }
    void pausePlayback() override { }
    void togglePlayPause() override { }
    void seekToSeconds(double) override { }
    void reloadPlayerItemAsync() override { }
    Player* mainPlayer() const override { return nullptr; }
    void toggleFullscreen() override { ++fullscreens; }
};

struct ProjectCaptureCommands : ::testing::Test {
    ProjectDocument document;
    FullscreenPane pane;
    std::vector<std::shared_ptr<CameraEngine>> engines;
    std::vector<std::shared_ptr<CountingWriter>> writers;

    void SetUp() override { document.setVideoPane(&pane); }
    void TearDown() override { document.setVideoPane(nullptr); }

    RecordingSession& session() { return document.recordingSession(); }

    // Engines without video handed to the project, each with a counting writer; `liveOutput` as the preset asks.
    void addEngines(int count, bool liveOutput = true)
    {
        CaptureHandOver handOver;
        if (liveOutput)
            handOver.remoteLiveOutput = QString();
        for (int i = 0; i < count; ++i) {
            auto engine = CameraEngine::createFake(nullptr, nullptr);
            auto writer = std::make_shared<CountingWriter>();
            engine->setVideoWriter(writer);
            engines.push_back(engine);
            writers.push_back(writer);
        }
        handOver.engines = engines;
        session().takeOver(handOver);
        ASSERT_TRUE(waitUntil([&] { return session().captureMode(); }));
        spinEventLoop(20);
    }
};

TEST_F(ProjectCaptureCommands, OutsideARecordingTheCommandEntersAndLeavesCaptureModeWithoutAQuestion)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    document.startCapture();
    EXPECT_TRUE(session().captureMode());
    EXPECT_TRUE(document.captureMode());
    document.startCapture();
    EXPECT_FALSE(session().captureMode());
    EXPECT_FALSE(document.captureMode());
    spinEventLoop(20);
    EXPECT_EQ(answerer.shown, 0);
    document.toggleFullscreen();
    EXPECT_EQ(pane.fullscreens, 1);
}

TEST_F(ProjectCaptureCommands, WhileRecordingTheCommandAsksAndOnlyYesStops)
{
    session().setCaptureMode(true);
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
        EXPECT_EQ(session().captureMode(), answer != 0);
    }
}

TEST_F(ProjectCaptureCommands, TheRemoteServerStartsTheLiveFeedOfTheEnginesWithoutOne)
{
    addEngines(2);
    // The first camera's feed was turned on before its writer was made.
    engines[0]->setVideoWriter(nullptr);
    engines[0]->startLiveFeed();
    engines[0]->setVideoWriter(writers[0]);
    // Not recording: nothing changes.
    document.startLiveSegmentWriters();
    EXPECT_FALSE(session().hasLiveStream());
    EXPECT_FALSE(engines[1]->isLiveFeedOn());

    document.mainVideo()->didStartRecording();
    document.startLiveSegmentWriters();
    EXPECT_TRUE(session().hasLiveStream());
    EXPECT_EQ(writers[0]->configured, 0);
    EXPECT_EQ(writers[1]->configured, 1);
    EXPECT_TRUE(engines[1]->isLiveFeedOn());
}

TEST_F(ProjectCaptureCommands, WithoutLiveOutputAskedForTheRemoteServerStartsNoFeed)
{
    addEngines(1, false);
    document.mainVideo()->didStartRecording();
    document.startLiveSegmentWriters();
    EXPECT_FALSE(session().hasLiveStream());
    EXPECT_EQ(writers[0]->configured, 0);
}

TEST_F(ProjectCaptureCommands, StoppingTheRemoteServerFinishesOnlyTheRunningFeedsAndKeepsTheLiveStreamFlag)
{
    addEngines(2);
    engines[1]->setVideoWriter(nullptr);
    engines[1]->startLiveFeed();
    engines[1]->setVideoWriter(writers[1]);
    document.stopLiveSegmentWriters(); // not recording
    EXPECT_EQ(writers[1]->finished, 0);

    document.mainVideo()->didStartRecording();
    document.stopLiveSegmentWriters();
    EXPECT_EQ(writers[0]->finished, 0);
    EXPECT_EQ(writers[1]->finished, 1);
    EXPECT_FALSE(engines[1]->isLiveFeedOn());
    // The live stream, once started, stays announced through a stop of the server.
    document.startLiveSegmentWriters();
    document.stopLiveSegmentWriters();
    EXPECT_TRUE(session().hasLiveStream());
}

} // namespace

// A recording starts where the project's videos end: its project message tells the devices so, not the time the
// play head was left at.
TEST_F(ProjectCaptureCommands, ARecordingStartsTheProjectFiguresAtItsOwnStart)
{
    MainVideo& video = *document.mainVideo();
    video.setCurrentTime(41.5, true);
    ASSERT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, 41.5);
    session().setCaptureMode(true);
    video.didStartRecording();
    EXPECT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, video.durationAtStartRecording());
    video.setRecordedTime(3);
    EXPECT_DOUBLE_EQ(document.remoteProjectFigures().currentTime, video.durationAtStartRecording() + 3);
}
