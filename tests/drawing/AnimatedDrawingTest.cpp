#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectLine.h"
#include "tests/common/DrawingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<DrawingObjectLine> keyframeOf(const QUuid& identity, double start, double end, double x = 0.1)
{
    auto line = testLine(QPointF(x, 0.5), QPointF(x + 0.2, 0.5));
    line->uniqueID = identity;
    line->start = start;
    line->end = end;
    return line;
}

// One animated object of keyframes end to end between the given times.
std::shared_ptr<AnimatedDrawingObject> steps(const std::vector<double>& times)
{
    const QUuid identity = QUuid::createUuid();
    std::vector<std::shared_ptr<DrawingObject>> keyframes;
    for (std::size_t index = 0; index + 1 < times.size(); ++index) {
        const bool last = index + 2 == times.size();
        keyframes.push_back(
            keyframeOf(identity, times[index], last ? times[index + 1] : times[index + 1] - testGap, 0.1 * index));
    }
    return std::make_shared<AnimatedDrawingObject>(keyframes);
}

// A spotlight connector as stored (its kind is kept as it was read).
QVariantMap storedConnector()
{
    return { { "uniqueID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() }, { "type", 9 },
        { "rect", QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 0 }, { "height", 0 } } },
        { "objectStart", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
        { "objectEnd", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() }, { "lineWidth", 0.0025 },
        { "start", 0 }, { "end", 4 } };
}

} // namespace

TEST(AnimatedDrawing, addingRemovingAndWhatIsAnimated)
{
    AnimatedDrawing drawing;
    auto single = testLine();
    drawing.add(single, 1, 5);
    EXPECT_EQ(single->start, 1);
    EXPECT_EQ(single->end, 5);
    EXPECT_FALSE(drawing.isAnimated(*single)) << "one keyframe holds the object but is no animation";
    drawing.objects.push_back(steps({ 0, 2, 4 }));
    const auto animatedKeyframe = drawing.objects.back()->objects.front();
    EXPECT_TRUE(drawing.isAnimated(*animatedKeyframe));
    EXPECT_TRUE(drawing.hasAnimatedObject(*animatedKeyframe));
    EXPECT_EQ(drawing.animatedObject(*animatedKeyframe), drawing.objects.back());

    auto tool = DrawingTool::make();
    tool->add(single, true);
    drawing.remove(*single);
    EXPECT_EQ(drawing.objects.size(), 1u);
    EXPECT_TRUE(tool->objects().empty()) << "its keyframes leave their tool";
    drawing.remove(*testLine());
    EXPECT_EQ(drawing.objects.size(), 1u);
}

TEST(AnimatedDrawing, theKeyframesOfAnIntervalLeaveOutObjectsSpanningIt)
{
    AnimatedDrawing drawing;
    drawing.objects = { steps({ 0, 10 }), steps({ 2, 3, 8 }), steps({ 4, 6 }) };
    const auto found = drawing.objectsFrom(1, 5);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], drawing.objects[1]->objects[0]);
    EXPECT_EQ(found[1], drawing.objects[1]->objects[1]) << "its start lies inside";
    EXPECT_EQ(found[2], drawing.objects[2]->objects[0]);
}

TEST(AnimatedDrawing, theStoredFormIsWrittenInZOrderAndReadInOrder)
{
    AnimatedDrawing drawing;
    auto connector = AnimatedDrawingObject::fromDictionaries({ storedConnector() });
    ASSERT_TRUE(connector);
    drawing.objects.push_back(connector);
    drawing.add(testLine(), 0, 4);
    const auto stored = drawing.dictionaries();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->at(0).toList().at(0).toMap().value("type").toInt(), 2) << "the line (60) first";
    EXPECT_EQ(stored->at(1).toList().at(0).toMap().value("type").toInt(), 9) << "the connector (10) after it";
    EXPECT_EQ(drawing.objects.front(), connector) << "the list itself is not reordered";

    // Through JSON as the timeline stores it, and back: the same order and bytes.
    const QJsonArray json = QJsonArray::fromVariantList(*stored);
    const auto read = AnimatedDrawing::fromDictionaries(json.toVariantList());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->objects.size(), 2u);
    EXPECT_EQ(read->objects[0]->objects[0]->type(), DrawingObjectType::line);
    EXPECT_EQ(QJsonArray::fromVariantList(*read->dictionaries()), json);

    EXPECT_FALSE(AnimatedDrawing().dictionaries()) << "an empty drawing is not stored";
    EXPECT_FALSE(AnimatedDrawing::fromDictionaries({}));
    EXPECT_FALSE(AnimatedDrawing::fromDictionaries({ QVariant(1), QVariantList {}, QVariantList { QVariant("x") } }));
    const auto partly = AnimatedDrawing::fromDictionaries({ QVariant(1), json.at(0).toArray().toVariantList() });
    ASSERT_TRUE(partly);
    EXPECT_EQ(partly->objects.size(), 1u);
}

TEST(AnimatedDrawing, retimingTable)
{
    // Neither end moved: nothing, and the still frames as they were.
    {
        AnimatedDrawing drawing;
        drawing.objects = { steps({ 2, 4 }) };
        const StillFrameList frames { testStillFrame(3, 1) };
        EXPECT_FALSE(drawing.retime(frames, 0, 0, 10));
        EXPECT_EQ(frames[0]->start.seconds(), 3);
        EXPECT_EQ(drawing.objects[0]->start, 2);
    }
    // Only the end extended: keyframes stay, the still frames too (none lies after the new end).
    {
        AnimatedDrawing drawing;
        drawing.objects = { steps({ 2, 4, 9 }) };
        const auto result = drawing.retime(StillFrameList { testStillFrame(3, 1), testStillFrame(9.5, 1) }, 0, -5, 10);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->size(), 2u);
        EXPECT_EQ(drawing.objects[0]->start, 2);
        EXPECT_EQ(drawing.objects[0]->end, 9);
    }
    // The beginning cut past an object's end removes it; the end cut before an object's start removes it; a still
    // frame exactly at the new start stays and moves to 0; nothing starts below 0.
    {
        AnimatedDrawing drawing;
        drawing.objects = { steps({ 0, 1.5 }), steps({ 3, 5 }), steps({ 8, 9.5 }), steps({ 1, 2.5, 4 }) };
        const auto result = drawing.retime(StillFrameList { testStillFrame(2, 0.5) }, -2, 3, 10);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->size(), 1u);
        EXPECT_EQ((*result)[0]->start.seconds(), 0);
        ASSERT_EQ(drawing.objects.size(), 2u);
        EXPECT_EQ(drawing.objects[0]->start, 1) << "3–5 moves 2 s earlier";
        for (const auto& animated : drawing.objects) {
            for (const auto& keyframe : animated->objects)
                EXPECT_GE(keyframe->start, 0);
        }
    }
    // The end cut inside an object of several keyframes, without still frames: the spanning keyframe ends a testGap
    // before the new end, later ones go, and a copy of the state there covers the last testGap.
    {
        AnimatedDrawing drawing;
        drawing.objects = { steps({ 1, 4, 8, 9 }) };
        EXPECT_FALSE(drawing.retime(std::nullopt, 0, 4, 10));
        const auto& keyframes = drawing.objects[0]->objects;
        ASSERT_EQ(keyframes.size(), 3u);
        EXPECT_NEAR(keyframes[1]->start, 4, 1e-12);
        EXPECT_NEAR(keyframes[1]->end, 6 - testGap, 1e-12);
        EXPECT_NEAR(keyframes[2]->start, 6 - testGap, 1e-12);
        EXPECT_NEAR(keyframes[2]->end, 6, 1e-12);
        const double x = std::static_pointer_cast<DrawingObjectLine>(keyframes[2])->startPoint.x();
        EXPECT_NEAR(x, 0.1 + 0.1 * (6 - 4) / (8 - testGap - 4), 1e-6) << "the blended state at the new end";
    }
}

// Both ends cut: the keyframes move by the still frames removed before the new start only. The literal rule also
// subtracts the still frame removed past the new end and puts the drawing a second too early.
TEST(AnimatedDrawing, cuttingBothEndsMovesKeyframesOnlyByTheStillFramesRemovedBeforeTheStart)
{
    AnimatedDrawing drawing;
    drawing.objects = { steps({ 5, 8 }) };
    const auto result = drawing.retime(StillFrameList { testStillFrame(1, 1), testStillFrame(19, 1) }, -2, 3, 20);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->empty());
    ASSERT_EQ(drawing.objects.size(), 1u);
    EXPECT_EQ(drawing.objects[0]->start, 2);
    EXPECT_EQ(drawing.objects[0]->end, 5);
}
