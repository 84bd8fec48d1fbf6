/*
 * Checks where a capture project puts the highlights, edits and deletions it gets from a web hook
 * it follows. The sender counts seconds from its own capture start, so each time is shifted by an
 * offset: the video length this project had when its recording began, less the seconds by which
 * the sender started earlier. The client works that out from a project message and from the clock
 * the fixture gives it, which reads nowMs. A test therefore starts the recording first, lets the
 * sender's message in next, and hands over highlights last.
 */
#include "project/ProjectDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds a record in the sender's time, before any shift. The colour is fixed so that a test can
// recognise it on a row made for the record.
RemoteHighlight wire(const QString& name, double start, double end)
{
    RemoteHighlight made;
    made.name = name;
    made.color = QColor(0x12, 0x34, 0x56);
    made.start = start;
    made.end = end;
    return made;
}

// A capture project that follows a web hook through its client, with the sender's capture start set relative to
// this project's recording start.
class WebHookIntake : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString package = folder.filePath("Follower.Qorlproject");
        ASSERT_TRUE(QDir().mkpath(package));
        document = std::make_shared<ProjectDocument>();
        document->setFileUrl(package);
        document->setCaptureMode(true);
        // The clock reads the member at each call, so a test moves the client's time by assigning
        // nowMs.
        client = RemoteClient::create([this] { return nowMs; });
        document->setRemoteClient(client);
    }
    void TearDown() override
    {
        // The document lets go of the client before it is destroyed; the fixture's own pointer
        // keeps the client alive past that.
        document->setRemoteClient(nullptr);
        document.reset();
    }
    // This project records from `previous` seconds on; the sender's capture started `earlier` seconds before it.
    void recordWithSenderAhead(double previous, double earlier)
    {
        // The length has to be set before the recording starts, because it is what the new run is
        // appended to. With 120 s recorded and a sender 4 s ahead the offset is 120 - 4 = 116 s.
        document->mainVideo()->setMaxVideoTime(previous);
        document->mainVideo()->didStartRecording();
        senderStartsAhead(earlier);
    }
    void senderStartsAhead(double earlier)
    {
        const auto& start = document->mainVideo()->captureStartTime();
        // Puts the client's clock at the moment this project's capture began, so the sender's
        // current time of 1000 means the same instant and its start lies exactly `earlier` seconds
        // before it. Without a recording there is no start, and a fixed time stands in.
        nowMs = start ? start->toMSecsSinceEpoch() : 1'000'000;
        // The sender's clock runs 5,000 s behind this one: only the difference counts.
        client->handleAction(RemoteConnectionAction::project,
            { { "captureStart", 1000.0 - earlier }, { "currentTime", 1000.0 } });
    }
    // Gives each highlight as "start-end" in the row's order. A row that does not exist gives an
    // empty list too, so tests that care about the difference ask rowNamed.
    QStringList spans(const QString& row) const
    {
        QStringList found;
        if (const auto each = document->timeline()->rowNamed(row)) {
            for (const auto& highlight : each->highlights())
                found << QStringLiteral("%1-%2").arg(highlight->start()).arg(highlight->end());
        }
        return found;
    }

    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    std::shared_ptr<RemoteClient> client;
    qint64 nowMs = 0;
};

} // namespace

TEST_F(WebHookIntake, HighlightsLandShiftedByTheOffsetOfTheCaptureStarts)
{
    recordWithSenderAhead(120, 4);
    ASSERT_EQ(document->remoteCaptureTimeOffset(), std::optional(116.0));
    // 30 + 116 = 146 and 35 + 116 = 151.
    document->addRemoteHighlight(wire("Goal", 30, 35));
    EXPECT_EQ(spans("Goal"), QStringList { "146-151" });
    EXPECT_EQ(document->timeline()->rowNamed("Goal")->color(), QColor(0x12, 0x34, 0x56)) << "a new row in its colour";
    // An empty name adds nothing.
    document->addRemoteHighlight(wire("", 40, 45));
    EXPECT_EQ(document->timeline()->rows().size(), 1u);
}

TEST_F(WebHookIntake, WhatFallsBeforeTheCurrentRunOrTheOriginIsDropped)
{
    recordWithSenderAhead(120, 20); // d = 100
    // Lands at 110, before the 120 s where this run begins, and is dropped; the next one lands at
    // 125 and stays.
    document->addRemoteHighlight(wire("Goal", 10, 15));
    document->addRemoteHighlight(wire("Goal", 25, 30));
    EXPECT_EQ(spans("Goal"), QStringList { "125-130" });

    auto fresh = std::make_shared<ProjectDocument>();
    fresh->setCaptureMode(true);
    auto other = RemoteClient::create([this] { return nowMs; });
    fresh->setRemoteClient(other);
    fresh->mainVideo()->didStartRecording();
    // Read after didStartRecording, since the capture start has no value until then.
    nowMs = fresh->mainVideo()->captureStartTime()->toMSecsSinceEpoch();
    other->handleAction(RemoteConnectionAction::project, { { "captureStart", 996.0 }, { "currentTime", 1000.0 } });
    // The start would be 2 - 4 = -2. That is enough to drop it, although the end would fall at 2,
    // inside the timeline.
    fresh->addRemoteHighlight(wire("Goal", 2, 6)); // d = -4: before the timeline's origin
    EXPECT_FALSE(fresh->timeline()->rowNamed("Goal"));
    fresh->setRemoteClient(nullptr);
}

TEST_F(WebHookIntake, NothingIsPlacedOrCachedUntilTheProjectRecords)
{
    senderStartsAhead(4);
    document->addRemoteHighlight(wire("Goal", 30, 35));
    EXPECT_FALSE(document->timeline()->rowNamed("Goal"));
    // No offset is remembered from the attempt without a recording, so the one used below comes
    // from the real capture start.
    EXPECT_FALSE(client->timeDiff());
    document->mainVideo()->setMaxVideoTime(120);
    document->mainVideo()->didStartRecording();
    // Sent again because the clock has to be moved to the capture start that now exists.
    senderStartsAhead(4);
    document->addRemoteHighlight(wire("Goal", 30, 35));
    ASSERT_TRUE(client->timeDiff());
    EXPECT_DOUBLE_EQ(client->timeDiff()->seconds, 116);
    EXPECT_EQ(spans("Goal"), QStringList { "146-151" });
}

TEST_F(WebHookIntake, EditsAndDeletesFindTheirHighlightWithinAToleranceOfFiveHundredths)
{
    recordWithSenderAhead(0, 0); // d = 0
    document->addRemoteHighlight(wire("Goal", 100, 104));
    // The new record names another row, has other times and brings a comment and two events, one
    // without a time. Everything but the row name is expected to reach the highlight.
    RemoteHighlight changed = wire("Goals", 101, 105);
    changed.comment = QStringLiteral("header");
    changed.events = { RemoteEvent { QStringLiteral("Left"), std::nullopt }, RemoteEvent { QStringLiteral("Pass"), 102.0 } };
    document->editRemoteHighlight(wire("Goal", 100.05, 104), changed);
    EXPECT_EQ(spans("Goal"), QStringList { "100-104" }) << "100.05 does not match";
    // Start and end are each 0.04 s off, which still finds the highlight at 100-104.
    document->editRemoteHighlight(wire("Goal", 100.04, 103.96), changed);
    EXPECT_EQ(spans("Goal"), QStringList { "101-105" }) << "100.04 matches; the row stays";
    const auto highlight = document->timeline()->rowNamed("Goal")->highlights().front();
    EXPECT_EQ(highlight->comment(), std::optional<QString>(QStringLiteral("header")));
    ASSERT_EQ(highlight->events().size(), 2u);

    // The deletion has to go by the times the edit left behind: 101.04 is compared with 101, no
    // longer with 100.
    document->deleteRemoteHighlight(wire("Goal", 101.04, 105));
    EXPECT_TRUE(spans("Goal").isEmpty());
}

TEST_F(WebHookIntake, TheSameSnapshotTwiceAddsNothingTheSecondTime)
{
    recordWithSenderAhead(120, 4);
    // Deliberately out of order: 10-12 comes last but is expected first in its row, as 126-128, so
    // the row ends up sorted by start.
    const std::vector snapshot { wire("Goal", 30, 35), wire("Shot", 40, 41), wire("Goal", 10, 12) };
    document->addRemoteHighlights(snapshot);
    EXPECT_EQ(spans("Goal"), (QStringList { "126-128", "146-151" }));
    document->addRemoteHighlights(snapshot);
    EXPECT_EQ(spans("Goal"), (QStringList { "126-128", "146-151" }));
    EXPECT_EQ(spans("Shot"), QStringList { "156-157" });
    // Shifted by 116 this is 156.02-157.01, within the tolerance of the 156-157 already there.
    document->addRemoteHighlight(wire("Shot", 40.02, 41.01));
    EXPECT_EQ(spans("Shot"), QStringList { "156-157" }) << "a reconnection's repeat is not doubled";
}

// Each record of a second snapshot is checked against its row once sorted, not against every highlight of the row in
// turn: 100,000 against 100,000 was 10^10 comparisons on the main thread.
TEST_F(WebHookIntake, ALongRunsSnapshotAgainIsCheckedWithoutQuadraticWork)
{
    recordWithSenderAhead(0, 0);
    std::vector<RemoteHighlight> snapshot;
    // Each highlight lasts one second and the next starts a second after its end, so no two in the
    // snapshot can pass for repeats of each other.
    for (int index = 0; index < int(RemoteClient::maximumSnapshotHighlights); ++index)
        snapshot.push_back(wire("Press", index * 2.0, index * 2.0 + 1));
    document->addRemoteHighlights(snapshot);
    ASSERT_EQ(document->timeline()->rowNamed("Press")->highlights().size(), snapshot.size());
    // Taken before the two extra records are appended, so the final check can expect exactly one
    // more than this.
    const std::size_t first = snapshot.size();
    snapshot.push_back(wire("Press", 2.03, 3.02)); // a repeat within the tolerance
    // Falls in the gap between 0-1 and 2-3 and matches neither, so it is new.
    snapshot.push_back(wire("Press", 1.5, 1.9));
    document->addRemoteHighlights(snapshot);
    EXPECT_EQ(document->timeline()->rowNamed("Press")->highlights().size(), first + 1) << "only the new one";
}

TEST_F(WebHookIntake, RowEditsAndDeletionsFollowTheSender)
{
    recordWithSenderAhead(0, 0);
    document->addRemoteHighlight(wire("Goal", 1, 2));
    // The same name on both sides changes the colour alone; the next edit changes name and colour
    // together, and the row is then found under its new name.
    document->applyRemoteRowEdit("Goal", "Goal", Qt::green);
    EXPECT_EQ(document->timeline()->rowNamed("Goal")->color(), QColor(Qt::green));
    document->applyRemoteRowEdit("Goal", "Goals", Qt::blue);
    ASSERT_TRUE(document->timeline()->rowNamed("Goals"));
    EXPECT_EQ(document->timeline()->rowNamed("Goals")->color(), QColor(Qt::blue));
    // An edit for a row that is not there must not create one.
    document->applyRemoteRowEdit("Nobody", "Nothing", Qt::red);
    EXPECT_FALSE(document->timeline()->rowNamed("Nothing"));
    document->deleteRemoteRow("Goals");
    EXPECT_FALSE(document->timeline()->rowNamed("Goals"));
}

TEST_F(WebHookIntake, AnEditToTimesThatAreNotFiniteChangesNothing)
{
    recordWithSenderAhead(0, 0);
    document->addRemoteHighlight(wire("Goal", 10, 15));
    const double infinity = std::numeric_limits<double>::infinity();
    document->editRemoteHighlight(wire("Goal", 10, 15), wire("Goal", 10, infinity));
    // The highlight's own times are fine here and one event's time is not a number. The edit is
    // refused as a whole: the times stay at 10-15 and the event is not added.
    RemoteHighlight eventAtNoTime = wire("Goal", 11, 16);
    eventAtNoTime.events = { RemoteEvent { QStringLiteral("Left"), std::numeric_limits<double>::quiet_NaN() } };
    document->editRemoteHighlight(wire("Goal", 10, 15), eventAtNoTime);
    EXPECT_EQ(spans("Goal"), QStringList { "10-15" });
    EXPECT_TRUE(document->timeline()->rowNamed("Goal")->highlights().front()->events().empty());
}

// The fuzzer's inputs, handed over as its target does: what a followed web hook sends, a message a second.
TEST_F(WebHookIntake, TheFuzzInputsReplay)
{
    recordWithSenderAhead(30, 0);
    // The clock now stands at the capture start, and each input begins again from there.
    const qint64 startMs = nowMs;
    replayFuzzInputs("webhook-client", [&](const QByteArray& bytes) {
        nowMs = startMs;
        // A new client and connection for each input, so that a link one input broke or an offset
        // it set does not reach the next.
        const auto following = RemoteClient::create([this] { return nowMs; });
        const auto connection = RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), 9);
        following->setConnection(connection);
        document->setRemoteClient(following);
        RemoteFrameReader reader;
        // One input may hold several frames. Results without a message are passed over, and
        // nothing more is handed on once the link is disconnected.
        for (const auto& result : reader.append(bytes)) {
            if (connection->status() == RemoteConnectionStatus::disconnected)
                break;
            if (!result.message)
                continue;
            nowMs += 1000;
            // An authentication has its own way into the client, and a ping is not passed on;
            // every other action goes through connectionDidReceiveAction.
            if (result.message->action == RemoteConnectionAction::authenticate)
                following->connectionDidAuthenticate(connection, result.message->payload);
            else if (result.message->action != RemoteConnectionAction::ping)
                following->connectionDidReceiveAction(connection, result.message->action, result.message->payload);
            following->checkGap();
        }
        spinEventLoop(10);
        // A seed keeps its link and places highlights.
        bool placed = false;
        for (const auto& row : document->timeline()->rows())
            placed = placed || !row->highlights().empty();
        // Has to be worked out before the client is taken off and the rows are cleared below.
        const bool taken = placed && connection->status() != RemoteConnectionStatus::disconnected;
        document->setRemoteClient(nullptr);
        // The document is shared by the inputs, so highlights left here would make the next input
        // look as if it had placed some.
        document->timeline()->setRows({});
        return taken;
    });
}
