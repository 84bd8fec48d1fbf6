#include "tests/project/ProjectPackageSupport.h"

#include "platform/AtomicFile.h"
#include "platform/PropertyList.h"
#include "platform/SiblingTemporary.h"
#include "tests/common/KilledLeftovers.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace projecttest;

namespace {

const char* childVariable = "QUORLANE_PROJECT_CRASH_CHILD";
constexpr int highlightsPerRow = 5000;

QString generationMarker(int generation)
{
    return QStringLiteral("generation %1").arg(generation);
}

// What a reader finds on disk must be one whole save: the settings file parses as a dictionary, and the timeline
// file is a whole document of one generation (its marker and its extra row agree).
int expectWholePackage(const QString& package, int kill)
{
    SCOPED_TRACE(kill);
    int generation = -1;
    [&] {
        const auto settings = PropertyList::readFile(package + QStringLiteral("/project.plist"));
        ASSERT_TRUE(settings.hasValue()) << settings.error().localizedDescription().toStdString();
        ASSERT_EQ(settings->typeId(), QMetaType::QVariantMap);
        const qint64 settingsGeneration = settings->toMap().value("fileVersion").toLongLong();
        EXPECT_GE(settingsGeneration, 1);
        // The timeline is written first: it is of the settings' save or, cut short before them, of the next one.
        const qint64 timelineGeneration = readJson(package + QStringLiteral("/timeline.json"))
                                              .value("file").toArray().first().toObject().value("fileVersion").toInteger(-1);
        EXPECT_TRUE(timelineGeneration == settingsGeneration || timelineGeneration == settingsGeneration + 1)
            << "settings " << settingsGeneration << ", timeline " << timelineGeneration;

        Opened opened = open(package);
        ASSERT_TRUE(opened.document) << opened.error->localizedDescription().toStdString();
        ASSERT_TRUE(opened.timelineLoaded);
        Timeline& timeline = *opened.document->timeline();
        ASSERT_EQ(timeline.storedGlobalMarkers().size(), 1u);
        const QString marker = timeline.storedGlobalMarkers().front()->name;
        ASSERT_TRUE(marker.startsWith(QStringLiteral("generation "))) << marker.toStdString();
        generation = marker.mid(11).toInt();
        ASSERT_EQ(timeline.storedRows().size(), 3u);
        EXPECT_EQ(timeline.storedRows()[2]->name(), QStringLiteral("Row %1").arg(generation));
        std::size_t highlights = 0;
        for (const auto& row : timeline.storedRows())
            highlights += row->highlights().size();
        EXPECT_EQ(highlights, std::size_t(2 * highlightsPerRow));
        opened.document->close();
    }();
    return generation;
}

} // namespace

// The child of the crash test: saves a large project over and over until it is killed. Runs only when started by
// the test below.
TEST(ProjectCrashChild, SavesInALoop)
{
    const QString package = qEnvironmentVariable(childVariable);
    if (package.isEmpty())
        GTEST_SKIP() << "started only by the crash test";
    registerProjectType();
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    ProjectDocument& document = *opened.document;
    Timeline& timeline = *document.timeline();
    for (int generation = 1;; ++generation) {
        // One generation: the marker and the third row carry its number.
        QElapsedTimer took;
        took.start();
        timeline.storedGlobalMarkers().front()->name = generationMarker(generation);
        timeline.removeRow(timeline.storedRows()[2]->name());
        timeline.addRow(QStringLiteral("Row %1").arg(generation), Qt::gray, false);
        ASSERT_FALSE(save(document).has_value());
        // The parent times its kill by this machine's own pace of saving.
        std::printf("saved %d %lld\n", generation, static_cast<long long>(took.elapsed()));
        std::fflush(stdout);
    }
}

TEST(ProjectCrash, APackageKilledWhileSavingReopensWhole)
{
    registerProjectType();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString package = folder.filePath(QStringLiteral("Crash.Qorlproject"));
    {
        ProjectDocument document;
        populate(document, highlightsPerRow, generationMarker(0));
        document.timeline()->addRow(QStringLiteral("Row 0"), Qt::gray, false);
        ASSERT_FALSE(saveAs(document, package).has_value());
        document.close();
    }
    int latestGeneration = expectWholePackage(package, 0);

    for (int kill = 1; kill <= 20; ++kill) {
        QProcess child;
        QProcessEnvironment environment = childTestEnvironment();
        environment.insert(QString::fromLatin1(childVariable), package);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ProjectCrashChild.SavesInALoop") });
        ASSERT_TRUE(child.waitForStarted(scaledMs(10000))) << "kill " << kill << ": " << child.errorString().toStdString();
        // After a whole save, somewhere inside the next one: the delay is a share of a save's own time, so a
        // slow (sanitized, loaded) machine is killed as often inside a save as a fast one.
        QByteArray output;
        qsizetype line = -1;
        while ((line = output.indexOf("saved ")) < 0 || output.indexOf('\n', line) < 0) {
            if (!child.waitForReadyRead(scaledMs(120000)))
                break;
            output += child.readAllStandardOutput();
        }
        ASSERT_GE(line, 0) << "the child finished no save";
        const QList<QByteArray> fields = output.mid(line, output.indexOf('\n', line) - line).split(' ');
        const int saveMs = fields.size() == 3 ? std::max(1, fields[2].toInt()) : 100;
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(saveMs + 1)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(scaledMs(10000)));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        latestGeneration = std::max(latestGeneration, expectWholePackage(package, kill));
    }
    EXPECT_GT(latestGeneration, 0) << "no save of the child ever finished";
}

// A save as builds the copy under a hidden name beside its place and renames it there once whole. A Quorlane killed
// meanwhile left that part behind, a whole match video in it, for good; the next save as into the folder, after a
// restart, takes away the parts this computer's ended processes made and leaves a running one's, and a package of
// the user's renamed to a part's name.
TEST(ProjectCrash, ThePartOfAKilledSaveAsGoesWithTheNextSaveAsThere)
{
    registerProjectType();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("Final.Qorlproject"));
    const QStringList left = KilledLeftovers::make({ { target, AtomicFile::Purpose::save, true } });
    ASSERT_EQ(left.size(), 1);
    const auto own = SiblingTemporary::create(target, AtomicFile::Purpose::save, SiblingTemporary::Kind::folder);
    ASSERT_TRUE(own);
    ASSERT_TRUE(writeTestFile(own->path() + QStringLiteral("/videos/match.mp4"), QByteArray(4096, 'v')));
    QString users = QFileInfo(left.first()).fileName();
    users.replace(QStringLiteral(".Final."), QStringLiteral(".Semi Final."));
    ASSERT_TRUE(writeTestFile(folder.filePath(users) + QStringLiteral("/videos/match.mp4"), QByteArray(4096, 'u')));

    ProjectDocument document;
    populate(document, 3);
    ASSERT_FALSE(saveAs(document, folder.filePath(QStringLiteral("Semi Final.Qorlproject"))).has_value());
    EXPECT_FALSE(QFileInfo::exists(left.first()));
    EXPECT_TRUE(QFileInfo::exists(own->path() + QStringLiteral("/videos/match.mp4")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(users) + QStringLiteral("/videos/match.mp4")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList({ QStringLiteral("Semi Final.Qorlproject") }));
    own->remove();
    document.close();
}
