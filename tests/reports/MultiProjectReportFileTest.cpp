// The multi-project report file: what a read keeps of outside input, and a write read back.

#include "reports/MultiProjectReportFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the bytes of a well-formed file. Inputs that must be malformed, or have no object at the
// top, are spelled out as raw bytes instead.
QByteArray multiProjectJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(MultiProjectReportFile, ARefusedOrOddFileSaysWhyOrOpensWithWhatItCouldRead)
{
    // JSON that breaks off is refused with an error. That differs from JSON that is valid but has
    // the wrong shape, which opens with whatever could be read.
    const auto broken = MultiProjectReportFile::parse("{\"reports\": [");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().localizedDescription().contains(QStringLiteral("could not be read")));

    // One byte over the limit. Both ways in apply the bound: parse to bytes already in memory,
    // readBytes to a file on disk, with a message that names the size.
    QByteArray oversize(MultiProjectReportFile::maximumFileSize + 1, ' ');
    EXPECT_FALSE(MultiProjectReportFile::parse(oversize));
    QTemporaryDir folder;
    QFile large(folder.filePath(QStringLiteral("large.QorlmultiProjectReport")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(oversize);
    // Closing flushes the bytes, so the file has its full size when readBytes opens it by name.
    large.close();
    const auto read = MultiProjectReportFile::readBytes(large.fileName());
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().localizedDescription().contains(QStringLiteral("16 MB")));

    // A top level that is no object opens empty.
    for (const QByteArray& other : { QByteArray("[1,2]"), QByteArray("[]"), QByteArray("[{\"reports\": []}]") }) {
        const auto contents = MultiProjectReportFile::parse(other);
        ASSERT_TRUE(contents) << other.constData();
        EXPECT_TRUE(contents->reports.isEmpty() && contents->projects.empty() && contents->globalVariables.isEmpty());
    }

    // Only local file URLs name reports; a list with something else than texts is no list; the last report only
    // when listed; a table of globals with a value that is no text is dropped whole; projects keep their objects.
    const auto mixed = MultiProjectReportFile::parse(multiProjectJson({
        { "reports",
            QJsonArray { "file:///reports/a.Qorlreport", "https://example.com/b.Qorlreport", "relative.Qorlreport",
                "file:///reports/c.Qorlreport" } },
        { "projects", QJsonArray { QJsonObject { { "url", "file:///p/one.Qorlproject" } }, "text", 3,
                          QJsonObject { { "variables", QJsonObject {} } } } },
        { "globalVariables", QJsonObject { { "Team", "Reds" }, { "Half", 1 } } },
        { "lastLoadedReport", "file:///reports/elsewhere.Qorlreport" },
    }));
    ASSERT_TRUE(mixed);
    // Reports come back as plain paths in their stored order. The web address and the relative
    // name are dropped one by one without harming their neighbours.
    EXPECT_EQ(mixed->reports, QStringList({ "/reports/a.Qorlreport", "/reports/c.Qorlreport" }));
    // Any object counts as a project here, even the one without a url; the text and the number are
    // left out.
    EXPECT_EQ(mixed->projects.size(), 2u);
    EXPECT_TRUE(mixed->globalVariables.isEmpty());
    // The URL itself is a usable one, but its path is not among the reports that were kept.
    EXPECT_FALSE(mixed->lastLoadedReport);
    // A single number empties the list, although the first entry alone would have been accepted.
    const auto notTexts = MultiProjectReportFile::parse(
        multiProjectJson({ { "reports", QJsonArray { "file:///reports/a.Qorlreport", 1 } } }));
    ASSERT_TRUE(notTexts);
    EXPECT_TRUE(notTexts->reports.isEmpty());

    // Each list is read up to its bound.
    QJsonArray many;
    // Five entries more than the bound. The surplus is cut off and the file still opens.
    for (int index = 0; index < MultiProjectReportFile::maximumEntries + 5; ++index)
        many.append(QStringLiteral("file:///reports/r%1.Qorlreport").arg(index));
    const auto bounded = MultiProjectReportFile::parse(multiProjectJson({ { "reports", many } }));
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->reports.size(), MultiProjectReportFile::maximumEntries);
}

TEST(MultiProjectReportFile, AWrittenFileReadsBackAsItWas)
{
    MultiProjectReportFile::Contents contents;
    // A space and a letter outside ASCII make the paths pass through percent-encoding and back.
    contents.reports = { QStringLiteral("/home/analyst/Set pieces.Qorlreport"), QStringLiteral("/r/ä.Qorlreport") };
    // It has to be one of the reports, since a read drops a last report that is not listed.
    contents.lastLoadedReport = contents.reports.back();
    contents.globalVariables.insert(QStringLiteral("Team"), QStringLiteral("Reds"));
    // Projects are carried as raw JSON objects, so the url must already be in its text form here,
    // unlike the report paths above.
    contents.projects.push_back(QJsonObject { { "url", MultiProjectReportFile::urlText("/m/Cup final.Qorlproject") },
        { "variables", QJsonObject { { "Team", "Blues" } } }, { "isEnabled", false } });
    const QByteArray written = MultiProjectReportFile::write(contents);
    EXPECT_FALSE(written.contains('\n')) << "compact";
    const auto read = MultiProjectReportFile::parse(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reports, contents.reports);
    EXPECT_EQ(read->lastLoadedReport, contents.lastLoadedReport);
    EXPECT_EQ(read->globalVariables, contents.globalVariables);
    EXPECT_EQ(read->projects, contents.projects);
    // Looks at the stored text itself: the path is written as a file URL with the space as %20.
    const QJsonObject root = QJsonDocument::fromJson(written).object();
    EXPECT_EQ(root.value("reports").toArray().first().toString(),
        QStringLiteral("file:///home/analyst/Set%20pieces.Qorlreport"));

    // With no last report the key is still written, holding an empty text.
    MultiProjectReportFile::Contents empty;
    EXPECT_EQ(QJsonDocument::fromJson(MultiProjectReportFile::write(empty)).object().value("lastLoadedReport"),
        QJsonValue(QString()));
}
