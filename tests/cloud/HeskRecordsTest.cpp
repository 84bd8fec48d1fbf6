/*
 * Feeds literal JSON to the record readers and checks what is kept, what is skipped and what makes
 * a whole record unreadable. One large person literal covers the lenient path from organisations
 * down to folders, while short literals cover refusals, permission rules and identifier numbers.
 * The tests share only constants, need no service or event loop, and can run in any order.
 */
#include "cloud/HeskJson.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskProjectPermissions.h"
#include "playlist/SyncedPlaylist.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Reports a literal that is not an object but does not stop the caller, which then goes on with an
// empty object. The quoted text in the failure matters most for tests that expect a refusal, since
// an empty object could be refused as well and hide the broken literal.
QJsonObject json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    EXPECT_TRUE(document.isObject()) << text;
    return document.object();
}

// Each list mixes readable entries with ones that lack a field or have the wrong type. Three
// organisation entries leave one, three users two, three groups two, four projects three and two
// folders one, so changing an entry here changes the sizes expected below.
constexpr const char* person = R"({"_id": "user/1", "firstName": "Ada", "lastName": "Lind", "email": "ada@example.test",
  "organisations": [
    {"_id": "org/12", "firstName": "no name, skipped"},
    "not an object",
    {"_id": "org/12", "name": "Rowing", "analyser": 1, "upload": true, "download": 0, "exchange": "yes",
     "users": [
       {"_id": "u/1", "firstName": "Bo", "lastName": "Ek", "email": "bo@example.test", "title": "Coach",
        "security": {"projects": {"read": true, "edit": 1, "remove": false}}},
       {"_id": "u/2", "firstName": "Cy", "lastName": "Ma", "email": "cy@example.test", "security": "none"},
       {"_id": "u/3", "firstName": "no last name or e-mail"}],
     "groups": [
       {"_id": "g/1", "name": "Staff", "type": "team", "users": ["u/1", "u/2"],
        "permissions": {"read": true, "playlistsShare": 1, "playlistsShareSelf": true, "edit": "yes"}},
       {"_id": "g/2", "name": "Mixed", "type": "x", "users": ["u/1", 1]},
       {"_id": "g/3", "name": "no type"}],
     "projects": [
       {"_id": "p/1", "name": "Final", "owner": {"firstName": "Bo", "lastName": "Ek"},
        "log": {"createdOn": 1600000000000}},
       {"_id": "p/2", "name": "Semi", "owner": {"firstName": "Bo"}, "log": {"createdOn": "today", "changedOn": 1e300}},
       {"_id": "p/3", "name": "Heat", "owner": {"firstName": "Bo", "lastName": "Ek", "age": 40}},
       {"name": "no identifier"}],
     "folders": [{"_id": "f/7", "name": "Season"}, {"_id": "f/8"}]}]})";

} // namespace

TEST(HeskRecords, NumbersComeFromTheSecondNonEmptyPieceOfTheIdentifier)
{
    // Empty pieces are skipped: "a//7" gives 7, while "/12" has just one non-empty piece and gives
    // 0. The piece must be a whole signed 64-bit integer, so "12x", a lone minus, a leading space
    // and 9223372036854775808, one above the largest qint64, all give 0.
    const std::pair<const char*, qint64> cases[] = { { "org/12", 12 }, { "12", 0 }, { "/12", 0 }, { "a/b", 0 },
        { "a/12x", 0 }, { "a//7", 7 }, { "a/7/9", 7 }, { "a/-3", -3 }, { "a/+4", 4 }, { "a/-", 0 }, { "a/ 5", 0 },
        { "a/9223372036854775807", 9223372036854775807LL }, { "a/9223372036854775808", 0 }, { "", 0 } };
    for (const auto& [identifier, number] : cases)
        EXPECT_EQ(HeskJson::number(QString::fromLatin1(identifier)), number) << identifier;
}

TEST(HeskRecords, APersonReadsLenientlyDownToProjectsAndFolders)
{
    const auto user = HeskObject::fromJson(json(person));
    // The assertions on presence and size end the test before a later line dereferences or indexes
    // something that is not there.
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, "ada@example.test");
    ASSERT_EQ(user->organisations.size(), 1u);
    const HeskOrganisation& organisation = *user->organisations.front();
    EXPECT_EQ(organisation.number(), 12);
    // 1 reads as true, 0 as false, a text as false.
    EXPECT_TRUE(organisation.analyser && organisation.upload);
    EXPECT_FALSE(organisation.download || organisation.exchange);
    // Exchange read as false just above, so with analyser and upload on, the video upload is
    // offered without it.
    EXPECT_TRUE(organisation.offeredForProjectUpload() && organisation.offeredForVideoUpload());
    EXPECT_FALSE(organisation.offeredForDownload());

    ASSERT_EQ(organisation.users.size(), 2u);
    EXPECT_EQ(organisation.users[0]->detailedName(), "Bo Ek (Coach)");
    EXPECT_EQ(organisation.users[1]->nameAndTitle(), "Cy Ma (Unknown)");
    // A security value that is a text leaves the user in the list, with no permissions.
    EXPECT_TRUE(organisation.users[1]->security.permissions.isEmpty());

    ASSERT_EQ(organisation.groups.size(), 2u);
    EXPECT_EQ(organisation.groups[0]->users, QStringList({ "u/1", "u/2" }));
    ASSERT_TRUE(organisation.groups[0]->permissions);
    const HeskGroupPermissions& switches = *organisation.groups[0]->permissions;
    EXPECT_TRUE(switches.read && switches.sharePlaylists && switches.sharePlaylistsSelf);
    EXPECT_FALSE(switches.edit || switches.playlists || switches.playlistsSelf);
    // The number among the texts empties the whole list; "u/1" is not kept on its own.
    EXPECT_TRUE(organisation.groups[1]->users.isEmpty());
    // A group that states no permissions has no set at all, which differs from a set with every
    // switch off.
    EXPECT_FALSE(organisation.groups[1]->permissions);
    EXPECT_EQ(organisation.groups[1]->displayName(), "Mixed");

    ASSERT_EQ(organisation.projects.size(), 3u);
    const HeskProject& final = *organisation.projects[0];
    EXPECT_EQ(final.owner, "Bo Ek");
    ASSERT_TRUE(final.createdOn);
    // Times are milliseconds since 1970 in UTC: 1600000000000 is 2020-09-13 12:26:40.
    EXPECT_EQ(*final.createdOn, QDateTime(QDate(2020, 9, 13), QTime(12, 26, 40), QTimeZone::utc()));
    EXPECT_FALSE(final.changedOn);
    EXPECT_FALSE(final.selected);
    EXPECT_EQ(final.valueForKey("name").toString(), "Final");
    EXPECT_EQ(organisation.projects[1]->owner, "Unknown");
    // Neither a text nor 1e300, far beyond what 64-bit milliseconds hold, becomes a date, and the
    // project is still kept.
    EXPECT_FALSE(organisation.projects[1]->createdOn || organisation.projects[1]->changedOn);
    // This owner has both names, but the numeric age beside them is enough to make it unknown.
    EXPECT_EQ(organisation.projects[2]->owner, "Unknown");

    ASSERT_EQ(organisation.folders.size(), 1u);
    EXPECT_EQ(organisation.folders[0]->number(), 7);
}

TEST(HeskRecords, APersonWithoutAReadableOrganisationDoesNotRead)
{
    // In turn: an empty list, a list whose one organisation has no name, an object in place of the
    // list, and a person without an e-mail.
    for (const char* text :
        { R"({"_id": "1", "firstName": "A", "lastName": "B", "email": "e", "organisations": []})",
            R"({"_id": "1", "firstName": "A", "lastName": "B", "email": "e", "organisations": [{"_id": "o/1"}]})",
            R"({"_id": "1", "firstName": "A", "lastName": "B", "email": "e", "organisations": {"_id": "o/1", "name": "x"}})",
            R"({"_id": "1", "firstName": "A", "lastName": "B", "organisations": [{"_id": "o/1", "name": "x"}]})" })
        EXPECT_FALSE(HeskObject::fromJson(json(text))) << text;
    // The identifier "o" has no second piece and the switches are absent, so the organisation
    // reads with number 0 and is offered for nothing.
    const auto bare = HeskObject::fromJson(json(
        R"({"_id": "1", "firstName": "A", "lastName": "B", "email": "e", "organisations": [{"_id": "o", "name": "x"}]})"));
    ASSERT_TRUE(bare);
    const HeskOrganisation& organisation = *bare->organisations.front();
    EXPECT_FALSE(organisation.offeredForDownload() || organisation.offeredForProjectUpload()
        || organisation.offeredForVideoUpload());
    EXPECT_EQ(organisation.number(), 0);
}

TEST(HeskRecords, RightsGrantOnlyFromGroupsOfBooleansAndSelectByFamily)
{
    // One value that is not a boolean voids its whole group, so the text takes the read right away
    // too.
    HeskSecurity spoiled { json(R"({"projects": {"read": true, "note": "text"}})") };
    EXPECT_FALSE(spoiled.hasPermission("projects", "read"));

    HeskSecurity readOnly { json(R"({"projects": {"read": true}, "other": {"edit": true}})") };
    EXPECT_TRUE(readOnly.hasPermission("projects", "read"));
    EXPECT_FALSE(readOnly.hasPermission("projects", "edit"));
    EXPECT_FALSE(readOnly.hasPermission("missing", "read"));

    HeskProjectPermissions permissions;
    // Set beforehand to show that selecting leaves alone what the rights do not grant.
    permissions.remove = true;
    permissions.selectAll(readOnly);
    // The read right stands for four switches, which go on together here and off together below.
    EXPECT_TRUE(
        permissions.read && permissions.playlistsSelf && permissions.sharePlaylistsSelf && permissions.download);
    EXPECT_FALSE(permissions.edit || permissions.playlists || permissions.share || permissions.sharePlaylists);
    EXPECT_TRUE(permissions.remove) << "a family not granted stays as it was";
    permissions.deselectAll(readOnly);
    EXPECT_FALSE(
        permissions.read || permissions.playlistsSelf || permissions.sharePlaylistsSelf || permissions.download);

    // The 1 counts as a boolean, so the group still grants, and its three rights together turn on
    // all nine switches.
    HeskSecurity all { json(R"({"projects": {"read": 1, "edit": true, "remove": true}})") };
    HeskProjectPermissions every;
    every.selectAll(all);
    for (const QJsonValue value : every.dictionary())
        EXPECT_TRUE(value.toBool());
}

TEST(HeskRecords, AFreshPermissionSetIsNineSwitchesOffUnderTheServiceKeys)
{
    const QJsonObject dictionary = HeskProjectPermissions().dictionary();
    // QJsonObject returns its keys sorted, so the expected list must stay in alphabetical order.
    EXPECT_EQ(dictionary.keys(),
        QStringList({ "download", "edit", "playlists", "playlistsSelf", "playlistsShare", "playlistsShareSelf", "read",
            "remove", "share" }));
    for (const QJsonValue value : dictionary)
        EXPECT_EQ(value, QJsonValue(false));
}

TEST(HeskRecords, AccessLevelsReadOnlyFromTheirExactText)
{
    // The match is case-sensitive, and other spellings give no level instead of a default.
    EXPECT_FALSE(SyncedPlaylist::accessLevelFromText("ReadOnly"));
    EXPECT_EQ(SyncedPlaylist::accessLevelFromText("readonly"), SyncedPlaylist::AccessLevel::readonly);
}
