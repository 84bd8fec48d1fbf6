#include "tests/project/ProjectPackageSupport.h"

#include "platform/AtomicFile.h"
#include "tests/common/OtherUser.h"
#include "tests/common/PlantedLinks.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace projecttest;
using namespace otheruser;

namespace {

// Every entry under `folder` with its bytes and mode, links as their targets: what another user's folder holds.
std::map<std::string, std::string> snapshotOf(const QString& folder)
{
    std::map<std::string, std::string> entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        QFile file(entry.filePath());
        const QString bytes = entry.isSymLink()                ? QStringLiteral("-> ") + entry.symLinkTarget()
            : entry.isFile() && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                               : QStringLiteral("(folder)");
        entries[QDir(folder).relativeFilePath(entry.filePath()).toStdString()]
            = QStringLiteral("%1 %2 %3")
                  .arg(modeOf(entry.filePath()), 0, 8)
                  .arg(entry.isFile() ? entry.size() : 0)
                  .arg(bytes.left(40))
                  .toStdString();
    }
    return entries;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const char* fullDiskVariable = "QUORLANE_SWAP_TEST_FULL_DISK";

} // namespace

struct SwappedPackageSave : ::testing::Test {
    QTemporaryDir root;
    QString shared; // the folder another user may write into
    QString outside; // a folder of the analyst's elsewhere, which a link leads to

    QStringList alerts;

    void SetUp() override
    {
        registerProjectType();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        shared = QDir(root.path()).canonicalPath() + QStringLiteral("/shared");
        outside = QDir(root.path()).canonicalPath() + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(outside + QStringLiteral("/videos")));
        ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/project.plist"), "the analyst's own"));
        ASSERT_TRUE(
            QFile::setPermissions(outside + QStringLiteral("/project.plist"), QFile::ReadOwner | QFile::WriteOwner));
    }
    void TearDown() override { SkinnedAlert::setTestResponder({}); }
};

// Create new project and Save As, with the building folder renamed away and a link to another folder, a FIFO or a
// folder put at its name at each point: nothing reaches the other folder, the save says why, the target is not made
// (or keeps what it held), and the building folder goes wherever it was renamed to.
TEST_F(SwappedPackageSave, ANewProjectOrSaveAsWritesOnlyIntoItsOwnBuildingFolder)
{
    auto source = std::make_shared<ProjectDocument>();
    populate(*source, 2);
    ASSERT_FALSE(saveAs(*source, shared + QStringLiteral("/Source.Qorlproject")));
    ASSERT_TRUE(
        writeTestFile(shared + QStringLiteral("/Source.Qorlproject/videos/clip.mov"), QByteArray(256 * 1024, 'v')));
    const QString existing = shared + QStringLiteral("/Existing.Qorlproject");
    ASSERT_TRUE(writeTestFile(existing + QStringLiteral("/notes.txt"), "kept"));
    const auto before = snapshotOf(outside);
    const auto sharedBefore = snapshotOf(shared);
    int round = 0;
    for (const auto point :
        { TemporaryHooks::Point::made, TemporaryHooks::Point::firstContents, TemporaryHooks::Point::beforeCommit }) {
        for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
            for (const bool copy : { false, true }) {
                SCOPED_TRACE(
                    std::string(nameOf(point)) + ", " + nameOf(plant) + (copy ? ", Save As" : ", new project"));
                ProjectDocument fresh;
                populate(fresh, 1);
                ProjectDocument& document = copy ? *source : fresh;
                const QString target
                    = copy && round % 2 ? existing : shared + QStringLiteral("/Target%1.Qorlproject").arg(round);
                ++round;
                std::optional<Error> error;
                {
                    const Swap swap(shared, point, plant, outside);
                    error = saveAs(document, target);
                    ASSERT_TRUE(swap.swapped());
                    ASSERT_TRUE(error);
                    EXPECT_TRUE(error->localizedDescription().contains("its temporary was replaced by another"))
                        << error->localizedDescription().toStdString();
                    QStringList left = entriesOf(shared);
                    EXPECT_TRUE(left.removeOne(QFileInfo(swap.planted()).fileName()));
                    ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(swap.planted()) : QFile::remove(swap.planted()));
                }
                EXPECT_EQ(snapshotOf(outside), before);
                EXPECT_EQ(snapshotOf(shared), sharedBefore) << "no building folder left, nothing replaced";
                EXPECT_EQ(source->fileUrl(), shared + QStringLiteral("/Source.Qorlproject"));
            }
        }
    }
}

// A link, a FIFO or a folder planted at exactly the name the building folder is tried under first: the save takes
// another name and nothing is written through what was planted.
TEST_F(SwappedPackageSave, ASaveAsBuildsUnderAnotherNameThanOnePlantedForIt)
{
    int round = 0;
    for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
        SCOPED_TRACE(nameOf(plant));
        const QString target = shared + QStringLiteral("/Planted%1.Qorlproject").arg(round++);
        AtomicFile::setRandomPartForTesting([] { return QStringLiteral("Planted"); });
        const QString planted = AtomicFile::temporaryPathFor(target, AtomicFile::Purpose::save);
        ASSERT_TRUE(plantAt(planted, plant, outside));
        int names = 0;
        AtomicFile::setRandomPartForTesting([&names] { return names++ == 0 ? QStringLiteral("Planted") : QString(); });
        ProjectDocument document;
        populate(document, 1);
        const auto error = saveAs(document, target);
        AtomicFile::setRandomPartForTesting({});
        EXPECT_FALSE(error) << (error ? error->localizedDescription().toStdString() : "");
        EXPECT_GE(names, 2);
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/project.plist")).isFile());
        EXPECT_FALSE(isLink(target));
        EXPECT_EQ(plantedLinksFileBytes(outside + QStringLiteral("/project.plist")), "the analyst's own");
        EXPECT_EQ(entriesOf(outside), (QStringList { "project.plist", "videos" }));
        EXPECT_TRUE(plant != Plant::folder || QDir(planted).isEmpty());
        ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(planted) : QFile::remove(planted));
    }
}

// Run in a user and mount namespace of its own over a small tmpfs (below): the copy of a video that does not fit
// says what happened, and the folder holds what it held.
TEST_F(SwappedPackageSave, FullDiskChild)
{
    const QString small = qEnvironmentVariable(fullDiskVariable);
    if (small.isEmpty())
        GTEST_SKIP() << "run by ASaveAsIntoAFullFileSystemSaysSo";
    auto source = std::make_shared<ProjectDocument>();
    populate(*source, 1);
    ASSERT_FALSE(saveAs(*source, small + QStringLiteral("/Source.Qorlproject")));
    // Most of the space, so that the copy cannot fit beside it.
    QFile video(small + QStringLiteral("/Source.Qorlproject/videos/clip.mov"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'v');
    while (video.write(block) == block.size() && video.flush())
        ;
    video.close();
    ASSERT_TRUE(video.resize(video.size() * 3 / 5));
    const auto before = entriesOf(small);
    const auto error = saveAs(*source, small + QStringLiteral("/Copy.Qorlproject"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains("No space left on device"))
        << error->localizedDescription().toStdString();
    EXPECT_EQ(entriesOf(small), before) << "no building folder is left";
}

TEST_F(SwappedPackageSave, ASaveAsIntoAFullFileSystemSaysSo)
{
    if (!qEnvironmentVariableIsEmpty(fullDiskVariable))
        GTEST_SKIP();
    const QString small = root.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    QProcess child;
    // The child runs its one case whatever shard this run is.
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(fullDiskVariable), small);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // An unprivileged user namespace may mount a tmpfs of its own; nothing outside it sees the mount.
    child.start(QStringLiteral("unshare"),
        { "-rm", "sh", "-c",
            "mount -t tmpfs -o size=1m tmpfs \"$1\" && exec \"$2\" --gtest_filter=SwappedPackageSave.FullDiskChild",
            "sh", small, QCoreApplication::applicationFilePath() });
    if (!child.waitForStarted())
        GTEST_SKIP() << "unshare cannot be started here";
    ASSERT_TRUE(child.waitForFinished(scaledMs(120000)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() != 0
        && (output.contains(QStringLiteral("mount:")) || output.contains(QStringLiteral("unshare:"))))
        GTEST_SKIP() << "no user namespace may mount here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
