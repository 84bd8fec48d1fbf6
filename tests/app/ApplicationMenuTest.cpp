/*
 * Drives an AppDelegate through its menus, its single windows, the making of a playlist and the
 * update check, and judges the result by the windows, documents and alerts that follow. The
 * fixture sets up fresh defaults before it makes the delegate, presses the first button of alerts
 * while noting their texts, and catches https pages. Commands are triggered by the object names of
 * their actions. Results that arrive through the event loop are awaited with waitUntil. The update
 * tests share AvailableVersion::shared(), which is therefore reset before and after each test.
 */
#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/ui/AboutViewController.h"
#include "app/ui/AboutWindowController.h"
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/AutoUpdateViewController.h"
#include "app/ui/AutoUpdateWindowController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "export/ui/ExportWindowController.h"
#include "platform/UserDefaults.h"
#include "project/PlaylistDocument.h"
#include "reports/ReportDocument.h"
#include "services/AvailableVersion.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VersionCheck.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

// Takes the pages the update window opens, in place of the browser.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // QDesktopServices finds this method by its name through the meta-object system, so it must
    // stay invokable and keep the name that SetUp passes to setUrlHandler.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

namespace {

// Lists the object names in menu order with "-" for each separator, so one comparison covers the
// commands, their order and their grouping. These are the same names by which a test finds an
// action to trigger.
QStringList itemNames(const QMenu& menu)
{
    QStringList names;
    for (QAction* action : menu.actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

struct ApplicationMenu : ::testing::Test {
    QTemporaryDir temporary;
    // The path comes from the temporary folder, so that member must be declared before this one.
    // Members are destroyed in reverse order, which also keeps the folder until the defaults are
    // gone.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QStringList alerts;
    PageCatcher pages;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        AvailableVersion::shared() = AvailableVersion();
        // Answers with the first button, so no alert waits for a user. The text is noted before
        // the button is pressed, and tests use the list to prove that an alert did or did not
        // appear.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            alert.pressButton(0);
        });
        QDesktopServices::setUrlHandler("https", &pages, "open");
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        // The delegate goes first, while the responder, the page catcher and the test defaults are
        // still in place for whatever its destruction sets off. The responder captures this
        // fixture and the URL handler points at its pages member, so both must be removed before
        // the fixture is destroyed.
        delegate.reset();
        QDesktopServices::unsetUrlHandler("https");
        AvailableVersion::shared() = AvailableVersion();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }
};

// A feed on 127.0.0.1 that answers every request with `body`.
struct StandInFeed {
    QTcpServer server;
    int requests = 0;
    explicit StandInFeed(const QByteArray& body)
    {
        // No port is given, so the system picks a free one, and url() reads it back from the
        // server.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        // The body is captured by value because the handlers run later from the event loop, when
        // the constructor's parameter no longer exists.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, body] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, body] {
                // An empty line ends the headers of an HTTP request. A read without it is neither
                // answered nor counted, so a request that arrives in pieces does not raise the
                // count early.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                    + "\r\nConnection: close\r\n\r\n" + body);
                // The socket closes only after the pending bytes are written, so the reply is not
                // cut short.
                socket->disconnectFromHost();
            });
            // Deletion is put off to the event loop because the socket is still emitting its own
            // signal here.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort()); }
};

} // namespace

TEST_F(ApplicationMenu, TheStartWindowOffersEveryApplicationCommand)
{
    SplashViewController* splash = delegate->splashWindowController()->contentViewController();
    QMenu* menu = splash->applicationMenuButton()->menu();
    ASSERT_NE(menu, nullptr);
    // Only commands whose windows exist; the three manuals are among the build's resources.
    EXPECT_EQ(itemNames(*menu),
        QStringList({ "newDocument", "startNewCapturingProject", "openHighlightschemeBuilderWindow",
            "openReportBuilder", "openMultiProjectReportBuilder", "newStandalonePlaylist", "synergyImport", "combineProjects",
            "convertSportsCodeToProject", "convertSportsCodeToStandalonePlaylist", "downloadHeskAProject",
            "openDocument", "-", "showProgressWindow", "showAngleLayoutEditor",
            "togglePresentationMode", "-", "Quorlane", "QorlRemote", "QorlWatch", "-", "showAutoUpdateWindow", "showGeneralAgreement",
            "reportIssue", "orderFrontStandardAboutPanel", "-",
            "showPreferencesWindow", "terminate" }));
    EXPECT_NE(splash->createStandalonePlaylistButton(), nullptr);
    // The start window's report button opens a new report in its designer.
    ASSERT_NE(splash->createReportButton(), nullptr);
    // The click hands back no document, so the new report is looked for among the open documents
    // until it turns up.
    splash->createReportButton()->click();
    std::shared_ptr<Document> report;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& document : QorlDocumentController::shared()->documents())
            if (std::dynamic_pointer_cast<ReportDocument>(document))
                report = document;
        return report != nullptr;
    }));
    report->close();

    // Every window's bar gets the same Help menu.
    QMenuBar bar;
    QMenu* help = ApplicationMenus::addHelpMenu(&bar);
    EXPECT_EQ(itemNames(*help),
        QStringList(
            { "Quorlane", "QorlRemote", "QorlWatch", "-", "showAutoUpdateWindow", "showGeneralAgreement", "reportIssue",
                "orderFrontStandardAboutPanel" }));

    // The ASSERT inside the lambda leaves only the lambda. A missing action is reported by name
    // and the test body goes on with its next line.
    const auto trigger = [menu](const char* name) {
        QAction* action = menu->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };

    trigger("orderFrontStandardAboutPanel");
    AboutWindowController* about = delegate->aboutWindowController();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->window()->isVisible());
    AboutViewController* content = about->contentViewController();
    EXPECT_TRUE(waitUntil([&] { return content->isViewLoaded(); }));
    EXPECT_EQ(content->versionLabel()->text(), "Version 0.0.0");
    EXPECT_EQ(content->buildLabel()->text(), "Build 0");
    EXPECT_TRUE(content->copyright()->text().contains(QString::number(QDate::currentDate().year())));
    // A range whose first and last year are equal is still written out in full.
    EXPECT_EQ(AboutViewController::rightsNotice(2017, "Maker"), "Copyright © 2017 - 2017 Maker. All rights reserved.");
    trigger("orderFrontStandardAboutPanel");
    // The second command shows the existing controller again and makes no new one.
    EXPECT_EQ(delegate->aboutWindowController(), about);

    trigger("showProgressWindow");
    ASSERT_TRUE(
        waitUntil([] { return ExportWindowController::shared() && ExportWindowController::shared()->isVisible(); }));
    // Placed in the middle of the screen, not left at its origin where panels cover it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(ExportWindowController::shared()->geometry()));
    // Centres are whole pixels, so odd sizes can round by one. A total of 2 allows one pixel
    // across and one down.
    EXPECT_LE((ExportWindowController::shared()->geometry().center() - screen.center()).manhattanLength(), 2);
    ExportWindowController::shared()->close();

    // One angle layout editor for the application, shown again by the menu.
    trigger("showAngleLayoutEditor");
    AngleLayoutEditorWindowController* layouts = delegate->angleLayoutEditorWindowController();
    ASSERT_NE(layouts, nullptr);
    EXPECT_TRUE(layouts->window()->isVisible());
    layouts->window()->close();
    trigger("showAngleLayoutEditor");
    EXPECT_EQ(delegate->angleLayoutEditorWindowController(), layouts);
    EXPECT_TRUE(layouts->window()->isVisible());
    layouts->window()->close();

    trigger("Quorlane");
    HelpWindowController* manual = HelpWindowController::openWindow(HelpType::Quorlane);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->window()->isVisible());
    manual->window()->close();
    // No menu item carries this name, so the command is called directly.
    delegate->showHelp("Nonsense");
    EXPECT_EQ(HelpWindowController::openWindow(HelpType::QorlRemote), nullptr);

    // The general conditions again, ticked: Continue changes nothing.
    trigger("showGeneralAgreement");
    // The question appears although the conditions are already accepted, because the menu command
    // forces it. The count covers the whole test, so it also shows that no earlier command raised
    // an alert.
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(GeneralConditionsViewController::hasAccepted());
}

TEST_F(ApplicationMenu, TheTrayMenuListsTheNewProjectCommandsAndTheExportQueue)
{
    QMenu* dock = delegate->dockMenu();
    EXPECT_EQ(dock->title(), "Quick load");
    EXPECT_EQ(itemNames(*dock), QStringList({ "newDocument", "startNewCapturingProject", "-", "showProgressWindow" }));
    // Built anew each time.
    EXPECT_EQ(itemNames(*delegate->dockMenu()).size(), 4);
}

TEST_F(ApplicationMenu, ANewStandalonePlaylistIsSavedAndOpened)
{
    const QString path = QDir(temporary.path()).filePath("Clips.Qorlstandaloneplaylist");
    auto made = QorlDocumentController::shared()->createStandalonePlaylist(path);
    ASSERT_TRUE(made) << made.error().localizedDescription().toStdString();
    auto* playlist = qobject_cast<PlaylistDocument*>(made->get());
    ASSERT_NE(playlist, nullptr);
    // A playlist that was just made already asks to be saved and to be cleaned up when it closes.
    EXPECT_TRUE(playlist->shouldSave());
    EXPECT_TRUE(playlist->shouldCleanupOnClose());
    EXPECT_EQ(QorlDocumentController::shared()->documentForUrl(path).get(), playlist);
    // The package's file may be written after the call returns, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(path).filePath("playlist.json")); }));
    // An open document's package is never replaced.
    EXPECT_FALSE(QorlDocumentController::shared()->createStandalonePlaylist(path));
    // The refusal above comes back as the failed result alone. It raises no alert.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

TEST_F(ApplicationMenu, TheUpdateWindowShowsTheOfferAndOpensItsPage)
{
    AvailableVersion& offered = AvailableVersion::shared();
    // The offer is filled in by hand, so this test sets up no feed. Build 4100 is above the
    // running build 0, which makes it an upgrade.
    offered.versionBuild = 4100;
    offered.versionNumber = "9.1";
    offered.versionNotes = "Faster timeline";
    offered.versionBeta = true;
    offered.versionLink = "https://example.com/download/9.1";
    offered.didOnlineCheck = true;
    delegate->showUpdateWindow();
    AutoUpdateWindowController* update = delegate->updateWindowController();
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(waitUntil([&] { return update->window()->isVisible(); }));
    auto* content = update->window()->findChild<AutoUpdateViewController*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->versionLabel()->text(), "There is an upgrade available from version 0.0.0 to version 9.1.");
    EXPECT_EQ(content->betaLabel()->text(), "BETA");
    EXPECT_EQ(content->notes()->toPlainText(), "Faster timeline");
    // The box starts unticked because the test's defaults switch the launch check off. Ticking it
    // stores the preference at once, with no button pressed.
    EXPECT_FALSE(content->autoUpdateOnLaunch()->isChecked());
    content->autoUpdateOnLaunch()->setChecked(true);
    EXPECT_TRUE(Preferences::getBool(PreferenceIdentifier::General::autoUpdates, false));
    content->installButton()->click();
    EXPECT_EQ(pages.opened, QList<QUrl>({ QUrl("https://example.com/download/9.1") }));
    // A close that was only queued by the install button would happen during this short wait, so
    // the next check proves that the window stays open until it is ignored.
    spinEventLoop(20);
    EXPECT_TRUE(update->window()->isVisible());
    content->ignoreButton()->click();
    EXPECT_FALSE(update->window()->isVisible());

    // The same build: the window closes and says so.
    offered.versionBuild = 0;
    // The running program reports build 0, so an offer of build 0 is not newer and the shared
    // offer's other values no longer matter.
    delegate->showUpdateWindow();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.front(), "No updates available, you are running the latest Quorlane version 0.0.0");
    EXPECT_FALSE(delegate->updateWindowController()->window()->isVisible());
}

TEST_F(ApplicationMenu, TheLaunchCheckShowsANewerBuildOnlyWhenAllowed)
{
    // Build 5 is above the running build 0, so this answer counts as an update.
    StandInFeed feed(R"({"build": 5, "version": "5.0", "notes": "Five"})");
    Preferences::set(QString::fromLatin1(VersionCheck::feedUrlKey), feed.url());

    // Switched off: no request at all.
    int finished = 0;
    // The signal also comes when a check makes no request or fails, so the count marks the steps:
    // 1 is switched off, 2 reaches the feed, 3 fails at launch and 4 is the user's own check.
    QObject::connect(delegate.get(), &AppDelegate::updateCheckFinished, [&] { ++finished; });
    delegate->offerUpdateAtLaunch();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(feed.requests, 0);
    // The update window is made only when there is something to show, so a null controller means
    // that nothing was offered.
    EXPECT_EQ(delegate->updateWindowController(), nullptr);

    Preferences::set(PreferenceIdentifier::General::autoUpdates, true);
    delegate->offerUpdateAtLaunch();
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    EXPECT_EQ(feed.requests, 1);
    ASSERT_NE(delegate->updateWindowController(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return delegate->updateWindowController()->window()->isVisible(); }));
    delegate->updateWindowController()->closeWindow();

    // Offline at launch: logged, nothing shown; the user's own check says why.
    Preferences::set(QString::fromLatin1(VersionCheck::feedUrlKey), QStringLiteral("http://192.0.2.1/feed"));
    // This feed is plain HTTP like the one before, but it is not on this machine. The alert
    // further down names HTTPS as the reason.
    delegate->offerUpdateAtLaunch();
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));
    EXPECT_TRUE(alerts.isEmpty());
    delegate->showAutoUpdateWindow();
    ASSERT_TRUE(waitUntil([&] { return finished == 4; }));
    // One alert after two failed checks shows that the launch check stayed silent and only the
    // user's command reported the failure.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith("Unable to check for updates!")) << alerts.front().toStdString();
    EXPECT_TRUE(alerts.front().contains("HTTPS"));
}

#include "ApplicationMenuTest.moc"
