// A timeline file that parses but holds rows or highlights the reader cannot take tells what it left out.

#include "tests/common/TestSupport.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(TimelineJsonLosses, whatTheReaderSkipsIsCounted)
{
    const QByteArray good = R"({"start": 1, "end": 2})";
    struct Case {
        const char* name;
        QByteArray rows; // the value of "rows"
        bool rowsUnreadable;
        std::size_t rows_;
        std::size_t highlights;
        std::size_t highlightsRead;
    } cases[] = {
        { "all readable", "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good + "," + good + "]}]",
            false, 0, 0, 2 },
        { "rows null", "null", true, 0, 0, 0 },
        { "a highlight without times",
            "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good + R"(, {"start": "x", "end": 3}]}])",
            false, 0, 1, 1 },
        { "a row without a name, its highlights with it",
            "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good
                + "]}, {\"color\": \"FF0000\", "
                  "\"highlights\": ["
                + good + "," + good + "]}]",
            false, 1, 2, 1 },
        { "a number among the highlights",
            "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good + ", 7]}]", false, 0, 2, 0 },
        { "a number among the rows", "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good + "]}, 3]",
            false, 2, 1, 0 },
        { "rows of the same name are one",
            "[{\"name\": \"A\", \"color\": \"FF0000\", \"highlights\": [" + good
                + "]}, {\"name\": \"A\", \"color\": \"00FF00\", \"highlights\": [" + good + "]}]",
            false, 0, 0, 2 },
    };
    for (const Case& c : cases) {
        // Read as a parsed document, and from the text as the writer's plain form is read.
        const QByteArray text = "{\"rows\": " + c.rows + "}";
        const QJsonDocument document = QJsonDocument::fromJson(text);
        ASSERT_TRUE(document.isObject()) << c.name;
        const auto contents = TimelineJsonFile::contents(text);
        ASSERT_TRUE(contents) << c.name;
        for (const TimelineJsonContents& form : { TimelineJsonContents { document.object(), nullptr }, *contents }) {
            SCOPED_TRACE(std::string(c.name) + (form.text ? " (text)" : " (document)"));
            auto timeline = Timeline::create(nullptr);
            std::optional<TimelineJsonLosses> reported;
            std::optional<bool> finished;
            TimelineJsonReadOptions options;
            options.reportLosses = [&](const TimelineJsonLosses& losses) { reported = losses; };
            TimelineJsonFile::importData(timeline, form, options, [&](bool done) { finished = done; });
            ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
            EXPECT_TRUE(*finished);
            std::size_t read = 0;
            for (const auto& row : timeline->storedRows())
                read += row->highlights().size();
            EXPECT_EQ(read, c.highlightsRead);
            if (!c.rowsUnreadable && c.rows_ == 0 && c.highlights == 0) {
                EXPECT_FALSE(reported);
                continue;
            }
            ASSERT_TRUE(reported);
            EXPECT_EQ(reported->rowsUnreadable, c.rowsUnreadable);
            EXPECT_EQ(reported->rows, c.rows_);
            EXPECT_EQ(reported->highlights, c.highlights);
            EXPECT_FALSE(reported->description().isEmpty());
        }
    }
}
