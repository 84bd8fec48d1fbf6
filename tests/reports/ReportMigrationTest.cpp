// Reports recorded before 2.4: their single-result blocks become Limit blocks, with a Combine block in front where
// several inputs were joined.

#include "reports/MigrateReport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QJsonObject block(
    const char* uuid, const char* type, QJsonArray inputs, QJsonArray outputs, double x = 100, double y = 60)
{
    return QJsonObject { { "uuid", uuid }, { "type", type }, { "inputs", inputs }, { "outputs", outputs }, { "x", x },
        { "y", y }, { "width", 150.0 }, { "height", 100.0 } };
}

// S sits between the feeding blocks and E. The parameter "other" is there to be dropped by the
// migration.
QJsonObject singleResult(const char* kind, QJsonArray inputs, double x = 100, double y = 60)
{
    QJsonObject old = block("S", "SingleResult", inputs, { "E" }, x, y);
    old.insert("params", QJsonObject { { "singleResult", kind }, { "other", 1 } });
    return old;
}

// One item holding the feeding blocks A, B and C, the given blocks and an end point E.
QJsonObject reportWithBlocks(const std::vector<QJsonObject>& blocks)
{
    // The feeders take places 0 to 2, the given blocks start at 3 and E ends the list. With one
    // given block that makes 5 blocks, or 6 once a Combine block is put in at 3, ahead of the
    // block it serves.
    QJsonArray list { block("A", "Highlights", {}, { "S" }), block("B", "Highlights", {}, { "S" }),
        block("C", "Highlights", {}, { "S" }) };
    for (const auto& one : blocks)
        list.append(one);
    list.append(block("E", "EndPoint", { "S" }, {}));
    return QJsonObject { { "items", QJsonObject { { "0", QJsonObject { { "type", 0 }, { "vpBlocks", list } } } } } };
}

QJsonArray blocksOf(const QJsonObject& report)
{
    return report["items"].toObject()["0"].toObject()["vpBlocks"].toArray();
}

QJsonObject blockNamed(const QJsonArray& blocks, const QString& uuid)
{
    for (const auto& one : blocks) {
        if (one.toObject()["uuid"].toString() == uuid)
            return one.toObject();
    }
    // A missing block gives an empty object, so a check on its keys fails instead of reading out
    // of range.
    return {};
}

} // namespace

TEST(MigrateReport, OnlyReportsBefore24AreMigrated)
{
    const QJsonObject report = reportWithBlocks({ singleResult("First", { "A" }) });
    struct Case {
        const char* version;
        bool migrated;
    };
    // 2.4.0 itself is already new. A version that cannot be read counts as old, and null is the
    // answer for a report that needs no migration.
    for (const Case& one : std::vector<Case> {
             { "2.4.0", false }, { "2.4.7", false }, { "3.0.0 (1)", false }, { "2.3.9", true }, { "unknown", true } }) {
        SCOPED_TRACE(one.version);
        const auto migrated = Migrate::Report::migrateDictionary(one.version, report);
        ASSERT_EQ(migrated.has_value(), one.migrated);
        if (migrated) {
            EXPECT_EQ(blockNamed(blocksOf(*migrated), "S")["type"], "Limit");
        }
    }
    // A version counted as old gives a value even when there is nothing to convert: the dictionary
    // comes back as it was, not null.
    const QJsonObject withoutItems { { "version", "x" } };
    EXPECT_EQ(Migrate::Report::migrateDictionary("2.3", withoutItems), withoutItems);
}

TEST(MigrateReport, SingleResultsBecomeLimitsBehindACombineOfTheirInputs)
{
    {
        SCOPED_TRACE("second last of three");
        const auto migrated = Migrate::Report::migrateDictionary(
            "2.3.9", reportWithBlocks({ singleResult("Second last", { "A", "B", "C" }) }));
        ASSERT_TRUE(migrated);
        const QJsonArray blocks = blocksOf(*migrated);
        ASSERT_EQ(blocks.size(), 6);
        const QJsonObject combine = blocks[3].toObject();
        const QJsonObject limit = blocks[4].toObject();
        EXPECT_EQ(limit["uuid"], "S");
        EXPECT_EQ(limit["type"], "Limit");
        // Second last means sorting by start time downwards, starting at the second entry and
        // taking one. The whole object is compared, so the old parameters must be gone.
        EXPECT_EQ(limit["params"].toObject(),
            (QJsonObject { { "limitSortType", "Start time (desc)" }, { "startValue", 2.0 }, { "limitValue", 1.0 } }));
        // The Limit block keeps the old uuid S, so E needs no change; the feeders' outputs and the
        // Limit block's input are what must point to the new Combine block.
        EXPECT_EQ(limit["inputs"].toArray(), QJsonArray { combine["uuid"] });
        EXPECT_EQ(limit["outputs"].toArray(), QJsonArray { "E" });
        EXPECT_EQ(combine["type"], "Combine");
        EXPECT_FALSE(combine.contains("params"));
        EXPECT_EQ(combine["inputs"].toArray(), (QJsonArray { "A", "B", "C" }));
        EXPECT_EQ(combine["outputs"].toArray(), QJsonArray { "S" });
        // The new block sits 25 up and to the left of the old one, 100 - 25 = 75 and 60 - 25 = 35,
        // with the same size.
        EXPECT_EQ(combine["x"].toDouble(), 75);
        EXPECT_EQ(combine["y"].toDouble(), 35);
        EXPECT_EQ(combine["width"].toDouble(), 150);
        EXPECT_EQ(combine["height"].toDouble(), 100);
        for (const char* feeder : { "A", "B", "C" })
            EXPECT_EQ(blockNamed(blocks, feeder)["outputs"].toArray(), QJsonArray { combine["uuid"] });
        EXPECT_EQ(blockNamed(blocks, "E")["inputs"].toArray(), QJsonArray { "S" });
    }
    struct Case {
        const char* what;
        QJsonObject old;
        QJsonObject params;
        bool combined;
        double combineX = 0;
    };
    // The left edge stops the shift: 20 - 25 would be -5, so x becomes 0. Most and Least sort by
    // count and keep their inputs apart; one input needs no joining; an unknown kind becomes a
    // Limit block without parameters and keeps its inputs.
    const std::vector<Case> cases {
        { "near the left edge", singleResult("Longest", { "A", "B" }, 20, 60),
            { { "limitSortType", "Duration (desc)" }, { "startValue", 1.0 }, { "limitValue", 1.0 } }, true, 0 },
        { "most keeps its inputs", singleResult("Most", { "A", "B" }),
            { { "limitSortType", "Count (desc)" }, { "startValue", 1.0 }, { "limitValue", 1.0 } }, false },
        { "least keeps its inputs", singleResult("Least", { "A", "B" }),
            { { "limitSortType", "Count (asc)" }, { "startValue", 1.0 }, { "limitValue", 1.0 } }, false },
        { "one input", singleResult("Second", { "A" }),
            { { "limitSortType", "Start time (asc)" }, { "startValue", 2.0 }, { "limitValue", 1.0 } }, false },
        { "an unknown kind", singleResult("Median", { "A", "B" }), {}, false },
        { "an empty kind is unknown", singleResult("", { "A", "B" }), {}, false },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto migrated = Migrate::Report::migrateDictionary("2.3", reportWithBlocks({ one.old }));
        ASSERT_TRUE(migrated);
        const QJsonArray blocks = blocksOf(*migrated);
        const QJsonObject limit = blockNamed(blocks, "S");
        EXPECT_EQ(limit["type"], "Limit");
        EXPECT_EQ(limit["params"].toObject(), one.params);
        EXPECT_EQ(blocks.size(), one.combined ? 6 : 5);
        if (one.combined) {
            EXPECT_EQ(blocks[3].toObject()["x"].toDouble(), one.combineX);
        } else {
            EXPECT_EQ(limit["inputs"], one.old["inputs"]);
        }
    }

    // Without a "params" key none is added: the type is the one thing that changes, so the
    // expected block is the old one with a new type.
    QJsonObject bare = block("S", "SingleResult", { "A", "B" }, { "E" });
    const auto migrated = Migrate::Report::migrateDictionary("2.3", reportWithBlocks({ bare }));
    ASSERT_TRUE(migrated);
    bare["type"] = "Limit";
    EXPECT_EQ(blockNamed(blocksOf(*migrated), "S"), bare);
}
