/*
 * Loads one board, one report and one timeline twice, once for each platform name, and expects
 * equal results. A fixture is parsed to JSON, the platform name is replaced in memory, and the
 * board and report go through a temporary folder to their readers, while the timeline is imported
 * straight from the object. Board and timeline report through callbacks, so the test waits for
 * each before looking at the result. Alert texts gather in one answerer over both rounds and are
 * searched once at the end.
 */
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "services/FileVersionHeader.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixture that can't be opened is recorded as a failure but doesn't stop the caller: reading the
// unopened file gives no bytes, and parsing those gives an empty object.
QJsonObject fixtureObject(const QString& relative)
{
    QFile file(QDir(fixturesDir()).filePath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The version record with the system's name replaced, as a file from the other system has it.
QJsonObject namingPlatform(QJsonObject header, const QString& platform)
{
    // QJsonObject::value returns a copy, so the changed inner object has to be inserted back into
    // the header. Without that second insert the header would keep its old platform name.
    QJsonObject system = header.value(QStringLiteral("platform")).toObject();
    system.insert(QStringLiteral("name"), platform);
    header.insert(QStringLiteral("platform"), system);
    return header;
}

// The file object is destroyed on return, which flushes and closes it, so the contents are on disk
// before the caller hands the path to a reader.
QString written(const QTemporaryDir& folder, const QString& name, const QJsonObject& document)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(document).toJson());
    return path;
}

} // namespace

// This system writes "Linux" as the platform of its files, the other platform "macOS": a board, a report and a
// timeline read the same whichever wrote them, with no newer-version question.
TEST(FileVersionPlatform, FilesNamingEitherSystemLoadTheSame)
{
    // Pins down which of the two names counts as this system's own, so that the other round of the
    // loop really is the foreign one.
    EXPECT_EQ(fileVersionHeader().value(QStringLiteral("platform")).toObject().value(QStringLiteral("name")),
        QStringLiteral("Linux"));
    QTemporaryDir folder;
    // The report's item of an unknown kind is told as it is left out; no question is asked.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    const QString reportType = QString::fromLatin1(ReportDocument::typeName);
    // Read from an unaltered copy of the fixture, this report supplies the expected item count. A
    // count taken from the JSON would be too high, as the item of unknown kind is dropped on
    // reading.
    ReportDocument original;
    ASSERT_FALSE(original.readFromUrl(
        written(folder, QStringLiteral("original.Qorlreport"), fixtureObject(QStringLiteral("reports/AllKinds.Qorlreport"))),
        reportType));
    const std::size_t items = original.report()->reportItems().size();
    // With zero items the comparisons in the loop would hold even for reports that read nothing.
    ASSERT_GT(items, 0u);
    for (const QString& platform : { QStringLiteral("Linux"), QStringLiteral("macOS") }) {
        SCOPED_TRACE(platform.toStdString());
        QJsonObject board = fixtureObject(QStringLiteral("schemes/small.Qorlhighlightscheme"));
        board.insert(
            QStringLiteral("version"), namingPlatform(board.value(QStringLiteral("version")).toObject(), platform));
        ProjectDocument project;
        auto scheme = Highlightscheme::create();
        // Empty means the callback hasn't run yet; false means it ran and the load failed. The
        // wait needs the first, the expectation after it the second.
        std::optional<bool> boardLoaded;
        HighlightschemeFile::loadFile(scheme, written(folder, QStringLiteral("board.Qorlhighlightscheme"), board),
            &project, [&](std::optional<Error> error, bool loaded) { boardLoaded = !error && loaded; });
        ASSERT_TRUE(waitUntil([&] { return boardLoaded.has_value(); }));
        EXPECT_TRUE(*boardLoaded);
        EXPECT_EQ(scheme->storedHighlightButtons().size(), 3u);

        QJsonObject stored = fixtureObject(QStringLiteral("reports/AllKinds.Qorlreport"));
        stored.insert(
            QStringLiteral("version"), namingPlatform(stored.value(QStringLiteral("version")).toObject(), platform));
        ReportDocument report;
        EXPECT_FALSE(report.readFromUrl(written(folder, QStringLiteral("report.Qorlreport"), stored), reportType));
        ASSERT_TRUE(report.report());
        EXPECT_EQ(report.report()->reportItems().size(), items);

        QJsonObject timeline = fixtureObject(QStringLiteral("packages/Sample.Qorlproject/Match.json"));
        // Here the version record is the first element of an array, not a "version" key. Array and
        // element are both copies, so the header goes back into the array and the array back into
        // the timeline.
        QJsonArray info = timeline.value(QStringLiteral("info")).toArray();
        QJsonObject header = namingPlatform(info.at(0).toObject(), platform);
        // Inserting under an existing key replaces the whole application entry. Both rounds thus
        // carry the same version, 0.0.0 (1), and differ only in the platform name while
        // checkVersion is on.
        header.insert(QStringLiteral("application"),
            QJsonObject { { QStringLiteral("name"), QStringLiteral("Quorlane") },
                { QStringLiteral("version"), QStringLiteral("0.0.0 (1)") } });
        info.replace(0, header);
        timeline.insert(QStringLiteral("info"), info);
        auto target = Timeline::create(nullptr);
        std::optional<bool> finished;
        TimelineJsonFile::importData(target, timeline, { .checkVersion = true }, [&](bool ended) { finished = ended; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
        EXPECT_TRUE(*finished);
        EXPECT_EQ(target->storedRows().size(), 2u);
    }
    // Only texts about a newer version count as failures, since the report's alert about its
    // unknown item is expected among them.
    EXPECT_TRUE(answerer.texts.filter("newer version").isEmpty()) << answerer.texts.join("\n").toStdString();
}
