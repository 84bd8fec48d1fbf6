#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CountingDelegate final : CameraEngineDelegate {
    std::atomic<int> frames { 0 };
    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override { ++frames; }
};

struct SlowWriter final : CameraEngineRecordingWriter {
    std::atomic<int> video { 0 };
    std::atomic<unsigned> checksum { 0 };
    bool appendVideoSample(const CaptureVideoSample& sample) override
    {
        // Reads the picture the delivering thread made, as the writer's encoder does.
        if (!sample.image.isNull())
            checksum += sample.image.constBits()[0];
        ++video;
        return true;
    }
    bool appendAudioSample(const CaptureAudioSample&) override { return true; }
};

} // namespace

// The main thread reads and writes the engine's flags, delegate and writer while the stand-in camera delivers and
// the lock queue records: run under ThreadSanitizer by scripts/tsan.
TEST(CameraEngineThreadsTest, capturingEngineFlagsReadFromTheMainThread)
{
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=160x120:rate=60"), 160, 120, 60);
    auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    auto delegate = std::make_shared<CountingDelegate>();
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    auto engine = CameraEngine::create(QStringLiteral("Main"), camera, nullptr, settings, std::nullopt, delegate, nullptr,
        true);
    auto writer = std::make_shared<SlowWriter>();
    engine->setVideoWriter(writer);
    QTemporaryDir project;
    engine->prepareRecording(project.filePath(QStringLiteral("videos/capture-1.mov")));
    engine->startSession();

    int reads = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            reads += engine->isCapturing.load() + engine->hasError.load() + engine->isDisconnected.load();
            reads += engine->filePath().has_value() + int(engine->droppedFrames.load() >= 0);
            engine->setDelegate(delegate);
            engine->setVideoWriter(writer);
            engine->setRemoteOutput(OutputFormats::all()[reads % 14]);
            camera->isConnected = true;
            return writer->video.load() >= 30 && delegate->frames.load() >= 30;
        },
        60000));
    engine->isCapturing = false;
    engine->stopSession();
    EXPECT_GT(reads, 0);
}
