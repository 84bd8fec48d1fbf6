#include "timeline/TimelineSnapshotCache.h"
#include "drawing/AnimatedDrawing.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "tests/common/DrawingTestSupport.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineRevision.h"
#include "timeline/TimelineRunTexts.h"
#include "video/AngleLayouts.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two rows of several runs each: events, timed events and comments, one highlight with still frames and a drawing,
// one holding an empty drawing, and in the second row a copy that shares its events with a highlight of the first.
struct SnapshotModel {
    SnapshotModel()
    {
        document->undoManager()->setGroupsByEvent(false);
        layout = std::make_shared<AngleLayout>();
        document->angleLayouts()->items = { layout };
        // Filled as a project is read, before the timeline holds the rows: no undo step or change is announced for
        // each highlight, and the edits of a case are undoable.
        attack = Row::create(QStringLiteral("Attack"), QColor(200, 20, 20));
        defence = Row::create(QStringLiteral("Defence"), QColor(20, 20, 200));
        fill(attack, 1000);
        fill(defence, 600);
        for (const auto& row : { attack, defence })
            row->setTimeline(timeline);
        timeline->setRows({ attack, defence });
        annotated = attack->highlights()[500];
        annotated->mutableStillFramesInAngle()[layout->uuid] = { testStillFrame(5001, 2) };
        annotated->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { layout->uuid, drawingOfLines(1) } };
        annotated->updateAngleLayout();
        emptyDrawing = attack->highlights()[800];
        emptyDrawing->mutableAnimatedDrawingInAngle()
            = AnimatedDrawingInAngle { { layout->uuid, std::make_shared<AnimatedDrawing>() } };
        // The row keeps the source's event objects in its copy.
        source = attack->highlights()[20];
        shared = defence->addHighlight(source, { .quiet = true, .plain = true });
        timeline->addGlobalMarker(QStringLiteral("Kick-off"), 0);
    }

    static void fill(const std::shared_ptr<Row>& row, int count)
    {
        for (int index = 0; index < count; ++index) {
            const double start = index * 10.0;
            auto stored = row->addHighlight(
                std::make_shared<Highlight>(row, start, start + 4), { .quiet = true, .plain = true });
            stored->addEvent(QStringLiteral("Left"));
            if (index % 3 == 0)
                stored->addTimedEvent(QStringLiteral("Pass"), std::nullopt, start + 1);
            if (index % 5 == 0)
                stored->editComment(QStringLiteral("note %1").arg(index));
        }
    }

    std::shared_ptr<ProjectDocument> document = std::make_shared<ProjectDocument>();
    std::shared_ptr<Timeline> timeline = document->timeline();
    std::shared_ptr<AngleLayout> layout;
    std::shared_ptr<Row> attack;
    std::shared_ptr<Row> defence;
    std::shared_ptr<Highlight> annotated;
    std::shared_ptr<Highlight> emptyDrawing;
    std::shared_ptr<Highlight> source;
    std::shared_ptr<Highlight> shared;
};

QJsonObject content(const TimelineJsonSnapshot& snapshot)
{
    const QJsonObject document = TimelineJsonFile::exportJSON(snapshot);
    return QJsonObject { { QStringLiteral("rows"), document.value(QStringLiteral("rows")) },
        { QStringLiteral("globalMarkers"), document.value(QStringLiteral("globalMarkers")) } };
}

QJsonObject wholeContent(Timeline& timeline)
{
    return content(TimelineJsonFile::snapshot(timeline, false, false));
}

// A snapshot made whole, as the content and the text the cache's must equal.
struct Whole {
    QJsonObject content;
    QByteArray text;
};

Whole whole(Timeline& timeline)
{
    const QJsonObject document = TimelineJsonFile::exportJSON(TimelineJsonFile::snapshot(timeline, false, false));
    return { QJsonObject { { QStringLiteral("rows"), document.value(QStringLiteral("rows")) },
                 { QStringLiteral("globalMarkers"), document.value(QStringLiteral("globalMarkers")) } },
        TimelineJsonFile::encode(document) };
}

struct EditCase {
    const char* name;
    std::function<void(SnapshotModel&)> edit;
};

} // namespace

// Every kind of edit between two snapshots, announced or not, stored in place or through the undo manager: the
// snapshot made from the previous one's copies equals one made whole, and so does the next one; the text made
// from the previous text's runs is byte for byte the whole document's encoding.
TEST(TimelineSnapshotCache, ASnapshotFromThePreviousCopiesAndItsTextEqualOnesMadeWhole)
{
    const std::vector<EditCase> cases {
        { "nothing", [](SnapshotModel&) {} },
        { "times stored as a drag stores them",
            [](SnapshotModel& m) {
                const auto& highlight = m.attack->highlights()[300];
                highlight->storeStart(highlight->start() + 0.5);
                highlight->storeEnd(highlight->end() + 0.5);
            } },
        { "comment stored directly",
            [](SnapshotModel& m) { m.attack->highlights()[301]->storeComment(QStringLiteral("x")); } },
        { "comment edited",
            [](SnapshotModel& m) { m.defence->highlights()[2]->editComment(QStringLiteral("edited")); } },
        { "event added", [](SnapshotModel& m) { m.attack->highlights()[999]->addEvent(QStringLiteral("Right")); } },
        { "event renamed in place, shared with a copy in the other row",
            [](SnapshotModel& m) { m.source->events().front()->setName(QStringLiteral("Renamed")); } },
        { "timed event moved in place",
            [](SnapshotModel& m) { m.attack->highlights()[3]->events().back()->setTime(9999); } },
        { "highlight moved with its timed events", [](SnapshotModel& m) { m.defence->highlights()[6]->move(2); } },
        { "event list changed directly",
            [](SnapshotModel& m) {
                const auto& highlight = m.attack->highlights()[601];
                highlight->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Direct"), highlight));
            } },
        { "events replaced", [](SnapshotModel& m) { m.attack->highlights()[602]->setEvents({}); } },
        { "still frame changed in place",
            [](SnapshotModel& m) {
                m.annotated->stillFramesInAngle().at(m.layout->uuid).front()->duration
                    = MediaTime::fromSeconds(7, StillFrameTimeRange::timescale);
            } },
        { "drawing drawn into in place",
            [](SnapshotModel& m) { m.annotated->animatedDrawingInCurrentAngle()->add(testLine(), 0, 2); } },
        { "empty drawing drawn into in place",
            [](SnapshotModel& m) {
                m.emptyDrawing->animatedDrawingInAngle()->at(m.layout->uuid)->add(testLine(), 0, 1);
            } },
        { "still frames stored on a plain highlight",
            [](SnapshotModel& m) {
                m.attack->highlights()[700]->mutableStillFramesInAngle()[m.layout->uuid] = { testStillFrame(7001, 1) };
            } },
        { "highlight added",
            [](SnapshotModel& m) {
                m.attack->addHighlight(
                    std::make_shared<Highlight>(m.attack, 4005, 4006), { .quiet = true, .plain = true });
            } },
        { "highlight removed", [](SnapshotModel& m) { m.attack->removeHighlight(m.attack->highlights()[256]); } },
        { "removal undone",
            [](SnapshotModel& m) {
                m.attack->removeHighlight(m.attack->highlights()[512]);
                m.document->undoManager()->undo();
            } },
        { "list reordered directly",
            [](SnapshotModel& m) {
                auto& list = m.defence->mutableHighlights();
                std::swap(list[100], list[101]);
            } },
        { "highlight replaced by a new object in the same place",
            [](SnapshotModel& m) {
                auto& list = m.attack->mutableHighlights();
                list[400] = std::make_shared<Highlight>(m.attack, 4000, 4003);
            } },
        { "highlight taken to the other row",
            [](SnapshotModel& m) {
                auto moved = m.attack->highlights()[900];
                std::erase(m.attack->mutableHighlights(), moved);
                m.defence->mutableHighlights().push_back(moved);
                moved->setRow(m.defence);
            } },
        { "highlight listed in a row it does not name, edited later",
            [](SnapshotModel& m) { m.defence->mutableHighlights().push_back(m.attack->highlights()[950]); } },
        { "row renamed and recoloured",
            [](SnapshotModel& m) {
                m.timeline->renameRow(QStringLiteral("Attack"), QStringLiteral("Forward \"9\" \\ é"));
                m.defence->setColor(QColor(Qt::green));
            } },
        { "row added and row removed",
            [](SnapshotModel& m) {
                m.timeline->addRow(QStringLiteral("Corner"), QColor(Qt::yellow), false);
                m.timeline->removeRow(QStringLiteral("Defence"));
            } },
        { "marker added", [](SnapshotModel& m) { m.timeline->addGlobalMarker(QStringLiteral("Half time"), 2700); } },
    };
    for (const EditCase& each : cases) {
        SCOPED_TRACE(each.name);
        SnapshotModel model;
        TimelineSnapshotCache cache;
        TimelineRunTexts texts;
        const TimelineJsonSnapshot first = cache.take(*model.timeline);
        const QJsonObject before = content(first);
        const Whole wholeBefore = whole(*model.timeline);
        ASSERT_EQ(before, wholeBefore.content);
        ASSERT_EQ(texts.encode(first), wholeBefore.text);

        each.edit(model);
        const TimelineJsonSnapshot edited = cache.take(*model.timeline);
        const Whole wholeEdited = whole(*model.timeline);
        EXPECT_EQ(content(edited), wholeEdited.content);
        EXPECT_EQ(texts.encode(edited), wholeEdited.text);
        if (std::string_view(each.name) != "nothing") {
            EXPECT_NE(wholeEdited.content, before) << "the case edits nothing that is saved";
        }

        // An edit made after that: the copies of a snapshot that shared copies are as good as the first ones.
        model.attack->highlights()[10]->storeComment(QStringLiteral("later"));
        if (std::string_view(each.name) == "highlight listed in a row it does not name, edited later")
            model.defence->highlights().back()->storeComment(QStringLiteral("seen in the other row"));
        const TimelineJsonSnapshot later = cache.take(*model.timeline);
        const Whole wholeLater = whole(*model.timeline);
        EXPECT_EQ(content(later), wholeLater.content);
        EXPECT_EQ(texts.encode(later), wholeLater.text);
        EXPECT_GT(texts.lastReused(), 0u) << "every run's text was made again";
    }
}

// The cost follows the edit, not the timeline: an unchanged row is taken whole and an edited one copies the run
// around the edit; highlights with annotations are copied every time.
TEST(TimelineSnapshotCache, OnlyTheRunsAroundAnEditAreCopiedAgain)
{
    SnapshotModel model;
    TimelineSnapshotCache cache;
    cache.take(*model.timeline);
    EXPECT_EQ(cache.lastStatistics().highlightsCopied, 1601u);

    cache.take(*model.timeline);
    EXPECT_EQ(cache.lastStatistics().highlightsCopied, 2u) << "the two holding annotation objects";
    EXPECT_EQ(cache.lastStatistics().rowsShared, 1u);

    model.defence->highlights()[300]->editComment(QStringLiteral("edited"));
    cache.take(*model.timeline);
    EXPECT_LE(cache.lastStatistics().highlightsCopied, 2 + TimelineSnapshotCache::runLength);
    EXPECT_GE(cache.lastStatistics().runsShared, 5u);

    // An event edited in place is found in the runs holding it: no other event is looked at, and only the runs of
    // its highlight and of the copy sharing it in the other row are copied again.
    model.source->events().front()->setName(QStringLiteral("Renamed"));
    const TimelineJsonSnapshot renamed = cache.take(*model.timeline);
    EXPECT_EQ(cache.lastStatistics().highlightsExamined, 0u);
    EXPECT_LE(cache.lastStatistics().highlightsCopied, 2 + 2 * TimelineSnapshotCache::runLength);
    EXPECT_GE(cache.lastStatistics().highlightsCopied, 3u) << "the renamed event's two highlights";
    EXPECT_EQ(content(renamed), wholeContent(*model.timeline));
    cache.take(*model.timeline);
    EXPECT_EQ(cache.lastStatistics().highlightsCopied, 2u) << "the edit was news to the previous take only";
}

// More events edited in place than the revision log keeps: every event is looked at once, and the snapshot is
// still the whole one.
TEST(TimelineSnapshotCache, EditsBeyondTheLogHaveEveryEventLookedAt)
{
    SnapshotModel model;
    TimelineSnapshotCache cache;
    cache.take(*model.timeline);
    const auto& list = model.attack->highlights();
    for (std::size_t index = 0; index <= TimelineRevision::editLogLength; ++index)
        list[index % 40]->events().front()->setName(QStringLiteral("Renamed %1").arg(index));
    list[700]->events().front()->setName(QStringLiteral("Last"));
    const TimelineJsonSnapshot snapshot = cache.take(*model.timeline);
    EXPECT_GT(cache.lastStatistics().highlightsExamined, 0u);
    EXPECT_EQ(content(snapshot), wholeContent(*model.timeline));

    // The next edit is found through the log again, by this cache and by another one that took before it: the
    // log is read, never used up.
    TimelineSnapshotCache other;
    other.take(*model.timeline);
    list[3]->events().front()->setName(QStringLiteral("After"));
    for (TimelineSnapshotCache* each : { &cache, &other }) {
        EXPECT_EQ(content(each->take(*model.timeline)), wholeContent(*model.timeline));
        EXPECT_EQ(each->lastStatistics().highlightsExamined, 0u);
        EXPECT_LE(each->lastStatistics().highlightsCopied, 2 + TimelineSnapshotCache::runLength);
    }
}
