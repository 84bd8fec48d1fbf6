// A damaged document that cannot be opened says so in one alert naming it, the file of it that is damaged and what is
// wrong in words, in one sentence, and nothing is written into it.

#include "app/QorlDocumentController.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/common/SportDetectionFixtures.h"
#include "video/FieldColorDetection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct DamagedFiles : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<QorlDocumentController> controller;

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        endSharedDocumentController();
        controller = std::make_unique<QorlDocumentController>();
    }
    void TearDown() override
    {
        controller.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    QString sampleProject(const QString& name)
    {
        const QString target = QDir(temporary.path()).filePath(name);
        QDir().mkpath(target);
        const QString source = fixturesDir() + "/packages/Sample.Qorlproject";
        for (const QString& entry : QDir(source).entryList(QDir::Files))
            QFile::copy(source + "/" + entry, target + "/" + entry);
        return target;
    }

    // Every entry under `path`, hidden ones too, with its size and time.
    static QStringList contents(const QString& path)
    {
        QStringList entries;
        QDirIterator it(
            path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            entries.append(it.filePath() + " " + QString::number(it.fileInfo().size()) + " "
                + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
        }
        if (QFileInfo(path).isFile())
            entries.append(QString::number(QFileInfo(path).size()));
        entries.sort();
        return entries;
    }
};

} // namespace

TEST_F(DamagedFiles, theAlertNamesTheDocumentItsFileAndWhatIsWrong)
{
    struct Case {
        const char* name;
        QString document; // made in the test's folder
        QString damagedFile; // inside a package, or empty for the document itself
        QByteArray bytes;
        QStringList said; // parts of the alert
        QStringList notSaid;
    };
    const QString playlist = QStringLiteral("Clips.Qorlstandaloneplaylist");
    const Case cases[] = {
        { "an empty project.plist", "Empty.Qorlproject", "project.plist", "",
            { "Empty.Qorlproject", "project.plist", "empty" } },
        { "a project.plist cut short", "Cut.Qorlproject", "project.plist", "<?xml version=\"1.0\"?><plist><dict><key>a",
            { "Cut.Qorlproject", "project.plist", "(Premature end of document)." } },
        { "a binary project.plist without its trailer", "Binary.Qorlproject", "project.plist",
            "bplist00" + QByteArray(40, 'x'), { "Binary.Qorlproject", "project.plist", "(trailer)." } },
        { "a project.plist holding a list", "List.Qorlproject", "project.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
            { "List.Qorlproject", "project.plist", "no settings" } },
        { "a playlist's settings cut short", "Settings.Qorlstandaloneplaylist", "playlist.plist",
            "<?xml version=\"1.0\"?><plist><dict><key>a",
            { "Settings.Qorlstandaloneplaylist", "playlist.plist", "(Premature end of document)." } },
        { "a playlist record cut in a string", playlist, "playlist.json", "{\"name\": \"Cli",
            { playlist, "playlist.json", "not valid JSON", "at byte" } },
        { "an empty playlist record", "Empty.Qorlstandaloneplaylist", "playlist.json", "",
            { "Empty.Qorlstandaloneplaylist", "playlist.json", "empty" } },
        { "a JSON report with a byte that is not UTF-8", "Bad.Qorlreport", {},
            "{\"name\": \"Sp\xff\xfeil\", \"items\": [}", { "Bad.Qorlreport", "not valid JSON" }, { "decrypted" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(temporary.path()).filePath(c.document);
        if (c.document.endsWith(".Qorlproject"))
            sampleProject(c.document);
        else if (!c.damagedFile.isEmpty())
            QDir().mkpath(path);
        ASSERT_TRUE(writeTestFile(c.damagedFile.isEmpty() ? path : QDir(path).filePath(c.damagedFile), c.bytes));
        const QStringList before = contents(path);

        AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
        controller->openDocumentsAndShow({ path });
        ASSERT_TRUE(waitUntil([&] { return answerer.shown > 0; }));
        spinEventLoop(100);
        EXPECT_EQ(answerer.shown, 1) << answerer.texts.join("\n").toStdString();
        const QString alert = answerer.texts.value(0);
        for (const QString& part : c.said)
            EXPECT_TRUE(alert.contains(part)) << part.toStdString() << " not in: " << alert.toStdString();
        for (const QString& part : c.notSaid)
            EXPECT_FALSE(alert.contains(part)) << part.toStdString() << " in: " << alert.toStdString();
        // One sentence: each part of the message ends once, and the reader's reason is said once.
        for (const char* doubled : { ".)", "..", ".:" })
            EXPECT_FALSE(alert.contains(doubled)) << alert.toStdString();
        EXPECT_EQ(alert.count("damaged"), alert.contains("damaged") ? 1 : 0) << alert.toStdString();
        EXPECT_TRUE(controller->documents().empty());
        // Refused: the document is as it was, without a lock, a settings file or field colours added.
        EXPECT_EQ(contents(path), before);
    }
}

// A timeline that parses but holds a highlight the reader cannot take: the project opens with the rest, and one
// alert names the timeline, the project, the file and what was left out.
TEST_F(DamagedFiles, aTimelineReadInPartSaysWhatItLeftOut)
{
    const QString project = sampleProject("Part.Qorlproject");
    for (const char* name : { "Match.json", "Training.json" }) {
        QFile file(QDir(project).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // One more highlight whose start is no time, in the first row.
        const qsizetype at = bytes.indexOf("\"highlights\"");
        ASSERT_GE(at, 0) << name;
        const qsizetype open = bytes.indexOf('[', at);
        bytes.insert(open + 1, R"({"start": "soon", "end": 9}, )");
        ASSERT_TRUE(writeTestFile(QDir(project).filePath(name), bytes));
    }
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    controller->openDocumentsAndShow({ project });
    ASSERT_TRUE(waitUntil([&] { return answerer.texts.filter("left out").size() == 1; }))
        << answerer.texts.join("\n").toStdString();
    const QString alert = answerer.texts.filter("left out").first();
    for (const char* part : { "Part", ".json", "1 highlight" })
        EXPECT_TRUE(alert.contains(part)) << part << " not in: " << alert.toStdString();
    ASSERT_EQ(controller->documents().size(), 1u);
    controller->documents().front()->close();
}

// A timeline that does not parse refuses the project after its video was opened: the alert names the project, the
// file and what is wrong, and the field colours detected for the video meanwhile are not written into the package,
// as they are into the same project whole.
TEST_F(DamagedFiles, aRefusedProjectWithAVideoGetsNoFieldColours)
{
    for (const bool damaged : { false, true }) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const QString project = sampleProject(damaged ? "Broken.Qorlproject" : "Whole.Qorlproject");
        ASSERT_TRUE(QDir(project).mkpath("videos"));
        ASSERT_TRUE(QFile::copy(SportDetectionFixtures::colourVideo("green", 12), QDir(project).filePath("videos/Match.mp4")));
        QFile settings(QDir(project).filePath("project.plist"));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray listed = settings.readAll().replace("</dict>",
            "<key>angles</key><array><dict><key>uuid</key><string>9D6B6932-1A14-4A82-A854-44F525C8AA25</string>"
            "<key>title</key><string>Main</string><key>videos</key><array><dict><key>filename</key>"
            "<string>Match.mp4</string><key>start</key><real>0</real><key>duration</key><real>12</real>"
            "</dict></array></dict></array></dict>");
        settings.close();
        ASSERT_TRUE(writeTestFile(settings.fileName(), listed));
        if (damaged) {
            ASSERT_TRUE(writeTestFile(QDir(project).filePath("Match.json"), R"({"rows": [{"name": "A", "highl)"));
        }
        const QStringList before = contents(project);
        const QDir colours(QDir(project).filePath("fieldColors"));

        AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
        controller->openDocumentsAndShow({ project });
        if (!damaged) {
            EXPECT_TRUE(waitUntil([&] { return !colours.entryList(QDir::Files).isEmpty(); }))
                << answerer.texts.join("\n").toStdString();
            for (const auto& document : controller->documents())
                document->close();
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !answerer.texts.filter("could not be opened").isEmpty(); }))
            << answerer.texts.join("\n").toStdString();
        const QString alert = answerer.texts.filter("could not be opened").first();
        for (const char* part : { "Broken", "Match.json", "no valid JSON", "at byte" })
            EXPECT_TRUE(alert.contains(part)) << part << " not in: " << alert.toStdString();
        // The detection started for the video has ended, and what it handed back to the main thread has run.
        FieldColorDetection::fieldColorsQueue().sync([] {});
        spinEventLoop(200);
        EXPECT_TRUE(controller->documents().empty());
        EXPECT_EQ(contents(project).join("\n").toStdString(), before.join("\n").toStdString());
    }
}
