/*
 * Drives the project upload form through its widgets and compares the JSON that reaches the upload
 * row with what was chosen. A login reply written by hand supplies organisations, members and
 * groups; `configure` then fills the form from it, and `upload` either raises an alert or adds a
 * row to `display`, whose `data()` the tests read back. The member records outlive a form, so
 * permission switches set in one form show up in the next. Preferences are shared by the whole
 * process as well, which is why the fixture clears them on both sides of a test. The last test
 * goes through the window that hosts the form.
 */
#include "cloud/HeskGroup.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskOrganisation.h"
#include "cloud/HeskUploadRow.h"
#include "cloud/HeskUser.h"
#include "cloud/ui/HeskUploadProjectViewController.h"
#include "cloud/ui/HeskUploadProjectWindowController.h"
#include "media/PlayerItem.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "services/FileVersionHeader.h"
#include "tests/cloud/HeskUploadTestSupport.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

// Rights in "projects" as the service sends them.
QJsonObject rights(std::initializer_list<const char*> granted)
{
    // A right that was not granted has no key at all instead of a false one: `rights({ "browse",
    // "read" })` gives {"projects":{"browse":true,"read":true}}.
    QJsonObject projects;
    for (const char* right : granted)
        projects.insert(QString::fromLatin1(right), true);
    return QJsonObject { { "projects", projects } };
}

// Every member gets the title "Coach", so the table texts the tests expect all end in "(Coach)".
QJsonObject member(const char* id, const char* first, const char* last, const QJsonObject& security)
{
    return QJsonObject { { "_id", id }, { "firstName", first }, { "lastName", last },
        { "email", QStringLiteral("%1@example.test").arg(QString::fromLatin1(first).toLower()) }, { "title", "Coach" },
        { "security", security } };
}

QJsonObject group(const char* id, const char* name, const char* type, const QJsonArray& users,
    const QJsonObject& permissions)
{
    QJsonObject object { { "_id", id }, { "name", name }, { "type", type }, { "users", users } };
    // An empty object leaves the key out altogether, so the group arrives without "permissions"
    // instead of with an empty set.
    if (!permissions.isEmpty())
        object.insert("permissions", permissions);
    return object;
}

// One organisation with a case for each filter. Al is administrative and No lacks "browse", so
// neither is listed; Bo may read but not edit, Cy may edit but not read. Video staff holds Zoe and
// Bo, Analysts names a user who is no member here, Sharing has another type and Empty has no
// users. Changing an entry shifts the rows and names expected in several tests.
QJsonObject projectOrganisation(const QString& id, const QString& name, bool analyser = true, bool upload = true)
{
    // Download is written out as false, and the group test depends on it: it sees a download
    // switch that was on go off.
    const QJsonObject readDownload { { "read", true }, { "playlistsSelf", true }, { "download", false } };
    return QJsonObject { { "_id", id }, { "name", name }, { "analyser", analyser }, { "upload", upload },
        { "exchange", true },
        { "folders", QJsonArray { QJsonObject { { "_id", "filesFolders/5" }, { "name", "Tactics" } } } },
        { "groups",
            QJsonArray { group("groups/1", "Video staff", "permissions", { "users/7", "users/8" }, readDownload),
                group("groups/2", "Analysts", "permissions", { "users/99" }, readDownload),
                group("groups/3", "Sharing", "share", { "users/7" }, readDownload),
                group("groups/4", "Empty", "permissions", {}, readDownload) } },
        { "users",
            QJsonArray { member("users/7", "Zoe", "Berg", rights({ "browse", "read", "edit", "remove" })),
                member("users/8", "Bo", "Ek", rights({ "browse", "read" })),
                member("users/9", "Al", "Admin", rights({ "browse", "read", "administrative" })),
                member("users/10", "No", "Browse", rights({ "read", "edit" })),
                member("users/11", "Cy", "Lund", rights({ "browse", "edit" })) } } };
}

// Reads the cells from top to bottom, so a comparison also checks the sort order. Each row must
// have an item in this column, because the pointer is used without a check.
QStringList column(const QTableWidget& table, int index)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts.append(table.item(row, index)->text());
    return texts;
}

// `form` is constructed with the fixture, before `SetUp` has logged in, so each test calls
// `configure` itself once its login and preferences are in place.
class HeskUploadProjectFormTest : public HeskUploadTest {
protected:
    // The preferences these tests set, or check after an upload. A test that touches another one
    // has to add it here, or its value leaks into the tests that follow.
    static constexpr std::initializer_list<const char*> keys { Hesk::HeskDefaultOrganisationId,
        Hesk::HeskExplicitPermissions, Hesk::HeskSendEmail, Hesk::HeskIncludeTimeline, Hesk::HeskIncludePlaylists,
        Hesk::HeskIncludeAudio };

    void SetUp() override
    {
        HeskUploadTest::SetUp();
        for (const char* key : keys)
            Preferences::remove(QString::fromLatin1(key));
        // The default login has one organisation that takes project uploads. Tests that need
        // others call `logIn` again.
        logIn(QJsonArray { projectOrganisation("organisations/12", "Rowing") });
        // `saveAs` gives a result that is false on success, hence the inverted assertion.
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath("Final.Qorlproject")));
    }
    void TearDown() override
    {
        // The document is closed while its temporary folder still exists; the folder goes later,
        // with the fixture's members.
        document->close();
        for (const char* key : keys)
            Preferences::remove(QString::fromLatin1(key));
        HeskUploadTest::TearDown();
    }

    // Hands the reply straight to the shared API object, with no network involved. A second call
    // replaces the organisations of the first, which the window test uses to go from no usable
    // organisation to one.
    static void logIn(const QJsonArray& organisations)
    {
        HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" },
            { "object",
                QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                    { "email", "ada@example.test" }, { "organisations", organisations } } } });
    }

    // The timeline is passed every time, while playlists go in on request; without them the form
    // gets an empty list even if the document has some.
    HeskUploadProject project(bool withPlaylists = false) const
    {
        return HeskUploadProject { { PlayerItem::create(MediaFixtures::mp4WithAudio()), nullptr, std::nullopt },
            document->timeline(), withPlaylists ? document->playlists() : std::vector<std::shared_ptr<Playlist>>() };
    }

    QJsonObject uploadedMeta() const
    {
        // The local list keeps the rows alive while the newest is read. No row, or a row of
        // another type, gives an empty object, so a check that a key is missing needs a second
        // check that something is there.
        const auto rows = display.rows();
        const auto* row = rows.empty() ? nullptr : dynamic_cast<const HeskUploadRow*>(rows.back().get());
        return row ? row->data() : QJsonObject();
    }
    // The index in `allUsers` doubles as the table row, so both must keep the same order. An id
    // that is not listed gives -1, which the helpers below do not handle: pass them listed
    // members.
    int userRow(const QString& id) const
    {
        const auto& users = form.allUsers();
        for (int row = 0; row < int(users.size()); ++row)
            if (users[size_t(row)]->_id == id)
                return row;
        return -1;
    }
    // A reference into the live member record, not a copy. Writing through it changes what
    // `upload` sends without passing through the table's check boxes.
    HeskProjectPermissions& switchesOf(const QString& id) const
    {
        return form.allUsers()[size_t(userRow(id))]->projectPermissions;
    }
    QTableWidgetItem* box(const QString& id, const char* identifier) const
    {
        return form.userPermissions()->item(userRow(id), HeskUploadProjectViewController::permissionColumn(identifier));
    }
    void doubleClickGroup(int row)
    {
        // The handler works from the current cell, so the row has to be made current before it is
        // called. Calling it directly stands in for the mouse event.
        form.groups()->setCurrentCell(row, 1);
        form.selectedGroup();
    }

    // Declared before `document`, so it is destroyed after it and the saved package keeps its
    // folder for as long as the document lives.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document = std::make_shared<ProjectDocument>();
    HeskUploadProjectViewController form;
};

} // namespace

TEST_F(HeskUploadProjectFormTest, aProjectWithoutPlaylistsSendsTheFormTheTimelineAndNoPlaylists)
{
    // Stored as on, although this project has no playlists: the box must come up off and disabled,
    // and the stored value must survive the upload.
    Preferences::set(QString::fromLatin1(Hesk::HeskIncludePlaylists), true);
    Preferences::set(QString::fromLatin1(Hesk::HeskExplicitPermissions), false);
    // Attack has a highlight and Defence has none, so the export shows whether empty rows are
    // kept.
    const auto attack = document->timeline()->addRow("Attack", Qt::red, false);
    attack->addHighlight(std::make_shared<Highlight>(attack, 4, 9));
    document->timeline()->addRow("Defence", Qt::blue, false);

    form.configure(project(), "Final");
    EXPECT_FALSE(form.includePlaylists()->isChecked());
    EXPECT_FALSE(form.includePlaylists()->isEnabled());
    EXPECT_FALSE(form.explicitPermissionsBox()->isChecked());
    EXPECT_TRUE(form.permissionsView()->isHidden());
    EXPECT_EQ(form.email()->text(), "ada@example.test");
    EXPECT_EQ(form.nameText()->text(), "Final");
    // Switches on while the box is off are not sent.
    switchesOf("users/7").read = true;
    // Turned off here so that the preference check at the end can tell a stored choice from the
    // default.
    form.includeAudio()->setChecked(false);
    form.upload();

    ASSERT_EQ(display.rows().size(), 1u);
    const auto* row = dynamic_cast<const HeskUploadRow*>(display.rows().back().get());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isProjectUpload());
    EXPECT_EQ(row->name(), "Final");
    // `take` removes the timeline from the copy, so the rest can be compared as a whole: one key
    // too many, such as "playlists", fails the test just as a missing one does.
    QJsonObject meta = row->data();
    const QJsonObject timeline = meta.take("timeline").toObject();
    // No folder was picked, so "folder" carries the organisation's own id. "security" is empty
    // although Zoe's read switch is on, because explicit permissions are off.
    EXPECT_EQ(meta,
        QJsonObject({ { "name", "Final" }, { "description", "" }, { "organisation", "organisations/12" },
            { "folder", "organisations/12" }, { "explicitPermissions", false }, { "security", QJsonObject() },
            { "sendNotifications", true }, { "createProject", true } }));
    QStringList rowNames;
    for (const auto& entry : timeline.value("rows").toArray())
        rowNames << entry.toObject().value("name").toString();
    EXPECT_TRUE(rowNames.contains("Defence")) << "a row without highlights stays";
    EXPECT_TRUE(rowNames.contains("Attack"));
    // Searching the serialised text finds the key at any depth, without walking rows and
    // highlights.
    EXPECT_FALSE(QJsonDocument(timeline).toJson().contains("stillFramesInAngle"));
    // In these three checks the fallback is the opposite of the expected value, so a preference
    // that was never stored fails instead of passing by accident.
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Hesk::HeskIncludePlaylists), false)) << "left as stored";
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Hesk::HeskIncludeAudio), true));
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Hesk::HeskExplicitPermissions), true));
}

TEST_F(HeskUploadProjectFormTest, playlistsGoFlatWithTheirHighlightItemsOnly)
{
    const auto playlist = document->createPlaylist("Corners");
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(document->createPlaylist("Empty"));
    // Builds a five-second highlight that belongs to the Corners playlist.
    const auto item = [&](const char* name, double start) {
        return PlaylistHighlight::initHighlight(
            name, Qt::red, std::nullopt, nullptr, start, start + 5, document.get(), nullptr, playlist);
    };
    // A header with two children gives the playlist a second level, which the upload has to
    // flatten.
    const auto header = PlaylistHighlight::initHeader("First half", 1, Qt::gray, playlist);
    header->storeChildren({ item("Near post", 10), item("Far post", 20) });
    playlist->setHighlights({ item("Short", 1), header });

    // Without a timeline in the meta, the playlists alone must carry the highlights.
    Preferences::set(QString::fromLatin1(Hesk::HeskIncludeTimeline), false);
    form.configure(project(true), "Final");
    EXPECT_TRUE(form.includePlaylists()->isEnabled());
    // No preference is stored for playlists in this test, so the box being on is the default for a
    // project that has some.
    EXPECT_TRUE(form.includePlaylists()->isChecked());
    EXPECT_FALSE(form.includeTimeline()->isChecked());
    form.upload();
    const QJsonObject meta = uploadedMeta();
    EXPECT_FALSE(meta.contains("timeline"));
    const QJsonArray playlists = meta.value("playlists").toArray();
    ASSERT_EQ(playlists.size(), 2);
    const QJsonObject corners = playlists[0].toObject();
    EXPECT_EQ(corners.value("name"), "Corners");
    EXPECT_EQ(corners.value("version"), fileVersionHeader());
    QStringList names;
    for (const auto& entry : corners.value("highlights").toArray()) {
        names << entry.toObject().value("name").toString();
        EXPECT_FALSE(entry.toObject().contains("presentationEnabled"));
    }
    // The header itself is dropped and its children take its place in order: Short, then [First
    // half: Near post, Far post], becomes three names.
    EXPECT_EQ(names, QStringList({ "Short", "Near post", "Far post" }));
    // A playlist without highlights is still sent, with an empty array.
    EXPECT_EQ(playlists[1].toObject().value("highlights").toArray().size(), 0);
}

TEST_F(HeskUploadProjectFormTest, onlyBrowsingNonAdministrativeMembersAreListedAndReadOrEditSendsAllNine)
{
    Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), QStringLiteral("12"));
    form.configure(project(), "Final");
    EXPECT_FALSE(form.permissionsView()->isHidden());
    // The service sends Zoe, Bo, Al, No, Cy. Al and No are filtered out and the rest sorted by
    // name.
    EXPECT_EQ(column(*form.userPermissions(), 0),
        QStringList({ "Bo Ek (Coach)", "Cy Lund (Coach)", "Zoe Berg (Coach)" }));
    // Analysts is listed although its one user is no member of the organisation. Sharing falls out
    // by its type and Empty for having no users.
    EXPECT_EQ(column(*form.groups(), 1), QStringList({ "Analysts", "Video staff" }));

    // Bo may only read: the edit and remove boxes are disabled and a click there changes nothing.
    EXPECT_FALSE(box("users/8", "HeskPermissionEdit")->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(box("users/8", "HeskPermissionDownload")->flags().testFlag(Qt::ItemIsEnabled));
    // `setCheckState` reaches a disabled item too, since the flags hold back user input and not
    // code. The form itself must therefore refuse to pass the change on to the record.
    box("users/8", "HeskPermissionEdit")->setCheckState(Qt::Checked);
    EXPECT_FALSE(switchesOf("users/8").edit);
    box("users/8", "HeskPermissionDownload")->setCheckState(Qt::Checked);
    EXPECT_TRUE(switchesOf("users/8").download);
    form.upload();
    EXPECT_EQ(uploadedMeta().value("security").toObject(), QJsonObject()) << "download alone is not sent";

    HeskUploadProjectViewController again;
    again.configure(project(), "Final");
    // The switches live on the member records: the new form shows them as left.
    ASSERT_EQ(again.allUsers().size(), 3u);
    EXPECT_TRUE(again.allUsers()[0]->projectPermissions.download);
    // Row 0 is Bo, first in the sorted list. Read is what brings him into "security", together
    // with the download switch left on by the first form.
    again.userPermissions()->item(0, HeskUploadProjectViewController::permissionColumn("HeskPermissionRead"))
        ->setCheckState(Qt::Checked);
    again.upload();
    const QJsonObject security = uploadedMeta().value("security").toObject();
    EXPECT_EQ(security.keys(), QStringList({ "users/8" }));
    const QJsonObject bo = security.value("users/8").toObject();
    // Once a member is sent, all nine switches are written out, the ones that are off as false.
    EXPECT_EQ(bo.size(), 9);
    EXPECT_EQ(bo.value("read"), true);
    EXPECT_EQ(bo.value("download"), true);
    EXPECT_EQ(bo.value("playlistsShareSelf"), false);
}

TEST_F(HeskUploadProjectFormTest, aGroupAppliesItsSwitchesFamilyByFamilyAndASecondDoubleClickTakesThemBack)
{
    form.configure(project(), "Final");
    // Switched on beforehand, so that the group's explicit false has something to turn off.
    switchesOf("users/7").download = true;
    switchesOf("users/11").download = true; // Cy may not read: the group leaves her switch alone

    doubleClickGroup(1); // Video staff: read and own playlists on, download off
    EXPECT_EQ(form.selectedGroups(), QStringList({ "groups/1" }));
    EXPECT_TRUE(switchesOf("users/7").read);
    EXPECT_TRUE(switchesOf("users/7").playlistsSelf);
    EXPECT_FALSE(switchesOf("users/7").download);
    EXPECT_FALSE(switchesOf("users/7").edit) << "the group has edit off";
    EXPECT_TRUE(switchesOf("users/8").read);
    EXPECT_TRUE(switchesOf("users/11").download);
    EXPECT_FALSE(switchesOf("users/11").read);
    // The group changes the records; the check boxes must follow without a new `configure`.
    EXPECT_EQ(box("users/7", "HeskPermissionRead")->checkState(), Qt::Checked);

    doubleClickGroup(1);
    EXPECT_TRUE(form.selectedGroups().isEmpty());
    EXPECT_FALSE(switchesOf("users/7").read);
    EXPECT_FALSE(switchesOf("users/7").playlistsSelf);
    // Taking the group back does not restore earlier values: download was on before the first
    // double click and stays off after the second.
    EXPECT_FALSE(switchesOf("users/7").download);

    // A group none of whose members is listed does nothing and is not recorded.
    doubleClickGroup(0);
    EXPECT_TRUE(form.selectedGroups().isEmpty());

    // The search ignores case and matches inside names; the record names the group, not its row.
    form.searchGroupsField()->setText("STAFF");
    EXPECT_EQ(column(*form.groups(), 1), QStringList({ "Video staff" }));
    // With the filter on, row 0 is Video staff, where the full list has Analysts. Recording
    // "groups/1" shows that the row was matched to the right group.
    doubleClickGroup(0);
    EXPECT_EQ(form.selectedGroups(), QStringList({ "groups/1" }));
    form.searchGroupsField()->clear();
    EXPECT_EQ(form.groups()->rowCount(), 2);
}

TEST_F(HeskUploadProjectFormTest, aDoubleClickOnAMemberSwitchesAllowedSwitchesOnOrOff)
{
    form.configure(project(), "Final");
    const int zoe = userRow("users/7");
    form.userPermissions()->setCurrentCell(zoe, 0);
    form.selectDeselectAll();
    // Stays valid across the calls below, because they change the record in place.
    HeskProjectPermissions& switches = switchesOf("users/7");
    EXPECT_TRUE(switches.read && switches.edit && switches.remove && switches.download && switches.sharePlaylists);
    form.selectDeselectAll();
    EXPECT_FALSE(switches.read || switches.edit || switches.remove || switches.download);

    // Bo may only read: edit stays as it was.
    const int bo = userRow("users/8");
    // Set past the form, as Bo has no right to edit. It must neither count as "already on", which
    // would make the first double click switch off, nor be cleared by the second.
    switchesOf("users/8").edit = true;
    form.userPermissions()->setCurrentCell(bo, 0);
    form.selectDeselectAll();
    EXPECT_TRUE(switchesOf("users/8").read);
    form.selectDeselectAll();
    EXPECT_FALSE(switchesOf("users/8").read);
    EXPECT_TRUE(switchesOf("users/8").edit);
}

TEST_F(HeskUploadProjectFormTest, theChecksRefuseTheUploadAndKeepTheForm)
{
    // Judo takes no uploads and Karate is no analyser organisation, so both are missing from the
    // pop-up. "organisations/none" passes that filter but has no number in its id, and is refused
    // on upload.
    logIn(QJsonArray { projectOrganisation("organisations/12", "Rowing"),
        projectOrganisation("organisations/none", "Unnumbered"), projectOrganisation("organisations/3", "Judo", true, false),
        projectOrganisation("organisations/4", "Karate", false, true) });
    // Stored as off while the box is then turned on, so a refused upload that saved its settings
    // anyway would show.
    Preferences::set(QString::fromLatin1(Hesk::HeskSendEmail), false);
    form.configure(project(), "Final");
    form.sendNotifications()->setChecked(true);
    QStringList titles;
    for (int index = 0; index < form.organisationsPopUp()->count(); ++index)
        titles << form.organisationsPopUp()->itemText(index);
    EXPECT_EQ(titles, QStringList({ "Rowing", "Unnumbered" })) << "only analyser organisations taking uploads";

    // Answers every alert with 0 and keeps its text, so the three refusals can be compared in
    // order at the end.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    form.organisationsPopUp()->setCurrentIndex(1);
    form.organisationChange();
    form.upload();
    form.organisationsPopUp()->setCurrentIndex(0);
    form.nameText()->clear();
    form.upload();
    HeskUploadProjectViewController noVideo;
    // This form has an organisation and a name but no video, so it gets past the first two checks
    // and reaches the third.
    noVideo.configure(HeskUploadProject {}, "Final");
    noVideo.upload();
    EXPECT_EQ(alerts.texts,
        QStringList({ "Organisation is required!", "Name is required!", "Something went wrong, please try again!" }));
    EXPECT_TRUE(display.rows().empty());
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Hesk::HeskSendEmail), true)) << "nothing stored";
}

TEST_F(HeskUploadProjectFormTest, theWindowWarnsAndClosesWithoutAnOrganisationForProjects)
{
    // The organisation still has "exchange" on, which is not enough for a project upload.
    logIn(QJsonArray { projectOrganisation("organisations/3", "Exchange only", false, false) });
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    HeskUploadProjectWindowController window;
    window.present(project(), "Final");
    // Gives the event loop time to run anything still queued, so a window that opened late would
    // be noticed.
    spinEventLoop(50);
    EXPECT_EQ(alerts.texts, QStringList({ "You have no available analyser organisations in Hestavel to upload videos to!" }));
    EXPECT_FALSE(window.window()->isVisible());

    // The same window object is presented again, so the earlier refusal must not leave it
    // unusable.
    logIn(QJsonArray { projectOrganisation("organisations/12", "Rowing") });
    window.present(project(), "Final");
    ASSERT_TRUE(waitUntil([&] { return window.window()->isVisible(); }));
    window.uploadViewController()->upload();
    // The row exists as soon as `upload` returns, whereas the window may need the event loop to
    // close, hence the wait below.
    EXPECT_EQ(display.rows().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !window.window()->isVisible(); })) << "the form closes once the row exists";
}
