/*
 * Checks the wire format byte by byte and the rules for peers with older builds. A frame is a
 * four-byte little-endian length, a keyed archive holding a dictionary, and a zero byte. The
 * helpers build frames by hand, so that RemoteFrame::encode is compared with an independent
 * construction and broken frames can be fed to RemoteFrameReader. The last tests cover
 * RemoteBuildGates, which decides by build number what a peer is sent and rewrites payloads into
 * the old record form before they are encoded.
 */
#include "remote/RemoteFrame.h"
#include "remote/RemoteBuildGates.h"
#include "remote/RemoteHighlightOld.h"
#include "remote/RemoteRecordCoding.h"

#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// The length counts the archive alone, without its own four bytes or the terminator: a 10-byte
// archive makes a 15-byte frame. Passing another terminator produces a damaged frame.
QByteArray frameOf(const QByteArray& archive, char terminator = '\0')
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(archive.size()), frame.data());
    return frame + archive + terminator;
}

QByteArray archiveOf(const QVariantMap& dictionary)
{
    return KeyedArchiver::archivedData(QVariant(dictionary)).value();
}

// Turns messages and errors into one list of numbers, so a single comparison covers both and their
// order. Actions keep their code, and errors become -1 - code: an error code of 3 would give -4,
// and 0 gives -1, which cannot be confused with the ping's 0.
QList<int> actionsOf(const std::vector<RemoteFrameReader::Result>& results)
{
    QList<int> codes;
    for (const auto& result : results)
        codes << (result.message ? remoteConnectionActionCode(result.message->action)
                                 : -1 - int(result.error.value_or(RemoteConnectionErrorCode::Cancelled)));
    return codes;
}

constexpr int unknownData = -1 - int(RemoteConnectionErrorCode::UnknownData);
constexpr int unknownAction = -1 - int(RemoteConnectionErrorCode::UnknownAction);

TEST(RemoteFrame, APingIsTheLengthTheArchiveOfActionZeroAndATerminator)
{
    const QByteArray frame = RemoteFrame::encode(RemoteConnectionAction::ping, {});
    const QByteArray archive = archiveOf({ { "action", qint64(0) } });
    EXPECT_EQ(frame, frameOf(archive));
    // Cuts off the four length bytes and the terminator, five bytes in all, because
    // handlePayload() takes the bare archive.
    const auto message = RemoteFrame::handlePayload(frame.mid(4, frame.size() - 5));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->action, RemoteConnectionAction::ping);
    EXPECT_EQ(message->payload, (QVariantMap { { "action", qint64(0) } }));
}

TEST(RemoteFrame, TheWriterSetsTheActionOverThePayloadsOwn)
{
    const QByteArray frame = RemoteFrame::encode(RemoteConnectionAction::highlights, { { "action", 7 } });
    const auto message = RemoteFrame::handlePayload(frame.mid(4, frame.size() - 5));
    ASSERT_TRUE(message);
    // 100 is the code of `highlights`. The 7 from the payload must not reach the peer.
    EXPECT_EQ(message->payload.value("action").toLongLong(), 100);
}

TEST(RemoteFrame, FramesLeaveInChunksOf1024Bytes)
{
    const QByteArray frame(3000, 'x');
    const auto chunks = RemoteFrame::chunks(frame);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 1024);
    EXPECT_EQ(chunks[1].size(), 1024);
    // The rest after two full chunks: 3000 - 2 * 1024 = 952.
    EXPECT_EQ(chunks[2].size(), 952);
    EXPECT_EQ(chunks[0] + chunks[1] + chunks[2], frame);
}

TEST(RemoteFrameReader, TakesCompleteFramesOnlyWhetherSplitOrCoalesced)
{
    const QByteArray ping = RemoteFrame::encode(RemoteConnectionAction::ping, {});
    const QByteArray add = RemoteFrame::encode(RemoteConnectionAction::highlightAdd, { { "name", "Shot" } });

    RemoteFrameReader coalesced;
    EXPECT_EQ(actionsOf(coalesced.append(ping + add)), (QList<int> { 0, 101 }));
    EXPECT_EQ(coalesced.bufferedBytes(), 0);

    RemoteFrameReader split;
    QList<int> seen;
    for (qsizetype i = 0; i < add.size(); ++i) {
        seen << actionsOf(split.append(add.mid(i, 1)));
        // Nothing may come out before the very last byte, even though the archive is already
        // complete one byte earlier.
        if (i < add.size() - 1) {
            EXPECT_TRUE(seen.isEmpty()) << "handled before its terminator, at byte " << i;
        }
    }
    EXPECT_EQ(seen, (QList<int> { 101 }));

    // Three bytes wait; four announcing 10 wait for all 15.
    RemoteFrameReader waiting;
    // The size is given because the text contains zero bytes and would otherwise end after the
    // first byte. With the fourth byte below, the length reads as 10, so the frame takes 4 + 10 +
    // 1 = 15 bytes.
    EXPECT_TRUE(waiting.append(QByteArray("\x0a\x00\x00", 3)).empty());
    EXPECT_TRUE(waiting.append(QByteArray(1, '\0')).empty());
    EXPECT_TRUE(waiting.append(QByteArray(10, 'a')).empty());
    EXPECT_EQ(waiting.bufferedBytes(), 14);
    // The terminator completes the frame, but ten letters are no archive. The error still uses up
    // all 15 bytes.
    EXPECT_EQ(actionsOf(waiting.append(QByteArray(1, '\0'))), (QList<int> { unknownData }));
    EXPECT_EQ(waiting.bufferedBytes(), 0);
}

TEST(RemoteFrameReader, ABadTerminatorFlushesTheBufferAnUnreadableArchiveOnlyItsFrame)
{
    const QByteArray ping = RemoteFrame::encode(RemoteConnectionAction::ping, {});
    RemoteFrameReader reader;
    // Gives one result, not two: the good ping behind the damaged frame is thrown away with the
    // buffer. The reader is not refused and goes on with later data, as the next check on the same
    // reader shows.
    EXPECT_EQ(
        actionsOf(reader.append(frameOf(archiveOf({ { "action", 0 } }), '\x01') + ping)), (QList<int> { unknownData }));
    EXPECT_EQ(reader.bufferedBytes(), 0);
    EXPECT_FALSE(reader.refused());

    // With a correct terminator the end of the frame is known, so only that frame is lost and the
    // ping is still found. An empty archive of length 0 is treated the same way.
    EXPECT_EQ(actionsOf(reader.append(frameOf("not an archive") + frameOf({}) + ping)),
        (QList<int> { unknownData, unknownData, 0 }));
}

TEST(RemoteFrameReader, ActionsMustBeIntegerCodesOfTheTable)
{
    // 100 is a valid code, yet the text "100" and the floating-point 100.0 are both rejected, so
    // the type counts as well as the value. 5 has the right type but is not in the table.
    const struct {
        QVariantMap payload;
        int expected;
    } cases[] = {
        { { { "action", 5 } }, unknownAction },
        { { { "action", "100" } }, unknownAction },
        { { { "action", 100.0 } }, unknownAction },
        { { { "name", "no action" } }, unknownAction },
        { { { "action", 904 } }, 904 },
    };
    for (const auto& each : cases) {
        RemoteFrameReader reader;
        EXPECT_EQ(actionsOf(reader.append(frameOf(archiveOf(each.payload)))), (QList<int> { each.expected }))
            << each.payload.value("action").toString().toStdString();
    }
    // A root that is no dictionary is unknown data.
    RemoteFrameReader reader;
    EXPECT_EQ(actionsOf(reader.append(frameOf(KeyedArchiver::archivedData(QVariant(QVariantList { 1 })).value()))),
        (QList<int> { unknownData }));
}

TEST(RemoteFrameReader, AnAnnouncementOverTheLimitIsRefusedBeforeItIsBuffered)
{
    RemoteFrameReader atLimit;
    QByteArray header(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(RemoteFrame::maximumArchiveLength, header.data());
    // The limit itself is allowed: the reader simply waits for the announced bytes.
    EXPECT_TRUE(atLimit.append(header).empty());
    EXPECT_FALSE(atLimit.refused());

    RemoteFrameReader over;
    qToLittleEndian<quint32>(RemoteFrame::maximumArchiveLength + 1, header.data());
    EXPECT_EQ(actionsOf(over.append(header + QByteArray(100, 'x'))), (QList<int> { unknownData }));
    EXPECT_TRUE(over.refused());
    EXPECT_EQ(over.bufferedBytes(), 0);
    // Refusal is final. Even a well-formed ping gives no result afterwards, not even an error.
    EXPECT_TRUE(over.append(RemoteFrame::encode(RemoteConnectionAction::ping, {})).empty());
}

TEST(RemoteBuildGates, VariablesFrom240PlaylistsFrom4000)
{
    // The named build is itself included: 239 is too old for variables and 240 is enough.
    EXPECT_FALSE(RemoteBuildGates::shouldSend(RemoteConnectionAction::variables, 239));
    EXPECT_TRUE(RemoteBuildGates::shouldSend(RemoteConnectionAction::variables, 240));
    for (const auto action : { RemoteConnectionAction::playlists, RemoteConnectionAction::playlistRefresh,
             RemoteConnectionAction::playlistHighlightMove }) {
        EXPECT_FALSE(RemoteBuildGates::shouldSend(action, 3999));
        EXPECT_TRUE(RemoteBuildGates::shouldSend(action, 4000));
    }
    // An action without a gate goes out even to build 0.
    EXPECT_TRUE(RemoteBuildGates::shouldSend(RemoteConnectionAction::highlights, 0));
    EXPECT_TRUE(RemoteBuildGates::needsLegacyRecords(2999));
    EXPECT_FALSE(RemoteBuildGates::needsLegacyRecords(3000));
}

TEST(RemoteBuildGates, LegacyPeersGetOldRecordsUnderTheCurrentNamesAndAFloatTotalTime)
{
    registerRemoteRecordClasses();
    RemotePlaylistHighlight item;
    item.name = "Clip";
    // The times used here have exact binary forms even as floats, so they can be compared for
    // equality after the trip through the old records.
    item.start = 3.5;
    item.end = 7.0;
    item.events = { { "Goal", 4.0 } };
    const RemoteHighlight shot { "Shot", Qt::red, 1, 2, QString("c"), {} };
    const QVariantMap payload {
        { "highlights",
            QVariantList {
                ArchivedRemoteHighlight::toVariant(shot), ArchivedRemotePlaylistHighlight::toVariant(item) } },
        { "highlight", ArchivedRemoteHighlight::toVariant(shot) },
        { "totalTime", 12.25 },
        { "nested", QVariantMap { { "highlight", ArchivedRemoteHighlight::toVariant(shot) } } },
    };
    const QVariantMap legacy = RemoteBuildGates::legacyPayload(payload);
    // The key stays the same and only the record type under it changes.
    EXPECT_TRUE(KeyedCoding::fromVariantAs<RemoteHighlightOld>(legacy.value("highlight")));
    const QVariantList list = legacy.value("highlights").toList();
    ASSERT_EQ(list.size(), 2);
    // A playlist record becomes an old highlight too, so an older peer meets a single kind of
    // record in the list.
    EXPECT_EQ(KeyedCoding::fromVariantAs<RemoteHighlightOld>(list[1])->highlight().name, "Clip");
    EXPECT_EQ(legacy.value("totalTime").typeId(), QMetaType::Float);
    // Only the top level is rewritten. A record inside a nested dictionary stays in the current
    // form.
    EXPECT_TRUE(ArchivedRemoteHighlight::fromVariant(legacy.value("nested").toMap().value("highlight")));

    const QByteArray frame = RemoteFrame::encode(RemoteConnectionAction::highlights, legacy);
    // Class names stand as plain text in the archive, so searching the bytes shows which names the
    // peer will see. The old types must not appear under their own names.
    EXPECT_FALSE(frame.contains("RemoteHighlightOld"));
    EXPECT_FALSE(frame.contains("RemoteEventOld"));
    EXPECT_FALSE(frame.contains("RemotePlaylistHighlight"));
    // An old peer's records read as current ones, the number-object times included.
    const auto message = RemoteFrame::handlePayload(frame.mid(4, frame.size() - 5));
    ASSERT_TRUE(message);
    const auto back = ArchivedRemoteHighlight::listFromVariant(message->payload.value("highlights"));
    ASSERT_EQ(back.size(), 2u);
    // The playlist item comes back as a highlight with its times and event kept.
    EXPECT_EQ(back[1].start, 3.5);
    EXPECT_EQ(back[1].end, 7.0);
    ASSERT_EQ(back[1].events.size(), 1u);
    EXPECT_EQ(back[1].events[0].time, 4.0);
    EXPECT_FLOAT_EQ(message->payload.value("totalTime").toFloat(), 12.25f);

    // Current peers get the current records.
    const QByteArray current = RemoteFrame::encode(RemoteConnectionAction::highlights, payload);
    // The counterpart to the check above: without legacyPayload() the playlist record goes out
    // under its own class name.
    EXPECT_TRUE(current.contains("Quorlane.RemotePlaylistHighlight"));
}

} // namespace
