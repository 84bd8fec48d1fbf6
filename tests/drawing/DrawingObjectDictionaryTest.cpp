/*
 * Checks how drawings are read from their stored key-value form and written back to it. Most tests
 * start from one valid line dictionary, change a few keys, pass it through the reader and look at
 * the object or at the dictionary it writes. Broken required keys make the reader return null,
 * while other unusable values fall back to defaults. The last two tests cover drawings that hold
 * on to their stored map, including keys that the code does not know, and overlay it with their
 * current times and order.
 */
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectStored.h"
#include "drawing/DrawingTool.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString identity = QStringLiteral("3E0C7B52-1A9D-4F68-B2C4-7D5E8A1F0936");

// The same numbers as the common.rect that the tests of kept drawings set by hand; the two must
// stay equal.
QVariantMap unitRect()
{
    return { { "x", 0.1 }, { "y", 0.2 }, { "width", 0.3 }, { "height", 0.4 } };
}

// A stored line as the writer makes it, with the given keys replaced (an invalid QVariant removes a key).
QVariantMap lineDictionary(const QVariantMap& changes = {})
{
    QVariantMap result {
        { "uniqueID", identity },
        { "type", 2 },
        { "color", "FF8000" },
        { "alpha", 0.8 },
        { "rect", QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 0 }, { "height", 0 } } },
        { "start", 1.5 },
        { "end", 4.0 },
        { "sortingOrderPrefered", 0 },
        { "lineWidth", 0.008 },
        { "3D", false },
        { "animate", false },
        { "arrowType", 3 },
        { "startPoint", QVariantMap { { "x", 0.1 }, { "y", 0.2 } } },
        { "endPoint", QVariantMap { { "x", 0.6 }, { "y", 0.4 } } },
        { "lineType", 0 },
        { "controlHeight", 0.05 },
    };
    // A plain insert could not express a missing key, so an invalid QVariant stands for removal.
    // For example { "end", QVariant() } yields a line that has a start but no end.
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (change.value().isValid())
            result.insert(change.key(), change.value());
        else
            result.remove(change.key());
    }
    return result;
}

// Gives null when the reader refuses the dictionary or makes another class. Most callers
// dereference the result at once, so their changes must leave the line readable.
std::shared_ptr<DrawingObjectLine> readLine(const QVariantMap& changes)
{
    return std::dynamic_pointer_cast<DrawingObjectLine>(DrawingObject::make(lineDictionary(changes)));
}

} // namespace

TEST(DrawingObjectDictionaryForm, theCommonKeysDecideWhetherADrawingIsRead)
{
    struct Case {
        const char* what;
        QVariantMap changes;
        bool read;
    };
    // Each row after the first breaks one key of a valid line, so a failure names the key to
    // blame. The last row is the counterpart: an unreadable controlPoint costs the line its bend
    // but not its existence.
    const Case cases[] = {
        { "a written line", {}, true },
        { "type 0", { { "type", 0 } }, false },
        { "type 14", { { "type", 14 } }, false },
        { "type as a text", { { "type", "2" } }, false },
        { "no identity", { { "uniqueID", QVariant() } }, false },
        { "identity not a text", { { "uniqueID", 5 } }, false },
        { "no rect", { { "rect", QVariant() } }, false },
        { "a rect without height", { { "rect", QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 0 } } } }, false },
        { "no arrow type", { { "arrowType", QVariant() } }, false },
        { "arrow type 4", { { "arrowType", 4 } }, false },
        { "no line width", { { "lineWidth", QVariant() } }, false },
        { "an unreadable end point", { { "endPoint", QVariantMap { { "x", 1 } } } }, false },
        { "an unreadable control point is ignored", { { "controlPoint", "middle" } }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingObject::make(lineDictionary(c.changes)) != nullptr, c.read) << c.what;
    EXPECT_EQ(DrawingObject::make({}), nullptr);
}

TEST(DrawingObjectDictionaryForm, lineTypesTimesAndColoursAreReadWithTheirFallbacks)
{
    // The older dashed flag counts when lineType is missing. Where both are present lineType wins,
    // so 2 with dashed set stays hidden, and an unknown number such as 5 reads as solid.
    EXPECT_EQ(readLine({ { "lineType", QVariant() }, { "dashed", true } })->lineType(), DrawingObjectLineType::dashed);
    EXPECT_EQ(readLine({ { "lineType", 5 } })->lineType(), DrawingObjectLineType::solid);
    EXPECT_EQ(readLine({ { "lineType", 2 }, { "dashed", true } })->lineType(), DrawingObjectLineType::hidden);

    // Times in the wrong order are exchanged, so 12 to 4 becomes 4 to 12.
    const auto swapped = readLine({ { "start", 12 }, { "end", 4 } });
    EXPECT_EQ(swapped->start, 4);
    EXPECT_EQ(swapped->end, 12);
    // One time without the other is no span: the start of 12 is dropped too, and both become 0.
    const auto halfTimed = readLine({ { "start", 12 }, { "end", QVariant() } });
    EXPECT_EQ(halfTimed->start, 0);
    EXPECT_EQ(halfTimed->end, 0);

    // The hash sign is optional and case does not matter. Three digits are doubled one by one, F80
    // to FF8800, while five digits fit no form and give black, as a missing colour does.
    EXPECT_EQ(readLine({ { "color", "#ff8800" } })->color, readLine({ { "color", "F80" } })->color);
    EXPECT_EQ(readLine({ { "color", "#ff8800" } })->color, QColor(255, 136, 0));
    EXPECT_EQ(readLine({ { "color", "FF880" } })->color, QColor(Qt::black));
    EXPECT_EQ(readLine({ { "color", QVariant() } })->color, QColor(Qt::black));
    EXPECT_EQ(readLine({ { "alpha", QVariant() } })->alpha, 0.8);

    // A number outside the known orders, here 3, reads as undefined and does not make the drawing
    // unreadable.
    EXPECT_EQ(
        readLine({ { "sortingOrderPrefered", 1 } })->sortingOrderPrefered(), DrawingObjectSortingOrder::preferUnder);
    EXPECT_EQ(
        readLine({ { "sortingOrderPrefered", 3 } })->sortingOrderPrefered(), DrawingObjectSortingOrder::undefined);
}

TEST(DrawingObjectDictionaryForm, writingGivesTheStoredFormBack)
{
    const auto line = readLine({ { "controlPoint", QVariantMap { { "x", 0.3 }, { "y", 0.7 } } } });
    ASSERT_TRUE(line);
    // Comparing whole maps also catches a key that the writer adds or leaves out, which checks of
    // single values would miss.
    EXPECT_EQ(line->dictionary(), lineDictionary({ { "controlPoint", QVariantMap { { "x", 0.3 }, { "y", 0.7 } } } }));

    // Placed above automatically: written as preferAbove, read back as the user's order.
    line->preferredSortingOrderAutoSet = true;
    // The flag itself has no place in the stored form, so the automatic choice cannot be told from
    // the user's after a reread.
    const auto reread = DrawingObject::make(line->dictionary());
    EXPECT_EQ(reread->sortingOrderPrefered(), DrawingObjectSortingOrder::preferAbove);
    EXPECT_FALSE(reread->preferredSortingOrderAutoSet);

    // Values that are not finite are written as 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // JSON has no NaN or infinity, so one such number must not spoil the stored drawing. The three
    // places cover a rectangle, a point and a plain time.
    line->setRect(QRectF(0.1, 0.1, nan, 0.2));
    line->startPoint = QPointF(nan, 0.5);
    line->start = std::numeric_limits<double>::infinity();
    const QVariantMap written = line->dictionary();
    EXPECT_EQ(written.value("rect").toMap().value("width"), QVariant(0));
    EXPECT_EQ(written.value("startPoint").toMap().value("x"), QVariant(0));
    EXPECT_EQ(written.value("start"), QVariant(0));
    // Writable as JSON.
    EXPECT_FALSE(QJsonDocument(QJsonObject::fromVariantMap(written)).isNull());
}

TEST(DrawingObjectDictionaryForm, anIdentityThatIsNoUuidGetsAFreshOne)
{
    // The braced text is one that QUuid itself would parse, yet here it counts as no identity.
    // Reading the same text twice must give two different identities, or unrelated drawings with a
    // bad text would be taken for one.
    for (const char* text : { "not-a-uuid", "", "{3E0C7B52-1A9D-4F68-B2C4-7D5E8A1F0936}" }) {
        const auto first = DrawingObject::make(lineDictionary({ { "uniqueID", text } }));
        const auto second = DrawingObject::make(lineDictionary({ { "uniqueID", text } }));
        ASSERT_TRUE(first && second) << text;
        EXPECT_FALSE(first->uniqueID.isNull());
        EXPECT_NE(first->uniqueID, second->uniqueID);
        // The fresh identity must be written in a form that the reader accepts.
        EXPECT_TRUE(DrawingObject::make(first->dictionary()));
    }
    EXPECT_EQ(readLine({})->uniqueID, QUuid::fromString(identity));
    // QUuid::toString gives lower case in braces, so equality with this constant pins the stored
    // spelling: capitals and no braces.
    EXPECT_EQ(readLine({})->dictionary().value("uniqueID"), identity);
}

// A kept drawing (a kind the exporter or a later version hands over as it was stored) writes back what it read.
TEST(DrawingObjectDictionaryForm, keptDrawingsWriteWhatTheyRead)
{
    const QVariantMap callout {
        { "uniqueID", "6C1B8E0A-3F2D-4E57-9A41-0B7C2D9E5F13" },
        { "type", 12 },
        { "color", "ffcc00" },
        { "alpha", 0.8 },
        { "rect", unitRect() },
        { "start", 2 },
        { "end", 9.75 },
        { "intensity", 30 },
        { "names", QVariantList { "10", "Keeper" } },
        { "someLaterKey", QVariantMap { { "nested", true } } },
    };
    // The object is built directly here, not through the reader, so the rectangle and the times
    // have to be set to what the map says. Otherwise the written times would differ from the
    // stored ones.
    DrawingObjectCommonValues common;
    common.rect = QRectF(0.1, 0.2, 0.3, 0.4);
    const auto read = DrawingObjectStored::make(DrawingObjectType::calloutPlayer, callout, common);
    read->start = 2;
    read->end = 9.75;
    EXPECT_EQ(read->type(), DrawingObjectType::calloutPlayer);
    // Nothing is normalised on the way: the colour stays in lower case, the text "10" does not
    // become a number, and the nested unknown key survives.
    EXPECT_EQ(read->dictionary(), callout);
    EXPECT_EQ(read->rect(), QRectF(0.1, 0.2, 0.3, 0.4));

    // Still a drawing: the common keys are required.
    QVariantMap noRect = callout;
    noRect.remove("rect");
    EXPECT_EQ(DrawingObject::make(noRect), nullptr);
}

// A kept kind is re-timed like any other (a trim of its highlight, a still frame, an ended animation): the file
// gets the times and order the object has, the rest as it was stored.
TEST(DrawingObjectDictionaryForm, keptKindsWriteTheTimesAndOrderTheyHaveNow)
{
    const QVariantMap mover {
        { "uniqueID", "0D4F7A21-6B3C-4E98-8A15-C2E9F0B7D364" },
        { "type", 10 },
        { "color", "00FF00" },
        { "alpha", 0.8 },
        { "rect", unitRect() },
        { "start", 2 },
        { "end", 8 },
        { "path", QVariantList { 1, 2, 3 } },
    };
    DrawingObjectCommonValues common;
    common.rect = QRectF(0.1, 0.2, 0.3, 0.4);
    const auto keep = [&] {
        auto kept = DrawingObjectStored::make(DrawingObjectType::movePlayer, mover, common);
        kept->start = 2;
        kept->end = 8;
        return kept;
    };
    const auto read = keep();
    // The map has no sortingOrderPrefered, and an undefined order must not add one.
    EXPECT_EQ(read->dictionary(), mover) << "read and written unchanged, without an order it never had";

    // From here the object and its map disagree. The object wins for the times and the order,
    // while the path, which the object has no field for here, still comes from the map.
    read->start = 0;
    read->end = 5;
    read->setSortingOrderPrefered(DrawingObjectSortingOrder::preferUnder);
    const QVariantMap written = read->dictionary();
    EXPECT_EQ(written.value("start").toDouble(), 0);
    EXPECT_EQ(written.value("end").toDouble(), 5);
    EXPECT_EQ(written.value("sortingOrderPrefered").toInt(), rawValue(DrawingObjectSortingOrder::preferUnder));
    EXPECT_EQ(written.value("path"), mover.value("path"));
}
