#include "imports/TimelineXMLParser.h"
#include "project/ProjectDocument.h"
#include "project/ProjectExports.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray xmlExportReadBack(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ProjectXMLExport, EveryLineIsTrimmedAndEndedByOneLineFeed)
{
    struct Case {
        const char* name;
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        { "indentation and trailing blanks", "<file>\n    <ID>0</ID>  \n\t</file>\n", "<file>\n<ID>0</ID>\n</file>\n" },
        { "a text of several lines, any line break", "<c>one\r\n   two\r\tthree\xc2\x85 four\xe2\x80\xa8 five</c>\n",
            "<c>one\ntwo\nthree\nfour\nfive</c>\n" },
        { "no line break at the end", "  <a/>", "<a/>\n" },
        { "empty lines stay lines", "a\n\n  \nb\n", "a\n\n\nb\n" },
        { "nothing", "", "" },
        // Other white space and other multi-byte characters are text.
        { "not a break", "\xc2\xa0x\xe2\x80\xa0\n", "\xc2\xa0x\xe2\x80\xa0\n" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ProjectExports::trimmedXMLLines(test.in), test.out);
    }
}

// The written file is the instance list the XML reader takes back: the whole timeline, the selection, an empty
// selection; names and comments come back as they were.
TEST(ProjectXMLExport, TheWholeTimelineAndTheSelectionReadBackThroughTheXMLReader)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ProjectDocument project;
    const auto timeline = project.timeline();
    const auto attack = timeline->addRow(QStringLiteral("Attack A&B"), QColor(255, 0, 0), false);
    const auto corner = timeline->addRow(QStringLiteral("Corner <1>"), QColor(0, 0, 255), false);
    const auto first = attack->addHighlight(std::make_shared<Highlight>(attack, 10, 20));
    const auto second = attack->addHighlight(std::make_shared<Highlight>(attack, 30, 40));
    const auto third = corner->addHighlight(std::make_shared<Highlight>(corner, 50, 55));
    ASSERT_TRUE(first && second && third);
    first->editComment(QStringLiteral("  wide & far >\n   post"));
    first->addEvent(QStringLiteral("Shot"));
    first->addTimedEvent(QStringLiteral("Goal"), std::nullopt, 15);

    const QString path = folder.filePath(QStringLiteral("match.xml"));
    ASSERT_TRUE(ProjectExports::writeTimelineXML(project, path, false));
    const QByteArray bytes = xmlExportReadBack(path);
    EXPECT_TRUE(bytes.endsWith("</file>\n"));
    EXPECT_FALSE(bytes.contains("\n ")) << "indented";
    // Markup characters are escaped as XML text wants them.
    EXPECT_TRUE(bytes.contains("<code>Corner &lt;1></code>\n"));
    EXPECT_TRUE(bytes.contains("<code>Attack A&amp;B</code>\n"));
    TimelineXMLParser::Outcome read = TimelineXMLParser::read(bytes);
    ASSERT_FALSE(read.error.has_value()) << read.error->toStdString();
    ASSERT_EQ(read.result.highlights->size(), 3u);
    const XMLInstance& instance = read.result.highlights->front();
    EXPECT_EQ(instance.code, "Attack A&B");
    EXPECT_EQ(instance.start, 10.0);
    EXPECT_EQ(instance.end, 20.0);
    // The comment's second line lost its indentation with the rest; the first line begins with the element.
    EXPECT_EQ(instance.free_text, "  wide & far >\npost");
    ASSERT_EQ(instance.labels.size(), 2u);
    EXPECT_EQ(instance.labels[0].text, "Shot");
    EXPECT_FALSE(instance.labels[0].time.has_value());
    EXPECT_EQ(instance.labels[1].text, "Goal");
    EXPECT_EQ(instance.labels[1].time, 15.0);
    EXPECT_EQ(read.result.rows->size(), 2u);

    // The selection: one highlight of the first row; only that row follows.
    second->selected = true;
    ASSERT_TRUE(ProjectExports::writeTimelineXML(project, path, true));
    read = TimelineXMLParser::read(xmlExportReadBack(path));
    ASSERT_EQ(read.result.highlights->size(), 1u);
    EXPECT_EQ(read.result.highlights->front().start, 30.0);
    ASSERT_EQ(read.result.rows->size(), 1u);
    EXPECT_EQ(read.result.rows->front().code, "Attack A&B");

    // Nothing selected: the two empty lists.
    second->selected = false;
    ASSERT_TRUE(ProjectExports::writeTimelineXML(project, path, true));
    EXPECT_EQ(xmlExportReadBack(path),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file>\n<ALL_INSTANCES>\n</ALL_INSTANCES>\n<ROWS>\n</ROWS>\n"
        "</file>\n");

    // A write that cannot be done says so and leaves what was there.
    const QByteArray before = xmlExportReadBack(path);
    EXPECT_FALSE(ProjectExports::writeTimelineXML(project, folder.path(), false));
    EXPECT_FALSE(ProjectExports::writeTimelineXML(project, folder.filePath(QStringLiteral("gone/match.xml")), false));
    EXPECT_EQ(xmlExportReadBack(path), before);
}
