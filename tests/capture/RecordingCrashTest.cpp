#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace recordingprobe;

namespace {

const char* childVariable = "QUORLANE_RECORDING_CRASH_CHILD";

} // namespace

// The child of the crash test: records the stand-in camera until it is killed. Runs only when started by the test
// below.
TEST(RecordingCrashChild, RecordsUntilKilled)
{
    const QString path = qEnvironmentVariable(childVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started only by the crash test";
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=25"), 320, 240, 25);
    auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    // The preset's encoding at the camera's own size: the fragments are judged, not the picture, and the test's
    // ten recordings spend less on the encoder.
    auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    settings.width = 320;
    settings.height = 240;
    auto engine = CameraEngine::create(
        QStringLiteral("Main"), camera, nullptr, settings, std::nullopt, nullptr, nullptr, false);
    engine->startSession();
    engine->prepareRecording(path);
    // Bounded, should the parent never kill it.
    spinEventLoop(scaledMs(120000));
    FAIL() << "the crash test did not kill its child";
}

// Killed at random moments, a recording keeps every fragment it finished: the file opens, and every packet of
// it decodes, at least its first 5 s. (A fragment cut short by the kill is the video health check's to repair.)
TEST(RecordingCrash, AKilledRecordingPlaysUpToItsLastFragment)
{
    QTemporaryDir project;
    for (int kill = 1; kill <= 10; ++kill) {
        SCOPED_TRACE(kill);
        const QString path = project.filePath(QStringLiteral("videos/capture-%1.mov").arg(kill));
        QProcess child;
        QProcessEnvironment environment = childTestEnvironment();
        environment.insert(QString::fromLatin1(childVariable), path);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=RecordingCrashChild.RecordsUntilKilled") });
        ASSERT_TRUE(child.waitForStarted(scaledMs(10000))) << child.errorString().toStdString();
        // Once the first fragment is on disk, somewhere in the next ones.
        ASSERT_TRUE(waitUntil([&] { return topLevelBoxes(path, "moof") >= 1; }, 120000)) << "no fragment was written";
        QThread::msleep(1000 + QRandomGenerator::global()->bounded(6000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(scaledMs(10000)));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const auto video = stream(probe(path, { "-count_frames", "-count_packets" }), QStringLiteral("video"));
        const int packets = video.value(QStringLiteral("nb_read_packets")).toString().toInt();
        EXPECT_EQ(video.value(QStringLiteral("nb_read_frames")).toString().toInt(), packets);
        // The first fragment's 5 s are there, measured on the recording's time line: a loaded machine drops
        // camera frames (the last ones of the fragment among them), so neither their count nor the last frame's
        // exact time says more.
        const auto times = videoPacketTimes(path);
        ASSERT_FALSE(times.empty());
        const QStringList base = video.value(QStringLiteral("time_base")).toString().split(QLatin1Char('/'));
        ASSERT_EQ(base.size(), 2);
        const auto range = std::minmax_element(times.begin(), times.end());
        EXPECT_GE(double(*range.second - *range.first) * base[0].toDouble() / base[1].toDouble(), 4.5);
    }
}
