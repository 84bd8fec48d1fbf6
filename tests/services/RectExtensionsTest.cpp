/*
 * Checks the rectangle helpers and the dictionary form in which rectangles are saved, and the
 * order of an index set's elements. Computed rectangles are compared through expectRect with a
 * small tolerance. Dictionaries pass through real JSON text where the saved form matters, because
 * JSON does not keep every number type or value.
 */
#include "services/RectExtensions.h"
#include "services/CollectionExtensions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {
// The tolerance is needed for rotation, where the cosine of a quarter turn is not exactly zero.
// The sides are compared as they stand, so a negative width does not match its normalized form.
void expectRect(const QRectF& rect, double x, double y, double width, double height)
{
    EXPECT_NEAR(rect.x(), x, 1e-9);
    EXPECT_NEAR(rect.y(), y, 1e-9);
    EXPECT_NEAR(rect.width(), width, 1e-9);
    EXPECT_NEAR(rect.height(), height, 1e-9);
}

// As a saved document holds it.
QVariantMap throughJson(const QVariantMap& dictionary)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson();
    return QJsonDocument::fromJson(json).object().toVariantMap();
}
} // namespace

TEST(RectExtensions, arithmetic)
{
    // The unit values are scaled by the size alone: 0.5 × 200 = 100 and 0.5 × 100 = 50. The origin
    // (100, 100) is not added.
    expectRect(denormalized(QRectF(0.5, 0.5, 0.5, 0.5), QRectF(100, 100, 200, 100)), 100, 50, 100, 50);
    EXPECT_EQ(center(QRectF(10, 20, 30, 40)), QPointF(25, 40));
    EXPECT_EQ(center(QRectF(10, 20, -10, -20)), QPointF(5, 10));
    // A quarter turn about the centre (50, 25) swaps the sides to 50 × 100, so the left edge is 50
    // - 25 = 25 and the top 25 - 50 = -25.
    expectRect(boundingBoxRotated(QRectF(0, 0, 100, 50), std::numbers::pi / 2), 25, -25, 50, 100);
    expectRect(boundingBoxRotated(QRectF(0, 0, 100, 50), 0), 0, 0, 100, 50);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Only the NaN component becomes zero; the others keep their values.
    expectRect(finiteOrZero(QRectF(1, 2, nan, 4)), 1, 2, 0, 4);
    expectRect(finiteOrZero(QRectF(nan, 2, 3, 4)), 0, 2, 3, 4);
    // Negative sizes are normalized: 10 - 4 = 6 and 10 - 2 = 8 become the origin.
    expectRect(finiteOrZero(QRectF(10, 10, -4, -2)), 6, 8, 4, 2);
    EXPECT_TRUE(std::isinf(finiteOrZero(QRectF(infinity, 0, 1, 1)).x()));
}

TEST(RectExtensions, dictionaryRoundTrip)
{
    const QRectF rect(1.5, -2, 300.25, 40);
    const auto read = rectFromDictionary(throughJson(safeDictionary(rect)));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, rect);

    // A negative size reads back as the same rectangle.
    const QRectF drawnLeftwards(10, 0, -5, 5);
    EXPECT_EQ(rectFromDictionary(safeDictionary(drawnLeftwards))->normalized(), drawnLeftwards.normalized());

    // JSON has no infinity, so safeDictionary writes an integer 0 in its place, and the reader
    // must take that integer as a number.
    const QVariantMap infinite = safeDictionary(QRectF(std::numeric_limits<double>::infinity(), 2, 3, 4));
    EXPECT_EQ(infinite.value("x").typeId(), QMetaType::Int);
    EXPECT_EQ(infinite.value("x").toInt(), 0);
    EXPECT_EQ(infinite.value("y").toDouble(), 2);
    const auto back = rectFromDictionary(throughJson(infinite));
    ASSERT_TRUE(back);
    expectRect(*back, 0, 2, 3, 4);
}

TEST(RectExtensions, incompleteOrNonNumericDictionaryGivesNothing)
{
    // Mixes integers and doubles, since both must read. Checking it whole first shows that the
    // failures below come from the one changed key.
    const QVariantMap complete { { "x", 1 }, { "y", 2.5 }, { "width", 3 }, { "height", 4 } };
    ASSERT_TRUE(rectFromDictionary(complete));
    for (const char* key : { "x", "y", "width", "height" }) {
        QVariantMap missing = complete;
        missing.remove(key);
        EXPECT_FALSE(rectFromDictionary(missing)) << key;
        QVariantMap text = complete;
        // QVariant would convert "5" to a number, so the reader has to check the type and not just
        // the conversion.
        text.insert(key, QString("5"));
        EXPECT_FALSE(rectFromDictionary(text)) << key;
        QVariantMap null = complete;
        null.insert(key, QVariant());
        EXPECT_FALSE(rectFromDictionary(null)) << key;
    }
    EXPECT_FALSE(rectFromDictionary({}));
}

TEST(CollectionExtensions, indexSetInAscendingOrder)
{
    EXPECT_TRUE(indexSetArray(std::set<int> {}).empty());
    EXPECT_EQ(indexSetArray(std::set<int> { 7, 1, 3 }), (std::vector<int> { 1, 3, 7 }));
}
