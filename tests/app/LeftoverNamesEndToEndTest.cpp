// A shared folder where another user renamed the analyst's things to the names a save's or an export's leftovers
// carry: every road that cleans up leftovers (a new project, a Save As from the project window, a report's save, an
// export, the opening of a project) takes away what a killed Quorlane really left, and nothing of the analyst's.

#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/ThreadPoolWork.h"
#include "reports/ReportDocument.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/KilledLeftovers.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/time.h>

namespace {

// Every file below `path` (or `path` itself) with its bytes' hash.
std::map<QString, QByteArray> hashesOf(const QString& path)
{
    std::map<QString, QByteArray> hashes;
    const auto add = [&](const QString& file) {
        QFile opened(file);
        if (opened.open(QIODevice::ReadOnly))
            hashes[file] = QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256);
    };
    if (!QFileInfo(path).isDir()) {
        add(path);
        return hashes;
    }
    QDirIterator entries(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        add(entries.next());
    return hashes;
}

struct LeftoverNamesEndToEnd : OpenedDocumentsFixture {
    QString folder;

    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        folder = QDir(temporary.path()).canonicalPath() + "/share";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        for (const auto& document : controller->documents())
            document->close();
        waitForThreadPool(scaledMs(10000));
        OpenedDocumentsFixture::TearDown();
    }
    QString in(const QString& name) const { return QDir(folder).filePath(name); }
};

} // namespace

TEST_F(LeftoverNamesEndToEnd, everyRoadCleansUpOnlyWhatAKilledQuorlaneLeft)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(scaledMs(10000)));
    const qint64 endedPid = ended.processId();
    const QString host = [] {
        const QString name = QFileInfo(AtomicFile::temporaryPathFor("/x/f", AtomicFile::Purpose::save)).fileName();
        return name.mid(3, name.indexOf(QLatin1Char('-')) - 3);
    }();
    // The names of leftovers of the project the last road opens: this host's current forms with an ended process,
    // and the earlier versions' forms, two days old; `mark` tells one item's names from another's.
    const QString project = "Semi Final.Qorlproject";
    const auto leftoverNames = [&](const QString& of, QChar mark) {
        const QString tail = QStringLiteral("%1-%2-%3").arg(host).arg(endedPid).arg(QString(16, mark));
        return QStringList { QStringLiteral(".%1.%2.quorlane-save").arg(of, tail),
            QStringLiteral(".%1.%2.quorlane-export").arg(of, tail), QStringLiteral(".%1.%2b12Cd").arg(of, mark),
            QStringLiteral(".%1.saving-%2a2b3c4d").arg(of, QString(mark).toLower()),
            QStringLiteral(".%1.%2-%3.quorlane-export").arg(of).arg(endedPid).arg(mark.unicode()) };
    };

    // The analyst's: packages this application saved, movies and reports, under each of those names.
    const QStringList packageNames = leftoverNames(project, 'A');
    std::vector<KilledLeftovers::Wanted> packages;
    for (int i = 0; i < packageNames.size(); ++i)
        packages.push_back(
            { in(QStringLiteral("Saved %1.Qorlproject").arg(i)), AtomicFile::Purpose::save, true, true });
    ASSERT_EQ(KilledLeftovers::make(packages).size(), packageNames.size());
    QStringList users;
    const qint64 twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 86400;
    for (int i = 0; i < packageNames.size(); ++i) {
        ASSERT_TRUE(QDir().rename(packages[std::size_t(i)].target, in(packageNames[i])));
        users << in(packageNames[i]);
    }
    for (const QString& name : leftoverNames(project, 'B')) {
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), in(name)));
        users << in(name);
    }
    for (const QString& name : leftoverNames(project, 'C')) {
        ASSERT_TRUE(QFile::copy(fixturesDir() + "/reports/AllKinds.Qorlreport", in(name)));
        users << in(name);
    }
    for (const QString& path : users)
        if (!path.contains(host)) {
            const timeval times[2] = { { twoDaysAgo, 0 }, { twoDaysAgo, 0 } };
            ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        }
    std::map<QString, QByteArray> before;
    for (const QString& path : users)
        before.merge(hashesOf(path));
    const auto expectUsersIntact = [&](const char* road) {
        std::map<QString, QByteArray> now;
        for (const QString& path : users)
            now.merge(hashesOf(path));
        EXPECT_EQ(now, before) << road;
    };
    // What a killed Quorlane left: a package it was building, a file it was saving.
    const auto killedSaves = [&](const QString& target) {
        return KilledLeftovers::make(
            { { in(target), AtomicFile::Purpose::save, true }, { in(target), AtomicFile::Purpose::save, false } });
    };
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });

    // A new project made from a video in the folder.
    QStringList left = killedSaves("Earlier.Qorlproject");
    ASSERT_EQ(left.size(), 2);
    const QString video = in("Cup Final.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
    ASSERT_TRUE(openeddocuments::newProjectFrom(*controller, video));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(left[0]) && !QFileInfo::exists(left[1]); }));
    expectUsersIntact("a new project");

    // Its Save As, from the project window's menu.
    left = killedSaves("Earlier.Qorlproject");
    ASSERT_EQ(left.size(), 2);
    QAction* saveAs = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith("Cup Final"))
                saveAs = widget->findChild<QAction*>("saveDocumentAs");
        return saveAs != nullptr;
    }));
    answerSavePanel(in(project));
    saveAs->trigger();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(in(project + "/project.plist")); }))
        << answerer.texts.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(left[0]));
    EXPECT_FALSE(QFileInfo::exists(left[1]));
    expectUsersIntact("a Save As");

    // A report saved beside them.
    left = killedSaves("Week.Qorlreport");
    ASSERT_EQ(left.size(), 2);
    auto report = std::make_shared<ReportDocument>();
    report->setFileType(ReportDocument::typeName);
    std::optional<std::optional<Error>> saved;
    report->saveAs(in("Week.Qorlreport"), [&](const std::optional<Error>& error) { saved = error; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved) << (*saved)->localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(left[0]));
    EXPECT_FALSE(QFileInfo::exists(left[1]));
    expectUsersIntact("a report's save");
    report->close();

    // A movie exported beside them.
    left = KilledLeftovers::make({ { in("Cup Final export.mov"), AtomicFile::Purpose::exportFile, false } });
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(exportAndWait(compositionOfMovie(MediaFixtures::indexedMp4()), in("Cup Final export.mov"), "HD 720"));
    EXPECT_FALSE(QFileInfo::exists(left[0]));
    expectUsersIntact("an export");

    // The project opened again, with what a killed save of it left beside and inside it, and a movie of the
    // analyst's inside it under a leftover's name.
    for (const auto& document : controller->documents())
        document->close();
    ASSERT_TRUE(waitUntil([&] { return controller->documents().empty(); }));
    ASSERT_TRUE(waitForThreadPool(scaledMs(10000)));
    left = KilledLeftovers::make({ { in(project), AtomicFile::Purpose::save, true },
        { in(project + "/Match.json"), AtomicFile::Purpose::save, false } });
    ASSERT_EQ(left.size(), 2);
    const QString inside = in(project + "/" + leftoverNames("Match.json", 'D').first());
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), inside));
    users << inside;
    before.merge(hashesOf(inside));
    bool opened = false;
    controller->openDocument(in(project), false,
        [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
            EXPECT_TRUE(document);
            EXPECT_FALSE(error);
            opened = true;
        });
    ASSERT_TRUE(waitUntil([&] { return opened; }));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(left[0]) && !QFileInfo::exists(left[1]); }));
    ASSERT_TRUE(waitForThreadPool(scaledMs(10000)));
    expectUsersIntact("the opening of the project");
}
