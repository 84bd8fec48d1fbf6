#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectStored.h"
#include "project/ProjectDocument.h"
#include "tests/common/TestSupport.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray compact(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The drawings of every highlight, in order: the per-layout object and the pinned layout's list.
QList<QByteArray> storedDrawings(const QJsonObject& document)
{
    QList<QByteArray> result;
    for (const QJsonValueConstRef row : document.value(QLatin1String("rows")).toArray()) {
        for (const QJsonValueConstRef highlight : row.toObject().value(QLatin1String("highlights")).toArray()) {
            const QJsonObject object = highlight.toObject();
            result << compact(object.value(QLatin1String("animatedDrawingInAngle")));
            result << compact(object.value(QLatin1String("animatedDrawing")));
        }
    }
    return result;
}

// Every keyframe dictionary of a drawing value replaced by what `change` makes of it.
QJsonValue mapKeyframes(const QJsonValue& value, const std::function<QJsonObject(const QJsonObject&)>& change)
{
    if (value.isArray()) {
        QJsonArray result;
        for (const QJsonValueConstRef element : value.toArray())
            result.append(mapKeyframes(element, change));
        return result;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("type")))
        return change(object);
    QJsonObject result;
    for (auto entry = object.begin(); entry != object.end(); ++entry)
        result.insert(entry.key(), mapKeyframes(entry.value(), change));
    return result;
}

} // namespace

// Drawings already stored in timeline files: the timeline keeps them as they are, and reading each one into a
// drawing object and writing it again gives the same bytes, whether its kind is drawn yet or only kept. One file
// holds lines and kinds still kept as stored, the other one drawing of every framed, area, pointer and freehand
// kind.
TEST(StoredDrawings, aTimelineFileKeepsItsDrawingsByteForByte)
{
    struct Fixture {
        QString file;
        qsizetype drawingValues;
        int objects;
        // Every drawing is read into its drawn kind, none kept as stored.
        bool allDrawn;
    };
    const Fixture fixtures[] = {
        { fixturesDir() + "/timelines/Drawings.json", 4, 11, false },
        { fixturesDir() + "/timelines/DrawingShapes.json", 2, 11, true },
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file.toStdString());
        const auto json = TimelineJsonFile::readFile(fixture.file);
        ASSERT_TRUE(json) << json.error().localizedDescription().toStdString();
        const QList<QByteArray> stored = storedDrawings(*json);
        ASSERT_EQ(stored.size(), fixture.drawingValues);

        auto project = std::make_unique<ProjectDocument>();
        project->angleLayouts()->items = { std::make_shared<AngleLayout>(QUuid::fromString(
                                               QStringLiteral("5E3A9C21-0B7D-4F86-A1E4-9C2D7B0F3E58"))),
            std::make_shared<AngleLayout>(QUuid::fromString(QStringLiteral("C8D1F04A-2E6B-4973-B5A0-7F1E3C9D2B64"))) };
        std::optional<bool> finished;
        TimelineJsonFile::importData(
            project->timeline(), *json, { .clean = true }, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
        ASSERT_TRUE(*finished);
        const QJsonObject written = TimelineJsonFile::exportJSON(*project->timeline(), false, false);
        const QList<QByteArray> rewrittenValues = storedDrawings(written);
        ASSERT_EQ(rewrittenValues.size(), stored.size());
        for (qsizetype index = 0; index < stored.size(); ++index)
            EXPECT_EQ(rewrittenValues[index].toStdString(), stored[index].toStdString());

        int objects = 0;
        const QJsonValue rows = json->value(QLatin1String("rows"));
        const QJsonValue rewritten = mapKeyframes(rows, [&](const QJsonObject& keyframe) {
            const auto object = DrawingObject::make(keyframe.toVariantMap());
            EXPECT_TRUE(object) << compact(keyframe).toStdString();
            if (fixture.allDrawn) {
                EXPECT_FALSE(dynamic_cast<const DrawingObjectStored*>(object.get())) << compact(keyframe).toStdString();
            }
            ++objects;
            return object ? QJsonObject::fromVariantMap(object->dictionary()) : QJsonObject();
        });
        EXPECT_EQ(objects, fixture.objects);
        EXPECT_EQ(compact(rewritten).toStdString(), compact(rows).toStdString());
    }
}
