/*
 * Checks the video upload form by setting preferences and a login, calling configure(), driving
 * the widgets and then calling upload(). The result is read from the row that upload() adds to the
 * recording display, or from the alert texts when the form refuses. Preferences and login come
 * before configure(), which fills the form from them. Slots such as organisationChange() and
 * selectedUserOrGroup() are called directly after the widget's current entry is set. The last test
 * goes through the window controller instead, where a person without a suitable organisation is
 * turned away.
 */
#include "cloud/HeskUploadRow.h"
#include "cloud/ui/HeskUploadVideoViewController.h"
#include "cloud/ui/HeskUploadVideoWindowController.h"
#include "cloud/ui/HeskUserGroupViewItem.h"
#include "media/PlayerItem.h"
#include "tests/cloud/HeskUploadTestSupport.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/media/MediaFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

QJsonObject formPerson(const QJsonArray& organisations)
{
    return QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
        { "email", "ada@example.test" }, { "organisations", organisations } };
}

// Folders and users are listed out of alphabetical order, Tactics before Analysis and Zoe before
// Bo, so the tests can tell a sorted form from one that copies the reply. Ids of folders, groups
// and users are the same in each organisation made here.
QJsonObject formOrganisation(const QString& id, const QString& name, bool exchange = true)
{
    return QJsonObject { { "_id", id }, { "name", name }, { "exchange", exchange },
        { "folders",
            QJsonArray { QJsonObject { { "_id", "filesFolders/5" }, { "name", "Tactics" } },
                QJsonObject { { "_id", "filesFolders/4" }, { "name", "Analysis" } } } },
        { "groups", QJsonArray { QJsonObject { { "_id", "groups/2" }, { "name", "Staff" }, { "type", "share" } } } },
        { "users",
            QJsonArray { QJsonObject { { "_id", "users/7" }, { "firstName", "Zoe" }, { "lastName", "Berg" },
                             { "email", "zoe@example.test" }, { "title", "Coach" } },
                QJsonObject { { "_id", "users/8" }, { "firstName", "Bo" }, { "lastName", "Ek" },
                    { "email", "bo@example.test" }, { "title", "Analyst" } } } } };
}

QStringList popUpTitles(const QComboBox& popUp)
{
    QStringList titles;
    for (int index = 0; index < popUp.count(); ++index)
        titles.append(popUp.itemText(index));
    return titles;
}

// Column 1 holds the displayed name. The item is used without a null check, so each row must have
// one there.
QStringList tableNames(const QTableWidget& table)
{
    QStringList names;
    for (int row = 0; row < table.rowCount(); ++row)
        names.append(table.item(row, 1)->text());
    return names;
}

class HeskUploadVideoFormTest : public HeskUploadTest {
protected:
    // The base class logs in with its own person, so the login with the two organisations has to
    // come after it. Removing the preferences first lets the form open with its defaults, where
    // audio and notifications are on.
    void SetUp() override
    {
        HeskUploadTest::SetUp();
        for (const char* key : { Hesk::HeskDefaultOrganisationId, Hesk::HeskIncludeOverlay, Hesk::HeskIncludeDrawings,
                 Hesk::HeskIncludeAudio, Hesk::HeskSendEmail })
            Preferences::remove(QString::fromLatin1(key));
        logIn(
            QJsonArray { formOrganisation("organisations/12", "Rowing"), formOrganisation("organisations/3", "Judo") });
    }
    // upload() stores the state of the boxes, so the keys are removed again to keep one test's
    // choices out of the next.
    void TearDown() override
    {
        for (const char* key : { Hesk::HeskDefaultOrganisationId, Hesk::HeskIncludeOverlay, Hesk::HeskIncludeDrawings,
                 Hesk::HeskIncludeAudio, Hesk::HeskSendEmail })
            Preferences::remove(QString::fromLatin1(key));
        HeskUploadTest::TearDown();
    }

    static void logIn(const QJsonArray& organisations)
    {
        HeskApi::shared().handleLoginReply(
            QJsonObject { { "token", "secret-token" }, { "object", formPerson(organisations) } });
    }

    // Without an argument the video has no highlight list at all, which the form treats
    // differently from an empty list.
    static HeskUploadVideo video(std::optional<SubVideoHighlight::List> highlights = std::nullopt)
    {
        return HeskUploadVideo { PlayerItem::create(MediaFixtures::mp4WithAudio()), nullptr, std::move(highlights) };
    }

    // The meta of the row the last upload made.
    QJsonObject uploadedMeta() const
    {
        // The local copy shares ownership of the rows, so the raw pointer below stays valid until
        // the return. Rows are appended as they are made, so the last is the newest, which matters
        // in tests that upload twice. With no row, or one of another kind, the result is an empty
        // object.
        const auto rows = display.rows();
        if (rows.empty())
            return {};
        const auto* row = dynamic_cast<const HeskUploadRow*>(rows.back().get());
        return row ? row->data() : QJsonObject();
    }

    // Built with the fixture, before SetUp() logs in, so it shows nothing of the person until a
    // test calls configure().
    HeskUploadVideoViewController form;
};

// Both preferences are stored as true, yet the boxes show unchecked because there is nothing to
// include. Uploading must not write that forced state back, or the user's choice would be lost for
// the next video with highlights.
TEST_F(HeskUploadVideoFormTest, withoutHighlightsOverlayAndDrawingsAreOffDisabledAndTheirChoicesKept)
{
    Preferences::set(QString::fromLatin1(Hesk::HeskIncludeOverlay), true);
    Preferences::set(QString::fromLatin1(Hesk::HeskIncludeDrawings), true);
    form.configure(video(), "Match", {});
    EXPECT_FALSE(form.includeOverlayText()->isChecked());
    EXPECT_FALSE(form.includeOverlayText()->isEnabled());
    EXPECT_FALSE(form.includeDrawings()->isChecked());
    EXPECT_FALSE(form.includeDrawings()->isEnabled());
    EXPECT_TRUE(form.includeAudio()->isChecked());
    EXPECT_TRUE(form.sendNotifications()->isChecked());
    EXPECT_EQ(form.email()->text(), QStringLiteral("ada@example.test"));
    EXPECT_EQ(form.nameText()->text(), QStringLiteral("Match"));
    // These two boxes are enabled, so their new state is stored by upload(), unlike that of the
    // two disabled ones.
    form.includeAudio()->setChecked(false);
    form.sendNotifications()->setChecked(false);
    form.upload();
    ASSERT_EQ(display.rows().size(), 1u);
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Hesk::HeskIncludeOverlay), false));
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Hesk::HeskIncludeDrawings), false));
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Hesk::HeskIncludeAudio), true));
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Hesk::HeskSendEmail), true));

    // An empty list of highlights is a list: the boxes follow their choices.
    HeskUploadVideoViewController second;
    second.configure(video(SubVideoHighlight::List()), "Match", {});
    EXPECT_TRUE(second.includeOverlayText()->isEnabled());
    EXPECT_TRUE(second.includeOverlayText()->isChecked());
    EXPECT_TRUE(second.includeDrawings()->isChecked());
}

// Athletics and Rowing share number 12, and the one that sorts first is kept. An id without a
// number counts as 0: it is listed, but an upload to it is refused.
TEST_F(HeskUploadVideoFormTest, organisationsAreSortedOnePerNumberAndNumberZeroIsRefused)
{
    logIn(
        QJsonArray { formOrganisation("organisations/12", "Rowing"), formOrganisation("organisations/12", "Athletics"),
            formOrganisation("organisations/none", "Unnumbered"), formOrganisation("organisations/3", "Judo") });
    form.configure(video(), "Match", {});
    EXPECT_EQ(popUpTitles(*form.organisationsPopUp()), QStringList({ "Athletics", "Judo", "Unnumbered" }));
    form.organisationsPopUp()->setCurrentIndex(2);
    // Called by hand, since setCurrentIndex() does not emit the activated signal that a user's
    // choice does.
    form.organisationChange();
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    form.upload();
    EXPECT_EQ(alerts.texts, QStringList({ "Organisation is required!" }));
    EXPECT_TRUE(display.rows().empty());

    // The organisation is valid again here, so the missing name is the reason for the second
    // refusal.
    form.nameText()->clear();
    form.organisationsPopUp()->setCurrentIndex(0);
    form.upload();
    // The earlier alert is still in the list, so the last text is compared.
    EXPECT_EQ(alerts.texts.last(), QStringLiteral("Name is required!"));
    EXPECT_TRUE(display.rows().empty());
}

// The stored text has to be a number as a whole. A plus sign is accepted, but a leading blank or a
// trailing letter is not. Text that fails, or a number such as 99 that no organisation has, falls
// back to Judo, the first by name.
TEST_F(HeskUploadVideoFormTest, onlyAWholeNumberSelectsTheDefaultOrganisation)
{
    for (const auto& [stored, selected] :
        { std::pair { "12", "Rowing" }, std::pair { "+12", "Rowing" }, std::pair { " 12", "Judo" },
            std::pair { "12a", "Judo" }, std::pair { "", "Judo" }, std::pair { "99", "Judo" } }) {
        // Names the stored text in a failure message, as the cases share the same expectation
        // line.
        SCOPED_TRACE(stored);
        Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), QString::fromLatin1(stored));
        HeskUploadVideoViewController opened;
        opened.configure(video(), "Match", {});
        EXPECT_EQ(opened.organisationsPopUp()->currentText(), QString::fromLatin1(selected));
    }
}

TEST_F(HeskUploadVideoFormTest, theMetaCarriesTheFormAndTheTopFolderIsTheOrganisation)
{
    Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), QStringLiteral("12"));
    form.configure(video(), "Match", {});
    EXPECT_EQ(popUpTitles(*form.folderPopUp()), QStringList({ "/", "Analysis", "Tactics" }));
    form.descriptionText()->setText("Second half");
    form.upload();
    // With "/" left selected, the folder is the id of the organisation itself. Recipients that
    // were not chosen are sent as empty arrays, not left out.
    EXPECT_EQ(uploadedMeta(),
        QJsonObject({ { "name", "Match" }, { "description", "Second half" }, { "organisation", "organisations/12" },
            { "folder", "organisations/12" }, { "users", QJsonArray() }, { "groups", QJsonArray() },
            { "sendNotifications", true } }));

    HeskUploadVideoViewController again;
    again.configure(video(), "  ", {});
    // Entry 2 is Tactics, after "/" and Analysis, which gives filesFolders/5.
    again.folderPopUp()->setCurrentIndex(2);
    again.sendNotifications()->setChecked(false);
    again.upload();
    const QJsonObject meta = uploadedMeta();
    EXPECT_EQ(meta.value("folder"), QStringLiteral("filesFolders/5"));
    EXPECT_EQ(meta.value("name"), QStringLiteral("  ")) << "a name of blanks is sent as typed";
    EXPECT_EQ(meta.value("sendNotifications"), false);
}

// Groups come before users in the table, and a chosen entry is taken out of it, so row numbers
// shift after each choice. The meta splits the mixed choice into separate users and groups arrays
// again.
TEST_F(HeskUploadVideoFormTest, aChosenRecipientLeavesTheTableAndComesBackAfterDelete)
{
    Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), QStringLiteral("12"));
    form.configure(video(), "Match", {});
    QTableWidget& table = *form.usersAndGroups();
    EXPECT_EQ(tableNames(table), QStringList({ "Staff", "Bo Ek (Analyst)", "Zoe Berg (Coach)" }));

    // The search ignores case, and its filter stays in force after a choice: once Zoe is taken the
    // table is empty, though Staff and Bo are still available.
    form.searchField()->setText("zOE");
    EXPECT_EQ(tableNames(table), QStringList({ "Zoe Berg (Coach)" }));
    table.setCurrentCell(0, 1);
    form.selectedUserOrGroup();
    EXPECT_TRUE(tableNames(table).isEmpty());
    form.selectedUserOrGroup();
    EXPECT_EQ(form.allSelectedUsersAndGroups().size(), 1u) << "nothing to choose twice";
    form.searchField()->clear();
    // With the filter gone, row 0 is Staff, which leaves Bo alone in the table.
    table.setCurrentCell(0, 1);
    form.selectedUserOrGroup();
    EXPECT_EQ(tableNames(table), QStringList({ "Bo Ek (Analyst)" }));
    ASSERT_EQ(form.selectedUsersAndGroups()->count(), 2);
    // Recipients are kept in the order they were chosen, so item 0 is Zoe although the group
    // stands first in the table. The cast gives null if the item has another kind of widget.
    auto* chip = qobject_cast<HeskUserGroupViewItem*>(
        form.selectedUsersAndGroups()->itemWidget(form.selectedUsersAndGroups()->item(0)));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->nameLabel()->text(), QStringLiteral("Zoe"));

    form.upload();
    EXPECT_EQ(uploadedMeta().value("users"), QJsonArray({ "users/7" }));
    EXPECT_EQ(uploadedMeta().value("groups"), QJsonArray({ "groups/2" }));

    // Delete in the collection takes the selected recipient out.
    HeskUploadVideoViewController other;
    other.configure(video(), "Match", {});
    other.show();
    // Nothing has been chosen in this new form, so row 2 is Zoe, after Staff and Bo.
    other.usersAndGroups()->setCurrentCell(2, 1);
    other.selectedUserOrGroup();
    EXPECT_EQ(tableNames(*other.usersAndGroups()), QStringList({ "Staff", "Bo Ek (Analyst)" }));
    other.selectedUsersAndGroups()->setCurrentRow(0);
    QTest::keyClick(other.selectedUsersAndGroups(), Qt::Key_Delete);
    EXPECT_TRUE(other.allSelectedUsersAndGroups().empty());
    EXPECT_EQ(tableNames(*other.usersAndGroups()), QStringList({ "Staff", "Bo Ek (Analyst)", "Zoe Berg (Coach)" }));

    // A change of organisation drops the choice.
    other.usersAndGroups()->setCurrentCell(0, 1);
    other.selectedUserOrGroup();
    // Entry 0 is Judo, while the stored default had selected Rowing. Both have the same users and
    // groups, so the choice is dropped because of the change itself and not because an id is
    // missing.
    other.organisationsPopUp()->setCurrentIndex(0);
    other.organisationChange();
    EXPECT_TRUE(other.allSelectedUsersAndGroups().empty());
}

// The margin of four is added to names wider than 79: 100 gives 104, but 79 stays 79, where a
// plain maximum of 79 and width plus four would give 83.
TEST_F(HeskUploadVideoFormTest, recipientItemsAreAtLeast79WideAndFourMoreThanALongerName)
{
    EXPECT_EQ(HeskUserGroupViewItem::sizeForFittingWidth(60), QSize(79, 45));
    EXPECT_EQ(HeskUserGroupViewItem::sizeForFittingWidth(79), QSize(79, 45));
    EXPECT_EQ(HeskUserGroupViewItem::sizeForFittingWidth(100), QSize(104, 45));
    // The form is not configured and has no recipients, so index 0 is already past the end and
    // gets the smallest size.
    EXPECT_EQ(form.recipientItemSize(0), QSize(79, 45)) << "outside the list";
}

TEST_F(HeskUploadVideoFormTest, aPersonWithoutAnOrganisationForUploadsIsWarnedAndGetsNoForm)
{
    logIn(QJsonArray { formOrganisation("organisations/12", "Rowing", false) });
    // In place before present(), so that the warning is recorded and answered without a user.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    HeskUploadVideoWindowController window;
    window.present(video(), "Match", {});
    EXPECT_EQ(
        alerts.texts, QStringList({ "You have no available exchange organisations in Hestavel to upload videos to!" }));
    // Gives a window that is shown late the chance to appear before the check that it stays
    // hidden.
    spinEventLoop(50);
    EXPECT_FALSE(window.window()->isVisible());
}

} // namespace
