/*
 * Renders two documentation pictures from live widgets: the project browser and the linked account
 * pane of the preferences. A fake service and a hand-built login reply put the shared HeskApi into
 * a logged-in state, so the windows have an account and projects to show. Each window is shown,
 * given time in the event loop, then grabbed and saved as a PNG in the folder the environment
 * names. The login and the two preferences have to be in place before the windows open.
 */
#include "app/ui/PreferencesWindowController.h"
#include "cloud/ui/HeskDownloadProjectViewController.h"
#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "tests/cloud/HeskUploadTestSupport.h"

#include <QDir>
#include <QTableWidget>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// Times are in milliseconds, offset from a fixed base by a number of days. The change falls one
// hour after creation for each day of offset: day 3 gives createdOn 1760259200000 and changedOn
// 1760270000000, three hours later.
QJsonObject screenshotProject(const char* id, const char* name, const char* first, const char* last, double day)
{
    return QJsonObject { { "_id", id }, { "name", name },
        { "owner", QJsonObject { { "firstName", first }, { "lastName", last } } },
        { "log", QJsonObject { { "createdOn", 1.76e12 + day * 86.4e6 }, { "changedOn", 1.76e12 + day * 90e6 } } } };
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_cloud
//   --gtest_also_run_disabled_tests --gtest_filter='HeskDownloadScreenshots.DISABLED_*'
class HeskDownloadScreenshots : public HeskUploadTest { };

} // namespace

TEST_F(HeskDownloadScreenshots, DISABLED_TheProjectBrowserAndTheLinkedAccountPane)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An unset variable reads as an empty string, so the test stops here before it has changed any
    // shared state.
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    // The pane's login check is a validation the service confirms.
    FakeHeskService service([](const Request&) {
        return Response { 200, "application/json",
            heskJson({ { "validateOnly", true }, { "token", "secret-token" } }) };
    });
    route(service);
    QJsonObject person = heskPerson();
    person["organisations"] = QJsonArray {
        QJsonObject { { "_id", "organisations/12" }, { "name", "FC Harbour" }, { "analyser", true },
            { "download", true },
            { "projects",
                QJsonArray { screenshotProject("projects/1", "Derby 2-1", "Zoe", "Berg", 3),
                    screenshotProject("projects/2", "Cup final", "Bo", "Ek", 10),
                    screenshotProject("projects/3", "Set pieces review", "Mia", "Sund", 17),
                    screenshotProject("projects/4", "Pre-season friendly", "Zoe", "Berg", 24) } } },
        QJsonObject {
            { "_id", "organisations/14" }, { "name", "Harbour Academy" }, { "analyser", true }, { "download", true } },
    };
    HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" }, { "object", person } });
    // The number matches "organisations/12" above, the organisation that carries the four
    // projects.
    Preferences::set(QStringLiteral("HeskDefaultOrganisationId"), 12);
    Preferences::set(QStringLiteral("HeskDownloadLocation"), QDir::homePath() + QStringLiteral("/Downloads"));
    HeskWindows::install(std::make_unique<SkinnedHeskWindows>());
    // The cast is unchecked and holds because the line above installed exactly this type.
    auto* windows = static_cast<SkinnedHeskWindows*>(HeskWindows::shared());

    windows->showDownloadProjectWindow();
    ASSERT_TRUE(waitUntil([&] {
        return windows->downloadProjectWindowController()
            && windows->downloadProjectWindowController()->window()->isVisible();
    }));
    HeskDownloadProjectWindowController* browser = windows->downloadProjectWindowController();
    QTableWidget* table = browser->downloadViewController()->projects();
    // QTableWidget::item returns null where a cell has no item, so the table must have its rows by
    // the time the window is visible.
    table->item(0, 0)->setCheckState(Qt::Checked);
    table->item(1, 0)->setCheckState(Qt::Checked);
    table->resizeColumnToContents(0);
    spinEventLoop(300);
    EXPECT_TRUE(browser->window()->grab().save(QDir(folder).filePath(QStringLiteral("cloud-download-window.png"))));
    browser->closeWindow();

    {
        // The inner scope destroys the preferences controller before the windows are uninstalled
        // below.
        PreferencesWindowController preferences;
        preferences.showPane(PreferencesWindowController::heskPane);
        preferences.showWindow();
        ASSERT_TRUE(waitUntil([&] { return preferences.window()->isVisible(); }));
        spinEventLoop(500);
        EXPECT_TRUE(
            preferences.window()->grab().save(QDir(folder).filePath(QStringLiteral("preferences-cloud-account.png"))));
    }
    HeskWindows::install(nullptr);
    Preferences::remove(QStringLiteral("HeskDefaultOrganisationId"));
    Preferences::remove(QStringLiteral("HeskDownloadLocation"));
}
