/*
 * Fills the upload forms and the export queue with fixed sample data and saves what the windows
 * show as PNG files in the folder named by an environment variable. A test logs in with a handmade
 * reply, presents a window, drives its widgets by index, lets the event loop run and then grabs
 * the window. The first test goes on to run two rows against a local service that holds back an
 * answer, so the queue is caught with one finished and one running upload.
 */
#include "cloud/ui/HeskUploadProjectViewController.h"
#include "cloud/ui/HeskUploadProjectWindowController.h"
#include "cloud/ui/HeskUploadVideoViewController.h"
#include "cloud/ui/HeskUploadVideoWindowController.h"
#include "export/ui/ExportWindowController.h"
#include "media/PlayerItem.h"
#include "tests/cloud/HeskUploadTestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// The exchange flag is needed: a person with no exchange organisation gets a warning instead of
// the video form. Folders and recipients are picked by position in the test, so adding, removing
// or renaming an entry here can change what the picture shows as chosen.
QJsonObject screenshotPerson()
{
    // The mail name is the first name in lower case, so "Zoe" becomes "zoe" before the at sign.
    const auto user = [](const char* id, const char* first, const char* last, const char* title) {
        return QJsonObject { { "_id", id }, { "firstName", first }, { "lastName", last },
            { "email", QStringLiteral("%1@example.test").arg(QString::fromLatin1(first).toLower()) },
            { "title", title } };
    };
    return QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
        { "email", "ada@example.test" },
        { "organisations",
            QJsonArray { QJsonObject { { "_id", "organisations/12" }, { "name", "FC Harbour" }, { "exchange", true },
                { "folders",
                    QJsonArray { QJsonObject { { "_id", "filesFolders/4" }, { "name", "First team" } },
                        QJsonObject { { "_id", "filesFolders/5" }, { "name", "Academy" } } } },
                { "groups",
                    QJsonArray {
                        QJsonObject { { "_id", "groups/2" }, { "name", "Coaching staff" }, { "type", "share" } },
                        QJsonObject { { "_id", "groups/3" }, { "name", "Defenders" }, { "type", "share" } } } },
                { "users",
                    QJsonArray { user("users/7", "Zoe", "Berg", "Head coach"), user("users/8", "Bo", "Ek", "Analyst"),
                        user("users/9", "Mia", "Sund", "Goalkeeper coach") } } } } } };
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_cloud
//   --gtest_also_run_disabled_tests --gtest_filter='HeskUploadScreenshots.DISABLED_*'
class HeskUploadScreenshots : public HeskUploadTest { };

TEST_F(HeskUploadScreenshots, DISABLED_TheFormWithTwoRecipientsAndTheQueueWithUploadRows)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An unset variable reads as an empty string. The test stops here, as an empty folder would
    // put the pictures in the working directory.
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" }, { "object", screenshotPerson() } });

    HeskUploadVideoWindowController window;
    // An empty highlight list still counts as a list, so the overlay and drawings boxes are
    // enabled in the picture; std::nullopt would disable them.
    window.present(
        HeskUploadVideo { PlayerItem::create(MediaFixtures::mp4WithAudio()), nullptr, SubVideoHighlight::List() },
        QStringLiteral("Goals (3)"), {});
    HeskUploadVideoViewController& form = *window.uploadViewController();
    ASSERT_TRUE(waitUntil([&] { return window.window()->isVisible(); }));
    form.descriptionText()->setText(QStringLiteral("Set pieces of the second half"));
    // Entry 0 is the organisation itself, shown as "/", so 2 is the second of its two folders.
    form.folderPopUp()->setCurrentIndex(2);
    form.usersAndGroups()->setCurrentCell(0, 1);
    form.selectedUserOrGroup();
    // The first choice has left the table, so four of the five recipients remain and row 3 is the
    // last of them.
    form.usersAndGroups()->setCurrentCell(3, 1);
    form.selectedUserOrGroup();
    // Layout and painting are driven by events, so the loop runs for a while before the grab.
    spinEventLoop(300);
    EXPECT_TRUE(window.window()->grab().save(QDir(folder).filePath(QStringLiteral("upload-video-form.png"))));

    // The queue: one upload done, one streaming (its data held by the service).
    std::atomic<bool> released { false };
    // The handler refers to `released`, which is declared first and so outlives the service. The
    // body size tells the two rows apart: the 4000 bytes of the first stay under 5000 and are
    // answered at once, while the 80000 of the second are held.
    FakeHeskService service([&](const Request& request) {
        if (request.target == QLatin1String("/upload/data") && request.header("x-hash") != std::nullopt
            && request.body.size() > 5000) {
            // The limit ends the wait even when a failed assertion leaves the test before
            // `released` is set.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!released && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Response { 200, "application/json", "{}" };
    });
    // The route and the queue window are set up before the first row is made, since a row starts
    // its work without a further call.
    route(service);
    ExportWindowController::install();
    const auto done = makeRow(QByteArray(4000, 'a'), heskUploadMeta(QStringLiteral("Goals (3)")));
    // Waiting here brings the first row to its finished state before the second one exists.
    ASSERT_TRUE(waitUntil([&] { return done->done; }));
    const auto streaming = makeRow(QByteArray(80000, 'b'), heskUploadMeta(QStringLiteral("Pressing")));
    // shared() is part of the condition because the pointer is used without a check below.
    ASSERT_TRUE(waitUntil([&] { return ExportWindowController::shared() && streaming->progressPercentage() > 0; }));
    ExportWindowController* queue = ExportWindowController::shared();
    queue->resize(760, 240);
    spinEventLoop(300);
    EXPECT_TRUE(queue->grab().save(QDir(folder).filePath(QStringLiteral("upload-queue.png"))));
    released = true;
    // The service is a local and ends with this function, so the held upload has to finish while
    // it can still be answered.
    ASSERT_TRUE(waitUntil([&] { return streaming->done; }));
}

TEST_F(HeskUploadScreenshots, DISABLED_TheProjectFormWithPermissions)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    // Browse is granted to each member and the listed rights are added to it: Zoe ends up with
    // browse, read, edit and remove, Mia with browse and read.
    const auto member = [](const char* id, const char* first, const char* last, const char* title,
                            std::initializer_list<const char*> granted) {
        QJsonObject projects { { "browse", true } };
        for (const char* right : granted)
            projects.insert(QString::fromLatin1(right), true);
        return QJsonObject { { "_id", id }, { "firstName", first }, { "lastName", last },
            { "email", QStringLiteral("%1@example.test").arg(QString::fromLatin1(first).toLower()) },
            { "title", title }, { "security", QJsonObject { { "projects", projects } } } };
    };
    // The ids in the groups' users lists refer to the members further down: 7 and 8 belong to the
    // staff, 9 to the players. Both sides have to change together.
    const QJsonObject organisation { { "_id", "organisations/12" }, { "name", "FC Harbour" }, { "analyser", true },
        { "upload", true },
        { "folders", QJsonArray { QJsonObject { { "_id", "filesFolders/4" }, { "name", "First team" } } } },
        { "groups",
            QJsonArray { QJsonObject { { "_id", "groups/2" }, { "name", "Coaching staff" }, { "type", "permissions" },
                             { "users", QJsonArray { "users/7", "users/8" } },
                             { "permissions", QJsonObject { { "read", true }, { "edit", true }, { "download", true } } } },
                QJsonObject { { "_id", "groups/3" }, { "name", "Players" }, { "type", "permissions" },
                    { "users", QJsonArray { "users/9" } },
                    { "permissions", QJsonObject { { "read", true }, { "playlistsSelf", true } } } } } },
        { "users",
            QJsonArray { member("users/7", "Zoe", "Berg", "Head coach", { "read", "edit", "remove" }),
                member("users/8", "Bo", "Ek", "Analyst", { "read", "edit" }),
                member("users/9", "Mia", "Sund", "Player", { "read" }) } } };
    HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" },
        { "object",
            QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                { "email", "ada@example.test" }, { "organisations", QJsonArray { organisation } } } } });

    HeskUploadProjectWindowController window;
    window.present(HeskUploadProject { { PlayerItem::create(MediaFixtures::mp4WithAudio()), nullptr, std::nullopt },
                       nullptr, {} },
        QStringLiteral("Harbour - Northside"));
    HeskUploadProjectViewController& form = *window.uploadViewController();
    ASSERT_TRUE(waitUntil([&] { return window.window()->isVisible(); }));
    window.window()->resize(860, 720);
    form.explicitPermissionsBox()->setChecked(true);
    form.descriptionText()->setText(QStringLiteral("League match, both halves"));
    form.folderPopUp()->setCurrentIndex(1);
    form.groups()->setCurrentCell(0, 1);
    form.selectedGroup();
    form.groups()->setCurrentCell(0, 1);
    spinEventLoop(300);
    EXPECT_TRUE(window.window()->grab().save(QDir(folder).filePath(QStringLiteral("upload-project-form.png"))));
}

} // namespace
