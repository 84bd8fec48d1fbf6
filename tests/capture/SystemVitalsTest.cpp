/*
 * Checks the shared SystemVitals object: the disk watch, the memory pressure levels with their
 * notifications, and a real recording onto a disk that fills up. The recording check is split over
 * two tests. One starts this same program again under unshare with a 16 MB tmpfs mounted and hands
 * over the folder in an environment variable; the other does the recording and skips itself where
 * that variable is not set. SystemVitals and UserNotifications keep their state for the whole
 * process, so the first test needs an empty file list at its start, and marker titles are posted
 * where an older notification could be mistaken for a new one.
 */
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/SystemVitals.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "services/UserNotifications.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace recordingprobe;

namespace {

// Also the switch between the two tmpfs tests: unset, the recording test skips; set, the test that
// launches the child skips.
constexpr const char* tmpfsVariable = "QUORLANE_TEST_TMPFS";

TEST(SystemVitals, TheDiskWatchRunsWhileFilesAreListed)
{
    SystemVitals& vitals = SystemVitals::shared();
    ASSERT_TRUE(vitals.captureFiles().isEmpty());
    EXPECT_FALSE(vitals.isWatchingDisk());
    vitals.appendCaptureFile(QStringLiteral("/a/capture-1.mov"));
    vitals.appendCaptureFile(QStringLiteral("/a/capture-1.mov"));
    vitals.appendCaptureFile(QStringLiteral("/b/capture-2.mov"));
    EXPECT_TRUE(vitals.isWatchingDisk());
    // The same file twice leaves with its recording.
    vitals.removeCaptureFile(QStringLiteral("/a/capture-1.mov"));
    EXPECT_EQ(vitals.captureFiles(), QStringList { QStringLiteral("/b/capture-2.mov") });
    EXPECT_TRUE(vitals.isWatchingDisk());
    vitals.removeCaptureFile(QStringLiteral("/b/capture-2.mov"));
    EXPECT_FALSE(vitals.isWatchingDisk());

    // From another thread the watch follows on the main thread.
    std::thread([&] { vitals.appendCaptureFile(QStringLiteral("/c/capture-3.mov")); }).join();
    // The join only proves that the file was appended. The watch starts later on the main thread,
    // so a plain check here could come too early.
    EXPECT_TRUE(waitUntil([&] { return vitals.isWatchingDisk(); }));
    vitals.removeCaptureFile(QStringLiteral("/c/capture-3.mov"));
    EXPECT_FALSE(vitals.isWatchingDisk());
}

TEST(SystemVitals, MemoryLevelsAndTheirNotifications)
{
    // The limits lie at 10 % and 5 % of the total, and a value exactly on a limit gets the milder
    // level: 100 of 1000 is normal, 99 is a warning, 50 still is, 49 is critical. A total of 0
    // gives no ratio and must come out as unknown.
    const struct {
        std::int64_t available;
        std::int64_t total;
        SystemVitals::MemoryPressure level;
    } cases[] = {
        { 500, 1000, SystemVitals::MemoryPressure::normal },
        { 100, 1000, SystemVitals::MemoryPressure::normal },
        { 99, 1000, SystemVitals::MemoryPressure::warning },
        { 50, 1000, SystemVitals::MemoryPressure::warning },
        { 49, 1000, SystemVitals::MemoryPressure::critical },
        { 0, 0, SystemVitals::MemoryPressure::unknown },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SystemVitals::memoryPressure(entry.available, entry.total), entry.level) << entry.available;
    // The real level depends on the machine running the test, so only a failed reading is ruled
    // out.
    EXPECT_NE(SystemVitals::currentMemoryPressure(), SystemVitals::MemoryPressure::unknown);

    SystemVitals& vitals = SystemVitals::shared();
    vitals.handleMemoryPressureEvent(SystemVitals::MemoryPressure::warning);
    EXPECT_EQ(UserNotifications::lastTitle(), "Low memory (warning)");
    vitals.handleMemoryPressureEvent(SystemVitals::MemoryPressure::critical);
    EXPECT_EQ(UserNotifications::lastTitle(), "Low memory (critical)");
    EXPECT_TRUE(UserNotifications::lastBody().contains("critical"));
    vitals.handleMemoryPressureEvent(SystemVitals::MemoryPressure::normal);
    EXPECT_EQ(UserNotifications::lastTitle(), "Low memory (solved)");
    EXPECT_EQ(UserNotifications::lastBody(), "The system has restored memory usage to normal.");
    // An unknown level must post nothing, which shows only if a marker title is still the last one
    // afterwards.
    UserNotifications::post(QStringLiteral("before"));
    vitals.handleMemoryPressureEvent(SystemVitals::MemoryPressure::unknown);
    EXPECT_EQ(UserNotifications::lastTitle(), "before");
}

// Counts recording starts and keeps the notification title that was current when the video writer
// first failed.
struct DiskFullDelegate final : CameraEngineDelegate {
    std::atomic<int> started { 0 };
    std::atomic<bool> writerFailed { false };
    QString titleAtFailure;

    void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>&) override { ++started; }
    void cameraEngineDidFail(CameraEngine&, CameraEngineError error, const std::optional<QString>&, bool) override
    {
        // The exchange returns the old value, so only the first writer error takes the title;
        // other kinds of error are ignored.
        if (error == CameraEngineError::videoWriter && !writerFailed.exchange(true))
            titleAtFailure = UserNotifications::lastTitle();
    }
};

// Run by the next test inside a user and mount namespace, with a small tmpfs at the folder the variable names:
// the disk is nearly full, a recording fills it, the watch warns before the writer fails, and every fragment
// finished before the end reads back.
TEST(SystemVitalsOnTmpfs, RecordingOntoTheNearlyFullDisk)
{
    const QString disk = qEnvironmentVariable(tmpfsVariable);
    if (disk.isEmpty())
        GTEST_SKIP() << "runs inside the namespace the next test makes";
    {
        // The inner scope closes the file, which flushes its buffer, so the space is taken before
        // the recording starts.
        QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // All but 3 MB of the 16 MB disk.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 13; ++i)
            ASSERT_EQ(filler.write(block), block.size());
    }
    SystemVitals& vitals = SystemVitals::shared();
    // The short interval gives the watch several looks while the last 3 MB fill up.
    vitals.setDiskCheckInterval(std::chrono::milliseconds(200));
    UserNotifications::post(QStringLiteral("none yet"));

    // The picture comes from a filter graph, so no camera is needed inside the namespace.
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=640x360:rate=25"), 640, 360, 25);
    auto delegate = std::make_shared<DiskFullDelegate>();
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    auto engine = CameraEngine::create(QStringLiteral("Main"),
        CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description)), nullptr,
        settings, std::nullopt, delegate, nullptr, true);
    engine->startSession();
    const QString video = QDir(disk).filePath(QStringLiteral("videos/capture-1.mov"));
    engine->prepareRecording(video);
    ASSERT_TRUE(waitUntil([&] { return delegate->started.load() > 0; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return UserNotifications::lastTitle() == "Capture warning, low diskspace"; }));
    EXPECT_TRUE(UserNotifications::lastBody().startsWith("There is only "));
    ASSERT_TRUE(waitUntil([&] { return delegate->writerFailed.load(); }, 180000));
    // The two waits above would also pass if the warning came just after the failure. The title
    // taken inside the failure callback shows that the warning came first.
    EXPECT_EQ(delegate->titleAtFailure, "Capture warning, low diskspace");
    std::atomic<bool> stopped { false };
    engine->stopRecording([&] { stopped.store(true); });
    ASSERT_TRUE(waitUntil([&] { return stopped.load(); }, 60000));
    engine->stopSession();
    // Stopping must take the file off the list even though its writer had failed, or the watch
    // would go on.
    EXPECT_FALSE(vitals.isWatchingDisk());

    // Each fragment before the last, cut short by the full disk, reads back whole: their 5 s each are there,
    // measured on the recording's time line (a loaded machine drops camera frames, so their count says less).
    const int fragments = topLevelBoxes(video, "moof");
    // The last fragment may be incomplete, so at least two are needed for one whole fragment to
    // check.
    ASSERT_GE(fragments, 2);
    const auto videoStream = stream(probe(video), QStringLiteral("video"));
    ASSERT_FALSE(videoStream.isEmpty());
    const QStringList base = videoStream.value(QStringLiteral("time_base")).toString().split(QLatin1Char('/'));
    ASSERT_EQ(base.size(), 2);
    auto times = videoPacketTimes(video);
    ASSERT_FALSE(times.empty());
    // The span and the gaps below are taken between neighbours in time, and packets need not be
    // listed in that order.
    std::sort(times.begin(), times.end());
    // Seconds per time unit: with a time base of 1/12800, 64000 units are 5 s.
    const double tick = base[0].toDouble() / base[1].toDouble();
    // Four fragments must span at least 3 * 5 - 0.5 = 14.5 s. The half second allows for the last
    // frame's own length and small losses.
    EXPECT_GE(double(times.back() - times.front()) * tick, (fragments - 1) * 5 - 0.5);
    // No fragment is missing between them: dropped camera frames leave gaps of a few frames, a lost fragment 5 s.
    qint64 widestGap = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        widestGap = std::max(widestGap, times[i] - times[i - 1]);
    EXPECT_LT(double(widestGap) * tick, 2.5);
}

TEST(SystemVitalsOnTmpfs, ANearlyFullDiskWarnsBeforeTheRecordingStopsAndLosesNoWrittenPart)
{
    if (!qEnvironmentVariable(tmpfsVariable).isEmpty())
        GTEST_SKIP() << "already inside the namespace";
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare program to make the namespace with";
    QTemporaryDir disk;
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(tmpfsVariable), disk.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Mapping the user to root inside the new namespace is what permits the mount. After the sh
    // script, the first argument becomes $0, the folder to mount on, and the rest become $@, this
    // program and its filter. Exit code 77 marks a failed mount; exec replaces the shell, so
    // otherwise the exit code is that of the test program.
    child.start(unshare,
        { "--user", "--map-root-user", "--mount", "sh", "-c",
            "mount -t tmpfs -o size=16m none \"$0\" || exit 77; exec \"$@\"", disk.path(),
            QCoreApplication::applicationFilePath(), "--gtest_filter=SystemVitalsOnTmpfs.RecordingOntoTheNearlyFullDisk" });
    ASSERT_TRUE(child.waitForStarted(scaledMs(10000)));
    ASSERT_TRUE(child.waitForFinished(scaledMs(300000)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A refusal by unshare itself shows only in its error text, which is in the output because the
    // channels are merged.
    if (child.exitCode() == 77 || output.contains("Operation not permitted"))
        GTEST_SKIP() << "the kernel does not let this user make a user and mount namespace: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A child that skipped its test would exit with 0 as well, but gtest would then report 0 tests
    // passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
