#include "export/ExportSerialGroups.h"
#include "export/ExportTemporaryFile.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "services/SerialGroup.h"
#include "tests/common/PlantedLinks.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"
#include "widgets/SkinnedAlert.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {

// Noise compresses badly, so a short clip still fills a small file system.
QString noisyVideo(int seconds)
{
    return MediaFixtures::generated(QStringLiteral("noise-320x240-%1s.mp4").arg(seconds),
        { "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=320x240:r=24:d=%1,noise=alls=100:allf=t").arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}


QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList everyFileIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const char* childTargetVariable = "QUORLANE_EXPORT_CHILD_TARGET";
const char* childSourceVariable = "QUORLANE_EXPORT_CHILD_SOURCE";

} // namespace

struct ExportTargetFileTest : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;
    std::vector<std::function<void()>> stuckTicks;
    QString mounted;

    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        UserDefaults::setStandardForTesting(defaults);
        // The stuck check never ticks here: a job must end by itself.
        VideoExporter::setStuckCheckSchedulerForTesting(
            [this](std::function<void()> tick) { stuckTicks.push_back(std::move(tick)); });
    }
    void TearDown() override
    {
        waitUntil([] { return exportSerialGroup().count() == 0; }, 60000);
        VideoExporter::setStuckCheckSchedulerForTesting({});
        UserDefaults::setStandardForTesting(nullptr);
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), mounted });
    }

    struct Ended {
        std::shared_ptr<VideoExporter> job;
        VideoExporter::ErrorPointer error;
    };
    // Exports `source` to `target` with `preset`, without audio, and waits for its end; held at its pause while
    // `duringWrite` runs, when given: the temporary is open and being written.
    static Ended exportMovie(const QString& source, const QString& target, const QString& preset,
        const std::function<void(VideoExporter&)>& duringWrite = {})
    {
        auto exporter = VideoExporter::initWithComposition(compositionOfMovie(source));
        exporter->exportWithAudio = false;
        std::optional<VideoExporter::ErrorPointer> end;
        exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
            if (error || progress == 1.0f)
                end = error;
        };
        exporter->exportTo(target, true, preset);
        if (duringWrite) {
            exporter->setPaused(true);
            EXPECT_TRUE(waitUntil([&] { return exporter->isHeldByPause() || end.has_value(); }, 60000));
            duringWrite(*exporter);
            exporter->setPaused(false);
        }
        EXPECT_TRUE(waitUntil([&] { return end.has_value(); }, 120000));
        return { exporter, end.value_or(nullptr) };
    }

    // A tmpfs of `kilobytes` (mounting needs root); empty when it cannot be had.
    QString smallFileSystem(int kilobytes)
    {
        const QString folder = root.filePath(QStringLiteral("small"));
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { "-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes), "tmpfs", folder });
        if (!mount.waitForFinished(scaledMs(30000)) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return {};
        mounted = folder;
        return folder;
    }
};

// On a full disk the job fails at the first refused write, on both roads (the preset's session and the custom
// writer), with the file system's reason; the old file of that name stays as it was and nothing else is left.
TEST_F(ExportTargetFileTest, AFullDiskEndsTheJobAndKeepsThePreviousFile)
{
    const QString folder = smallFileSystem(192);
    if (folder.isEmpty())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (mounting needs root)";
    const QString source = noisyVideo(3);
    ASSERT_FALSE(source.isEmpty());
    QStringList alerts;
    SkinnedAlert::setTestResponder([&alerts](SkinnedAlert& alert) {
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const QString target = QDir(folder).filePath(QStringLiteral("clip.mov"));
    const QByteArray previous("the previous export");
    for (const QString& preset : { QStringLiteral("HD 720"), localized("Custom", "custom video preset item") }) {
        SCOPED_TRACE(preset.toStdString());
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(previous);
        }
        const auto [exporter, end] = exportMovie(source, target, preset);
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(end->localizedDescription().contains(QStringLiteral("No space left on device")))
            << end->localizedDescription().toStdString();
        // It names the file the analyst chose.
        EXPECT_TRUE(end->localizedDescription().contains(QStringLiteral("“clip.mov”")))
            << end->localizedDescription().toStdString();
        EXPECT_TRUE(exporter->isFinished());
        if (preset != QStringLiteral("HD 720")) {
            // The custom writer says what it could not write.
            ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 30000));
            EXPECT_TRUE(alerts.back().contains(QStringLiteral("No space left on device"))) << alerts.back().toStdString();
            EXPECT_FALSE(alerts.back().contains(QStringLiteral(".quorlane-export")));
        }
        EXPECT_EQ(contentsOf(target), previous);
        EXPECT_EQ(everyFileIn(folder), QStringList { QStringLiteral("clip.mov") });
    }
    SkinnedAlert::setTestResponder({});
}

// Run only as the child of the test below: exports the given source into the given target, then says "done".
TEST_F(ExportTargetFileTest, ChildExportsItsSource)
{
    const QString target = qEnvironmentVariable(childTargetVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "runs as the child of KilledExportsLeaveNoFileUnderTheTargetName";
    auto exporter = VideoExporter::initWithComposition(compositionOfMovie(qEnvironmentVariable(childSourceVariable)));
    exporter->exportWithAudio = false;
    bool ended = false;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        ended = ended || error || progress == 1.0f;
    };
    std::printf("exporting\n");
    std::fflush(stdout);
    exporter->exportTo(target, true, QStringLiteral("HD 720"));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
    std::printf("done\n");
    std::fflush(stdout);
}

// A process killed at any moment of its export leaves the earlier file under the target name or a whole new one;
// its unfinished file is taken away when the next export into that folder starts, after a restart too.
TEST_F(ExportTargetFileTest, KilledExportsLeaveNoFileUnderTheTargetName)
{
    if (!qEnvironmentVariableIsEmpty(childTargetVariable))
        GTEST_SKIP() << "the child's own run";
    const QString source = noisyVideo(6);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = root.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<int> moment(0, 1500);
    int killedMidway = 0;
    const QByteArray earlier = contentsOf(noisyVideo(1));
    ASSERT_FALSE(earlier.isEmpty());
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        const QString target = QDir(folder).filePath(QStringLiteral("export-%1.mov").arg(run));
        ASSERT_TRUE(writeTestFile(target, earlier));
        QProcess child;
        // The child is this program started again, as the application is after a crash: what it made is known here.
        QProcessEnvironment environment = childTestEnvironmentInThisHome();
        environment.insert(QString::fromLatin1(childTargetVariable), target);
        environment.insert(QString::fromLatin1(childSourceVariable), source);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ExportTargetFileTest.ChildExportsItsSource") });
        ASSERT_TRUE(child.waitForStarted(scaledMs(30000)));
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += child.readAllStandardOutput();
                return said.contains("exporting") || child.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_TRUE(said.contains("exporting"));
        // The kill lands somewhere in the export: the moment is the point of the test, not a wait for a state.
        spinEventLoop(moment(random));
        // A child that has ended has no id: 0 would kill this whole process group.
        if (const qint64 pid = child.processId(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(scaledMs(30000)));
        said += child.readAllStandardOutput();
        if (contentsOf(target) == earlier) {
            ++killedMidway;
            continue;
        }
        // Finished before the kill: then it is a whole movie.
        auto written = MediaAsset::load(target);
        ASSERT_TRUE(bool(written)) << "a broken file under " << target.toStdString();
        EXPECT_NEAR((*written)->duration().seconds(), 6, 0.5);
    }
    EXPECT_GT(killedMidway, 0);
    for (const QString& name : everyFileIn(folder))
        EXPECT_TRUE(name.startsWith(QStringLiteral("export-")) || ExportTemporaryFile::isTemporaryName(name))
            << name.toStdString();

    // A file of the user's under a leftover's name, of a process long gone: no export made it, so it stays.
    const QString users = AtomicFile::temporaryPathFor(
        QDir(folder).filePath(QStringLiteral("old.mov")), AtomicFile::Purpose::exportFile);
    ASSERT_TRUE(writeTestFile(users, "the user's"));
    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
    const struct utimbuf times { longAgo, longAgo };
    ASSERT_EQ(::utime(QFile::encodeName(users).constData(), &times), 0);

    // The next export into the folder clears what the killed ones left.
    auto exporter = VideoExporter::initWithComposition(compositionOfMovie(noisyVideo(3)));
    exporter->exportWithAudio = false;
    bool ended = false;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        EXPECT_EQ(error, nullptr);
        ended = ended || error || progress == 1.0f;
    };
    exporter->exportTo(QDir(folder).filePath(QStringLiteral("after.mov")), true, QStringLiteral("HD 720"));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 120000));
    for (const QString& name : everyFileIn(folder))
        EXPECT_TRUE(!ExportTemporaryFile::isTemporaryName(name) || name == QFileInfo(users).fileName())
            << name.toStdString();
    EXPECT_EQ(contentsOf(users), QByteArray("the user's"));
    EXPECT_TRUE(bool(MediaAsset::load(QDir(folder).filePath(QStringLiteral("after.mov")))));
}

// The destination may be a folder another user writes into: links planted at the names an export could take, at
// its target, or put in place of its temporary while it is written never lead the movie elsewhere, and the export
// never becomes a link.
TEST_F(ExportTargetFileTest, AnExportNeverWritesThroughALinkPlantedBesideIt)
{
    const QString source = noisyVideo(3);
    ASSERT_FALSE(source.isEmpty());
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const QString folder = root.filePath(QStringLiteral("share"));
    const QString victim = root.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeTestFile(victim, "the other user's"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto exportTo = [&](const QString& target, const QString& preset,
                              const std::function<void(VideoExporter&)>& duringWrite) {
        return exportMovie(source, target, preset, duringWrite).error;
    };

    for (const QString& preset : { QStringLiteral("HD 720"), localized("Custom", "custom video preset item") }) {
        SCOPED_TRACE(preset.toStdString());
        const QString target = QDir(folder).filePath(preset.left(2) + QStringLiteral(" clip.mov"));
        plantLinksAtCountedTemporaryNames(target, AtomicFile::Purpose::exportFile, victim);
        ASSERT_TRUE(QFile::link(victim, target));
        EXPECT_EQ(exportTo(target, preset, {}), nullptr);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_TRUE(bool(MediaAsset::load(target)));
        EXPECT_EQ(contentsOf(victim), QByteArray("the other user's"));
    }

    // The temporary swapped for a link while it is written: the movie goes on into the file the export made, which
    // never takes the target's place; the planted link is not the export's to remove.
    const QString target = QDir(folder).filePath(QStringLiteral("swapped.mov"));
    QString swapped;
    const auto error = exportTo(target, QStringLiteral("HD 720"), [&](VideoExporter& job) {
        ASSERT_TRUE(job.isHeldByPause());
        swapped = job.temporaryPath();
        ASSERT_TRUE(QFile::remove(swapped));
        ASSERT_TRUE(QFile::link(victim, swapped));
    });
    ASSERT_FALSE(swapped.isEmpty());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("its temporary was replaced by another")))
        << error->localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo(target).exists() || QFileInfo(target).isSymLink());
    EXPECT_TRUE(QFileInfo(swapped).isSymLink());
    EXPECT_EQ(contentsOf(victim), QByteArray("the other user's"));

    // A FIFO put in its place: the export never opens it (an open would wait for a writer, the window frozen), and
    // says what happened. Whoever else opens it for writing meanwhile finds no reader but the export.
    const QString fifoTarget = QDir(folder).filePath(QStringLiteral("fifo.mov"));
    QString fifo;
    std::atomic<bool> ended { false };
    std::atomic<bool> opened { false };
    std::thread writer;
    const auto fifoError = exportTo(fifoTarget, QStringLiteral("HD 720"), [&](VideoExporter& job) {
        ASSERT_TRUE(job.isHeldByPause());
        fifo = job.temporaryPath();
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        writer = std::thread([&, name = QFile::encodeName(fifo)] {
            while (!ended) {
                // Opens only while a reader has it open.
                const int descriptor = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (descriptor >= 0) {
                    opened = true;
                    ::close(descriptor);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    });
    ended = true;
    if (writer.joinable())
        writer.join();
    ASSERT_NE(fifoError, nullptr);
    EXPECT_TRUE(fifoError->localizedDescription().contains(QStringLiteral("its temporary was replaced by another")))
        << fifoError->localizedDescription().toStdString();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(QFileInfo(fifoTarget).exists() || QFileInfo(fifoTarget).isSymLink());
    struct stat status {};
    EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    SkinnedAlert::setTestResponder({});
}

// A movie is for the teammates the folder is shared with: a new one gets 0666 less the umask, one that replaces a
// file keeps that file's mode.
TEST_F(ExportTargetFileTest, AnExportTakesTheUmaskOrTheModeOfTheFileItReplaces)
{
    const QString source = noisyVideo(1);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = root.filePath(QStringLiteral("team"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fresh = QDir(folder).filePath(QStringLiteral("new.mov"));
    const QString replaced = QDir(folder).filePath(QStringLiteral("private.mov"));
    ASSERT_TRUE(writeTestFile(replaced, "earlier"));
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0600), 0);
    const mode_t earlierMask = ::umask(027);
    for (const QString& target : { fresh, replaced })
        EXPECT_EQ(exportMovie(source, target, QStringLiteral("HD 720")).error, nullptr);
    ::umask(earlierMask);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(bool(MediaAsset::load(replaced)));
}
