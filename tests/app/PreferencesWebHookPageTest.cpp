/*
 * Works the web-hook page of a real preferences window and checks its two tables, its port field
 * and its device name against the database, the settings and a running web hook. Each test starts
 * from a settings file and a database of its own in a temporary folder; reopening the database
 * shows what reached the file. The last test also connects a peer over the network, so that a new
 * name is followed to the other end.
 */
#include "app/ui/PreferencesWindowController.h"
#include "platform/DocumentController.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebHook.h"
#include "webserver/WebServer.h"
#include "webserver/ui/PreferencesWebHookViewController.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using HookKeys = PreferenceIdentifier::WebHook;
using MacItem = WebHookWhiteBlackListItem;

// The setting names are plain character arrays and have to become a QString for the settings
// calls.
QString hookKey(const char* name)
{
    return QString::fromLatin1(name);
}

// The web-hook page of a real preferences window over its own settings file and database file in a temporary
// home; alerts fail the test.
struct PreferencesWebHookPage : ::testing::Test {
    // First among the members, so that the folder is still there when the settings and the
    // database kept in it are destroyed.
    QTemporaryDir home;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(home.filePath("defaults.plist"));
    std::shared_ptr<CoreDataController> database;
    std::unique_ptr<PreferencesWindowController> controller;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { ADD_FAILURE() << alert.text().toStdString(); });
        openDatabase();
    }
    void TearDown() override
    {
        // The page uses the database and the settings, so its window has to go before either is
        // taken away.
        controller.reset();
        CoreDataController::setShared(nullptr);
        database.reset();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }
    void openDatabase()
    {
        database = std::make_shared<CoreDataController>(home.filePath("Documents"), 0);
        // Ends the step before a database that failed to load becomes the shared one.
        ASSERT_TRUE(database->isStoreLoaded());
        CoreDataController::setShared(database);
    }
    // Closes the database and loads it again from the same path, so later reads show what was
    // written to the file.
    void reopenDatabase()
    {
        CoreDataController::setShared(nullptr);
        database.reset();
        openDatabase();
    }
    PreferencesWebHookViewController& open()
    {
        controller = std::make_unique<PreferencesWindowController>();
        controller->showPane(PreferencesWindowController::webHookPane);
        controller->showWindow();
        EXPECT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
        auto* pane = qobject_cast<PreferencesWebHookViewController*>(
            controller->pane(PreferencesWindowController::webHookPane));
        EXPECT_NE(pane, nullptr);
        // The window can be visible before the page in it is; keys and clicks need the page
        // itself.
        EXPECT_TRUE(waitUntil([&] { return pane->isVisible(); }));
        return *pane;
    }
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
        // No value from the database is treated as an empty list.
        for (const MacItem& item : WebHookWhiteBlackList::items(white).value_or(std::vector<MacItem> {}))
            stored << item.displayName;
        return stored;
    }
    // Selects whole rows without a mouse click, so it leaves open which table Delete works on.
    static void select(QTableWidget* table, std::initializer_list<int> rows)
    {
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void click(QTableWidget* table, int row)
    {
        // Aimed at the middle of the name cell, on the viewport, where item views receive the
        // mouse.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
    }
};

} // namespace

TEST_F(PreferencesWebHookPage, BothListsShowAndDeleteRemovesTheSelectedEntriesOfTheTableClickedLast)
{
    for (const char* name : { "A", "B", "C" })
        ASSERT_TRUE(WebHookWhiteBlackList::add({ 0, QString::fromLatin1(name), QStringLiteral("id-") + name, true }));
    // The ID decides, not the name: "A again" has the ID of A, so the call returns false and the
    // list keeps the first entry, as the names below show.
    ASSERT_FALSE(WebHookWhiteBlackList::add({ 0, QStringLiteral("A again"), QStringLiteral("id-A"), true }))
        << "always twice keeps one entry";
    for (const char* name : { "X", "Y", "Z" })
        ASSERT_TRUE(WebHookWhiteBlackList::add({ 0, QString::fromLatin1(name), QStringLiteral("id-") + name, false }));
    PreferencesWebHookViewController& pane = open();
    QTableWidget* white = pane.tableViewWhite();
    QTableWidget* black = pane.tableViewBlack();
    EXPECT_EQ(names(white), QStringList({ "A", "B", "C" }));
    EXPECT_EQ(names(black), QStringList({ "X", "Y", "Z" }));

    // Selecting a row and giving the table the focus is not enough for Delete; the table has to be
    // clicked first.
    select(black, { 0 });
    black->setFocus();
    QTest::keyClick(black, Qt::Key_Delete);
    EXPECT_EQ(storedNames(false), QStringList({ "X", "Y", "Z" })) << "no table clicked yet";

    click(black, 0);
    // X and Z are selected. Removing row 0 moves Z up to row 1, and still both must go and Y stay.
    select(black, { 0, 2 });
    QTest::keyClick(black, Qt::Key_Delete);
    EXPECT_EQ(names(black), QStringList({ "Y" }));
    EXPECT_EQ(storedNames(true), QStringList({ "A", "B", "C" }));
    // Clicking here takes Delete away from the other table, where Y then survives the key press.
    click(white, 1);
    select(white, { 1 });
    QTest::keyClick(white, Qt::Key_Backspace);
    EXPECT_EQ(names(white), QStringList({ "A", "C" }));

    reopenDatabase();
    EXPECT_EQ(storedNames(true), QStringList({ "A", "C" }));
    EXPECT_EQ(storedNames(false), QStringList({ "Y" }));
}

TEST_F(PreferencesWebHookPage, TheManualPortFollowsTheCheckBoxAndStaysAPort)
{
    PreferencesWebHookViewController& pane = open();
    EXPECT_TRUE(pane.autoChoosePort()->isChecked());
    EXPECT_FALSE(pane.manualPort()->isEnabled());
    EXPECT_EQ(pane.manualPort()->value(), 32540);
    pane.autoChoosePort()->click();
    EXPECT_FALSE(Preferences::getBool(hookKey(HookKeys::WebHookAutoChoosePort), true));
    EXPECT_TRUE(pane.manualPort()->isEnabled());
    // The cases build on each other. "70000" stops at 7000 because the fifth digit would pass
    // 65535, and "0" is refused, which leaves the 7000 of the case before.
    for (const auto& [typed, stored] : { std::pair { "40000", 40000 }, std::pair { "70000", 7000 },
             std::pair { "0", 7000 }, std::pair { "65535", 65535 } }) {
        SCOPED_TRACE(typed);
        pane.manualPort()->setFocus();
        pane.manualPort()->selectAll();
        QTest::keyClicks(pane.manualPort(), QString::fromLatin1(typed));
        QTest::keyClick(pane.manualPort(), Qt::Key_Return);
        // The fallback of 0 is no expected value, so a setting that was never stored fails as
        // well.
        EXPECT_EQ(Preferences::getInt(hookKey(HookKeys::WebHookManualPort), 0), stored);
    }
}

TEST_F(PreferencesWebHookPage, ANewDeviceNameReachesTheConnectedMacsOfARunningWebHook)
{
    // Done before the hook and the peer exchange any records.
    registerRemoteRecordClasses();
    WebServer web { StreamStores::create() };
    QTemporaryDir packages;
    auto project = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*project, packages.filePath(QStringLiteral("Final.Qorlproject"))));
    DocumentController::shared().addDocument(project);
    const auto hook = WebHook::start(QStringLiteral("Final"), project.get(), &web);
    project->remoteDispatch()->setWebHook(hook);
    // Lists the peer's ID with the loopback address it connects from, before it connects, so it is
    // let in without a question; an alert would fail the test.
    ASSERT_TRUE(WebHookWhiteBlackList::add(
        { 0, QStringLiteral("Mac B"), QStringLiteral("mac-b"), true, { QStringLiteral("127.0.0.1") } }));
    remoteserverpeer::TestPeer peer(*hook->port());
    peer.authenticate(QStringLiteral("Mac B"), QStringLiteral("mac-b"));
    // The peer has to be connected before the name changes, since the test is about Macs that
    // already are.
    ASSERT_TRUE(peer.waitFor(RemoteConnectionAction::authenticate));

    PreferencesWebHookViewController& pane = open();
    EXPECT_EQ(pane.deviceName()->text(), QStringLiteral("Quorlane"));
    pane.deviceName()->setFocus();
    pane.deviceName()->selectAll();
    QTest::keyClicks(pane.deviceName(), QStringLiteral("Bench Mac"));
    QTest::keyClick(pane.deviceName(), Qt::Key_Return);
    EXPECT_EQ(Preferences::getString(hookKey(HookKeys::WebHookDeviceName), QString()), QStringLiteral("Bench Mac"));
    ASSERT_TRUE(peer.waitFor(RemoteConnectionAction::project));
    // This is the first project record the peer got, and it already carries the new name.
    EXPECT_EQ(peer.first(RemoteConnectionAction::project)->value("hostName"), QVariant("Bench Mac"));
    EXPECT_EQ(hook->serviceName(), QStringLiteral("Bench Mac|Final"));

    // The hook is stopped while its project still exists, then detached, and the project is taken
    // off the shared list of documents so that it does not stay there for other tests.
    hook->stop();
    project->remoteDispatch()->setWebHook(nullptr);
    DocumentController::shared().removeDocument(project.get());
}
