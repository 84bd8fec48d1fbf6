/*
 * Checks how SportsCode packages are read, from the bytes of a timeline file up to whole folders
 * on disk. Small builders make the JSON and property-list input, a reader fills a fresh timeline,
 * and the timeline is turned into text that a table of cases can compare. The two formats treat
 * missing colours, notes and label groups differently, so each has its own table. The package test
 * then builds folders step by step and checks which videos are taken and which message each gap
 * gives. Last, the stored fuzz inputs are replayed through both readers.
 */
#include "imports/SportsCodePackage.h"

#include "platform/PropertyList.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Rows with their colour and highlights (times, comment or "-" for none, events) as one comparable text.
QString sportsCodeDescribe(Timeline& timeline)
{
    QStringList lines;
    for (const auto& row : timeline.storedRows()) {
        const QColor color = row->color();
        // Four decimals hide the step between 65535/65536 and 1, so both print as 1.0000. The
        // property-list test checks that difference on the colour itself.
        lines << QStringLiteral("%1 %2,%3,%4")
                     .arg(row->name())
                     .arg(color.redF(), 0, 'f', 4)
                     .arg(color.greenF(), 0, 'f', 4)
                     .arg(color.blueF(), 0, 'f', 4);
        for (const auto& highlight : row->highlights()) {
            QStringList events;
            for (const auto& event : highlight->events())
                events << event->name();
            // An absent comment prints as a bare dash and an empty one as two quotes, so the two
            // cannot be confused.
            lines << QStringLiteral("  %1-%2 %3 [%4]")
                         .arg(highlight->start())
                         .arg(highlight->end())
                         .arg(highlight->comment() ? "'" + *highlight->comment() + "'" : QStringLiteral("-"))
                         .arg(events.join('|'));
        }
    }
    return lines.join('\n');
}

// Each call fills a timeline of its own, so no case sees the rows of another. Input that gives no
// rows comes back as an empty string.
QString scTimeline(const QByteArray& json)
{
    auto timeline = Timeline::create(nullptr);
    SportsCodePackage::fillFromSCTimeline(*timeline, json);
    return sportsCodeDescribe(*timeline);
}

// Wraps the rows in the nesting the JSON reader looks for, a timeline object with a rows list.
QByteArray scRows(const QJsonArray& rows)
{
    return QJsonDocument(QJsonObject { { "timeline", QJsonObject { { "rows", rows } } } }).toJson();
}

// The error is overwritten on each call, with an empty optional when the reading succeeded, so one
// variable can serve several calls. The root must be something a property list can hold, because
// the result of toData is dereferenced unchecked.
QString tlCodes(const QVariant& root, std::optional<QString>* error = nullptr)
{
    auto timeline = Timeline::create(nullptr);
    const auto failed
        = SportsCodePackage::fillFromTLcodes(*timeline, *PropertyList::toData(root, PropertyList::Format::Xml));
    if (error)
        *error = failed;
    return sportsCodeDescribe(*timeline);
}

// An invalid QVariant, as {} gives, leaves the colour key out altogether. An empty QVariantMap is
// valid and is written, so a missing colour and an empty one are separate cases.
QVariantMap tlRow(const QString& name, const QVariant& color, const QVariantList& instances = {})
{
    QVariantMap row { { "row_name", name }, { "instances", instances } };
    if (color.isValid())
        row.insert("color", color);
    return row;
}

// The times are fixed at 1.5 and 3, which the expected texts show as 1.5-3.
QVariantMap tlInstance(const QVariant& labels, const QVariant& note = {})
{
    QVariantMap instance { { "start_time", 1.5 }, { "end_time", 3 } };
    if (labels.isValid())
        instance.insert("labels", labels);
    // A QVariant holding an empty QString is still valid, so the key is written with an empty
    // text. Only a default QVariant leaves the note out.
    if (note.isValid())
        instance.insert("instance_note", note);
    return instance;
}

} // namespace

TEST(SportsCodePackage, theJsonTimelineGivesRowsHighlightsNotesAndLabels)
{
    const QJsonObject pass { { "name", "Pass" }, { "group", "Team A" } };
    // The end lies before the start, and the reader is expected to swap them to 10.5-12. Of the
    // four labels, the one without a name is dropped and the repeated one is held once, which
    // leaves Team A/Pass and Pass.
    const QJsonObject instance { { "startTime", 12 }, { "endTime", 10.5 }, { "notes", "good" },
        { "labels", QJsonArray { pass, QJsonObject { { "name", "Pass" } }, QJsonObject { { "group", "x" } }, pass } } };
    struct Case {
        const char* name;
        QByteArray json;
        QString expected;
    };
    // A colour that is text but cannot be read keeps the row in grey 0.6, while a missing or
    // numeric colour drops the row. A start time given as text drops its instance, so only 1-2
    // remains in that case. An empty note counts as no comment here.
    const std::vector<Case> cases {
        { "hash colour, swapped times, labels",
            scRows({ QJsonObject {
                { "name", "Attack" }, { "color", "#FF0000" }, { "instances", QJsonArray { instance } } } }),
            "Attack 1.0000,0.0000,0.0000\n  10.5-12 'good' [Team A/Pass|Pass]" },
        { "no hash: first digit dropped, no colour", scRows({ QJsonObject { { "name", "A" }, { "color", "FF0000" } } }),
            "A 0.6000,0.6000,0.6000" },
        { "empty colour", scRows({ QJsonObject { { "name", "A" }, { "color", "" } } }), "A 0.6000,0.6000,0.6000" },
        { "no or numeric colour skips the row",
            scRows({ QJsonObject { { "name", "A" } }, QJsonObject { { "name", "B" }, { "color", 3 } } }), "" },
        { "string times and empty notes",
            scRows({ QJsonObject { { "name", "A" }, { "color", "#00FF00" },
                { "instances",
                    QJsonArray { QJsonObject { { "startTime", "12.5" }, { "endTime", 14 } },
                        QJsonObject { { "startTime", 1 }, { "endTime", 2 }, { "notes", "" } } } } } }),
            "A 0.0000,1.0000,0.0000\n  1-2 - []" },
        { "labels written as plain names, beside objects",
            scRows({ QJsonObject { { "name", "A" }, { "color", "#0000FF" },
                { "instances",
                    QJsonArray { QJsonObject { { "startTime", 1 }, { "endTime", 2 },
                        { "labels", QJsonArray { "Test Label", "", QJsonObject { { "name", "Pass" } }, 3 } } } } } } }),
            "A 0.0000,0.0000,1.0000\n  1-2 - [Test Label|Pass]" },
        { "root array", "[1, 2]", "" },
        { "no rows", "{\"timeline\": {}}", "" },
    };
    // The texts are compared as std::string so that a failure prints them readably, and the name
    // tells which case it was.
    for (const Case& each : cases)
        EXPECT_EQ(scTimeline(each.json).toStdString(), each.expected.toStdString()) << each.name;
}

TEST(SportsCodePackage, thePropertyListTimelineGivesRowsColoursLabelsAndNotes)
{
    const QVariantMap red { { "red", 65535 }, { "green", 0 }, { "blue", 0 } };
    struct Case {
        const char* name;
        QVariantList rows;
        QString expected;
    };
    // A label is a list whose first entry is the event's name; a group after it is not shown,
    // unlike in the JSON format. A missing colour gives a grey row here, where the JSON reader
    // skips it, but a map without all three components drops the row. An instance whose time is
    // not a number or is given as text is left out, and so is a row without a name.
    const std::vector<Case> cases {
        // An empty note stays an empty comment; an untimed event is held once.
        { "16-bit colour over 65536, label arrays, empty note",
            { tlRow("A", red,
                { tlInstance(QVariantList { QStringList { "Pass", "Group" }, QStringList {}, QStringList { "Shot" } },
                    QString()) }) },
            "A 1.0000,0.0000,0.0000\n  1.5-3 '' [Pass|Shot]" },
        { "two components or an empty colour skip the row",
            { tlRow("A", QVariantMap { { "red", 1 }, { "green", 2 } }), tlRow("B", QVariantMap {}) }, "" },
        { "string colour keeps the row grey", { tlRow("A", QString("red")) }, "A 0.6000,0.6000,0.6000" },
        { "plain string labels give no events", { tlRow("A", {}, { tlInstance(QStringList { "Pass", "Shot" }) }) },
            "A 0.6000,0.6000,0.6000\n  1.5-3 - []" },
        { "first label an array, second a number",
            { tlRow("A", {}, { tlInstance(QVariantList { QStringList { "Pass" }, 3 }) }) },
            "A 0.6000,0.6000,0.6000\n  1.5-3 - [Pass]" },
        { "no row name, non-finite times",
            { QVariantMap { { "color", red } },
                tlRow("A", {},
                    { QVariantMap { { "start_time", std::nan("") }, { "end_time", 2 } },
                        QVariantMap { { "start_time", "1" }, { "end_time", 2 } } }) },
            "A 0.6000,0.6000,0.6000" },
        { "no rows", {}, "" },
    };
    for (const Case& each : cases) {
        std::optional<QString> error;
        EXPECT_EQ(tlCodes(QVariantMap { { "rows", each.rows } }, &error).toStdString(), each.expected.toStdString())
            << each.name;
        // Unusable rows and instances are passed over without an error, and so is an empty list of
        // rows.
        EXPECT_FALSE(error) << each.name;
    }
    // Just below 1: the components are divided by 65536.
    auto timeline = Timeline::create(nullptr);
    // Filled directly instead of through tlCodes, because the rounded text could not show the
    // difference.
    SportsCodePackage::fillFromTLcodes(*timeline,
        *PropertyList::toData(QVariantMap { { "rows", QVariantList { tlRow("A", red) } } }, PropertyList::Format::Xml));
    // A full 1.0 would pass this tolerance too, being only about 0.000015 away. The strict
    // comparison below is what rules out a division by 65535.
    EXPECT_NEAR(timeline->storedRows().front()->color().redF(), 65535.0 / 65536.0, 1e-4);
    EXPECT_LT(timeline->storedRows().front()->color().redF(), 1.0);
    std::optional<QString> error;
    // A list at the root cannot be read at all, while a map whose rows are not maps is reported as
    // lacking row information.
    tlCodes(QVariantList { 1 }, &error);
    EXPECT_EQ(error.value_or(""), "The TLcodes timeline file can not be read.");
    tlCodes(QVariantMap { { "rows", QVariantList { 1 } } }, &error);
    EXPECT_EQ(error.value_or(""), "The TLcodes timeline does not contain row information.");
    // For bytes that are no property list a reason follows the message, so only its beginning is
    // compared.
    EXPECT_TRUE(SportsCodePackage::fillFromTLcodes(*timeline, "not a plist")
                    .value_or("")
                    .startsWith("The TLcodes timeline file can not be read. "));
}

// The package layouts: which timeline file and which videos are taken, and the messages of what is missing.
TEST(SportsCodePackage, packagesGiveTheirTimelineFileAndOnlyRegularVideoFiles)
{
    QTemporaryDir folder;
    const QString video = folder.filePath("Match.SCVideo");
    // Only videos exactly one folder below Video are expected: top.mp4 lies too high, five.mp4 too
    // deep, and four.avi has another extension. The extension's case does not matter. Only
    // a.SCTimeline holds a row, so the row count shows which of the two timeline files was read.
    for (const char* file : { "a.SCTimeline", "b.SCTimeline", "Video/top.mp4", "Video/cam/one.MP4", "Video/cam/two.Mov",
             "Video/cam/three.m4v", "Video/cam/four.avi", "Video/cam/deep/five.mp4" })
        ASSERT_TRUE(writeTestFile(video + "/" + file,
            QByteArray(file).endsWith("a.SCTimeline")
                ? scRows({ QJsonObject { { "name", "A" }, { "color", "#FFFFFF" } } })
                : QByteArray("{}")));
    // A link out of the package, to a video beside it, is not taken.
    ASSERT_TRUE(writeTestFile(folder.filePath("outside.mp4"), "{}"));
    // The link has a fitting name, depth and extension, so only its being a link keeps it out.
    ASSERT_TRUE(QFile::link(folder.filePath("outside.mp4"), video + "/Video/cam/link.mp4"));
    const auto read = SportsCodePackage::read(video);
    ASSERT_TRUE(read) << read.error().toStdString();
    // The name is the folder's name without its extension.
    EXPECT_EQ(read->name, "Match");
    QStringList names;
    for (const QString& path : read->videoFiles)
        names << QFileInfo(path).fileName();
    // Compared as a list, so the order by file name is part of what is expected.
    EXPECT_EQ(names, (QStringList { "one.MP4", "three.m4v", "two.Mov" }));
    EXPECT_EQ(read->timeline->storedRows().size(), 1u); // a.SCTimeline, the first listed

    // A lower-case "scvideo" goes to the property-list reader.
    QDir().rename(video, folder.filePath("Match.scvideo"));
    // The content is unchanged, so the case of the extension alone picks the reader, which then
    // finds no TLcodes file.
    EXPECT_EQ(SportsCodePackage::read(folder.filePath("Match.scvideo")).error(),
        "The file does not contain a readable TLcodes timeline file.");

    // This package is completed step by step: first there is no Video folder, then no video in it,
    // and at last a video beside a timeline file that is broken JSON. Each stage has its own
    // message.
    const QString empty = folder.filePath("Empty.SCVideo");
    ASSERT_TRUE(writeTestFile(empty + "/t.SCTimeline", "{}"));
    EXPECT_EQ(SportsCodePackage::read(empty).error(), "Error reading the video files.");
    QDir().mkpath(empty + "/Video/cam");
    EXPECT_EQ(SportsCodePackage::read(empty).error(), "The file does not contain any video files.");
    ASSERT_TRUE(writeTestFile(empty + "/Video/cam/v.mp4", "x"));
    ASSERT_TRUE(writeTestFile(empty + "/t.SCTimeline", "{"));
    EXPECT_EQ(SportsCodePackage::read(empty).error(), "The timeline file can not be read.");

    const QString old = folder.filePath("Old.SCPkg");
    // Written as a binary property list, while the tests above use the XML form.
    ASSERT_TRUE(writeTestFile(old + "/codes.TLcodes",
        *PropertyList::toData(QVariantMap { { "rows", QVariantList {} } }, PropertyList::Format::Binary)));
    // The movie folder does not exist yet. The message goes on with a reason, so only its start is
    // compared.
    EXPECT_TRUE(SportsCodePackage::read(old).error().startsWith("Error reading the movie data folder. "));
    for (const char* part : { "part1.mov", "notes.txt" })
        ASSERT_TRUE(writeTestFile(old + "/MOVIE DATA folder/" + part, "x"));
    // A folder among the parts must not be counted, so two files remain.
    QDir().mkpath(old + "/MOVIE DATA folder/sub");
    const auto parts = SportsCodePackage::read(old);
    ASSERT_TRUE(parts) << parts.error().toStdString();
    EXPECT_EQ(parts->videoFiles.size(), 2); // every regular file, whatever its extension
    // A timeline without rows is no error: the package is read and its videos are still delivered.
    EXPECT_TRUE(parts->timeline->storedRows().empty());
}

// A callback returns true when its bytes gave at least one row; refused input returns false. Each
// input gets a timeline of its own.
TEST(SportsCodePackage, everyFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("sportscode-sctimeline", [](const QByteArray& bytes) {
        auto timeline = Timeline::create(nullptr);
        SportsCodePackage::fillFromSCTimeline(*timeline, bytes);
        return !timeline->storedRows().empty();
    });
    replayFuzzInputs("sportscode-tlcodes", [](const QByteArray& bytes) {
        auto timeline = Timeline::create(nullptr);
        // The reader returns an error text on failure, so an empty optional means that the input
        // was read.
        return !SportsCodePackage::fillFromTLcodes(*timeline, bytes) && !timeline->storedRows().empty();
    });
}
