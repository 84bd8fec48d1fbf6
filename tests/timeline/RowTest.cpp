/*
 * Checks how a timeline row takes highlights in, folds overlapping ones together, gives them up
 * again and restores them through undo and redo. Tables of spans drive the insertion and removal
 * rules: the starting highlights go in plain, one edit follows, and the spans left in the row are
 * compared in row order. Other tests hold on to the highlight pointers from before an edit,
 * because undo has to hand back the very objects and not equal ones. The rest count what a remote
 * endpoint and timeline subscriptions are told, and query events by name. The undo checks rely on
 * the fixture's empty undo stack and on one step per edit.
 */
#include "tests/timeline/RowTestSupport.h"

#include "tests/common/TestSupport.h"
#include "timeline/TimelineSubscription.h"
#include "timeline/TimelineSubscriptionUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One insertion with overlaps forbidden: the highlights already there, the span handed in, and the
// spans expected afterwards in row order.
struct OverlapCase {
    const char* name;
    std::vector<Span> existing; // inserted plain
    Span inserted;
    std::vector<Span> rowAfter;
    // Read from the object handed in, not from the stored one: the insertion moves that object's
    // start in place, and does so even when it then refuses the highlight.
    double givenStartAfter;
    // The row takes the highlight in (a highlight left without length is refused).
    bool taken = true;
};

class RowAllowOverlapOff : public RowFixture, public ::testing::WithParamInterface<OverlapCase> { };

TEST_P(RowAllowOverlapOff, MovesTheStartPastOverlappingHighlights)
{
    const OverlapCase& c = GetParam();
    addPlain(c.existing);
    const auto given = make(c.inserted.first, c.inserted.second);
    const auto result = row->addHighlight(given, { .allowOverlap = false });
    expectSpans(spansOf(*row), c.rowAfter);
    EXPECT_NEAR(given->start(), c.givenStartAfter, 1e-9);
    // A refused highlight comes back as null, so the checks below, which use the result, do not
    // apply.
    if (!c.taken) {
        EXPECT_EQ(result, nullptr);
        return;
    }
    // A highlight that is taken in has not been pushed past its own end.
    EXPECT_LE(given->start(), given->end());
    ASSERT_TRUE(result);
    EXPECT_TRUE(row->contains(result.get()));
}

// The start moves to 0.01 past the end of the overlapped highlight: [15, 30] against [10, 20]
// becomes [20.01, 30]. Ends that merely touch are no overlap, so [20, 25] keeps its start. In
// "lastInRowOrder" the end of [12, 14] decides although [10, 20] reaches further, giving [14.01,
// 30], which still overlaps [10, 20] and so is folded with it into [10, 30].
INSTANTIATE_TEST_SUITE_P(Cases, RowAllowOverlapOff,
    ::testing::Values(OverlapCase { "overlapping", { { 10, 20 } }, { 15, 30 }, { { 10, 20 }, { 20.01, 30 } }, 20.01 },
        OverlapCase { "touching", { { 10, 20 } }, { 20, 25 }, { { 10, 20 }, { 20, 25 } }, 20 },
        // The last overlapping one in row order counts; then the rules widen [10, 20], which takes in [12, 14].
        OverlapCase { "lastInRowOrder", { { 10, 20 }, { 12, 14 } }, { 13, 30 }, { { 10, 30 } }, 14.01 },
        // Pushed past its own end, or onto it: nothing is left of it, and the row stays as it was.
        OverlapCase { "pushedPastItsEnd", { { 10, 40 } }, { 15, 30 }, { { 10, 40 } }, 40.01, false },
        OverlapCase { "pushedOntoItsEnd", { { 10, 20 } }, { 15, 20.01 }, { { 10, 20 } }, 20.01, false }),
    [](const auto& info) { return std::string(info.param.name); });

// One insertion under the default options, where overlapping highlights are merged instead of
// moved apart.
struct FoldCase {
    const char* name;
    std::vector<Span> existing;
    Span inserted;
    std::vector<Span> rowAfter;
    // Index in the row of the highlight handed back.
    std::size_t resultIndex;
    // False where the new highlight is dropped in favour of one already in the row, so that its
    // events are dropped too.
    bool resultHasNewEvents = true;
};

class RowFolding : public RowFixture, public ::testing::WithParamInterface<FoldCase> { };

TEST_P(RowFolding, FoldsTheNewHighlightIntoTheRow)
{
    const FoldCase& c = GetParam();
    addPlain(c.existing);
    const auto given = make(c.inserted.first, c.inserted.second);
    // The event marks the new highlight, so that its content can be recognised in whichever
    // highlight the row hands back.
    giveEvent(given, QStringLiteral("Pass"));
    const auto result = row->addHighlight(given);
    expectSpans(spansOf(*row), c.rowAfter);
    // Stops the test before the index is used, should the row hold fewer highlights than expected.
    ASSERT_LT(c.resultIndex, row->highlights().size());
    // The result is the object stored in the row, which may be an older highlight that was
    // widened.
    EXPECT_EQ(result, row->highlights()[c.resultIndex]);
    EXPECT_EQ(eventNamesOf(*result).contains(QStringLiteral("Pass")), c.resultHasNewEvents);
    // Whatever was merged, each highlight left in the row still points back to it.
    for (const auto& highlight : row->highlights())
        EXPECT_EQ(highlight->row(), row);
}

// Folding goes on after the first merge: [15, 25] widens [10, 20] to [10, 25], which now covers
// [22, 24] and takes it in as well. Touching depends on length: [20, 30] stays beside [10, 20],
// while the point [20, 20] at the same edge is taken in. An exact duplicate adds no second
// highlight, but its events still reach the one that is there.
INSTANTIATE_TEST_SUITE_P(Cases, RowFolding,
    ::testing::Values(FoldCase { "intoEmptyRow", {}, { 10, 20 }, { { 10, 20 } }, 0 },
        FoldCase { "betweenOthers", { { 0, 5 }, { 30, 40 } }, { 10, 20 }, { { 0, 5 }, { 10, 20 }, { 30, 40 } }, 1 },
        FoldCase { "touchingStaysApart", { { 10, 20 } }, { 20, 30 }, { { 10, 20 }, { 20, 30 } }, 1 },
        FoldCase { "exactDuplicate", { { 10, 20 } }, { 10, 20 }, { { 10, 20 } }, 0 },
        FoldCase { "overlapWidens", { { 10, 20 } }, { 15, 25 }, { { 10, 25 } }, 0 },
        FoldCase { "widenedTakesInNeighbour", { { 10, 20 }, { 22, 24 } }, { 15, 25 }, { { 10, 25 } }, 0 },
        FoldCase { "enclosedIsTakenIn", { { 5, 30 } }, { 15, 25 }, { { 5, 30 } }, 0 },
        FoldCase { "pointAtEndIsTakenIn", { { 10, 20 } }, { 20, 20 }, { { 10, 20 } }, 0 },
        FoldCase { "enclosingWidensTheInner", { { 12, 14 } }, { 10, 30 }, { { 10, 30 } }, 0 },
        // Only a point on its edge is left for the new highlight to take in: it is not stored, and the row's
        // highlight stands for it.
        FoldCase { "pointOnTheEdgeOfTheNew", { { 10, 10 } }, { 10, 30 }, { { 10, 10 } }, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowFixture, PlainInsertionKeepsOverlapsAndRegistersNothing)
{
    // Given in the wrong order on purpose: the row sorts by start even when it skips the folding
    // rules. The two spans overlap from 15 to 20 and both stay.
    addPlain({ { 15, 30 }, { 10, 20 } });
    expectSpans(spansOf(*row), { { 10, 20 }, { 15, 30 } });
    EXPECT_FALSE(undoManager()->canUndo());
}

TEST_F(RowFixture, InsertionStoresACopyMadeForTheRow)
{
    const auto given = make(10, 20);
    giveEvent(given, QStringLiteral("Goal"));
    const auto result = row->addHighlight(given);
    // The caller's object stays outside the row, so later edits have to go through the returned
    // highlight.
    EXPECT_NE(result, given);
    EXPECT_EQ(result->row(), row);
    // The event lists compare equal by pointer: the stored copy carries the same event objects,
    // not duplicates of them.
    EXPECT_EQ(result->events(), given->events());
}

// A highlight of no length at the start of a new one is no overlap the row widens: it lies inside the new one,
// and by the row's rules stands for it, the new one dropped. An insertion that keeps its span goes in whole and
// takes it in, with its events and comment; undo gives back the very highlight.
TEST_F(RowFixture, AnInsertionThatKeepsItsSpanTakesInAHighlightOfNoLengthAtItsStart)
{
    for (const bool keepsSpan : { false, true }) {
        SCOPED_TRACE(keepsSpan);
        // Empties the row between the two passes; otherwise the highlight left by the first pass
        // would take part in the second.
        row->setHighlights({});
        addPlain({ { 10, 10 } });
        const auto point = row->highlights().front();
        giveEvent(point, QStringLiteral("Left"));
        point->storeComment(QStringLiteral("short"));
        const auto given = make(10, 14);
        giveEvent(given, QStringLiteral("Right"));
        const auto result = row->addHighlight(given, { .keepsSpan = keepsSpan });
        if (!keepsSpan) {
            // With the default rules the older point is handed back unchanged, and [10, 14] is not
            // stored.
            EXPECT_EQ(result, point);
            expectSpans(spansOf(*row), { { 10, 10 } });
            continue;
        }
        expectSpans(spansOf(*row), { { 10, 14 } });
        EXPECT_EQ(row->highlights().front(), result);
        // The new highlight's own events come first, followed by those of the highlight it took
        // in. The comment can come over because the new one had none.
        EXPECT_EQ(eventNamesOf(*result), (QStringList { QStringLiteral("Right"), QStringLiteral("Left") }));
        EXPECT_EQ(result->comment(), QStringLiteral("short"));
        // A single undo is enough, because the plain insertion of the point left no step of its
        // own.
        ASSERT_TRUE(undoManager()->undo());
        EXPECT_EQ(row->highlights(), Row::HighlightList { point });
        EXPECT_EQ(eventNamesOf(*point), QStringList { QStringLiteral("Left") });
        ASSERT_TRUE(undoManager()->redo());
        expectSpans(spansOf(*row), { { 10, 14 } });
    }
}

TEST_F(RowFixture, UndoOfAnInsertionGivesBackTheHighlightsWholeAndRedoDoesItAgain)
{
    // The insertion of [15, 25] below touches both of these: the first is widened to [10, 25], and
    // the second then lies inside it and is absorbed.
    addPlain({ { 10, 20 }, { 22, 24 } });
    const auto widened = row->highlights()[0];
    const auto absorbed = row->highlights()[1];
    giveEvent(widened, QStringLiteral("Shot"));
    widened->storeComment(QStringLiteral("first"));
    absorbed->storeComment(QStringLiteral("kept"));
    const QUuid layout = QUuid::createUuid();
    // The still frame is held by pointer, so that the check after the undo can tell the original
    // object from an equal one made anew.
    auto stillFrame = std::make_shared<StillFrameTimeRange>();
    absorbed->mutableStillFramesInAngle()[layout].push_back(stillFrame);
    giveEvent(absorbed, QStringLiteral("Inner"));
    // Kept to follow one event as it moves to the widened highlight and back again.
    const auto inner = absorbed->events().front();

    const auto given = make(15, 25);
    giveEvent(given, QStringLiteral("Pass"));
    row->addHighlight(given);
    expectSpans(spansOf(*row), { { 10, 25 } });
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("add highlight"));
    // Absorbing moves the event object itself, so its back reference has to change to the new
    // owner. If it did not, the event would still name a highlight that is no longer in the row.
    EXPECT_EQ(inner->highlight.lock(), widened);

    ASSERT_TRUE(undoManager()->undo());
    // The same objects, with what they had: a snapshot rebuilt from dictionaries would lose both.
    ASSERT_EQ(row->highlights().size(), 2u);
    EXPECT_EQ(row->highlights()[0], widened);
    EXPECT_EQ(row->highlights()[1], absorbed);
    expectSpans(spansOf(*row), { { 10, 20 }, { 22, 24 } });
    // The widened highlight was changed in place, so undo has to take "Pass" and "Inner" out of it
    // as well as restore its end to 20.
    EXPECT_EQ(eventNamesOf(*widened), QStringList { QStringLiteral("Shot") });
    EXPECT_EQ(absorbed->stillFramesInAngle().at(layout).front(), stillFrame);
    EXPECT_EQ(absorbed->events(), Highlight::EventList { inner });
    // Undo has to turn the back reference round too, not just put the event back into the list.
    EXPECT_EQ(inner->highlight.lock(), absorbed);
    EXPECT_EQ(undoManager()->redoActionName(), QStringLiteral("add highlight"));

    ASSERT_TRUE(undoManager()->redo());
    expectSpans(spansOf(*row), { { 10, 25 } });
    // Redo widens the same object again instead of storing another in its place.
    EXPECT_EQ(row->highlights()[0], widened);
    // Merged events keep an order: those of the widened highlight, then the inserted one's, then
    // those of the absorbed neighbour.
    EXPECT_EQ(eventNamesOf(*widened),
        (QStringList { QStringLiteral("Shot"), QStringLiteral("Pass"), QStringLiteral("Inner") }));
    // A second undo shows that the redo recorded its own way back.
    ASSERT_TRUE(undoManager()->undo());
    expectSpans(spansOf(*row), { { 10, 20 }, { 22, 24 } });
}

TEST_F(RowFixture, InsertionWhileUndoingOnlyRecordsItsRedo)
{
    const auto given = make(10, 20);
    // Starts out non-null, so that the null seen below must come from the call made during the
    // undo.
    std::shared_ptr<Highlight> result = given;
    // The registered action runs when undo is called, so this insertion happens while the manager
    // is undoing. The row then stores nothing and returns null, and the insertion itself takes
    // place on redo.
    undoManager()->registerUndo(this, [&] { result = row->addHighlight(given); });
    ASSERT_TRUE(undoManager()->undo());
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(row->highlights().empty());
    ASSERT_TRUE(undoManager()->redo());
    expectSpans(spansOf(*row), { { 10, 20 } });
}

// One removal by start and end time, both of which are compared with the highlights in the row.
struct RemovalCase {
    const char* name;
    std::vector<Span> existing;
    Span times;
    std::vector<Span> rowAfter;
};

class RowRemovalByTimes : public RowFixture, public ::testing::WithParamInterface<RemovalCase> { };

TEST_P(RowRemovalByTimes, RemovesOneMatchWithinTheTolerance)
{
    const RemovalCase& c = GetParam();
    addPlain(c.existing);
    row->removeHighlight(c.times.first, c.times.second);
    expectSpans(spansOf(*row), c.rowAfter);
    // Even a removal that found nothing is a step.
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("remove highlight"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowRemovalByTimes,
    ::testing::Values(RemovalCase { "eitherOrder", { { 10, 20 } }, { 20, 10 }, {} },
        RemovalCase { "withinTolerance", { { 10, 20 } }, { 10.04, 19.96 }, {} },
        RemovalCase { "toleranceIsStrict", { { 10, 20 } }, { 10.05, 20 }, { { 10, 20 } } },
        RemovalCase { "onlyOneOfEqualMatches", { { 10, 20 }, { 10, 20 } }, { 10, 20 }, { { 10, 20 } } },
        // The closest match goes, not the first in row order.
        RemovalCase { "closestMatch", { { 10, 20 }, { 10.03, 20.03 } }, { 10.03, 20.03 }, { { 10, 20 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowFixture, RemovalOfAnObjectTakesExactlyThatOne)
{
    // With equal spans the times cannot tell the two apart, so only removal by object can be sure
    // to take the second.
    addPlain({ { 10, 20 }, { 10, 20 } });
    const auto first = row->highlights()[0];
    const auto second = row->highlights()[1];
    row->removeHighlight(second);
    ASSERT_EQ(row->highlights().size(), 1u);
    EXPECT_EQ(row->highlights()[0], first);
}

TEST_F(RowFixture, UndoOfARemovalPutsTheSameHighlightBackInItsPlace)
{
    addPlain({ { 0, 5 }, { 10, 20 }, { 30, 40 } });
    const auto removed = row->highlights()[1];
    removed->storeComment(QStringLiteral("note"));
    row->removeHighlight(10, 20);
    expectSpans(spansOf(*row), { { 0, 5 }, { 30, 40 } });
    ASSERT_TRUE(undoManager()->undo());
    ASSERT_EQ(row->highlights().size(), 3u);
    // The middle place matters: the highlight returns between its neighbours, as the same object
    // with its comment.
    EXPECT_EQ(row->highlights()[1], removed);
    EXPECT_EQ(removed->comment(), QStringLiteral("note"));
    EXPECT_EQ(undoManager()->redoActionName(), QStringLiteral("remove highlight"));
    ASSERT_TRUE(undoManager()->redo());
    expectSpans(spansOf(*row), { { 0, 5 }, { 30, 40 } });
    // Undo after a redo has to restore the same object again, so the redone removal must keep hold
    // of it as the first one did.
    ASSERT_TRUE(undoManager()->undo());
    EXPECT_EQ(row->highlights()[1], removed);
}

TEST_F(RowFixture, StillFramesOfARemovedHighlightStayWhileItCanBeUndone)
{
    QTemporaryDir package;
    ASSERT_TRUE(package.isValid());
    // The still frames folder is derived from the document's location, so the location is set
    // before the folder is asked for.
    document.setFileUrl(package.path());
    ASSERT_TRUE(QDir().mkpath(document.stillFramesFolder()));
    const QString file = document.stillFramesFolder() + QStringLiteral("/frame.png");
    {
        // The inner scope closes the file before the row gets to deal with it.
        QFile image(file);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("png");
    }
    const auto highlight = add(10, 20);
    auto stillFrame = std::make_shared<StillFrameTimeRange>();
    stillFrame->url = QUrl::fromLocalFile(file);
    highlight->mutableStillFramesInAngle()[QUuid::createUuid()].push_back(stillFrame);

    row->removeHighlight(highlight);
    // The removal leaves the image on disk, because an undo would bring back a highlight that
    // refers to it.
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(undoManager()->undo());
    EXPECT_TRUE(row->contains(highlight.get()));
    ASSERT_TRUE(undoManager()->redo());
    EXPECT_TRUE(QFile::exists(file));

    // Once nothing can bring the highlight back, its files go.
    undoManager()->removeAllActions();
    // The test still holds the highlight here, so the file's removal hangs on the recorded steps
    // being dropped and not on the highlight being destroyed.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(RowFixture, StillFramesOfAHighlightBroughtBackStay)
{
    QTemporaryDir package;
    document.setFileUrl(package.path());
    QDir().mkpath(document.stillFramesFolder());
    const QString file = document.stillFramesFolder() + QStringLiteral("/frame.png");
    QFile image(file);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    const auto highlight = add(10, 20);
    auto stillFrame = std::make_shared<StillFrameTimeRange>();
    stillFrame->url = QUrl::fromLocalFile(file);
    highlight->mutableStillFramesInAngle()[QUuid::createUuid()].push_back(stillFrame);
    row->removeHighlight(highlight);
    ASSERT_TRUE(undoManager()->undo());
    // Here the steps are dropped while the removal is undone. The highlight is back in the row and
    // uses the image, so clearing the stack must not delete it.
    undoManager()->removeAllActions();
    EXPECT_TRUE(QFile::exists(file));
}

TEST(RowWithoutDocument, EditsHappenAndNothingIsRecorded)
{
    // A row made on its own belongs to no timeline or document, so its edits have no undo manager
    // to go to and must work without one.
    const auto row = Row::create(QStringLiteral("Free"), Qt::blue);
    row->addHighlight(std::make_shared<Highlight>(row, 10, 20));
    row->addHighlight(std::make_shared<Highlight>(row, 15, 25));
    expectSpans(spansOf(*row), { { 10, 25 } });
    row->setColor(Qt::green);
    EXPECT_EQ(row->color(), QColor(Qt::green));
    // These are the times of the folded highlight: neither [10, 20] nor [15, 25] exists in the row
    // any more.
    row->removeHighlight(10, 25);
    EXPECT_TRUE(row->highlights().empty());
}

TEST_F(RowFixture, ColourChangeIsUndoableAndToldToRemoteClients)
{
    auto endpoint = std::make_shared<CountingEndpoint>();
    document.remoteDispatch()->setRemoteServer(endpoint);
    const QColor before = row->color();
    row->setColor(Qt::yellow);
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("change row colour"));
    ASSERT_TRUE(undoManager()->undo());
    EXPECT_EQ(row->color(), before);
    ASSERT_TRUE(undoManager()->redo());
    EXPECT_EQ(row->color(), QColor(Qt::yellow));
    // Three edits are told: the change, its undo and its redo. The count is waited for, since the
    // news may arrive after the edit has returned.
    EXPECT_TRUE(waitUntil([&] { return endpoint->rowEdits == 3; }));
}

TEST(RowColorCaches, TextIsBlackOnLightAndWhiteOnDarkColours)
{
    struct Case {
        QColor color;
        QColor text;
        // Text colour for use on the darkened variant of the row's colour, chosen separately
        // because darkening can turn a light colour into a dark one.
        QColor darkerText;
    };
    const std::vector<Case> cases {
        { QColor::fromRgbF(0.9f, 0.9f, 0.9f), Qt::black, Qt::black },
        { QColor::fromRgbF(0.1f, 0.1f, 0.3f), Qt::white, Qt::white },
        // Darkening by 0.2 crosses the middle.
        { QColor::fromRgbF(0.6f, 0.6f, 0.6f), Qt::black, Qt::white },
    };
    for (const auto& c : cases) {
        const auto row = Row::create(QStringLiteral("Row"), c.color);
        EXPECT_EQ(row->textColorCache(), c.text) << c.color.name().toStdString();
        EXPECT_EQ(row->textColorDarkerCache(), c.darkerText) << c.color.name().toStdString();
        // Each component loses 0.2 and stops at zero: a red of 0.1 gives 0, not -0.1. The
        // tolerance leaves room for the rounding of stored colour components.
        EXPECT_NEAR(row->colorDarkerCache().redF(), std::max(0.0, c.color.redF() - 0.2), 0.01);
    }
}

TEST_F(RowFixture, RemoteClientsHearOfInsertionsAndRemovalsUnlessQuiet)
{
    auto endpoint = std::make_shared<CountingEndpoint>();
    document.remoteDispatch()->setRemoteServer(endpoint);
    const auto first = add(10, 20);
    // Quiet silences the remote clients, but unlike a plain insertion it still leaves an undo
    // step.
    add(30, 40, { .quiet = true });
    add(10, 20); // folded into the first: no new highlight to tell
    row->removeHighlight(30, 40, { .quiet = true });
    row->removeHighlight(first);
    // Waits for the first of each kind; the short spin after it gives unwanted extra messages time
    // to turn up before the exact counts are checked.
    ASSERT_TRUE(waitUntil([&] { return !endpoint->added.empty() && !endpoint->deleted.empty(); }));
    spinEventLoop(20); // nothing more is told
    ASSERT_EQ(endpoint->added.size(), 1u);
    EXPECT_EQ(endpoint->added[0], first);
    ASSERT_EQ(endpoint->deleted.size(), 1u);
    EXPECT_EQ(endpoint->deleted[0], first);

    ASSERT_TRUE(undoManager()->undo()); // the removal: the restored one is announced
    ASSERT_TRUE(waitUntil([&] { return endpoint->added.size() >= 2; }));
    spinEventLoop(20);
    EXPECT_EQ(endpoint->added.size(), 2u);
    undoManager()->undo(); // the quiet removal
    undoManager()->undo(); // the folded insertion: all highlights are sent
    ASSERT_TRUE(waitUntil([&] { return endpoint->allHighlights >= 1; }));
    spinEventLoop(20);
    // The quiet removal is also undone quietly. Undoing the folded insertion sends the full list
    // once in place of single additions, so the count of added highlights stays at two.
    EXPECT_EQ(endpoint->added.size(), 2u);
    EXPECT_EQ(endpoint->allHighlights, 1);
}

// Records the count passed with each call, so that a test can compare the whole sequence and not
// just the last value.
class CountingUpdate : public TimelineSubscriptionUpdate {
public:
    std::vector<std::int64_t> counts;
    void invalidate(std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>&) override
    {
        counts.push_back(count);
    }
};

TEST_F(RowFixture, SubscriptionsOfTheRowHearItsCountAfterEveryChange)
{
    auto update = std::make_shared<CountingUpdate>();
    auto other = std::make_shared<CountingUpdate>();
    // One subscription follows the fixture's row by its name, "Shot"; the other names a row that
    // does not exist and must hear nothing.
    document.timeline()->setSubscriptions({ std::make_shared<TimelineSubscription>(update, QStringLiteral("Shot"),
                                                std::vector<std::shared_ptr<HighlightButton>> {}),
        std::make_shared<TimelineSubscription>(
            other, QStringLiteral("Other"), std::vector<std::shared_ptr<HighlightButton>> {}) });
    add(10, 20);
    add(30, 40);
    row->removeHighlight(10, 20);
    undoManager()->undo();
    // One entry per edit: 1 and 2 after the insertions, 1 after the removal and 2 after its undo.
    // They are compared without waiting, so the calls have to come within the edits themselves.
    EXPECT_EQ(update->counts, (std::vector<std::int64_t> { 1, 2, 1, 2 }));
    EXPECT_TRUE(other->counts.empty());
}

TEST_F(RowFixture, EventQueriesSeeVisibleEventsOnly)
{
    addPlain({ { 10, 20 }, { 30, 40 } });
    const auto first = row->highlights()[0];
    const auto second = row->highlights()[1];
    // "Shot 10" goes in before "Shot 2" so that the order of the names can be told from the order
    // of insertion. The repeated "Shot 2" tests whether names are listed once.
    giveEvent(first, QStringLiteral("Shot 10"));
    giveEvent(first, QStringLiteral("Shot 2"));
    giveEvent(first, QStringLiteral("Shot 2"));
    second->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Corner"), 35.0, second));
    auto hidden = std::make_shared<Event>(QStringLiteral("Hidden"), first);
    hidden->isVisible = false;
    first->mutableEvents().push_back(hidden);

    // Numbers within names sort by value, which puts 2 before 10. Repeated names are merged, and
    // the timed "Corner" and the invisible "Hidden" are left out.
    EXPECT_EQ(row->eventNames(), (QStringList { QStringLiteral("Shot 2"), QStringLiteral("Shot 10") }));
    EXPECT_EQ(row->timedEventNames(), QStringList { QStringLiteral("Corner") });
    // There is one entry per matching event, so a highlight with the event twice is listed twice.
    EXPECT_EQ(row->highlightsWithEvent(QStringLiteral("Shot 2")), (Row::HighlightList { first, first }));
    EXPECT_TRUE(row->highlightsWithEvent(QStringLiteral("Corner")).empty());
    EXPECT_EQ(row->highlightsWithTimedEvent(QStringLiteral("Corner")), Row::HighlightList { second });

    first->isVisible = false;
    // The first highlight is hidden now, so this rests on the second one's timed event alone.
    EXPECT_TRUE(row->hasVisibleEvents());
    EXPECT_TRUE(row->highlightsWithEvent(QStringLiteral("Shot 2")).empty());

    // Selecting, unlike the queries, also reaches events of a hidden highlight.
    row->selectEvents(QStringLiteral("Shot 2"));
    // Selects nothing, because "Corner" is a timed event and this call looks at untimed ones;
    // selectTimedEvents below is its counterpart.
    row->selectEvents(QStringLiteral("Corner"));
    EXPECT_TRUE(first->events()[1]->selected && first->events()[2]->selected);
    EXPECT_FALSE(first->events()[0]->selected);
    EXPECT_FALSE(second->events()[0]->selected);
    row->selectTimedEvents(QStringLiteral("Corner"));
    EXPECT_TRUE(second->events()[0]->selected);
}

} // namespace
