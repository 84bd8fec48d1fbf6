/*
 * Checks how a playlist is turned into the summary and the flat list of records that a peer
 * receives. A playlist with two groups of three clips is built with the fixture's helpers,
 * summarised, archived, unarchived and read back record by record. The tree survives only through
 * the order of the list and the parent id in each record.
 */
#include "PlaylistTestSupport.h"

#include "playlist/RemotePlaylistRecords.h"
#include "remote/RemoteRecordCoding.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

class RemotePlaylistRecords : public PlaylistFixture { };

TEST_F(RemotePlaylistRecords, TwoGroupsOfThreeGiveEightRecordsGroupsBeforeTheirChildren)
{
    const auto first = header("First half");
    const auto second = header("Second half");
    std::vector<std::shared_ptr<PlaylistHighlight>> clips;
    // Clip 1 is given 14 and 10 here, and its record below has to start at 10 and end at 14.
    for (int i = 0; i < 6; ++i)
        clips.push_back(clip(QString("Clip %1").arg(i), 10.0 * i + 4, 10.0 * i));
    adopt(first, { clips[0], clips[1], clips[2] });
    adopt(second, { clips[3], clips[4], clips[5] });
    top({ first, second });
    playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readonly;

    // The second argument decides whether the highlights go along; without them the key is absent,
    // not an empty list.
    const QVariantMap summary = playlistSummary(*playlist, true);
    EXPECT_EQ(summary.value("uuid").toUuid(), playlist->synchedPlaylist.uuid);
    EXPECT_EQ(summary.value("name").toString(), "Match");
    EXPECT_EQ(summary.value("accesslevel").toString(), "readonly");
    EXPECT_FALSE(playlistSummary(*playlist, false).contains("highlights"));

    // Through the wire form, as a peer reads it.
    registerRemoteRecordClasses();
    const auto archive = KeyedArchiver::archivedData(QVariant(summary));
    ASSERT_TRUE(archive);
    const auto decoded = KeyedUnarchiver::unarchivedObject(*archive, remoteLinkClasses());
    ASSERT_TRUE(decoded) << decoded.error().localizedDescription().toStdString();
    const QVariantList records = decoded->toMap().value("highlights").toList();
    // Two groups and six clips make eight. The test stops here on another count, because the loop
    // reads indexes 0 to 7.
    ASSERT_EQ(records.size(), 8);
    const QStringList expectedNames { "First half", "Clip 0", "Clip 1", "Clip 2", "Second half", "Clip 3", "Clip 4",
        "Clip 5" };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto record = ArchivedRemotePlaylistHighlight::fromVariant(records[i]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->name, expectedNames[i]);
        // Each group takes one place and its three clips the next three, so the groups are at 0
        // and 4.
        const bool isGroup = i == 0 || i == 4;
        EXPECT_EQ(record->type, isGroup ? 1 : 0);
        // A group has no parent. Clips at 1 to 3 name the first group, those at 5 to 7 the second.
        EXPECT_EQ(record->parent, isGroup ? std::nullopt : std::optional<QUuid>((i < 4 ? first : second)->uuid));
    }
    // Clip 1 is at index 2, since the first group comes before its clips.
    const auto clip1 = ArchivedRemotePlaylistHighlight::fromVariant(records[2]);
    EXPECT_EQ(clip1->uuid, clips[1]->uuid);
    EXPECT_EQ(clip1->start, 10.0);
    EXPECT_EQ(clip1->end, 14.0);
    EXPECT_EQ(clip1->color, QColor(Qt::red));
}

} // namespace
