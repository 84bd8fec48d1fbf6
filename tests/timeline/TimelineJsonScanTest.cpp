#include "tests/common/FuzzInputs.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonScan.h"

#include <gtest/gtest.h>

namespace {

// What the reader of the text takes must be what the parsed document holds, and it must take it at all: a text
// that falls to the parser costs the search across projects the whole document.
void expectReadAsParsed(const QByteArray& text)
{
    const auto scanned = TimelineJsonScan::read(text);
    ASSERT_TRUE(scanned) << text.left(200).toStdString();
    const auto document = TimelineJsonFile::parse(text);
    ASSERT_TRUE(document);
    EXPECT_TRUE(TimelineJsonScan::fromDocument(*document) == *scanned) << text.left(200).toStdString();
}

QByteArray repeated(const char* element, qsizetype count)
{
    QByteArrayList elements;
    for (qsizetype index = 0; index < count; ++index)
        elements << element;
    return elements.join(',');
}

} // namespace

// Everything a reader must sort out, in the writer's plain form: rows of one name in two places, without a name or
// with a tab in it; highlights out of order or without valid times; repeated untimed events, events that are not
// texts, lists with something else in them; escapes and characters beyond ASCII; numbers in every form; drawings
// and members the search does not read; markers at one time.
TEST(TimelineJsonScan, readsWhatTheParsedDocumentHolds)
{
    expectReadAsParsed(QByteArray(R"( {"info":{"version":[1,2,{"deep":[[[]]]}],"flag":true,"none":null},
 "rows":[
 {"name":"Attack","color":"#C81414","highlights":[
   {"start":12,"end":8,"comment":"left \"foot\"\n\u00e9\u4e2d","events":[{"name":"Pass"},{"name":"Pass"},
     {"name":"Shot","time":9.25e0}]},
   {"start":3,"end":5,"angleLayout":{"a":[1,-2.5E-3]},"events":[{"name":"Run\tfast"},{"name":"Pass","time":"x"},
     {"name":"Pass","time":-0}]},
   {"start":"bad","end":5,"events":[{"name":"Pass"}]},
   {"start":1,"end":2,"comment":7,"events":[{"name":7},{"name":"Goal","time":4},{"name":"Goal","time":4}]},
   {"start":-0.0,"end":1e2,"animatedDrawingInAngle":{"Main":[[{"x":1},{"x":2}],{"y":3}],"Side":"none"},
     "animatedDrawing":[[1]],"events":[{"name":"Tor \u00fcber \/ \\ \b\f\r","time":1.5}]}]},
 {"name":"","color":"#000000","highlights":[{"start":0,"end":1,"events":[{"name":"Pass"}]}]},
 {"name":"Défense","color":"not a colour","highlights":[{"start":4,"end":6,"comment":"pass back"},
   {"start":6,"end":7,"events":[{"name":"Goal","time":6.5},{"name":"Goal"}]},
   {"start":8,"end":9,"comment":"Goal","events":[{"name":"Pass"},3]}]},
 {"name":"Attack","color":"#00FF00","highlights":[{"start":3,"end":4,"events":[{"name":"pass"}]},{"start":3,"end":3.5}]},
 {"name":"Pa\nss","color":"#0000FF","highlights":[{"start":0,"end":1}]},
 {"name":"Keeper","color":"#FFFF00","highlights":"none"},
 {"name":"Bench","color":"#FFFF00","highlights":[{"start":0,"end":1},"x"]},
 {"color":"#FFFFFF","highlights":[{"start":0,"end":1,"events":[{"name":"Pass"}]}]}],
"globalMarkers":[{"name":"Pass back","time":5},{"name":"Kick-off","time":0},{"name":"Pass again","time":5},
 {"name":"PASS","time":"7"},{"time":9},{"name":"pass","time":11}]} )"));
    // A list of rows with anything else in it holds no rows; likewise markers.
    expectReadAsParsed(R"({"rows":[{"name":"A","color":"#000000","highlights":[{"start":0,"end":1}]},1],
        "globalMarkers":[{"name":"M","time":1},[]]})");
    expectReadAsParsed(R"({})");
    expectReadAsParsed(R"({"rows":{},"globalMarkers":"none"})");

    // What the writer makes of a real timeline.
    auto timeline = Timeline::create(nullptr);
    const auto row = timeline->addRow(QStringLiteral("Ängste \"quoted\""), QColor(10, 20, 30), false);
    for (int index = 0; index < 50; ++index) {
        auto highlight = std::make_shared<Highlight>(row, index * 1.1, index * 1.1 + 0.7);
        highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Pass %1").arg(index % 3), highlight));
        highlight->storeComment(QStringLiteral("line\nbreak\ttab %1").arg(index));
        row->mutableHighlights().push_back(highlight);
    }
    timeline->addGlobalMarker(QStringLiteral("Half-time"), 2700.5);
    expectReadAsParsed(TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, false)));
}

// Whatever a parser could take otherwise, or refuse, is left to it; so is a document beyond a count, which it refuses
// with its message.
TEST(TimelineJsonScan, leavesToTheParserWhatItDoesNotReadAsTheWriterWritesIt)
{
    const QByteArray highlight = R"({"start":0,"end":1,"events":[{"name":"Pass"}]})";
    const QByteArray events1001 = R"({"rows":[{"name":"A","color":"#000000","highlights":[{"start":0,"end":1,"events":[)"
        + repeated(R"({"name":"Pass"})", TimelineJsonFile::maximumEventsPerHighlight + 1) + "]}]}]}";
    const QByteArray frames = R"({"rows":[{"name":"A","color":"#000000","highlights":[{"start":0,"end":1,"animatedDrawing":[[)"
        + repeated("1", TimelineJsonFile::maximumKeyframesPerDrawingObject + 1) + "]]}]}]}";
    const struct {
        const char* what;
        QByteArray text;
        bool parses;
    } cases[] = {
        { "a repeated row key", R"({"rows":[{"name":"A","name":"B","color":"#000000"}]})", true },
        { "a repeated top-level key", R"({"rows":[],"rows":[]})", true },
        { "a repeated angle", R"({"rows":[{"highlights":[{"animatedDrawingInAngle":{"a":[],"a":[]}}]}]})", true },
        { "an escaped key", R"({"r\u006fws":[]})", true },
        { "a fraction without digits", R"({"rows":[{"highlights":[{"start":1.,"end":2}]}]})", true },
        { "a fraction without an integer part", R"({"rows":[{"highlights":[{"start":.5,"end":2}]}]})", true },
        { "a byte order mark", "\xEF\xBB\xBF{}", true },
        { "an escape of no JSON", R"({"rows":[{"name":"\x","color":"#000000"}]})", true },
        { "a raw control character", "{\"rows\":[{\"name\":\"a\x01\",\"color\":\"#000000\"}]}", true },
        { "a lone surrogate", R"({"rows":[{"name":"\ud800","color":"#000000"}]})", true },
        { "a surrogate pair", R"({"rows":[{"name":"\ud83d\ude00","color":"#000000"}]})", true },
        { "a number beyond a double", R"({"info":1e400})", false },
        { "a number below a double", R"({"info":1e-400})", false },
        { "malformed UTF-8", "{\"rows\":[{\"name\":\"\xC0\xAF\",\"color\":\"#000000\"}]}", false },
        { "an encoded surrogate", "{\"rows\":[{\"name\":\"\xED\xA0\x80\",\"color\":\"#000000\"}]}", false },
        { "a trailing comma", R"({"rows":[],})", false },
        { "a leading zero", R"({"rows":[{"highlights":[{"start":01,"end":2}]}]})", false },
        { "text after the document", R"({"rows":[]} x)", false },
        { "no object", R"([)" + highlight + "]", false },
        { "a cut text", R"({"rows":[)" + highlight, false },
        { "an empty text", "", false },
        { "deep nesting", "{\"info\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}", true },
        { "too many events in a highlight", events1001, false },
        { "too many keyframes in a drawing object", frames, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_FALSE(TimelineJsonScan::read(test.text));
        EXPECT_EQ(bool(TimelineJsonFile::parse(test.text)), test.parses);
    }
}

// The fuzzer's seeds are read as parsed; nothing it found since may read otherwise.
TEST(TimelineJsonScan, EveryFuzzedInputReadsAsParsedOrFallsToTheParser)
{
    replayFuzzInputs("timeline-scan", [](const QByteArray& bytes) {
        const auto scanned = TimelineJsonScan::read(bytes);
        if (!scanned)
            return false;
        const auto document = TimelineJsonFile::parse(bytes);
        EXPECT_TRUE(document);
        EXPECT_TRUE(document && TimelineJsonScan::fromDocument(*document) == *scanned);
        return true;
    });
}
