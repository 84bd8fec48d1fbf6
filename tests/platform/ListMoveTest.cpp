/*
 * Runs one table of moves through moveElement, on a list of strings and on a vector of shared
 * pointers, and expects the same order from both.
 */
#include "platform/ListMove.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

TEST(ListMove, IndicesCountPlacesBeforeTheMove)
{
    struct Case {
        long long from;
        long long to;
        QString expected;
    };
    // `to` is a gap counted before the move: 0 to 2 takes A and puts it in front of C, giving
    // BACD, and 4 is the end. A move into the gap on either side of the element, or an index
    // outside the list, changes nothing.
    const std::vector<Case> cases {
        { 0, 2, "BACD" },
        { 0, 4, "BCDA" },
        { 3, 0, "DABC" },
        { 1, 3, "ACBD" }, // one place towards the end
        { 2, 1, "ACBD" },
        { 1, 2, "ABCD" },
        { 2, 2, "ABCD" },
        { 0, 5, "ABCD" },
        { 4, 0, "ABCD" },
        { -1, 0, "ABCD" },
        { 0, -1, "ABCD" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // The same on the value lists of the selectors and on the shared objects of items and connections.
        QStringList texts { "A", "B", "C", "D" };
        moveElement(texts, c.from, c.to);
        EXPECT_EQ(texts.join(QString()), c.expected);
        std::vector<std::shared_ptr<QString>> objects;
        for (const char* text : { "A", "B", "C", "D" })
            objects.push_back(std::make_shared<QString>(text));
        const std::vector<std::shared_ptr<QString>> before = objects;
        moveElement(objects, c.from, c.to);
        QString order;
        for (const auto& object : objects) {
            ASSERT_TRUE(object);
            order += *object;
        }
        EXPECT_EQ(order, c.expected);
        // The texts alone would not show a copied object; this compares the pointers themselves.
        EXPECT_TRUE(std::is_permutation(objects.begin(), objects.end(), before.begin()));
    }

    // In an empty list even index 0 is outside.
    std::vector<int> empty;
    moveElement(empty, 0, 0);
    EXPECT_TRUE(empty.empty());
}
