// A damaged document that cannot be opened says so in one alert naming it, the file of it that is damaged and what is
// wrong in words, in one sentence, and nothing is written into it; one read in part says what it left out, and keeps
// the file as it was.

#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/Preferences.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/SportDetectionFixtures.h"
#include "tests/common/TestSupport.h"
#include "timeline/Timeline.h"
#include "video/FieldColorDetection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct DamagedFiles : OpenedDocumentsFixture {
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

// A timeline read in part is rewritten by the next save without what was left out: before that, the file as it was
// is kept beside it under a name that lists no timeline, and the alert says where.
TEST_F(DamagedFiles, aTimelineReadInPartIsKeptBeforeTheNextSave)
{
    const QString project = sampleProject("Kept.Qorlproject");
    const QString timeline = QDir(project).filePath("Match.json");
    QFile file(timeline);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray damaged = file.readAll();
    file.close();
    // A highlight whose end is lost, and one beyond what a ruler shows.
    damaged.insert(
        damaged.indexOf('[', damaged.indexOf("\"highlights\"")) + 1, R"({"start": 3}, {"start": 1, "end": 1e300}, )");
    ASSERT_TRUE(writeTestFile(timeline, damaged));
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    controller->openDocumentsAndShow({ project });
    ASSERT_TRUE(waitUntil([&] { return !answerer.texts.filter("left out").isEmpty(); }))
        << answerer.texts.join("\n").toStdString();
    const QString alert = answerer.texts.filter("left out").first();
    for (const char* part : { "2 highlights", "Match.json", "“Match.damaged-copy”" })
        EXPECT_TRUE(alert.contains(part)) << part << " not in: " << alert.toStdString();
    ASSERT_EQ(controller->documents().size(), 1u);
    auto* document = qobject_cast<ProjectDocument*>(controller->documents().front().get());
    ASSERT_TRUE(document);

    // An edit, and the change check's save.
    document->timeline()->addRow(QStringLiteral("Corner"), QColor(20, 160, 20), true);
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile saved(timeline);
            return saved.open(QIODevice::ReadOnly) && saved.readAll().contains("Corner");
        },
        60000));
    QFile kept(QDir(project).filePath("Match.damaged-copy"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(TimelineFiles::listTimelineFiles(project), QStringList({ "Match", "Training" }));
    EXPECT_EQ(document->timelineFiles(), QStringList({ "Match", "Training" }));
    document->close();

    // Opened again, the file reads whole: nothing more is kept.
    answerer.texts.clear();
    controller->openDocumentsAndShow({ project });
    ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1; }));
    spinEventLoop(500);
    EXPECT_TRUE(answerer.texts.filter("left out").isEmpty()) << answerer.texts.join("\n").toStdString();
    EXPECT_EQ(QDir(project).entryList({ "*damaged-copy*" }), QStringList({ "Match.damaged-copy" }));
    controller->documents().front()->close();
}

// A timeline file without its list of rows opens empty, and says so.
TEST_F(DamagedFiles, aTimelineWithoutRowsSaysSo)
{
    const QString project = sampleProject("Rowless.Qorlproject");
    ASSERT_TRUE(writeTestFile(QDir(project).filePath("Match.json"), R"({"globalMarkers": []})"));
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    controller->openDocumentsAndShow({ project });
    ASSERT_TRUE(waitUntil([&] { return !answerer.texts.filter("left out").isEmpty(); }))
        << answerer.texts.join("\n").toStdString();
    EXPECT_TRUE(answerer.texts.filter("left out").first().contains("the list of rows"));
    for (const auto& document : std::vector(controller->documents()))
        document->close();
}

// A stand-alone playlist whose items are damaged opens with the rest and says what it left out.
TEST_F(DamagedFiles, aPlaylistReadInPartSaysWhatItLeftOut)
{
    struct Case {
        const char* name;
        QByteArray item; // beside one whole clip
        const char* said;
    };
    const Case cases[] = {
        { "an end missing", R"({"name": "Corner", "type": 0, "start": 1})", "1 item (Corner)" },
        { "an end of null", R"({"name": "Corner", "type": 0, "start": 1, "end": null})", "1 item (Corner)" },
        { "a name that is a number", R"({"name": 0, "type": 0, "start": 1, "end": 2})", "1 item in" },
        { "a start beyond what a ruler shows", R"({"name": "Far", "start": -1e300, "end": 2})", "1 item (Far)" },
        { "a number among the items", "7", "1 item in" },
        { "a group with two damaged clips",
            R"({"name": "Group", "type": 1, "children": [{"name": "Inner", "start": 1}, {"name": "Late", "end": 2}]})",
            "2 items (Inner, Late)" },
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = QDir(temporary.path()).filePath(QStringLiteral("Clips%1.Qorlstandaloneplaylist").arg(++number));
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(writeTestFile(QDir(path).filePath("playlist.json"),
            R"({"name": "Clips", "highlights": [{"name": "Whole", "type": 0, "start": 1, "end": 4}, )" + c.item
                + "]}"));
        AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
        controller->openDocumentsAndShow({ path });
        ASSERT_TRUE(waitUntil([&] { return !answerer.texts.filter("left out").isEmpty(); }))
            << answerer.texts.join("\n").toStdString();
        const QString alert = answerer.texts.filter("left out").first();
        for (const QString& part : { QString::fromLatin1(c.said), QFileInfo(path).fileName(), QStringLiteral("Clips") })
            EXPECT_TRUE(alert.contains(part)) << part.toStdString() << " not in: " << alert.toStdString();
        EXPECT_EQ(answerer.texts.filter("left out").size(), 1);
        for (const auto& document : std::vector(controller->documents()))
            document->close();
        spinEventLoop(50);
    }
}
