#include "services/EventNameList.h"

#include <gtest/gtest.h>

// Names written by the report read back whole; lists written by other programs read as plain comma lists.
TEST(EventNameList, namesWithCommasAndQuotesReadBackWholeAndPlainListsReadAsBefore)
{
    const QStringList names { "Long, pass", "Shot", "\"Quoted\" start", "\"", "a\"b", " spaced", "\"\"", ",", "x,,y" };
    const QString written = EventNameList::join(names);
    EXPECT_EQ(EventNameList::split(written), names) << written.toStdString();
    EXPECT_EQ(EventNameList::join({ "Long, pass", "Shot" }), QStringLiteral("\"Long, pass\",Shot"));
    EXPECT_EQ(EventNameList::join({ "Pass", "Shot", "say \"hi\"" }), QStringLiteral("Pass,Shot,say \"hi\""));

    const std::vector<std::pair<QString, QStringList>> plain {
        { "Pass,Shot", { "Pass", "Shot" } },
        { "a,,b,", { "a", "b" } },
        { "a, b", { "a", " b" } },
        { "", {} },
        { "say \"hi\",x", { "say \"hi\"", "x" } },
        // A quote that encloses nothing up to a comma or the end is part of the name.
        { "\"Quoted\" pass,Shot", { "\"Quoted\" pass", "Shot" } },
        { "\"open,x", { "\"open", "x" } },
        { "\"\",a", { "a" } },
    };
    for (const auto& [text, expected] : plain)
        EXPECT_EQ(EventNameList::split(text), expected) << text.toStdString();
}
