#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSession.h"
#include "media/FFmpegPointers.h"
#include "tests/common/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

std::shared_ptr<CaptureInputDevice> testPattern(int rate = 30)
{
    return std::make_shared<CaptureInputDevice>(CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Test pattern"),
        QStringLiteral("testsrc2=size=160x120:rate=%1").arg(rate), 160, 120, rate));
}

} // namespace

// A consumer slower than the camera loses frames (beyond the two waiting, the oldest goes) instead of building
// a backlog, and every frame it is handed is newer than the last.
TEST(CaptureSessionTest, aSlowOutputLosesFramesInsteadOfFallingBehind)
{
    CaptureSession session("capture-test");
    ASSERT_TRUE(session.addInput(testPattern()));
    std::mutex mutex;
    std::vector<std::int64_t> sequences;
    ASSERT_TRUE(session.setVideoOutput([&](const CaptureVideoSample& sample) {
        EXPECT_EQ(sample.image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(sample.image.size(), QSize(160, 120));
        {
            std::lock_guard lock(mutex);
            sequences.push_back(sample.sequence);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a consumer at most 10 frames a second
    }));
    const auto errors = session.startRunning();
    ASSERT_FALSE(errors.video);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return sequences.size() >= 4 && session.droppedFrames() > 0;
        },
        30000));
    session.stopRunning();
    EXPECT_FALSE(session.isRunning());
    std::lock_guard lock(mutex);
    for (std::size_t index = 1; index < sequences.size(); ++index)
        EXPECT_LT(sequences[index - 1], sequences[index]);
    // Handed over or dropped: each frame the camera made until the stop is one of the two (the last may still wait).
    const std::int64_t span = sequences.back() - sequences.front() + 1;
    EXPECT_LE(span, std::int64_t(sequences.size()) + session.droppedFrames());
}

TEST(CaptureSessionTest, inputsAndStartErrors)
{
    CaptureSession session("capture-test");
    EXPECT_TRUE(session.addInput(testPattern()));
    EXPECT_FALSE(session.addInput(testPattern())); // one video input

    CaptureDeviceDescription unknown;
    unknown.mediaType = CaptureMediaType::audio;
    unknown.inputFormat = QStringLiteral("no-such-input");
    unknown.url = QStringLiteral("default");
    const CaptureInputDevice missing(unknown);
    EXPECT_TRUE(CaptureSession::checkInput(missing));
    EXPECT_FALSE(session.canAddInput(missing));

    // A camera node that is gone: the session does not run and says why.
    CaptureDeviceDescription gone;
    gone.inputFormat = QStringLiteral("video4linux2");
    gone.url = QStringLiteral("/dev/quorlane-no-such-camera");
    gone.name = QStringLiteral("Gone camera");
    CaptureSession other("capture-test");
    auto device = std::make_shared<CaptureInputDevice>(gone);
    EXPECT_TRUE(device->lockForConfiguration());
    ASSERT_TRUE(other.addInput(device));
    ASSERT_TRUE(other.setVideoOutput([](const CaptureVideoSample&) { }));
    const auto errors = other.startRunning();
    ASSERT_TRUE(errors.video);
    EXPECT_TRUE(errors.video->localizedDescription().contains(QStringLiteral("Gone camera")));
    EXPECT_FALSE(other.isRunning());
}

TEST(CaptureSessionTest, frameDurationsFollowTheActiveFormat)
{
    CaptureDeviceDescription description;
    description.inputFormat = QStringLiteral("video4linux2");
    description.url = QStringLiteral("/dev/video9");
    CaptureDeviceFormat ntsc;
    ntsc.width = 1920;
    ntsc.height = 1080;
    ntsc.frameRateRanges = { { 29.97, 29.97 } };
    CaptureDeviceFormat ranged = ntsc;
    ranged.frameRateRanges = { { 15, 60 } };
    description.formats = { ntsc, ranged };
    CaptureInputDevice device(description);
    EXPECT_EQ(MediaTime::compare(device.activeVideoMinFrameDuration(), MediaTime(1001, 30000)), 0);
    ASSERT_TRUE(device.setActiveFormat(ranged));
    EXPECT_NEAR(device.activeVideoMinFrameDuration().seconds(), 1.0 / 60, 1e-6);
    EXPECT_NEAR(device.activeVideoMaxFrameDuration().seconds(), 1.0 / 15, 1e-6);
    CaptureDeviceFormat other = ntsc;
    other.width = 640;
    EXPECT_FALSE(device.setActiveFormat(other));
}

// A USB camera's pictures reach the previews at the size they are shown, followed as that changes, while the
// recording gets the decoded picture whole; without a preview size the display's copy is the camera's size. The
// colours of a camera that names no matrix are taken as BT.601, in the copy and for the recording alike.
TEST(CaptureSessionTest, theDisplaysCopyIsMadeAtThePreviewsSize)
{
    CaptureSession session("capture-test");
    // Red made by libavfilter in BT.601 values, untagged.
    ASSERT_TRUE(session.addInput(std::make_shared<CaptureInputDevice>(CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Red"), QStringLiteral("color=red:size=160x120:rate=30,format=yuv420p"), 160, 120, 30))));
    std::mutex mutex;
    QSize shown(80, 50);
    struct Seen {
        QSize image;
        QSize decoded;
        AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
        QRgb middle = 0;
    };
    std::vector<Seen> seen;
    session.setPreviewSize([&] {
        std::lock_guard lock(mutex);
        return shown;
    });
    ASSERT_TRUE(session.setVideoOutput([&](const CaptureVideoSample& sample) {
        Seen one { sample.image.size() };
        if (sample.decoded) {
            one.decoded = QSize(sample.decoded->width, sample.decoded->height);
            one.colorspace = sample.decoded->colorspace;
        }
        if (!sample.image.isNull())
            one.middle = sample.image.pixel(sample.image.width() / 2, sample.image.height() / 2);
        std::lock_guard lock(mutex);
        seen.push_back(one);
    }));
    ASSERT_FALSE(session.startRunning().video);
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    ASSERT_TRUE(waitUntil([&] { return count() >= 3; }, 30000));
    {
        std::lock_guard lock(mutex);
        shown = QSize();
    }
    const std::size_t before = count();
    ASSERT_TRUE(waitUntil([&] { return count() >= before + 3; }, 30000));
    session.stopRunning();

    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.front().image, QSize(66, 50));
    EXPECT_EQ(seen.back().image, QSize(160, 120));
    for (const Seen& one : seen) {
        EXPECT_TRUE(one.image == QSize(66, 50) || one.image == QSize(160, 120)) << one.image.width();
        EXPECT_EQ(one.decoded, QSize(160, 120));
        EXPECT_EQ(one.colorspace, AVCOL_SPC_SMPTE170M);
        EXPECT_NEAR(qRed(one.middle), 255, 6);
        EXPECT_LE(qGreen(one.middle), 6);
        EXPECT_LE(qBlue(one.middle), 6);
    }
}

// A filter graph runs ahead of its clock and its frames are held to their times: a stop before the next frame's
// time wakes the hold and the frame goes unsent, as a camera stopped then would never have sent it.
TEST(CaptureSessionTest, aStopSendsNoFrameBeforeItsTime)
{
    CaptureSession session("capture-test");
    // One frame a minute: the second is due long after the stop.
    ASSERT_TRUE(session.addInput(std::make_shared<CaptureInputDevice>(CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Slow pattern"), QStringLiteral("testsrc2=size=160x120:rate=1/60"), 160, 120, 1))));
    std::mutex mutex;
    std::vector<std::int64_t> sequences;
    ASSERT_TRUE(session.setVideoOutput([&](const CaptureVideoSample& sample) {
        std::lock_guard lock(mutex);
        sequences.push_back(sample.sequence);
    }));
    ASSERT_FALSE(session.startRunning().video);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return !sequences.empty();
        },
        30000));
    session.stopRunning();
    std::lock_guard lock(mutex);
    EXPECT_EQ(sequences, std::vector<std::int64_t> { 0 });
}
