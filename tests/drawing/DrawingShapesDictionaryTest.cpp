/*
 * Turns stored drawing dictionaries into objects through DrawingObject::make and checks what
 * dictionary() gives back. The fixtures in the anonymous namespace start from one base map and add
 * or replace keys for their kind; the tests use them as they are or alter copies through
 * changedDictionary. Covered are the unchanged round trip, input that make answers with null,
 * stored keys that a kind ignores or fills in, and numbers that JSON cannot hold. The fixtures are
 * shared, so changing one shifts the expectations of several tests.
 */
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "tests/common/DrawingTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

QVariantMap point(double x, double y)
{
    return { { "x", x }, { "y", y } };
}

// A stored drawing of the kind as the writer makes it.
QVariantMap stored(int type, const QVariantMap& own)
{
    // These values hold unless a kind passes the same key itself. The round trip compares whole
    // dictionaries, so a key added here must be written back by each kind in that test's table.
    QVariantMap result {
        { "uniqueID", "9B1E4C70-2D3A-4F58-A6B1-3C7D0E9F2A14" },
        { "type", type },
        { "color", "FF8000" },
        { "alpha", 0.8 },
        { "rect", QVariantMap { { "x", 0.1 }, { "y", 0.2 }, { "width", 0.3 }, { "height", 0.2 } } },
        { "start", 1.0 },
        { "end", 5.0 },
        { "sortingOrderPrefered", 0 },
        { "lineWidth", 0.005 },
        { "3D", false },
        { "animate", false },
    };
    // Inserting into a QVariantMap replaces the value of a key already present, so own wins: the
    // area's zero rect takes the place of the 0.3 × 0.2 one, and a "3D" of true that of false.
    for (auto entry = own.begin(); entry != own.end(); ++entry)
        result.insert(entry.key(), entry.value());
    return result;
}

// Compared as JSON text, so a difference shows.
std::string json(const QVariantMap& dictionary)
{
    // Keys come out sorted and a whole number prints alike as int or double, so a fixture's 1.0
    // matches a written 1.
    return QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact).toStdString();
}

const QVariantMap oval = stored(3, { { "drawType", 1 }, { "text", "Press" } });
const QVariantMap rect3D
    = stored(4, { { "drawType", 3 }, { "text", "" }, { "3D", true }, { "threeDPerspective", 1.2 } });
// Areas and freehand lines keep their rect zero: their points place them.
const QVariantMap zeroRect { { "x", 0 }, { "y", 0 }, { "width", 0 }, { "height", 0 } };
// zeroRect must stay defined above this and freehand, because constants at namespace scope are
// initialised in the order they stand in the file.
const QVariantMap area = stored(5,
    { { "rect", zeroRect }, { "drawType", 0 }, { "animate", true },
        { "points", QVariantList { point(0.1, 0.1), point(0.4, 0.1), point(0.3, 0.5) } } });
const QVariantMap freehand = stored(
    6, { { "rect", zeroRect }, { "points", QVariantList { point(0.2, 0.2), point(0.25, 0.3), point(0.3, 0.25) } } });
// The tilt of 1.25 differs from the 1.3 that arrows and quadrants fall back on, so a tilt lost in
// reading would show.
const QVariantMap hotZone = stored(8, { { "pointerType", 0 }, { "3D", true }, { "threeDPerspective", 1.25 } });
// Has "3D" true but no threeDPerspective: the round trip expects the flag to be kept and no tilt
// to be added.
const QVariantMap arrow = stored(8, { { "pointerType", 1 }, { "3D", true }, { "animate", true } });
// Quarters 2 and 3 have no keys here, so the round trip also shows that absent quarters stay
// absent.
const QVariantMap quadrant = stored(13,
    { { "drawType", 1 }, { "3D", true }, { "threeDPerspective", 1.3 }, { "color1", "FF8000" }, { "color1alpha", 0.8 },
        { "color4", "4CAF50" }, { "color4alpha", 0.5 }, { "angle", 30.0 } });

} // namespace

// Each kind is read into its own class and written back as it was stored.
TEST(DrawingShapesDictionary, eachKindIsWrittenAsItWasRead)
{
    struct Case {
        const char* what;
        QVariantMap dictionary;
        DrawingObjectType type;
    };
    const Case cases[] = {
        { "oval", oval, DrawingObjectType::oval },
        { "3D hatched rectangle", rect3D, DrawingObjectType::rect },
        { "area", area, DrawingObjectType::area },
        { "freehand", freehand, DrawingObjectType::freehand },
        { "3D hot zone", hotZone, DrawingObjectType::pointer },
        { "3D arrow (never 3D: no tilt written)", arrow, DrawingObjectType::pointer },
        { "quadrant", quadrant, DrawingObjectType::quadrant },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // make chooses the class from the dictionary and returns null for one it refuses, so the
        // assertion must come before the object is used. A failure there ends the test and leaves
        // later cases unrun.
        const auto object = DrawingObject::make(c.dictionary);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->type(), c.type);
        EXPECT_EQ(json(object->dictionary()), json(c.dictionary));
        // Catches a field that reading and writing handle but copying drops.
        EXPECT_EQ(json(object->clone()->dictionary()), json(c.dictionary));
        EXPECT_FALSE(QJsonDocument(QJsonObject::fromVariantMap(object->dictionary())).isNull());
    }
}

TEST(DrawingShapesDictionary, requiredKeysAndPointListsDecideWhetherADrawingIsRead)
{
    // The string is not a point and is dropped, which leaves two corners, one too few for an area.
    const QVariantList twoAndJunk { point(0.1, 0.1), point(0.4, 0.1), "corner" };
    // Both the 7 and the map that has an x but no y are dropped, which leaves exactly the three
    // corners an area needs.
    const QVariantList threeAndJunk { point(0.1, 0.1), 7, point(0.4, 0.1), QVariantMap { { "x", 1 } },
        point(0.3, 0.5) };
    QVariantList tooManyCorners;
    // The <= makes one corner more than the maximum, the smallest list that is too long.
    for (qsizetype index = 0; index <= DrawingObjectArea::maximumCorners; ++index)
        tooManyCorners.append(point(0.001 * static_cast<double>(index), 0.5));
    QVariantList longestLine;
    // Also one entry more than the maximum, yet this list is accepted: the first entry becomes
    // startPoint, so maximumPoints counts the points after it. One more entry on top is refused.
    for (qsizetype index = 0; index <= DrawingObjectFreehand::maximumPoints; ++index)
        longestLine.append(point(0.5, 0.5));
    struct Case {
        const char* what;
        QVariantMap dictionary;
        bool read;
    };
    // An optional key still gives an object when it is missing: the oval's text and the quadrant's
    // angle. Missing line width, draw type, pointer type or points make the read fail, as do a
    // draw type or pointer type out of range.
    const Case cases[] = {
        { "oval without line width", changedDictionary(oval, { { "lineWidth", QVariant() } }), false },
        { "oval without draw type", changedDictionary(oval, { { "drawType", QVariant() } }), false },
        { "oval of draw type 4", changedDictionary(oval, { { "drawType", 4 } }), false },
        { "oval without caption", changedDictionary(oval, { { "text", QVariant() } }), true },
        { "area without points", changedDictionary(area, { { "points", QVariant() } }), false },
        { "area with points not a list", changedDictionary(area, { { "points", point(0.1, 0.1) } }), false },
        { "area of two readable corners", changedDictionary(area, { { "points", twoAndJunk } }), false },
        { "area of three readable corners among junk", changedDictionary(area, { { "points", threeAndJunk } }), true },
        { "area beyond its corner limit", changedDictionary(area, { { "points", tooManyCorners } }), false },
        { "freehand without points", changedDictionary(freehand, { { "points", QVariantList {} } }), false },
        { "freehand of its start alone",
            changedDictionary(freehand, { { "points", QVariantList { point(0.1, 0.1) } } }), true },
        { "freehand at its point limit", changedDictionary(freehand, { { "points", longestLine } }), true },
        { "freehand beyond it",
            changedDictionary(freehand, { { "points", QVariantList(longestLine) << point(0.1, 0.1) } }), false },
        { "pointer of type 3", changedDictionary(hotZone, { { "pointerType", 3 } }), false },
        { "pointer without type", changedDictionary(hotZone, { { "pointerType", QVariant() } }), false },
        { "quadrant without line width", changedDictionary(quadrant, { { "lineWidth", QVariant() } }), false },
        { "quadrant without angle", changedDictionary(quadrant, { { "angle", QVariant() } }), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingObject::make(c.dictionary) != nullptr, c.read) << c.what;

    // A successful read alone does not tell which entries survived, so the same junk list is read
    // again and its corners are checked for value and order.
    const auto kept = std::dynamic_pointer_cast<DrawingObjectArea>(
        DrawingObject::make(changedDictionary(area, { { "points", threeAndJunk } })));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->points, (std::vector<QPointF> { { 0.1, 0.1 }, { 0.4, 0.1 }, { 0.3, 0.5 } }));
    // An area read from a dictionary counts as closed without any closing click.
    EXPECT_TRUE(kept->isClosed());
}

TEST(DrawingShapesDictionary, defaultsAndKeysTheReaderOverrules)
{
    // An "animate" of 5 is not a boolean and reads as false rather than as true or as a failed
    // read.
    const auto captionless = std::dynamic_pointer_cast<DrawingObjectOval>(DrawingObject::make(
        changedDictionary(oval, { { "text", QVariant() }, { "3D", QVariant() }, { "animate", 5 } })));
    ASSERT_TRUE(captionless);
    EXPECT_EQ(captionless->text(), QString());
    EXPECT_FALSE(captionless->threeD);
    EXPECT_FALSE(captionless->animate);
    EXPECT_EQ(captionless->dictionary().value("text"), QString());

    // A quadrant always lies on the ground; a freehand line never glares or tilts.
    const auto flatQuadrant = std::dynamic_pointer_cast<DrawingObjectQuadrant>(
        DrawingObject::make(changedDictionary(quadrant, { { "3D", false }, { "threeDPerspective", QVariant() } })));
    ASSERT_TRUE(flatQuadrant);
    EXPECT_TRUE(flatQuadrant->isThreeD());
    EXPECT_EQ(flatQuadrant->threeDPerspective(), 1.3);
    EXPECT_EQ(flatQuadrant->angle(), 30);
    // Both flags are true in the input but false in the output, so the result equals the untouched
    // fixture.
    const auto plain = DrawingObject::make(changedDictionary(freehand, { { "3D", true }, { "animate", true } }));
    EXPECT_EQ(json(plain->dictionary()), json(freehand));

    // A quarter needs both its colour and its alpha; a transparent one is not written.
    const auto quarters = std::dynamic_pointer_cast<DrawingObjectQuadrant>(DrawingObject::make(changedDictionary(
        quadrant, { { "color2", "FFFFFF" }, { "color3", "00FF00" }, { "color3alpha", 0 }, { "color4", "12345" } })));
    ASSERT_TRUE(quarters);
    // FF8000 gives red 255, green 128 and blue 0; the 0.8 comes from color1alpha.
    EXPECT_EQ(quarters->quarterColor(1), QColor::fromRgbF(1, 128 / 255.0, 0, 0.8));
    EXPECT_FALSE(quarters->quarterColor(2).isValid());
    EXPECT_FALSE(quarters->quarterColor(3).isValid());
    EXPECT_FALSE(quarters->quarterColor(4).isValid());
    const QVariantMap written = quarters->dictionary();
    // A lost quarter takes both of its keys along: color4alpha was stored as a valid 0.5 and still
    // must not be written.
    for (const char* key : { "color2", "color2alpha", "color3", "color3alpha", "color4", "color4alpha" })
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key;

    // The arrow's tilt is fixed; the hot zone's is its own.
    const auto pointer = std::dynamic_pointer_cast<DrawingObjectPointer>(DrawingObject::make(arrow));
    ASSERT_TRUE(pointer);
    EXPECT_FALSE(pointer->isThreeD());
    EXPECT_EQ(pointer->threeDPerspective(), 1.3);
    const auto zone = std::dynamic_pointer_cast<DrawingObjectPointer>(DrawingObject::make(hotZone));
    EXPECT_TRUE(zone->isThreeD());
    EXPECT_EQ(zone->threeDPerspective(), 1.25);
}

TEST(DrawingShapesDictionary, valuesThatAreNotFiniteAreWrittenAsZero)
{
    // JSON has no NaN or infinity, and Qt would write either as null, so the objects have to
    // replace them before they are stored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    const auto polygon = std::dynamic_pointer_cast<DrawingObjectArea>(DrawingObject::make(area));
    polygon->points[1].setX(nan);
    polygon->setLineWidthFraction(infinity);
    const QVariantMap corners = polygon->dictionary();
    // QVariant compares numbers by value, so the int 0 matches a written 0.0, while a missing key
    // would not match.
    EXPECT_EQ(corners.value("points").toList().at(1).toMap().value("x"), QVariant(0));
    EXPECT_EQ(corners.value("lineWidth"), QVariant(0));

    const auto turned = std::dynamic_pointer_cast<DrawingObjectQuadrant>(DrawingObject::make(quadrant));
    turned->setAngle(nan);
    turned->setRect(QRectF(0.1, 0.1, nan, 0.1));
    const QVariantMap ground = turned->dictionary();
    EXPECT_EQ(ground.value("angle"), QVariant(0));
    EXPECT_EQ(ground.value("rect").toMap().value("width"), QVariant(0));

    const auto stroke = std::dynamic_pointer_cast<DrawingObjectFreehand>(DrawingObject::make(freehand));
    // startPoint is written as the first entry of the list and the points follow, hence front()
    // for the one and back() for the other.
    stroke->startPoint.setY(-infinity);
    stroke->points.back().setX(nan);
    const QVariantList written = stroke->dictionary().value("points").toList();
    EXPECT_EQ(written.front().toMap().value("y"), QVariant(0));
    EXPECT_EQ(written.back().toMap().value("x"), QVariant(0));
    // Every value written reads back: nothing unreadable is stored.
    for (const auto& object : std::initializer_list<std::shared_ptr<DrawingObject>> { polygon, turned, stroke })
        EXPECT_TRUE(DrawingObject::make(object->dictionary()));
}
