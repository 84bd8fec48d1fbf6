/*
 * Checks how a timeline is written to JSON and read back: the keys of the document, the round
 * trip, merging into existing rows, damaged input, version questions, the loading state and the
 * count limits. Most tests build a model or a document, pass it through TimelineJsonFile and
 * compare the timelines as lists of text lines from describe. An import ends through a callback,
 * so the fixture's import helper turns the event loop until it has come. Alerts are answered by a
 * responder the fixture installs and must take away again.
 */
#include "drawing/AnimatedDrawing.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/common/TestSupport.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineLoadingState.h"
#include "video/AngleLayouts.h"
#include "widgets/SkinnedAlert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>

namespace {

// As a set, so that a comparison fails on a missing or an additional key but not on their order.
QSet<QString> keysOf(const QJsonObject& object)
{
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

QSet<QString> keys(std::initializer_list<const char*> names)
{
    QSet<QString> result;
    for (const char* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

// For texts that are known to parse: the result is unwrapped without a check.
QJsonObject parsed(const char* text)
{
    return TimelineJsonFile::parse(QByteArray(text)).value();
}

// Times are stored in StillFrameTimeRange::timescale, the same scale for start and duration. The
// UUID is set so that a round trip can show that it survives.
std::shared_ptr<StillFrameTimeRange> stillFrameWithUuid(double start, double duration)
{
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime::fromSeconds(start, StillFrameTimeRange::timescale);
    frame->duration = MediaTime::fromSeconds(duration, StillFrameTimeRange::timescale);
    frame->uuid = QUuid::createUuid();
    return frame;
}

std::shared_ptr<AnimatedDrawing> drawing(double start)
{
    return drawingOfLines(1, start, start + 1);
}

// A readable description of a whole timeline, to compare two models at once.
QStringList describe(Timeline& timeline)
{
    // Rows, highlights, events and markers keep the order of the model, so a wrong order fails a
    // comparison as well as a wrong value. Numbers are printed with Qt's default of six
    // significant digits; times that differ only beyond these look equal here.
    QStringList lines;
    for (const auto& row : timeline.storedRows()) {
        lines << QStringLiteral("row %1 %2").arg(row->name(), row->color().name());
        for (const auto& highlight : row->highlights()) {
            // A missing comment and a missing layout both print as "-", as does a missing event
            // time below. A comment that is itself "-" could not be told from none.
            lines << QStringLiteral("  %1-%2 comment=%3 pinned=%4")
                         .arg(highlight->start())
                         .arg(highlight->end())
                         .arg(highlight->comment().value_or(QStringLiteral("-")))
                         .arg(highlight->pinnedAngleLayout() ? highlight->pinnedAngleLayout()->uuid.toString()
                                                             : QStringLiteral("-"));
            for (const auto& event : highlight->events())
                lines << QStringLiteral("    event %1 %2")
                             .arg(event->name())
                             .arg(event->time() ? QString::number(*event->time()) : QStringLiteral("-"));
            for (const auto& [uuid, frames] : highlight->stillFramesInAngle()) {
                for (const auto& frame : frames)
                    lines << QStringLiteral("    still %1 %2 %3 %4")
                                 .arg(uuid.toString())
                                 .arg(frame->start.seconds())
                                 .arg(frame->duration.seconds())
                                 .arg(frame->uuid ? frame->uuid->toString() : QStringLiteral("-"));
            }
            // The drawings as a whole are optional, unlike the still frames, so they need this
            // test before the loop.
            if (const auto& drawings = highlight->animatedDrawingInAngle()) {
                // Drawings are compared by their dictionaries as compact JSON, so a change in any
                // stored member shows up; one without dictionaries prints as an empty list.
                for (const auto& [uuid, each] : *drawings)
                    lines << QStringLiteral("    drawing %1 %2")
                                 .arg(uuid.toString(),
                                     QString::fromUtf8(QJsonDocument(
                                         QJsonArray::fromVariantList(each->dictionaries().value_or(QVariantList())))
                                                           .toJson(QJsonDocument::Compact)));
            }
        }
    }
    for (const auto& marker : timeline.storedGlobalMarkers())
        lines << QStringLiteral("marker %1 %2").arg(marker->name).arg(marker->time);
    return lines;
}

// Gives each test a project with its timeline and two angle layouts, and answers alerts in place
// of a user.
class TimelineJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        timeline = document->timeline();
        layoutA = std::make_shared<AngleLayout>();
        layoutB = std::make_shared<AngleLayout>();
        // Files name layouts by UUID only. The project must hold these two for a pinned layout to
        // be found again when reading.
        document->angleLayouts()->items = { layoutA, layoutB };
        // Keeps the text of each alert and presses button 0 for yes or 1 for no, so no test waits
        // for a person. answerYes is read when the alert comes, so a test may change it between
        // two imports.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            questions << alert.text();
            alert.pressButton(answerYes ? 0 : 1);
        });
    }
    // The responder is static and holds a pointer to this fixture, so it must be gone before the
    // fixture is.
    void TearDown() override { SkinnedAlert::setTestResponder({}); }

    // Appends to the row's list whatever the start time is: a test that needs sorted highlights
    // must add them in that order.
    std::shared_ptr<Highlight> add(const std::shared_ptr<Row>& row, double start, double end)
    {
        auto made = std::make_shared<Highlight>(row, start, end);
        row->mutableHighlights().push_back(made);
        return made;
    }

    // Reads into `target` and waits for the callback.
    std::optional<bool> import(
        const std::shared_ptr<Timeline>& target, const QJsonObject& json, TimelineJsonReadOptions options = {})
    {
        // Stays empty if the callback does not come in time. Tests compare the result with true or
        // false, and an empty one equals neither.
        std::optional<bool> result;
        TimelineJsonFile::importData(target, json, options, [&](bool finished) { result = finished; });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    // A second project with the same layouts, to read into.
    std::unique_ptr<ProjectDocument> readerProject()
    {
        // Holds the same layout objects as the first project, not copies, so a test can compare
        // pinned layouts by pointer. The caller must keep the returned project alive while it uses
        // the timeline.
        auto project = std::make_unique<ProjectDocument>();
        project->angleLayouts()->items = { layoutA, layoutB };
        return project;
    }

    // The model every writer test starts from: two rows, annotations under two layouts, events and markers.
    void buildModel()
    {
        // Three highlights in two rows: one with everything attached, one plain, and one selected
        // for the export of a selection.
        auto goal = timeline->addRow(QStringLiteral("Goal"), QColor(255, 0, 0), false);
        // Half of 255 lies between 127 and 128; the writer's test expects 128, which is 80 in
        // hexadecimal.
        auto grey = timeline->addRow(QStringLiteral("Corner"), QColor::fromRgbF(0.5, 0.5, 0.5), false);
        auto first = add(goal, 5, 8);
        first->storeComment(QStringLiteral("header"));
        // One event without a time and one with, because the two are written with different keys.
        first->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Shot"), first));
        first->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Save"), 6.5, first));
        // The pinned layout holds the still frames, while the drawing lies under the other one. A
        // reader that took the layout from the drawing would pin the wrong one.
        first->setPinnedAngleLayout(layoutA);
        first->mutableStillFramesInAngle()[layoutA->uuid] = { stillFrameWithUuid(6, 2), stillFrameWithUuid(7, 1) };
        first->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { layoutB->uuid, drawing(0.5) } };
        add(goal, 20, 25);
        // The only selected highlight, in the second row, so exporting the selection must also
        // drop the first row.
        add(grey, 1, 2)->selected = true;
        timeline->addGlobalMarker(QStringLiteral("Kick-off"), 0);
        timeline->addGlobalMarker(QStringLiteral("Half time"), 2700);
    }

    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Timeline> timeline;
    std::shared_ptr<AngleLayout> layoutA;
    std::shared_ptr<AngleLayout> layoutB;
    // The texts of the alerts shown so far, oldest first.
    QStringList questions;
    // The answer to the next alert; without a change it is no.
    bool answerYes = false;
};

} // namespace

// Pins the written form key by key, so that a renamed, missing or additional key fails here rather
// than in another reader of the file.
TEST_F(TimelineJson, writesTheKeysAndFormsOfTheDocument)
{
    buildModel();
    const QJsonObject json = TimelineJsonFile::exportJSON(*timeline, false, false);

    EXPECT_EQ(keysOf(json), keys({ "rows", "globalMarkers", "info", "file" }));
    // "info", like "file", is a list with one object in it, not an object.
    const QJsonObject info = json.value("info").toArray().at(0).toObject();
    EXPECT_EQ(info.value("application").toObject().value("name").toString(), "Quorlane");
    EXPECT_EQ(info.value("application").toObject().value("version").toString(), appVersionString());
    EXPECT_EQ(keysOf(json.value("file").toArray().at(0).toObject()),
        keys({ "creationDate", "creationTimeintervalSince1970" }));
    EXPECT_TRUE(QDateTime::fromString(
        json.value("file").toArray().at(0).toObject().value("creationDate").toString(), "yyyy-MM-dd HH.mm.ss")
                    .isValid());

    const QJsonArray rows = json.value("rows").toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject goal = rows.at(0).toObject();
    EXPECT_EQ(keysOf(goal), keys({ "name", "color", "highlights" }));
    // Colours are six upper-case digits without the leading "#" that QColor::name would give.
    EXPECT_EQ(goal.value("color").toString(), "FF0000");
    EXPECT_EQ(rows.at(1).toObject().value("color").toString(), "808080");

    const QJsonObject annotated = goal.value("highlights").toArray().at(0).toObject();
    // The frames under the pinned layout are written twice, by angle and in the older
    // "stillFrames". There is no "animatedDrawing": the only drawing lies under layoutB, while
    // layoutA is pinned.
    EXPECT_EQ(keysOf(annotated),
        keys({ "start", "end", "events", "comment", "angleLayout", "stillFramesInAngle", "stillFrames",
            "animatedDrawingInAngle" }));
    // UUIDs are written in upper case and without braces, unlike the default of QUuid::toString.
    EXPECT_EQ(annotated.value("angleLayout").toString(), layoutA->uuid.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(annotated.value("stillFrames").toArray().size(), 2);
    EXPECT_EQ(keysOf(annotated.value("stillFramesInAngle").toObject()),
        QSet<QString> { layoutA->uuid.toString(QUuid::WithoutBraces).toUpper() });
    const QJsonArray events = annotated.value("events").toArray();
    // An event without a time has no "time" key at all, rather than a null or a zero.
    EXPECT_EQ(keysOf(events.at(0).toObject()), keys({ "name" }));
    EXPECT_EQ(events.at(1).toObject(), (QJsonObject { { "name", "Save" }, { "time", 6.5 } }));

    // A plain highlight has the three keys only; a layout pinned without annotations is not written.
    const QJsonObject plain = goal.value("highlights").toArray().at(1).toObject();
    EXPECT_EQ(keysOf(plain), keys({ "start", "end", "events" }));

    EXPECT_EQ(json.value("globalMarkers").toArray().at(1).toObject(),
        (QJsonObject { { "name", "Half time" }, { "time", 2700 } }));

    // The compact text parses back to the same document.
    EXPECT_EQ(TimelineJsonFile::parse(TimelineJsonFile::encode(json)).value(), json);
}

// The first flag of exportJSON limits the export to selected highlights, the second leaves out
// what belongs to angles.
TEST_F(TimelineJson, writesSelectionsAndLeavesAngleDataOutWhenAsked)
{
    buildModel();
    QJsonObject json = TimelineJsonFile::exportJSON(*timeline, true, false);
    // "Goal" has no selected highlight and is left out as a row; the markers are left out as well.
    ASSERT_EQ(json.value("rows").toArray().size(), 1);
    EXPECT_EQ(json.value("rows").toArray().at(0).toObject().value("name").toString(), "Corner");
    EXPECT_TRUE(json.value("globalMarkers").toArray().isEmpty());

    // With nothing selected the document keeps its four top-level keys, so a reader still finds a
    // list of rows, only an empty one.
    timeline->storedRows()[1]->highlights()[0]->selected = false;
    json = TimelineJsonFile::exportJSON(*timeline, true, false);
    EXPECT_TRUE(json.value("rows").toArray().isEmpty());
    EXPECT_EQ(keysOf(json), keys({ "rows", "globalMarkers", "info", "file" }));

    json = TimelineJsonFile::exportJSON(*timeline, false, true);
    // The first highlight has a pinned layout, frames and a drawing; only its times, events and
    // comment are left.
    EXPECT_EQ(keysOf(json.value("rows").toArray().at(0).toObject().value("highlights").toArray().at(0).toObject()),
        keys({ "start", "end", "events", "comment" }));

    // Without a project the file record is empty.
    auto loose = Timeline::create(nullptr);
    EXPECT_TRUE(TimelineJsonFile::exportJSON(*loose, false, false).value("file").toArray().at(0).toObject().isEmpty());
    // An invalid colour is written as black, so the text is always six digits.
    EXPECT_EQ(TimelineJsonFile::colorText(QColor()), "000000");
}

// Writes the full model, reads it into a second project and compares the two descriptions; links
// between the objects, which a description cannot show, are checked one by one.
TEST_F(TimelineJson, roundTripGivesBackTheWholeModel)
{
    buildModel();
    const QByteArray text = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));

    auto reader = readerProject();
    // Puts a step on the undo stack first. Without it, canUndo would be false below even if the
    // clean read had left the stack alone.
    reader->undoManager()->registerUndo(this, [] {});
    EXPECT_EQ(import(reader->timeline(), TimelineJsonFile::parse(text).value(), { .clean = true }), true);
    EXPECT_EQ(describe(*reader->timeline()), describe(*timeline));

    // The layout pinned in the file stays pinned although the drawing lies under another layout.
    EXPECT_EQ(reader->timeline()->storedRows()[0]->highlights()[0]->pinnedAngleLayout(), layoutA);
    // Links point into the reading project's model; the undo stack is gone and registration is on again.
    const auto& row = reader->timeline()->storedRows()[0];
    // Rows, highlights and events point back to their owners. A link left to the written model
    // would print the same description and fail only later, when used.
    EXPECT_EQ(row->timeline().lock(), reader->timeline());
    EXPECT_EQ(row->highlights()[0]->row(), row);
    EXPECT_EQ(row->highlights()[0]->events()[0]->highlight.lock(), row->highlights()[0]);
    EXPECT_EQ(reader->timeline()->document(), reader.get());
    EXPECT_FALSE(reader->undoManager()->canUndo());
    // If registration stayed off after reading, later edits could not be undone.
    EXPECT_TRUE(reader->undoManager()->isUndoRegistrationEnabled());
    EXPECT_FALSE(reader->timeline()->isImporting());
}

// Reading without `clean` adds to what is there: rows are matched by name, and a marker is taken
// only when its time is free.
TEST_F(TimelineJson, mergesIntoExistingRowsWithOffsetAndKeepsMarkersUnique)
{
    timeline->addRow(QStringLiteral("Goal"), QColor(Qt::blue), false);
    // Takes the time 11, which the file's first marker reaches after the offset: 1 + 10.
    timeline->addGlobalMarker(QStringLiteral("old"), 11);
    const QJsonObject json = parsed(R"({
        "rows": [
            {"name": "Goal", "color": "00FF00", "highlights": [
                {"start": 5, "end": 8, "events": [{"name": "Shot", "time": 6}, {"name": "Cross"}]}]},
            {"name": "New", "color": "not a colour", "highlights": [{"start": 9, "end": 3}]}
        ],
        "globalMarkers": [{"name": "Kick-off", "time": 1}, {"name": "Second", "time": 2}]
    })");

    // With an offset of 10 the highlight 5-8 becomes 15-18 and its event moves from 6 to 16. The
    // reversed 9-3 is put in order and becomes 13-19. "Goal" keeps its blue, "New" gets the
    // default for an unreadable colour, and the marker at 1 + 10 gives way to "old".
    EXPECT_EQ(import(timeline, json, { .offset = 10 }), true);
    EXPECT_EQ(describe(*timeline),
        (QStringList { "row Goal #0000ff", "  15-18 comment=- pinned=-", "    event Shot 16", "    event Cross -",
            "row New #999999", "  13-19 comment=- pinned=-", "marker old 11", "marker Second 12" }));

    // A second import adds the highlights again, the markers not.
    EXPECT_EQ(import(timeline, json, { .offset = 10 }), true);
    // The second copy of 15-18 stands beside the first; plain importing does not fold equal
    // highlights.
    EXPECT_EQ(timeline->rowNamed("Goal")->highlights().size(), 2u);
    EXPECT_EQ(timeline->storedGlobalMarkers().size(), 2u);
}

// The same document read both ways: with isImport two highlights of 1-5 stay apart, without it
// they become one that holds the events of both.
TEST_F(TimelineJson, foldsOverlappingHighlightsWhenNotImportingPlainly)
{
    const QJsonObject json = parsed(R"({"rows": [{"name": "Goal", "color": "FF0000", "highlights": [
        {"start": 1, "end": 5, "events": [{"name": "A"}]}, {"start": 1, "end": 5, "events": [{"name": "B"}]}]}]})");
    EXPECT_EQ(import(timeline, json, { .isImport = true }), true);
    EXPECT_EQ(timeline->rowNamed("Goal")->highlights().size(), 2u);

    // Clears the result of the first read; its two highlights would otherwise be folded with the
    // new ones and blur the count.
    timeline->removeAll();
    EXPECT_EQ(import(timeline, json, { .isImport = false }), true);
    ASSERT_EQ(timeline->rowNamed("Goal")->highlights().size(), 1u);
    EXPECT_EQ(describe(*timeline),
        (QStringList { "row Goal #ff0000", "  1-5 comment=- pinned=-", "    event A -", "    event B -" }));
}

// Bad and hostile input: what arrives is skipped at the smallest level, and nothing crashes or hangs.
TEST_F(TimelineJson, skipsWhatIsMissingOrOfTheWrongType)
{
    struct Case {
        const char* name;
        const char* json;
        // The lines describe must give for the timeline that was read; an empty list means an
        // empty timeline.
        QStringList expected;
    };
    const std::vector<Case> cases = {
        { "no keys at all", "{}", {} },
        { "rows of another type", R"({"rows": {"name": "Goal"}})", {} },
        { "one row that is no object drops all rows", R"({"rows": [{"name": "Goal", "color": "FF0000"}, 5]})", {} },
        { "row without colour is skipped with its highlights",
            R"({"rows": [{"name": "Goal", "highlights": [{"start": 1, "end": 2}]},
                         {"name": 7, "color": "FF0000"}, {"name": "Kept", "color": "00FF00"}]})",
            { "row Kept #00ff00" } },
        { "names lose line breaks and tabs; an empty name is no row",
            R"({"rows": [{"name": "Go\tal\n", "color": "FF0000"}, {"name": "\t", "color": "FF0000"}]})",
            { "row Goal #ff0000" } },
        { "highlights without numeric times are skipped",
            R"({"rows": [{"name": "G", "color": "FF0000", "highlights": [
                {"start": "1", "end": 2}, {"end": 2}, {"start": 3, "end": 4}]}]})",
            { "row G #ff0000", "  3-4 comment=- pinned=-" } },
        { "an event list holding a non-object is ignored whole; events need a text name",
            R"({"rows": [{"name": "G", "color": "FF0000", "highlights": [
                {"start": 1, "end": 2, "events": [{"name": "A"}, "B"]},
                {"start": 3, "end": 4, "comment": 5, "events": [{"name": 1}, {"name": "C", "time": "x"}, {"name": "C"}]}
            ]}]})",
            { "row G #ff0000", "  1-2 comment=- pinned=-", "  3-4 comment=- pinned=-", "    event C -" } },
        { "markers need a text name and a number time",
            R"({"globalMarkers": [{"name": "A"}, {"time": 3}, {"name": "B", "time": 4}]})", { "marker B 4" } },
        { "angle data with keys that are no UUID or values of the wrong type",
            R"({"rows": [{"name": "G", "color": "FF0000", "highlights": [
                {"start": 1, "end": 2, "angleLayout": "nope", "stillFramesInAngle": {"nope": [{"start": 1, "duration": 1}]},
                 "animatedDrawingInAngle": {"0F5D4C4E-8B7A-4D3B-9E55-6A8E3F0B7C11": 5}}]}]})",
            { "row G #ff0000", "  1-2 comment=- pinned=-" } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new project for each case, since a read without `clean` would add to the rows of the
        // case before.
        auto project = readerProject();
        // Skipped content is no failure: the import still finishes with true.
        EXPECT_EQ(import(project->timeline(), parsed(each.json)), true);
        EXPECT_EQ(describe(*project->timeline()), each.expected);
    }

    // Times that are no finite number (only a document built in code can hold them) are skipped too.
    const QJsonObject infinite { { "rows",
                                     QJsonArray { QJsonObject { { "name", "G" }, { "color", "FF0000" },
                                         { "highlights",
                                             QJsonArray { QJsonObject { { "start", 1 },
                                                 { "end", std::numeric_limits<double>::infinity() } } } } } } },
        { "globalMarkers", QJsonArray { QJsonObject { { "name", "M" }, { "time", std::nan("") } } } } };
    auto project = readerProject();
    EXPECT_EQ(import(project->timeline(), infinite), true);
    // The row stays, as its name and colour are fine; only the highlight with the infinite end and
    // the marker without a real time are gone.
    EXPECT_EQ(describe(*project->timeline()), QStringList { "row G #ff0000" });
}

// Checks results, not time: work that grew with the square of these counts would show as a test
// that hardly ends.
TEST_F(TimelineJson, handlesHugeCountsWithoutQuadraticWork)
{
    // 100,000 highlights in reverse order and 50,000 copies of one untimed event: sorted once, the event once.
    QJsonArray highlights;
    // Written last first, the worst order for a reader that inserts each highlight at its sorted
    // place.
    for (int index = 100000; index > 0; --index)
        highlights.append(QJsonObject { { "start", index }, { "end", index + 0.5 } });
    QJsonArray events;
    for (int index = 0; index < 50000; ++index)
        events.append(QJsonObject { { "name", "Same" } });
    // The last in the document but the first by time, so after sorting it must be at the front
    // with its single event.
    highlights.append(QJsonObject { { "start", 0 }, { "end", 0.5 }, { "events", events } });
    QJsonArray markers;
    // Each time from 0 to 49999 comes twice, so half of the 100,000 markers must be refused.
    for (int index = 0; index < 100000; ++index)
        markers.append(QJsonObject { { "name", "M" }, { "time", index % 50000 } });
    const QJsonObject json {
        { "rows",
            QJsonArray { QJsonObject { { "name", "Big" }, { "color", "FF0000" }, { "highlights", highlights } } } },
        { "globalMarkers", markers },
    };

    // Built in code and handed straight to the import, the document does not pass through parse,
    // whose count limits have their own test.
    EXPECT_EQ(import(timeline, json), true);
    const auto& list = timeline->rowNamed("Big")->highlights();
    // The 100,000 highlights of the loop and the one with the events.
    ASSERT_EQ(list.size(), 100001u);
    EXPECT_TRUE(
        std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); }));
    EXPECT_EQ(list.front()->events().size(), 1u);
    EXPECT_EQ(timeline->storedGlobalMarkers().size(), 50000u);

    // 100,000 rows of one name, one highlight each, last first: one row, its list sorted once.
    QJsonArray rows;
    for (int index = 100000; index > 0; --index)
        rows.append(QJsonObject { { "name", "Same" }, { "color", "00FF00" },
            { "highlights", QJsonArray { QJsonObject { { "start", index }, { "end", index + 0.5 } } } } });
    // A clean read removes the row "Big" of the first part, which is why one row is left.
    EXPECT_EQ(import(timeline, QJsonObject { { "rows", rows } }, { .clean = true }), true);
    ASSERT_EQ(timeline->storedRows().size(), 1u);
    const auto& same = timeline->rowNamed("Same")->highlights();
    ASSERT_EQ(same.size(), 100000u);
    // The loop counts down to 1, so the last highlight written comes first in the sorted list.
    EXPECT_EQ(same.front()->start(), 1);
    EXPECT_EQ(same.back()->start(), 100000);
}

// Merged in the shortest turns the main loop allows, a document gives the model the one-step merge gives: a clean
// open (the same as the reader without a project), a merge into rows that exist, and the folding of overlaps. The
// loop turns while it merges, and the timeline is importing until the end.
TEST_F(TimelineJson, mergesInSlicesIntoTheModelTheOneStepMergeGives)
{
    // Twelve row entries of 700 highlights each give the merge enough to do for several turns of
    // the loop.
    QJsonArray rows;
    for (int rowIndex = 0; rowIndex < 12; ++rowIndex) {
        QJsonArray highlights;
        for (int index = 700; index > 0; --index) {
            // Neighbours are 3 apart and 4 long, so they overlap by 1: in row 0 index 1 gives 3-7
            // and index 2 gives 6-10. Without overlaps the folding case would have nothing to
            // fold.
            QJsonObject highlight { { "start", index * 3 + rowIndex }, { "end", index * 3 + rowIndex + 4 } };
            // Events on every 7th and comments on every 11th highlight let the comparison show
            // when a slice loses one or gives it to the wrong highlight.
            if (index % 7 == 0)
                highlight["events"] = QJsonArray { QJsonObject { { "name", "Pass" }, { "time", index * 3 + 1 } } };
            if (index % 11 == 0)
                highlight["comment"] = QStringLiteral("c%1").arg(index);
            highlights.append(highlight);
        }
        // "R2" comes twice: its two parts go into one row.
        const QString name = QStringLiteral("R%1").arg(rowIndex == 9 ? 2 : rowIndex);
        rows.append(QJsonObject { { "name", name }, { "color", "3366CC" }, { "highlights", highlights } });
    }
    const QJsonObject json { { "rows", rows },
        { "globalMarkers", QJsonArray { QJsonObject { { "name", "Kick-off" }, { "time", 0 } } } } };

    struct Case {
        const char* name;
        bool clean;
        bool isImport;
    };
    for (const Case& each : { Case { "clean open", true, true }, Case { "into existing rows", false, true },
             Case { "folding overlaps", false, false } }) {
        SCOPED_TRACE(each.name);
        // Runs one import into a new project that already has a row, a highlight and a marker, and
        // returns its description. `turnMs` is how long one slice may take; `turnsSeen`, when
        // given, gets the number of different model sizes the loop saw.
        const auto merged = [&](double turnMs, int* turnsSeen) {
            auto project = readerProject();
            const auto target = project->timeline();
            // "R1" is also in the file, so the merge must add to this row, or a clean read must
            // remove it first.
            const auto existing = target->addRow(QStringLiteral("R1"), QColor(Qt::blue), false);
            add(existing, 1, 2)->storeComment(QStringLiteral("kept"));
            // At the time of the file's "Kick-off", so without `clean` only one of the two can be
            // in the model.
            target->addGlobalMarker(QStringLiteral("Old"), 0);
            QTimer watch;
            // A set, because the timer may fire more than once between two slices: only a changed
            // size proves that the merge went on while the loop turned.
            std::set<std::size_t> counts;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Sizes outside the import would count as turns without saying anything about the
                // slices.
                if (!target->isImporting())
                    return;
                std::size_t count = target->storedRows().size();
                for (const auto& row : target->storedRows())
                    count += row->highlights().size();
                counts.insert(count);
            });
            // An interval of 0 fires whenever the loop has nothing else to handle, so it can run
            // between two slices.
            watch.start(0);
            EXPECT_EQ(import(target, json, { .clean = each.clean, .isImport = each.isImport, .mergeTurnMs = turnMs }),
                true);
            // The flag must be down when the callback has come, not at some later turn.
            EXPECT_FALSE(target->isImporting());
            if (turnsSeen)
                *turnsSeen = static_cast<int>(counts.size());
            return describe(*target);
        };
        int turns = 0;
        const QStringList sliced = merged(0, &turns);
        // A turn of 1e9 ms never runs out in practice, so this is the merge in one step that the
        // slices must equal.
        EXPECT_EQ(sliced, merged(1e9, nullptr));
        EXPECT_GT(turns, 3) << "the loop turned while the rows went in";
        if (each.clean) {
            auto plain = Timeline::create(nullptr);
            TimelineJsonFile::readInto(*plain, json, {});
            EXPECT_EQ(sliced, describe(*plain));
        } else {
            // The first highlight of "R1" in the file starts at 1 * 3 + 1 = 4, so the existing 1-2
            // touches nothing and survives the folding too.
            EXPECT_TRUE(sliced.contains("  1-2 comment=kept pinned=-"));
        }
    }
}

// Older files keep one list of still frames for the pinned layout. Three highlights cover it
// alone, beside the form by layout, and without a pinned layout.
TEST_F(TimelineJson, readsLegacyAnnotationKeysOnlyWithoutTheirPerLayoutForm)
{
    const QString a = layoutA->uuid.toString(QUuid::WithoutBraces).toUpper();
    const QString b = layoutB->uuid.toString(QUuid::WithoutBraces).toUpper();
    const QString text = QStringLiteral(R"({"rows": [{"name": "G", "color": "FF0000", "highlights": [
        {"start": 1, "end": 9, "angleLayout": "%1", "stillFrames": [{"start": 3, "duration": 1}, {"start": 2, "duration": 1}]},
        {"start": 10, "end": 19, "angleLayout": "%1", "stillFrames": [{"start": 3, "duration": 1}],
         "stillFramesInAngle": {"%2": [{"start": 12, "duration": 1}]}},
        {"start": 20, "end": 29, "stillFrames": [{"start": 21, "duration": 1}]}
    ]}]})")
                             .arg(a, b);
    // The text names layoutA as pinned in the first two highlights and has frames under layoutB in
    // the second.
    EXPECT_EQ(import(timeline, TimelineJsonFile::parse(text.toUtf8()).value()), true);
    const auto& list = timeline->rowNamed("G")->highlights();
    ASSERT_EQ(list.size(), 3u);
    // Legacy frames go under the pinned layout, ordered by start.
    ASSERT_EQ(list[0]->stillFramesInAngle().at(layoutA->uuid).size(), 2u);
    // The file has the frame at 3 before the one at 2.
    EXPECT_EQ(list[0]->stillFramesInAngle().at(layoutA->uuid)[0]->start.seconds(), 2);
    EXPECT_EQ(list[0]->pinnedAngleLayout(), layoutA);
    // With the per-layout form present the legacy copy is not read.
    EXPECT_EQ(list[1]->stillFramesInAngle().count(layoutA->uuid), 0u);
    // The frame by layout is read in full; the list without layouts beside it adds nothing.
    EXPECT_EQ(list[1]->stillFramesInAngle().at(layoutB->uuid).size(), 1u);
    // Without a pinned layout the legacy copy has nowhere to go.
    EXPECT_TRUE(list[2]->stillFramesInAngle().empty());
}

// Opening reads a file in the writer's form from its text, without a parsed document: the same model, annotations
// (parsed highlight by highlight), pinned layouts, moved times and top-level records as the parsed document gives.
TEST_F(TimelineJson, readsTextInTheWritersFormAsItsParsedDocument)
{
    // One text comes from the writer. The other has what a reader from text could easily treat
    // differently: reversed times, repeated events, a number among events, a start that is no
    // number, a row without highlights, a name used twice with two colours, and two markers at one
    // time.
    buildModel();
    const QString a = layoutA->uuid.toString(QUuid::WithoutBraces).toUpper();
    const QByteArray awkward = QStringLiteral(R"({"info":[{"application":{"name":"Quorlane","version":"1.0"}}],
      "rows":[{"name":"G","color":"FF0000","highlights":[
        {"start":9,"end":3,"comment":"a \"b\"\n\u00e9","events":[{"name":"Pass"},{"name":"Pass"},{"name":"Shot","time":4}]},
        {"start":1,"end":2,"angleLayout":"%1","stillFrames":[{"start":3,"duration":1}],"animatedDrawing":[[1]],
         "events":[{"name":"Left"},{"name":"Left"}]},
        {"start":1,"end":1.5,"comment":7,"events":[{"name":"Run\ttab"},3]},
        {"start":"x","end":2}]},
      {"name":"Other","color":"00FF00"},
      {"name":"G","color":"0000FF","highlights":[{"start":0.5,"end":0.75,"stillFramesInAngle":5}]}],
      "file":[{"fileVersion":7}],"globalMarkers":[{"name":"M","time":3},{"name":"N","time":3}]})")
                                   .arg(a)
                                   .toUtf8();
    const QByteArray written = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false));
    for (const QByteArray& text : { written, awkward }) {
        const auto document = TimelineJsonFile::parse(text).value();
        const auto contents = TimelineJsonFile::contents(text);
        // Both texts must qualify for reading without a parsed document; otherwise the comparison
        // below would set the parser against itself.
        ASSERT_TRUE(contents && contents->text) << text.left(100).toStdString();
        // What remains beside the text is the document without its two large lists, which are read
        // from the text instead.
        QJsonObject others = document;
        others.remove(QStringLiteral("rows"));
        others.remove(QStringLiteral("globalMarkers"));
        EXPECT_EQ(contents->document, others);
        // An offset moves highlights, timed events and markers, and each way of reading has to
        // apply it itself, so both are compared moved and unmoved.
        for (const double offset : { 0.0, 10.0 }) {
            SCOPED_TRACE(offset);
            auto fromText = readerProject();
            auto fromDocument = readerProject();
            std::optional<bool> read;
            // Called directly, because the fixture's import takes only a parsed object and would
            // not test the text.
            TimelineJsonFile::importData(
                fromText->timeline(), *contents, { .offset = offset }, [&](bool finished) { read = finished; });
            waitUntil([&] { return read.has_value(); });
            EXPECT_EQ(read, true);
            EXPECT_EQ(import(fromDocument->timeline(), document, { .offset = offset }), true);
            EXPECT_EQ(describe(*fromText->timeline()), describe(*fromDocument->timeline()));
        }
    }

    // Any other text is parsed whole, and refused with the parser's message.
    const QByteArray escaped
        = R"({"inf\u006f":[],"rows":[{"name":"A","color":"000000","highlights":[{"start":0,"end":1}]}]})";
    const auto other = TimelineJsonFile::contents(escaped);
    ASSERT_TRUE(other);
    // The key "info" is spelled with an escape, which the writer does not do. So there is no text,
    // and the document holds the rows as well.
    EXPECT_FALSE(other->text);
    EXPECT_EQ(other->document, TimelineJsonFile::parse(escaped).value());
    const QByteArray broken = R"({"rows":[)";
    ASSERT_FALSE(TimelineJsonFile::contents(broken));
    // A person who opens a broken file sees the same message whichever way was tried first.
    EXPECT_EQ(TimelineJsonFile::contents(broken).error().localizedDescription(),
        TimelineJsonFile::parse(broken).error().localizedDescription());
}

// The question depends on major and minor version and on the application's name, and it comes
// before anything in the timeline is touched.
TEST_F(TimelineJson, asksBeforeReadingADocumentOfANewerVersion)
{
    // The versions below are made from the running one, so the test does not need a change with
    // each release.
    const VersionNumber running = VersionNumber::fromText(appVersionString());
    const auto withVersion = [](const QString& version, const char* application = "Quorlane") {
        return QJsonObject {
            { "rows", QJsonArray { QJsonObject { { "name", "G" }, { "color", "FF0000" } } } },
            { "info",
                QJsonArray { QJsonObject {
                    { "application", QJsonObject { { "name", application }, { "version", version } } } } } },
        };
    };
    // If the running version were 3.4, this would be "3.4.999 (999)", which raises no question,
    // and the next "3.5.0 (1)", which does: only major and minor count.
    const QString samePair = QStringLiteral("%1.%2.999 (999)").arg(running.major).arg(running.minor);
    const QString newer = QStringLiteral("%1.%2.0 (1)").arg(running.major).arg(running.minor + 1);

    // Same major and minor, another application, an unreadable version: no question.
    for (const QJsonObject& json : { withVersion(samePair), withVersion(newer, "Other"), withVersion("unknown") }) {
        auto project = readerProject();
        EXPECT_EQ(import(project->timeline(), json, { .checkVersion = true }), true);
    }
    EXPECT_TRUE(questions.isEmpty());

    // "No": nothing changes, not even the undo stack; the loading state never starts.
    timeline->addRow(QStringLiteral("Kept"), QColor(Qt::red), false);
    // A step to lose: a clean read empties the undo stack, so a step still there afterwards proves
    // that the refusal came first.
    document->undoManager()->registerUndo(this, [] {});
    bool started = false;
    QObject::connect(&document->timelineLoadingState(), &TimelineLoadingState::loadingStarted, [&] { started = true; });
    // A refusal reaches the callback as false, so the caller can tell it from a finished read.
    EXPECT_EQ(import(timeline, withVersion(newer), { .clean = true, .checkVersion = true }), false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("This timeline was build in a newer version of Qorl."));
    // Gives a signal that comes with a delay the time to arrive; checking at once could miss it.
    spinEventLoop(50);
    EXPECT_FALSE(started);
    EXPECT_EQ(describe(*timeline), QStringList { "row Kept #ff0000" });
    EXPECT_TRUE(document->undoManager()->canUndo());

    // "Yes" reads it; without checkVersion nobody is asked.
    answerYes = true;
    EXPECT_EQ(import(timeline, withVersion(newer), { .clean = true, .checkVersion = true }), true);
    // The accepted read was a clean one, so "Kept" is gone.
    EXPECT_EQ(describe(*timeline), QStringList { "row G #ff0000" });
    EXPECT_EQ(import(timeline, withVersion(newer), { .checkVersion = false }), true);
    // Still the two questions of the reads with checkVersion; the last read added none.
    EXPECT_EQ(questions.size(), 2);
}

// Follows the signals of one read in order and checks the state between them: up as soon as
// importData returns, at 100 when the callback comes, and back at 0 after the end.
TEST_F(TimelineJson, showsTheLoadingStateWhileReading)
{
    TimelineLoadingState& state = document->timelineLoadingState();
    QStringList seen;
    QObject::connect(&state, &TimelineLoadingState::loadingStarted, [&] { seen << "started"; });
    // Progress signals in a row are kept as one entry, so the order can be compared without
    // knowing how many a read sends.
    QObject::connect(&state, &TimelineLoadingState::progressChanged, [&](double percent) {
        if (seen.isEmpty() || !seen.last().startsWith("progress"))
            seen << "progress";
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    });
    QObject::connect(&state, &TimelineLoadingState::loadingEnded, [&] { seen << "ended"; });

    const QJsonObject json
        = parsed(R"({"rows": [{"name": "A", "color": "FF0000"}, {"name": "B", "color": "FF0000"}]})");
    std::optional<bool> result;
    // Called without the waiting helper, because the next two checks need the moment before the
    // event loop turns.
    TimelineJsonFile::importData(timeline, json, {}, [&](bool finished) { result = finished; });
    // The flag is up at once, and the timeline counts as importing (the package writer leaves it alone).
    EXPECT_TRUE(document->timelineIsLoading());
    EXPECT_TRUE(timeline->isImporting());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(document->timelineIsLoading());
    EXPECT_EQ(state.progress(), 100);
    // The overlay ends some time after the callback, so this needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return seen.contains("ended"); }));
    EXPECT_EQ(seen, (QStringList { "started", "progress", "ended" }));
    EXPECT_EQ(state.progress(), 0);
    EXPECT_FALSE(state.isShowingLoading());
}

// The overlay goes a short delay after the loading has finished. These are the cases where
// something happens within or after that delay: late progress, a new read, or the release of the
// state.
TEST(TimelineLoadingState, lateProgressDoesNotShowTheOverlayAndAReleasedStateIsLeftAlone)
{
    auto state = std::make_unique<TimelineLoadingState>();
    int ended = 0;
    QObject::connect(state.get(), &TimelineLoadingState::loadingEnded, [&] { ++ended; });
    state->setTimelineIsLoading();
    state->timelineLoadingFinished();
    // Lets the delayed end arrive, so the progress that follows is really late.
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    state->setTimelineLoadingProgress(40);
    spinEventLoop(20);
    // The number is still taken, but it does not bring back an overlay that has ended.
    EXPECT_EQ(state->progress(), 40);
    EXPECT_FALSE(state->isShowingLoading());

    // A read that starts within the 0.2 s keeps its overlay.
    state->setTimelineIsLoading();
    state->timelineLoadingFinished();
    // The end of the first read is still waiting here. If it were carried out, it would hide the
    // overlay of the second read.
    state->setTimelineIsLoading();
    // 100 ms beyond the delay, so an end that was not withdrawn would have come by now.
    spinEventLoop(TimelineLoadingState::endDelayMs + 100);
    EXPECT_TRUE(state->isShowingLoading());
    EXPECT_EQ(ended, 1);

    state->timelineLoadingFinished();
    // Released while its end is waiting: the delayed call must not reach the deleted object.
    state.reset();
    spinEventLoop(TimelineLoadingState::endDelayMs + 100);
    EXPECT_EQ(ended, 1);
}

TEST(TimelineJsonFile, refusesFilesThatAreMissingMalformedOrNoObject)
{
    QTemporaryDir folder;
    // Returns the full path. The file is closed when the local QFile goes, before the caller reads
    // it, so the content is on disk by then.
    const auto write = [&](const char* name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    EXPECT_FALSE(TimelineJsonFile::readFile(folder.filePath("missing.json")));
    EXPECT_FALSE(TimelineJsonFile::readFile(write("broken.json", "{\"rows\": [")));
    // Valid JSON, but the top level must be an object.
    EXPECT_FALSE(TimelineJsonFile::readFile(write("array.json", "[1, 2]")));
    EXPECT_FALSE(TimelineJsonFile::readFile(write("empty.json", "")));
    // The path of a directory exists but cannot be read as a file.
    EXPECT_FALSE(TimelineJsonFile::readFile(folder.path()));
    EXPECT_TRUE(TimelineJsonFile::readFile(write("ok.json", "{\"rows\": []}")));
    // A small file needs little memory to read.
    const QString small = write("small.json", "{\"rows\": []}");
    // 256 << 20 is 268,435,456 bytes, or 256 MiB: reading must not reserve room for the largest
    // permitted file before it knows the size.
    EXPECT_TRUE(succeedsWithinMemory(256LL << 20, [&] { return TimelineJsonFile::readFile(small).hasValue(); }));
}

// Reads a file stored with the tests instead of one written a moment before, so a change made to
// writer and reader alike, which a round trip would not notice, fails here.
TEST_F(TimelineJson, readsTheFixturePackageTimeline)
{
    const auto json
        = TimelineJsonFile::readFile(fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject/Match.json"));
    ASSERT_TRUE(json) << json.error().localizedDescription().toStdString();
    auto project = readerProject();
    EXPECT_EQ(import(project->timeline(), *json, { .clean = true }), true);
    EXPECT_EQ(describe(*project->timeline()),
        (QStringList { "row Attack #e8432d", "  12.5-20 comment=Fast break pinned=-", "    event Shot -",
            "    event Pass 14", "  40-47.25 comment=- pinned=-", "row Defence #2d7be8", "  30-35 comment=- pinned=-",
            "    event Tackle 31.5", "marker Kick-off 2" }));
}

// Documents within the size limit that would ask for memory without bound: each count one past its limit is
// refused whole with its message, and the same document at the limit reads. Entries are counted whether or not
// they would read, so empty objects make the files small.
TEST(TimelineJsonFile, refusesDocumentsBeyondTheirCountLimits)
{
    using File = TimelineJsonFile;
    // A JSON list of `count` copies: 3 of "{}" give "[{},{},{}]", and 0 give "[]".
    const auto repeated = [](const QByteArray& element, qsizetype count) {
        QByteArray list = "[";
        // Each element with its comma, and 2 for the brackets, so the large lists are built
        // without growing again and again.
        list.reserve(count * (element.size() + 1) + 2);
        for (qsizetype index = 0; index < count; ++index) {
            if (index > 0)
                list += ',';
            list += element;
        }
        return list + ']';
    };
    const auto rows = [](const QByteArray& rowList) { return "{\"rows\":" + rowList + '}'; };
    const auto row = [](const QByteArray& highlights) { return "{\"name\":\"R\",\"color\":\"FF0000\",\"highlights\":" + highlights + '}'; };
    // A highlight with one angle that holds `objects` drawing objects of `keyframes` empty
    // keyframes each: (2, 1) gives [[{}],[{}]].
    const auto drawing = [&](qsizetype objects, qsizetype keyframes) {
        return "{\"animatedDrawingInAngle\":{\"00000001-0001-0000-0000-000000000001\":"
            + repeated(repeated("{}", keyframes), objects) + "}}";
    };
    struct Case {
        // Also the words the message must contain after the number, so it can't be reworded here
        // alone.
        const char* what;
        std::function<QByteArray(qsizetype extra)> document; // `extra` 1 goes one past the limit, 0 stays at it
        // The number the message must name; it is the limit itself, not the count that was found.
        qsizetype limit;
    };
    const std::vector<Case> cases {
        { "rows", [&](qsizetype extra) { return rows(repeated("{}", File::maximumRowCount + extra)); }, File::maximumRowCount },
        { "highlights in a row",
            [&](qsizetype extra) { return rows('[' + row(repeated("{}", File::maximumHighlightsPerRow + extra)) + ']'); },
            File::maximumHighlightsPerRow },
        { "highlights",
            [&](qsizetype extra) {
                // Spread over four rows to stay within the limit for one row. The text "{}]}]"
                // occurs once, at the end of the last row, as the others go on with a comma;
                // replacing it adds exactly one highlight.
                return rows(repeated(row(repeated("{}", File::maximumHighlightCount / 4)), 4)
                                .replace("{}]}]", extra ? "{},{}]}]" : "{}]}]"));
            },
            File::maximumHighlightCount },
        { "events in a highlight",
            [&](qsizetype extra) {
                return rows('[' + row("[{\"events\":" + repeated("{}", File::maximumEventsPerHighlight + extra) + "}]") + ']');
            },
            File::maximumEventsPerHighlight },
        { "events",
            [&](qsizetype extra) {
                // Filled exactly to the limit of one highlight, so that the sum is the only limit
                // that can be passed.
                const QByteArray full = "{\"events\":" + repeated("{}", File::maximumEventsPerHighlight) + '}';
                // Must divide without a remainder, or the document at the limit would hold fewer
                // events than the limit.
                const qsizetype highlights = File::maximumEventCount / File::maximumEventsPerHighlight;
                // Takes off the closing bracket, then either closes the list again or first adds a
                // highlight with one event.
                return rows('[' + row(repeated(full, highlights).chopped(1) + (extra ? ",{\"events\":[{}]}]" : "]")) + ']');
            },
            File::maximumEventCount },
        { "drawing objects in a highlight",
            [&](qsizetype extra) { return rows('[' + row('[' + drawing(File::maximumDrawingObjectsPerHighlight + extra, 1) + ']') + ']'); },
            File::maximumDrawingObjectsPerHighlight },
        { "drawing objects",
            [&](qsizetype extra) {
                const qsizetype highlights = File::maximumDrawingObjectCount / File::maximumDrawingObjectsPerHighlight;
                // Objects without keyframes leave the total of keyframes at zero, so that limit
                // cannot refuse the document first.
                return rows('[' + row(repeated(drawing(File::maximumDrawingObjectsPerHighlight, 0), highlights).chopped(1)
                                      + (extra ? ',' + drawing(1, 0) + ']' : "]")) + ']');
            },
            File::maximumDrawingObjectCount },
        { "keyframes in a drawing object",
            [&](qsizetype extra) { return rows('[' + row('[' + drawing(1, File::maximumKeyframesPerDrawingObject + extra) + ']') + ']'); },
            File::maximumKeyframesPerDrawingObject },
        { "keyframes",
            [&](qsizetype extra) {
                const qsizetype objects = File::maximumKeyframeCount / File::maximumKeyframesPerDrawingObject;
                // One drawing object to a highlight, each full of keyframes; the additional
                // highlight brings a single keyframe and passes only the total.
                return rows('[' + row(repeated(drawing(1, File::maximumKeyframesPerDrawingObject), objects).chopped(1)
                                      + (extra ? ',' + drawing(1, 1) + ']' : "]")) + ']');
            },
            File::maximumKeyframeCount },
        { "global markers",
            [&](qsizetype extra) { return "{\"globalMarkers\":" + repeated("{}", File::maximumGlobalMarkerCount + extra) + '}'; },
            File::maximumGlobalMarkerCount },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A refusal at the limit would mean the check is one too strict, or that the case breaks
        // another limit first; the message printed tells which.
        const auto atLimit = File::parse(each.document(0));
        EXPECT_TRUE(atLimit) << (atLimit ? "" : atLimit.error().localizedDescription().toStdString());
        const auto beyond = File::parse(each.document(1));
        ASSERT_FALSE(beyond);
        // The number is formatted with the default locale, as in the message, so the test holds
        // with any digit grouping.
        const QString expected = QLocale().toString(qlonglong(each.limit)) + ' ' + QString::fromLatin1(each.what);
        EXPECT_TRUE(beyond.error().localizedDescription().contains(expected))
            << beyond.error().localizedDescription().toStdString();
    }
}
