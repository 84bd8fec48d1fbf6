#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "tests/common/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A keyframe of one shared identity: a line from (x, 0.5) to (x + 0.2, 0.5).
std::shared_ptr<DrawingObjectLine> keyframe(const QUuid& identity, double start, double end, double x)
{
    auto line = testLine(QPointF(x, 0.5), QPointF(x + 0.2, 0.5));
    line->uniqueID = identity;
    line->start = start;
    line->end = end;
    return line;
}

// Keyframes over 0–2, 2–4 and 4–6 (end to end), starting at x 0.1, 0.3 and 0.5.
std::shared_ptr<AnimatedDrawingObject> threeSteps(const QUuid& identity = QUuid::createUuid())
{
    return std::make_shared<AnimatedDrawingObject>(
        std::vector<std::shared_ptr<DrawingObject>> { keyframe(identity, 0, 2 - testGap, 0.1),
            keyframe(identity, 2, 4 - testGap, 0.3), keyframe(identity, 4, 6, 0.5) });
}

struct Span {
    double start;
    double end;
    bool operator==(const Span&) const = default;
};

std::vector<Span> spans(const AnimatedDrawingObject& object)
{
    std::vector<Span> result;
    for (const auto& each : object.objects)
        result.push_back({ each->start, each->end });
    return result;
}

bool wellFormed(const AnimatedDrawingObject& object)
{
    for (const auto& each : object.objects) {
        if (each->end < each->start)
            return false;
    }
    return true;
}

double startX(const std::shared_ptr<DrawingObject>& object)
{
    return std::static_pointer_cast<DrawingObjectLine>(object)->startPoint.x();
}

void expectSpans(const AnimatedDrawingObject& object, const std::vector<Span>& expected)
{
    const auto actual = spans(object);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_NEAR(actual[index].start, expected[index].start, 1e-9) << index;
        EXPECT_NEAR(actual[index].end, expected[index].end, 1e-9) << index;
    }
}

} // namespace

TEST(AnimatedDrawingObject, buildingSortsRenumbersAndKeepsOneDisplayCopy)
{
    const QUuid identity = QUuid::createUuid();
    auto late = keyframe(identity, 4, 6, 0.5);
    auto early = keyframe(identity, 0, 4 - testGap, 0.1);
    AnimatedDrawingObject object({ late, early });
    EXPECT_EQ(object.objects.front(), early);
    EXPECT_EQ(object.start, 0);
    EXPECT_EQ(object.end, 6);
    EXPECT_EQ(early->animatedIndex, 0);
    EXPECT_EQ(late->animatedIndex, 1);
    EXPECT_FALSE(object.cloneObject) << "no display copy before a lookup between keyframes";

    const auto first = object.drawingObject(1);
    const auto second = object.drawingObject(3);
    ASSERT_TRUE(object.cloneObject);
    EXPECT_EQ(first.object, object.cloneObject);
    EXPECT_TRUE(object.cloneObject->isClone);
    EXPECT_EQ(object.cloneObject->uniqueID, identity);
    EXPECT_EQ(first.object, second.object) << "every in-between lookup reuses the one display copy";
}

TEST(AnimatedDrawingObject, lookupsTable)
{
    auto object = threeSteps();
    struct Case {
        double time;
        const char* expected; // "copy", "k0", "k1", "k2" or "none"
        std::optional<double> x;
    };
    const Case cases[] = {
        { 0, "copy", 0.1 }, // time 0 is the begin-at-zero time: inside the first keyframe, blended at once
        { 1, "copy", 0.2 }, // halfway from 0.1 toward 0.3
        { 2, "k1", 0.3 }, // exactly at a start: the keyframe as stored
        { 5, "k2", 0.5 }, // the last keyframe as stored over its whole span
        { 6, "k2", 0.5 },
        { 6.5, "none", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto shown = object->drawingObject(c.time);
        const std::string expected = c.expected;
        if (expected == "none") {
            EXPECT_FALSE(shown.object) << c.time;
            continue;
        }
        ASSERT_TRUE(shown.object) << c.time;
        EXPECT_EQ(shown.isDisplayCopy, expected == "copy") << c.time;
        if (expected == "k1") {
            EXPECT_EQ(shown.object, object->objects[1]) << c.time;
        }
        if (expected == "k2") {
            EXPECT_EQ(shown.object, object->objects[2]) << c.time;
        }
        EXPECT_NEAR(startX(shown.object), *c.x, 1e-6) << c.time;
    }

    // With overlapping spans the first in start order is used; excluding the object's identity shows nothing.
    const QUuid identity = QUuid::createUuid();
    AnimatedDrawingObject overlapping(
        { keyframe(identity, 0, 3, 0.1), keyframe(identity, 1, 4, 0.7), keyframe(identity, 5, 6, 0.3) });
    const auto shown = overlapping.drawingObject(2);
    ASSERT_TRUE(shown.isDisplayCopy);
    EXPECT_NEAR(startX(shown.object), 0.1 + (0.7 - 0.1) * 2 / 3, 1e-6);
    EXPECT_FALSE(overlapping.drawingObject(2, overlapping.objects.front().get()).object);
    auto stranger = testLine();
    EXPECT_TRUE(overlapping.drawingObject(2, stranger.get()).object);
}

TEST(AnimatedDrawingObject, editableKeyframesSplitTheSpanAtTheTime)
{
    // Mid-span between two keyframes: a keyframe of its own holds the state at 1 up to the next keyframe, the
    // earlier part keeps its values; it is that keyframe, not the display copy, that is handed out for editing
    // (edits of the display copy would be blended away by the next lookup).
    {
        auto object = threeSteps();
        const auto editable = object->editableKeyframe(1);
        ASSERT_TRUE(editable);
        EXPECT_FALSE(editable->isClone);
        EXPECT_NE(editable, object->cloneObject);
        EXPECT_TRUE(object->containsKeyframe(*editable));
        EXPECT_TRUE(std::find(object->objects.begin(), object->objects.end(), editable) != object->objects.end());
        EXPECT_TRUE(editable->isSelected);
        EXPECT_EQ(editable->originalStart, 1);
        EXPECT_NEAR(startX(editable), 0.2, 1e-6);
        expectSpans(*object, { { 0, 1 - testGap }, { 1, 2 - testGap }, { 2, 4 - testGap }, { 4, 6 } });
        EXPECT_NEAR(startX(object->objects[0]), 0.1, 1e-12);
        const std::shared_ptr<DrawingObject> editedLater = object->editableKeyframe(1);
        EXPECT_EQ(editedLater, editable) << "asked again at the same time, the same keyframe";
    }
    // At a keyframe's start: that keyframe, nothing split.
    {
        auto object = threeSteps();
        EXPECT_EQ(object->editableKeyframe(2), object->objects[1]);
        EXPECT_EQ(object->objects.size(), 3u);
    }
    // At the end of a keyframe that has a successor: no keyframe is left ending before its start.
    {
        auto object = threeSteps();
        const auto editable = object->editableKeyframe(2 - testGap);
        ASSERT_TRUE(editable);
        EXPECT_FALSE(editable->isClone);
        EXPECT_TRUE(wellFormed(*object));
        EXPECT_EQ(editable->start, 2 - testGap);
    }
    // Inside the last keyframe: it begins at the time, a copy keeps the part before.
    {
        auto object = threeSteps();
        const auto last = object->objects[2];
        EXPECT_EQ(object->editableKeyframe(5), last);
        expectSpans(*object, { { 0, 2 - testGap }, { 2, 4 - testGap }, { 4, 5 - testGap }, { 5, 6 } });
    }
    // Before the object begins: nothing.
    {
        const QUuid identity = QUuid::createUuid();
        AnimatedDrawingObject later({ keyframe(identity, 3, 5, 0.1) });
        EXPECT_FALSE(later.editableKeyframe(1));
    }
}

TEST(AnimatedDrawingObject, endingLeavesTheStateUpToTheTimeAndNothingAfter)
{
    // Several keyframes, ended inside the second: the third goes, the second is cut and its copy covers the last
    // testGap.
    {
        auto object = threeSteps();
        object->endAnimation(3);
        expectSpans(*object, { { 0, 2 - testGap }, { 2, 3 - testGap }, { 3 - testGap, 3 } });
        EXPECT_EQ(object->end, 3);
    }
    // Ended inside the first: all later ones go.
    {
        auto object = threeSteps();
        object->endAnimation(1);
        expectSpans(*object, { { 0, 1 - testGap }, { 1 - testGap, 1 } });
    }
    // One keyframe: cut with its copy.
    {
        const QUuid identity = QUuid::createUuid();
        AnimatedDrawingObject single({ keyframe(identity, 1, 9, 0.1) });
        single.endAnimation(4);
        expectSpans(single, { { 1, 4 - testGap }, { 4 - testGap, 4 } });
    }
    // One keyframe ended before it begins: nothing is left (as stored literally it would end before its start,
    // never be found, and be saved malformed).
    {
        const QUuid identity = QUuid::createUuid();
        AnimatedDrawingObject single({ keyframe(identity, 5, 9, 0.1) });
        single.endAnimation(2);
        EXPECT_TRUE(single.objects.empty());
        AnimatedDrawingObject several({ keyframe(identity, 5, 6 - testGap, 0.1), keyframe(identity, 6, 9, 0.3) });
        several.endAnimation(2);
        EXPECT_TRUE(several.objects.empty());
    }
}

TEST(AnimatedDrawingObject, aStillFrameHoldsTheStateAndTheDrawingGoesOnAfterIt)
{
    // One keyframe over 0–10, a 3 s still frame at 4: held through it, and shown after it up to 13.
    const QUuid identity = QUuid::createUuid();
    AnimatedDrawingObject object({ keyframe(identity, 0, 10, 0.1) });
    object.insertPause(3, 4);
    EXPECT_TRUE(wellFormed(object));
    EXPECT_TRUE(object.drawingObject(5).object) << "during the still frame";
    EXPECT_TRUE(object.drawingObject(8).object) << "after the still frame (the literal rule drops the continuation)";
    EXPECT_TRUE(object.drawingObject(12.9).object);
    EXPECT_NEAR(object.end, 13, 1e-9);

    object.removePause(3, 4);
    EXPECT_TRUE(wellFormed(object));
    EXPECT_TRUE(object.drawingObject(6).object);
    EXPECT_TRUE(object.drawingObject(9.9).object);
    EXPECT_NEAR(object.end, 10, 1e-9);
    EXPECT_FALSE(object.drawingObject(10.5).object);
}

TEST(AnimatedDrawingObject, aStillFrameAtAKeyframesStartMovesThatKeyframe)
{
    const QUuid identity = QUuid::createUuid();
    AnimatedDrawingObject object({ keyframe(identity, 2, 6 - testGap, 0.1), keyframe(identity, 6, 8, 0.5) });
    const auto first = object.objects.front();
    object.insertPause(1, 2);
    EXPECT_TRUE(wellFormed(object)) << "the literal rule ends the keyframe before its start";
    EXPECT_EQ(first->start, 3);
    EXPECT_TRUE(object.drawingObject(2.5).object) << "held during the still frame";
    EXPECT_EQ(object.drawingObject(3).object, first);
    EXPECT_TRUE(object.drawingObject(6.5).isDisplayCopy) << "the blend toward the next keyframe goes on";

    // Within 0.1 s on both ends the hold is recognised and taken out.
    object.removePause(1, 2.05);
    EXPECT_EQ(first->start, 2);
    expectSpans(object, { { 2, 6 - testGap }, { 6, 8 } });
}

TEST(AnimatedDrawingObject, readingTakesTheFirstKeyframesSortingOrderAndSkipsWhatItCannotRead)
{
    const QUuid identity = QUuid::createUuid();
    auto under = keyframe(identity, 0, 1, 0.1);
    under->setSortingOrderPrefered(DrawingObjectSortingOrder::preferUnder);
    auto above = keyframe(identity, 1, 2, 0.3);
    above->setSortingOrderPrefered(DrawingObjectSortingOrder::preferAbove);
    const QVariantList stored { under->dictionary(), QStringLiteral("not a drawing"), QVariantMap { { "type", 0 } },
        above->dictionary() };
    const auto read = AnimatedDrawingObject::fromDictionaries(stored);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->objects.size(), 2u);
    EXPECT_EQ(read->objects[1]->sortingOrderPrefered(), DrawingObjectSortingOrder::preferUnder);
    EXPECT_EQ(read->objects[1]->uniqueID, identity);
    EXPECT_FALSE(AnimatedDrawingObject::fromDictionaries({}));
    EXPECT_FALSE(AnimatedDrawingObject::fromDictionaries({ QVariant(3) }));
}
