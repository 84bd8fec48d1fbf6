/*
 * Works the remote pane of a real preferences window and compares its tables and fields with the
 * database, the settings and running servers. The fixture gives each test a settings file and a
 * database of its own; entries are put in before the pane opens, changes go through the widgets,
 * and reopening the database shows what really reached the file. The last test needs no window and
 * checks the order of the playlists listed for remote devices.
 */
#include "app/ui/PreferencesWindowController.h"
#include "platform/DocumentController.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "webserver/ui/PreferencesQorlRemoteViewController.h"
#include "webserver/ui/RemoteServerPlaylists.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Keys = PreferenceIdentifier::QorlRemote;
using Item = RemoteServerWhiteBlackListItem;

// The setting names are plain character arrays, while the calls below pass a QString.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The remote pane of a real preferences window over its own settings file and a database file in a temporary
// home; alerts fail the test.
struct PreferencesQorlRemotePane : ::testing::Test {
    // Both the settings file and the database lie in here, so it is declared first and destroyed
    // last.
    QTemporaryDir home;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(home.filePath("defaults.plist"));
    std::shared_ptr<CoreDataController> database;
    std::unique_ptr<PreferencesWindowController> controller;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The test's store becomes the standard one before the defaults are registered and before
        // a window can read a setting.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { ADD_FAILURE() << alert.text().toStdString(); });
        openDatabase();
    }
    void TearDown() override
    {
        // The window goes first, because its pane works on the database and the settings. The
        // shared database is then cleared before the fixture lets go of its own reference, so
        // nobody finds it there while it closes.
        controller.reset();
        CoreDataController::setShared(nullptr);
        database.reset();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    void openDatabase()
    {
        database = std::make_shared<CoreDataController>(home.filePath("Documents"), 0);
        // Stops before a database that did not load is made the shared one.
        ASSERT_TRUE(database->isStoreLoaded());
        CoreDataController::setShared(database);
    }
    // Closes the database (an orderly close commits) and opens the file again.
    void reopenDatabase()
    {
        // The path is the same as before, so openDatabase reads what the closed database left in
        // the file and not what was held in memory. An open pane stays as it is and keeps showing
        // its old rows.
        CoreDataController::setShared(nullptr);
        database.reset();
        openDatabase();
    }
    // The last argument picks the list: true for the devices let in, false for those turned away.
    void add(const char* name, const char* deviceID, RemoteConnectionSecurity security, bool white)
    {
        ASSERT_TRUE(RemoteServerWhiteBlackList::add(QString::fromUtf8(name), QString::fromUtf8(deviceID), security, white));
    }
    PreferencesQorlRemoteViewController& open()
    {
        // A second call replaces the window, and a reference returned by the first must not be
        // used after that.
        controller = std::make_unique<PreferencesWindowController>();
        controller->showPane(PreferencesWindowController::qorlRemotePane);
        controller->showWindow();
        // Failures here are only recorded, since a function that returns a reference cannot use
        // ASSERT.
        EXPECT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
        auto* pane = qobject_cast<PreferencesQorlRemoteViewController*>(
            controller->pane(PreferencesWindowController::qorlRemotePane));
        EXPECT_NE(pane, nullptr);
        EXPECT_TRUE(waitUntil([&] { return pane->isVisible(); }));
        return *pane;
    }
    // The names as the table shows them, top to bottom; column 0 holds the name in both tables.
    static QStringList names(const QTableWidget* table)
    {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, 0)->text();
        return shown;
    }
    static QStringList storedNames(bool white)
    {
        QStringList stored;
        // A result without a value counts as an empty list.
        for (const Item& item : RemoteServerWhiteBlackList::items(white).value_or(std::vector<Item> {}))
            stored << item.displayName;
        return stored;
    }
    // Goes through the selection model, so rows that are not next to each other can be selected
    // together. It is no mouse click and does not make the table the one Delete works on.
    static void select(QTableWidget* table, std::initializer_list<int> rows)
    {
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void click(QTableWidget* table, int row)
    {
        // Item views take mouse events on their viewport, and the item's rectangle is in its
        // coordinates. A click can change the selection, so tests click first and select
        // afterwards.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
    }
};

} // namespace

TEST_F(PreferencesQorlRemotePane, BothListsAreShownWithTheRightsTheServerApplies)
{
    add("iPad Coach", "pad-1", RemoteConnectionSecurity::highlight, true);
    add("Phone Bench", "phone-2", RemoteConnectionSecurity::viewAndHighlight, true);
    add("Stranger", "pad-9", RemoteConnectionSecurity::viewAndHighlight, false);
    // A rights text no level has (a damaged or newer entry) gives view only at the server: the pane says so.
    Item odd { 0, QStringLiteral("Old Watch"), QStringLiteral("watch-3"), QStringLiteral("Everything"), true };
    // Inserted straight into the database because add() takes a level and so cannot write a text
    // such as "Everything".
    ASSERT_TRUE(database->insert(odd));

    PreferencesQorlRemoteViewController& pane = open();
    // The rows stand in the order they were added; by name, "Old Watch" would come before "Phone
    // Bench".
    EXPECT_EQ(names(pane.tableViewWhite()), QStringList({ "iPad Coach", "Phone Bench", "Old Watch" }));
    EXPECT_EQ(names(pane.tableViewBlack()), QStringList({ "Stranger" }));
    // Devices turned away have no rights to choose, so their table has the name column alone.
    EXPECT_EQ(pane.tableViewBlack()->columnCount(), 1);
    ASSERT_NE(pane.rightsPopUp(0), nullptr);
    EXPECT_EQ(pane.rightsPopUp(0)->currentText(), "Highlight only");
    EXPECT_EQ(pane.rightsPopUp(1)->currentText(), "View & Highlight");
    // The unknown text is shown as the lowest right, not as an empty pop-up.
    EXPECT_EQ(pane.rightsPopUp(2)->currentText(), "View only");
    EXPECT_EQ(pane.rightsPopUp(0)->count(), 5);
    EXPECT_EQ(pane.deviceName()->text(), "Quorlane");

    // A device answered while the pane is away is listed when it appears again.
    controller->showPane(PreferencesWindowController::generalPane);
    // Goes to the database while another pane is in front, so the row can only come from the pane
    // reading the list again when it is shown.
    add("Late Tablet", "pad-4", RemoteConnectionSecurity::view, false);
    controller->showPane(PreferencesWindowController::qorlRemotePane);
    ASSERT_TRUE(waitUntil([&] { return pane.tableViewBlack()->rowCount() == 2; }));
    EXPECT_EQ(names(pane.tableViewBlack()), QStringList({ "Stranger", "Late Tablet" }));
}

TEST_F(PreferencesQorlRemotePane, ARightsChangeIsStoredInTheFile)
{
    add("iPad Coach", "pad-1", RemoteConnectionSecurity::viewAndHighlight, true);
    add("Phone Bench", "phone-2", RemoteConnectionSecurity::viewAndHighlight, true);
    PreferencesQorlRemoteViewController& pane = open();
    QComboBox* popUp = pane.rightsPopUp(1);
    ASSERT_NE(popUp, nullptr);
    // Counted after the entries were added, so only saves made from here on matter.
    const int saves = database->saveCount();
    popUp->setCurrentText(QStringLiteral("Highlight only (no capture control)"));
    // Setting the text moves the pop-up without this signal, which Qt keeps for a user's choice.
    emit popUp->activated(popUp->currentIndex());
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() > saves; }));

    // Choosing the rights it has already asks for no save.
    popUp->setCurrentText(QStringLiteral("Highlight only (no capture control)"));
    emit popUp->activated(popUp->currentIndex());
    // A save that should not happen cannot be waited for, so a late one gets 50 ms to show up
    // before the count is compared.
    spinEventLoop(50);
    EXPECT_EQ(database->saveCount(), saves + 1);

    reopenDatabase();
    const auto changed = RemoteServerWhiteBlackList::item(true, QStringLiteral("phone-2"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->securityRaw, "Highlight only (no capture control)");
    // The other entry keeps its rights, so the change went to the row of the pop-up and to no
    // other.
    EXPECT_EQ(RemoteServerWhiteBlackList::item(true, QStringLiteral("pad-1"))->securityRaw, "View & Highlight");

    // An entry deleted meanwhile (by another window) is not written back.
    const auto untouched = RemoteServerWhiteBlackList::item(true, QStringLiteral("pad-1"));
    // Removed behind the pane's back: its first row still shows this device when the next lines
    // change the rights there.
    ASSERT_TRUE(RemoteServerWhiteBlackList::remove(*untouched));
    QComboBox* first = pane.rightsPopUp(0);
    first->setCurrentText(QStringLiteral("View only"));
    emit first->activated(first->currentIndex());
    // Looked up by device ID; storing the rights must not bring the entry back.
    EXPECT_FALSE(RemoteServerWhiteBlackList::item(true, QStringLiteral("pad-1")));
}

TEST_F(PreferencesQorlRemotePane, DeleteRemovesTheSelectedEntriesOfTheTableClickedLast)
{
    for (const char* name : { "A", "B", "C", "D" })
        add(name, (QByteArray("id-") + name).constData(), RemoteConnectionSecurity::view, true);
    add("X", "id-x", RemoteConnectionSecurity::view, false);
    add("Y", "id-y", RemoteConnectionSecurity::view, false);
    PreferencesQorlRemoteViewController& pane = open();
    QTableWidget* white = pane.tableViewWhite();
    QTableWidget* black = pane.tableViewBlack();

    // Before either table was clicked, Delete removes nothing.
    select(white, { 0 });
    // Focus and a selection are both there, yet only a click says which table is meant.
    white->setFocus();
    QTest::keyClick(white, Qt::Key_Delete);
    EXPECT_EQ(storedNames(true), QStringList({ "A", "B", "C", "D" }));

    click(white, 0);
    // The click left row 0 selected; this sets the selection to A and C.
    select(white, { 0, 2 });
    QTest::keyClick(white, Qt::Key_Delete);
    // Rows move up as others go: taking out row 0 and then row 2 of what is left would remove A
    // and D. B and D remaining shows that the rows selected at the key press are the ones removed.
    EXPECT_EQ(names(white), QStringList({ "B", "D" }));
    EXPECT_EQ(storedNames(true), QStringList({ "B", "D" }));
    EXPECT_EQ(storedNames(false), QStringList({ "X", "Y" }));
    // The rights pop-ups follow their rows.
    ASSERT_NE(pane.rightsPopUp(1), nullptr);
    EXPECT_EQ(white->rowCount(), 2);

    // This click moves Delete over to the other table, and Backspace works as Delete does.
    click(black, 1);
    select(black, { 1 });
    QTest::keyClick(black, Qt::Key_Backspace);
    EXPECT_EQ(names(black), QStringList({ "X" }));
    EXPECT_EQ(storedNames(false), QStringList({ "X" }));
    EXPECT_EQ(storedNames(true), QStringList({ "B", "D" }));

    // A selected entry already gone from the database is skipped, the others go.
    ASSERT_TRUE(RemoteServerWhiteBlackList::remove(*RemoteServerWhiteBlackList::item(true, QStringLiteral("id-B"))));
    // B is still on show in row 0, as the pane does not know of the removal, so it can be clicked
    // and selected.
    click(white, 0);
    select(white, { 0, 1 });
    QTest::keyClick(white, Qt::Key_Delete);
    // The row of the missing entry leaves the table too, and D is still deleted after it.
    EXPECT_EQ(white->rowCount(), 0);
    EXPECT_TRUE(storedNames(true).isEmpty());

    reopenDatabase();
    EXPECT_TRUE(storedNames(true).isEmpty());
    EXPECT_EQ(storedNames(false), QStringList({ "X" }));
}

TEST_F(PreferencesQorlRemotePane, PortFieldsFollowTheCheckBoxAndKeepPortsInRange)
{
    PreferencesQorlRemoteViewController& pane = open();
    // Nothing stored: the registered defaults.
    EXPECT_TRUE(pane.autoChoosePort()->isChecked());
    EXPECT_FALSE(pane.manualPort()->isEnabled());
    EXPECT_FALSE(pane.manualVideoPort()->isEnabled());
    EXPECT_EQ(pane.manualPort()->value(), 43650);
    EXPECT_EQ(pane.manualVideoPort()->value(), 4365);

    pane.autoChoosePort()->click();
    // The fallback is the opposite of what is expected, so the check passes only if false was
    // really stored.
    EXPECT_FALSE(Preferences::getBool(key(Keys::QorlRemoteAutoChoosePort), true));
    EXPECT_TRUE(pane.manualPort()->isEnabled());
    EXPECT_TRUE(pane.manualVideoPort()->isEnabled());

    struct Case {
        QSpinBox* field;
        const char* setting;
        const char* typed;
        qlonglong stored;
    };
    // The order matters, because a refused entry leaves the port of an earlier row: "0" expects
    // the 8080 stored two rows before. For "70000" the first four digits give 7000, and the fifth
    // would make a number above 65535.
    const Case cases[] = {
        { pane.manualPort(), Keys::QorlRemoteManualPort, "50000", 50000 },
        { pane.manualVideoPort(), Keys::QorlRemoteManualVideoPort, "8080", 8080 },
        { pane.manualPort(), Keys::QorlRemoteManualPort, "70000", 7000 }, // the digit past 65535 is refused
        { pane.manualVideoPort(), Keys::QorlRemoteManualVideoPort, "0", 8080 }, // below 1: refused
        { pane.manualPort(), Keys::QorlRemoteManualPort, "1", 1 },
        { pane.manualVideoPort(), Keys::QorlRemoteManualVideoPort, "65535", 65535 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus();
        // Without this the digits would be added to the port already in the field.
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(Preferences::getInt(key(c.setting), 0), c.stored);
    }

    // A port stored out of range by hand shows, and is kept, as the default; a reset turns the fields off again.
    Preferences::set(key(Keys::QorlRemoteManualPort), qlonglong(123456));
    // The pane was not opened again, so the field follows a setting changed elsewhere.
    EXPECT_EQ(pane.manualPort()->value(), 43650);
    Preferences::resetToDefaults();
    EXPECT_TRUE(pane.autoChoosePort()->isChecked());
    EXPECT_FALSE(pane.manualPort()->isEnabled());
}

TEST_F(PreferencesQorlRemotePane, ANewDeviceNameRenamesEveryOpenProjectsServer)
{
    // Declared before the servers that run on it, so it is destroyed after them.
    WebServer web { StreamStores::create() };
    QTemporaryDir packages;
    std::vector<std::shared_ptr<ProjectDocument>> projects;
    std::vector<std::shared_ptr<RemoteServer>> servers;
    for (const char* name : { "Final", "Semi" }) {
        auto project = std::make_shared<ProjectDocument>();
        // A false result means that the project was saved.
        ASSERT_FALSE(projecttest::saveAs(*project, packages.filePath(QString::fromLatin1(name) + ".Qorlproject")));
        DocumentController::shared().addDocument(project);
        auto server = RemoteServer::start(QString::fromLatin1(name), project.get(), &web);
        ASSERT_TRUE(server);
        // The server must hang on its project's dispatch as well as exist, as it does for an open
        // project.
        project->remoteDispatch()->setRemoteServer(server);
        projects.push_back(project);
        servers.push_back(server);
    }
    PreferencesQorlRemoteViewController& pane = open();
    pane.deviceName()->setFocus();
    pane.deviceName()->selectAll();
    QTest::keyClicks(pane.deviceName(), QStringLiteral("Bench laptop"));
    QTest::keyClick(pane.deviceName(), Qt::Key_Return);

    EXPECT_EQ(Preferences::getString(key(Keys::QorlRemoteDeviceName), QString()), "Bench laptop");
    // A service is named by the device name, a bar and the project's name, so one new device name
    // gives each server a different service name.
    EXPECT_EQ(servers[0]->serviceName(), "Bench laptop|Final");
    EXPECT_EQ(servers[1]->serviceName(), "Bench laptop|Semi");

    for (size_t index = 0; index < projects.size(); ++index) {
        // Each server is stopped while its project is still there, then detached, and only then is
        // the project closed.
        servers[index]->stop();
        projects[index]->remoteDispatch()->setRemoteServer(nullptr);
        projects[index]->close();
    }
    // Lets events queued by the closing run before the projects and the web server go out of
    // scope.
    spinEventLoop(20);
}

TEST(RemoteServerPlaylists, AreInTheStandardNameOrder)
{
    // No project gives an empty list.
    EXPECT_TRUE(remoteServerPlaylists(nullptr).empty());
    QTemporaryDir folder;
    ProjectDocument project;
    ASSERT_FALSE(projecttest::saveAs(project, folder.filePath("Match.Qorlproject")));
    for (const char* name : { "Game 10", "game 2", "Alpha" })
        ASSERT_TRUE(project.createPlaylist(QString::fromLatin1(name)));
    QStringList order;
    for (const auto& playlist : remoteServerPlaylists(&project))
        order << playlist->name();
    // Case does not count and digits compare as numbers: 2 comes before 10. A plain comparison of
    // characters would put "Game 10" ahead of "game 2", by its capital letter and by its 1.
    EXPECT_EQ(order, QStringList({ "Alpha", "game 2", "Game 10" }));
    project.close();
}
