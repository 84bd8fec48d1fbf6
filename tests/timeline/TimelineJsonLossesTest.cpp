// A timeline file that parses but holds rows or highlights the reader cannot take tells what it left out.

#include "tests/common/TestSupport.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

// Gives the reader one damaged value of "rows" per case and compares what it reports as left out
// with the expected counts. Each case runs twice, from the parsed document and from the text,
// because both ways must count alike.
TEST(TimelineJsonLosses, whatTheReaderSkipsIsCounted)
{
    const QByteArray good = R"({"start": 1, "end": 2})";
    // Opens a row and its list of highlights and leaves both open: a case adds highlights and
    // closes them itself with "]}]".
    const QByteArray row = "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [";
    // A highlight with these members beside its times.
    const auto with = [](const QByteArray& members) { return R"({"start": 1, "end": 2, )" + members + "}"; };
    // One drawing object of one keyframe, as the writer stores it.
    const QByteArray line = R"([{"3D": false, "alpha": 1, "animate": false, "arrowType": 0, "color": "FF0000",
        "controlHeight": 0.05, "end": 4, "endPoint": {"x": 0.3, "y": 0.5}, "lineType": 0, "lineWidth": 0.01,
        "rect": {"height": 0, "width": 0, "x": 0, "y": 0}, "sortingOrderPrefered": 0, "start": 2,
        "startPoint": {"x": 0.1, "y": 0.5}, "type": 2, "uniqueID": "7B2E4D1A-93C5-4F08-A6B1-2D9E5C3F8A47"}])";
    const QByteArray angle = "\"D4A7C2E9-1B3F-4E58-9A60-8C2B7F1D3E95\"";
    struct Case {
        const char* name;
        QByteArray rows; // the value of "rows"
        bool rowsUnreadable;
        // Rows lost. A list with one element that is no object is lost whole, so a good row
        // followed by 3 counts as 2.
        std::size_t rows_;
        // Highlights lost, those inside a lost row included. Here too one foreign element costs
        // the list: a good highlight followed by 7 counts as 2 lost and none read.
        std::size_t highlights;
        // Highlights that must be in the timeline afterwards, summed over its rows.
        std::size_t highlightsRead;
        // Events lost from highlights that are kept; those of a lost highlight are not counted. In
        // the case of 4, the event without a name gives 1, the list holding a 5 gives both its
        // elements, and the text in place of a list gives 1.
        std::size_t events;
        // Drawing objects lost. In the case of 3, the number 5 and the object of type "x" give 2
        // under the valid angle, and the readable line under "left" gives 1 because its key is no
        // UUID.
        std::size_t drawings;
    } cases[] = {
        { "all readable", row + good + "," + good + "]}]", false, 0, 0, 2, 0, 0 },
        { "rows null", "null", true, 0, 0, 0, 0, 0 },
        { "a highlight without times, its events with it",
            row + good + R"(, {"start": "x", "end": 3, "events": [{"time": 1}]}]}])", false, 0, 1, 1, 0, 0 },
        { "a row without a name, its highlights with it",
            row + good + "]}, {\"color\": \"FF0000\", \"highlights\": [" + good + "," + good + "]}]", false, 1, 2, 1, 0,
            0 },
        { "a number among the highlights", row + good + ", 7]}]", false, 0, 2, 0, 0, 0 },
        { "times beyond what a ruler shows",
            row + good + R"(, {"start": 1, "end": 1e300}, {"start": -9007199254740994, "end": 2}]}])", false, 0, 2, 1,
            0, 0 },
        { "a number among the rows", row + good + "]}, 3]", false, 2, 1, 0, 0, 0 },
        { "rows of the same name are one",
            row + good + "]}, {\"name\": \"A\", \"color\": \"00FF00\", \"highlights\": [" + good + "]}]", false, 0, 0,
            2, 0, 0 },
        { "a repeated event name is one event, not a loss",
            row + with(R"("events": [{"name": "Pass"}, {"name": "Pass"}])") + "]}]", false, 0, 0, 1, 0, 0 },
        { "events without a name, among other things, or no list",
            row + with(R"("events": [{"name": "Pass"}, {"time": 3}])") + ","
                + with(R"("events": [{"name": "Shot"}, 5])") + "," + with(R"("events": "Goal")") + "]}]",
            false, 0, 0, 3, 4, 0 },
        { "drawings of an angle that is no UUID, or not objects",
            row
                + with("\"animatedDrawingInAngle\": {" + angle + ": [" + line + ", 5, [{\"type\": \"x\"}]], \"left\": ["
                    + line + "]}")
                + "]}]",
            false, 0, 0, 1, 0, 3 },
        { "drawings that are no map", row + with(R"("animatedDrawingInAngle": [1, 2])") + "]}]", false, 0, 0, 1, 0, 2 },
        { "a readable drawing", row + with("\"animatedDrawingInAngle\": {" + angle + ": [" + line + "]}") + "]}]",
            false, 0, 0, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        // Read as a parsed document, and from the text as the writer's plain form is read.
        const QByteArray text = "{\"rows\": " + c.rows + "}";
        const QJsonDocument document = QJsonDocument::fromJson(text);
        ASSERT_TRUE(document.isObject()) << c.name;
        const auto contents = TimelineJsonFile::contents(text);
        ASSERT_TRUE(contents) << c.name;
        // Without the text the second form below would take the same path as the first, and the
        // comparison would prove nothing.
        EXPECT_TRUE(contents->text) << c.name << " is read as parsed only";
        // A null text makes the import use the parsed rows; the contents as returned carry the
        // text and are read from it.
        for (const TimelineJsonContents& form : { TimelineJsonContents { document.object(), nullptr }, *contents }) {
            SCOPED_TRACE(std::string(c.name) + (form.text ? " (text)" : " (document)"));
            auto timeline = Timeline::create(nullptr);
            // Stays empty when reportLosses is not called, which is different from a report with
            // zero counts.
            std::optional<TimelineJsonLosses> reported;
            std::optional<bool> finished;
            TimelineJsonReadOptions options;
            options.reportLosses = [&](const TimelineJsonLosses& losses) { reported = losses; };
            TimelineJsonFile::importData(timeline, form, options, [&](bool done) { finished = done; });
            // The import reports its end through the callback. The lambdas hold references to
            // locals of this pass, so the wait must come before the pass ends.
            ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
            EXPECT_TRUE(*finished);
            std::size_t read = 0;
            for (const auto& row : timeline->storedRows())
                read += row->highlights().size();
            EXPECT_EQ(read, c.highlightsRead);
            // With nothing lost there must be no report at all.
            if (!c.rowsUnreadable && c.rows_ == 0 && c.highlights == 0 && c.events == 0 && c.drawings == 0) {
                EXPECT_FALSE(reported);
                continue;
            }
            ASSERT_TRUE(reported);
            EXPECT_EQ(reported->rowsUnreadable, c.rowsUnreadable);
            EXPECT_EQ(reported->rows, c.rows_);
            EXPECT_EQ(reported->highlights, c.highlights);
            EXPECT_EQ(reported->events, c.events);
            EXPECT_EQ(reported->drawings, c.drawings);
            EXPECT_FALSE(reported->description().isEmpty());
        }
    }
    // The writer always writes the list of rows: a file without one lost it.
    for (const QByteArray& text : { QByteArray(R"({"globalMarkers": []})"), QByteArray("{}") }) {
        const auto contents = TimelineJsonFile::contents(text);
        ASSERT_TRUE(contents);
        for (const TimelineJsonContents& form :
            { TimelineJsonContents { QJsonDocument::fromJson(text).object(), nullptr }, *contents }) {
            SCOPED_TRACE(text.toStdString() + (form.text ? " (text)" : " (document)"));
            std::optional<TimelineJsonLosses> reported;
            std::optional<bool> finished;
            TimelineJsonReadOptions options;
            options.reportLosses = [&](const TimelineJsonLosses& losses) { reported = losses; };
            // The timeline is handed over as a temporary: only the report matters here, not the
            // model.
            TimelineJsonFile::importData(Timeline::create(nullptr), form, options, [&](bool done) { finished = done; });
            ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
            ASSERT_TRUE(reported);
            EXPECT_TRUE(reported->rowsUnreadable);
            EXPECT_EQ(reported->description(), "the list of rows");
        }
    }
    // The members stand in the order rowsUnreadable, rows, highlights, events, drawings. A count
    // of one takes the singular, and "and" joins the last two parts.
    EXPECT_EQ((TimelineJsonLosses { false, 2, 1, 3, 1 }).description(), "2 rows, 1 highlight, 3 events and 1 drawing");
    // Counts of zero are left out of the text.
    EXPECT_EQ((TimelineJsonLosses { false, 0, 0, 1, 0 }).description(), "1 event");
}
