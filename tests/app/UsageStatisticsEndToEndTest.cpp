// Usage statistics as a user switches them on: the General pane's check box, a run with a counted menu command and
// a quit leave a session file, and the next launch sends it.
#include "app/AppDelegate.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/PreferencesGeneralViewController.h"
#include "app/ui/PreferencesWindowController.h"
#include "platform/UserDefaults.h"
#include "services/AnalyticsManager.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/ReportServer.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The analytics folder and everything in it, as a fresh start of each test.
void removeAnalyticsFolder()
{
    // An empty path is skipped as well as a missing one: QDir takes an empty string for the
    // current directory, and removeRecursively() would then delete that.
    if (const auto folder = AnalyticsManager::analyticsFolderURL(); folder && !folder->isEmpty())
        QDir(*folder).removeRecursively();
}

struct UsageStatistics : ::testing::Test {
    QTemporaryDir temporary;
    // Declared after the temporary folder because members are built in order of declaration: the
    // path comes from it, and the folder is removed last.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        // An upload still running from an earlier test could be working on the files, so it ends
        // before the folder is removed.
        AnalyticsManager::waitForBackgroundUpload();
        removeAnalyticsFolder();
        // The manager is shared by the whole process; counts left from an earlier test would add
        // to the one click expected here.
        AnalyticsManager::shared().analyticsDictionary().clear();
    }
    void TearDown() override
    {
        AnalyticsManager::waitForBackgroundUpload();
        removeAnalyticsFolder();
        UserDefaults::setStandardForTesting(nullptr);
    }
};

} // namespace

TEST_F(UsageStatistics, ARunAndAQuitLeaveASessionThatTheNextLaunchSends)
{
    ReportServer server;
    {
        // The inner block ends the first delegate's life before the next one is made, as a quit
        // and a new launch would.
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        delegate.showPreferencesWindow();
        auto* general = qobject_cast<PreferencesGeneralViewController*>(
            delegate.preferencesWindowController()->pane(PreferencesWindowController::generalPane));
        ASSERT_NE(general, nullptr);
        EXPECT_FALSE(general->sendUsageStatistics()->isChecked()) << "off until the user switches it on";
        EXPECT_TRUE(general->sendCrashReports()->isChecked());
        QTest::mouseClick(general->sendUsageStatistics(), Qt::LeftButton);
        EXPECT_TRUE(AnalyticsManager::isSendingAllowed());
        // The support address the reports and sample packages name is the pane's too.
        general->supportAddress()->setFocus();
        QTest::keyClicks(general->supportAddress(), "help@example.com");
        QTest::keyClick(general->supportAddress(), Qt::Key_Return);
        // Read back from the preferences and not from the field, which shows that Return stored
        // the text.
        EXPECT_EQ(Preferences::getString(
                      QString::fromLatin1(PreferenceIdentifier::General::sportDetectionSupportAddress), {}),
            "help@example.com");

        QMenuBar bar;
        QMenu* help = ApplicationMenus::addHelpMenu(&bar);
        QAction* manual = help->findChild<QAction*>("Quorlane");
        ASSERT_NE(manual, nullptr);
        manual->trigger();
        if (HelpWindowController* window = HelpWindowController::openWindow(HelpType::Quorlane))
            window->window()->close();
        delegate.applicationWillTerminate();
    }
    const QStringList files = AnalyticsManager::sessionFileURLs();
    ASSERT_EQ(files.size(), 1);

    // The endpoint is set after the first run has ended, so what this server receives comes from
    // the second launch.
    Preferences::set(QString::fromLatin1(AnalyticsManager::endpointKey), server.url("/sessions"));
    // Emptied in memory, so the click count that arrives must have come from the session file.
    AnalyticsManager::shared().analyticsDictionary().clear();
    AppDelegate next;
    next.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    // The request reaches the server before the upload has dealt with the answer. The sent file is
    // expected to be gone at the end, so the upload has to finish first.
    AnalyticsManager::waitForBackgroundUpload();
    const QJsonArray sessions = server.requests[0].json()["sessions"].toArray();
    ASSERT_EQ(sessions.size(), 1);
    const QJsonObject session = sessions[0].toObject();
    EXPECT_EQ(session["buttonClicked_menu_help"].toObject()["count"], 1);
    EXPECT_TRUE(session["sessionInfo"].toObject().contains("endDate"));
    EXPECT_EQ(session["appInfo"].toObject()["type"], "appInfo");
    EXPECT_FALSE(QFile::exists(files[0]));
}
