/*
 * Starts the application, opens its shared windows and decides whether it may quit. The
 * constructor installs the window factories and services in a deliberate order;
 * applicationWillFinishLaunching() asks for the conditions, and work the first window can do
 * without waits for afterFirstWindow(), which eventFilter() queues. Quit events are caught there
 * too and go through applicationShouldTerminate(), which may ask about recordings or transfers,
 * then finishTermination(), which closes the documents, and finally reply(). The flag m_quitAgreed
 * carries a yes given beforehand into that path, so that the same question is not put twice.
 */
#include "app/AppDelegate.h"

#include "export/VideoCompilation.h"

#include "app/QorlDocumentController.h"
#include "app/SessionEnd.h"
#include "app/ui/AboutWindowController.h"
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "app/ui/AutoUpdateViewController.h"
#include "app/ui/AutoUpdateWindowController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/CombineProjectsWindowController.h"
#include "app/ui/CrashHandlerWindowController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/MultiProjectReportsWindowController.h"
#include "app/ui/PreferencesWindowController.h"
#include "app/ui/QuickView.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SkinnedReportWindows.h"
#include "app/ui/SplashWindowController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "app/ui/TitleSlidesWindowController.h"
#include "capture/HardwareAuthorisation.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/SystemVitals.h"
#include "cloud/HeskApi.h"
#include "cloud/HeskWindows.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "export/DockProgress.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoCompilation.h"
#include "export/ui/ExportWindowController.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "playlist/ui/PlaylistViewController.h"
#include "project/ExternalProjectLoader.h"
#include "project/MultiProjectReportWindow.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteHost.h"
#include "remote/RemoteRecordCoding.h"
#include "reports/ReportWindows.h"
#include "scheme/HighlightschemeWindows.h"
#include "scheme/ui/VariableWindowController.h"
#include "services/AnalyticsManager.h"
#include "services/Appearance.h"
#include "services/ApplicationIcon.h"
#include "services/AvailableVersion.h"
#include "services/CoreDataController.h"
#include "services/CrashHandler.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "services/SystemInformation.h"
#include "services/VersionCheck.h"
#include "video/MainVideo.h"
#include "webserver/WebHookWhiteBlackListItemDecode.h"
#include "widgets/ApplicationShortcuts.h"
#include "widgets/ColorPanelWindow.h"
#include "widgets/KeyMonitor.h"
#include "widgets/SkinnedAlerts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>
#include <QWidget>
#include <QWindow>

namespace {
// Set by the constructor and handed out by shared(); null before the first delegate exists and
// after the registered one is destroyed.
AppDelegate* runningDelegate = nullptr;
const QString terminateContext = QStringLiteral("applicationShouldTerminate(_:)");

void logStep(const QString& step)
{
    logInternal(QStringLiteral("AppDelegate"), step);
}
} // namespace

// The delegate is reachable through shared() from the first statement on, while members such as
// m_splash are still empty. Code called from here must not count on them.
AppDelegate::AppDelegate()
{
    runningDelegate = this;
    ApplicationCommands::setShared(this);
    // While this flag is set applicationShouldTerminate() returns at once, so a new delegate has
    // to begin with it cleared.
    ApplicationTermination::setTerminating(false);
    // Before anything that may need to ask the user.
    Alerts::install(std::make_unique<SkinnedAlerts>());
    HelpWindowController::installHelpButtonOpener();
    ProjectWindows::install(std::make_unique<SkinnedProjectWindows>());
    HighlightschemeWindows::install(std::make_unique<SkinnedHighlightschemeWindows>());
    ReportWindows::install(std::make_unique<SkinnedReportWindows>());
    MultiProjectLoader::install(std::make_unique<ExternalProjectLoader>());
    HeskWindows::install(std::make_unique<SkinnedHeskWindows>());
    // These three hand over a factory instead of a window: each call of the factory builds a new
    // controller and passes its ownership to the caller.
    SubVideoWindow::install([] { return std::make_unique<SubVideoWindowController>(); });
    PlaylistDocumentWindow::install([] { return std::make_unique<StandalonePlaylistWindowController>(); });
    MultiProjectReportWindow::install([] { return std::make_unique<MultiProjectReportsWindowController>(); });
    ExportWindowController::install();
    ColorPanelWindow::install();
    VariableWindowController::install();
    TitleSlidesWindowController::install();
    QuickView::install();
    CaptureDeviceSelectionWindowController::install();
    CrashHandlerWindowController::install();
    // Before any angle is played.
    VideoCompilation::installAngleCompositionBuilder();
    // Quitting asks about, and cancels, the queued exports.
    setTransferQueue(TransferQueue::normalExport, &exportSerialGroup());
    setTransferQueue(TransferQueue::standaloneExport, &standaloneExportSerialGroup());
    logStep(QStringLiteral("init() :: KeyMonitor"));
    m_keyMonitor = std::make_unique<KeyMonitor>();
    m_applicationShortcuts = std::make_unique<ApplicationShortcuts>();
    // First, so that it is the shared controller of the process.
    logStep(QStringLiteral("init() :: QorlDocumentController"));
    new QorlDocumentController(this);
    // Before anything reads a setting (the skin first): a read before it would register the table itself.
    logStep(QStringLiteral("init() :: Preferences.defaults"));
    Preferences::registerDefaults();
    logStep(QStringLiteral("init() :: Appearance"));
    Appearance::shared();
    // The cloud client reads its default zone from the settings.
    setTransferQueue(TransferQueue::cloudUpload, &HeskApi::shared().serialUploadGroup());
    setTransferQueue(TransferQueue::cloudDownload, &HeskApi::shared().serialDownloadGroup());
    logStep(QStringLiteral("init() :: CoreDataController"));
    CoreDataController::setAlertPresenter(
        [](const QString& message, AlertStyle style) { Functions::showMessage(message, style); });
    // Opened in the turn after the first window shows (eventFilter), unless someone asks for it sooner; the log
    // lines of the start wait for it.
    CoreDataController::deferSharedOpening();
    logStep(QStringLiteral("init() :: legacy class names"));
    HardwareCameraConnection::registerKeyedClass();
    NetworkCameraConnection::registerKeyedClass();
    registerRemoteRecordClasses();
    RemoteHost::registerKeyedClass();
    WebHookWhiteBlackListItemDecode::registerKeyedClass();

    // The start window; the delegate owns it for the whole run.
    m_splash = std::make_unique<SplashWindowController>();
    // The splash window hides while documents are open: closing the last window is not quitting.
    QApplication::setQuitOnLastWindowClosed(false);
    // A filter on the application object sees the events of other objects as well. That is how
    // eventFilter() notices the first exposed window, whichever one it is.
    qApp->installEventFilter(this);
    m_sessionEnd = std::make_unique<SessionEnd>(*this);
}

// The tray icon is a child of this object, and QObject deletes children only after the members are
// gone, m_dockMenu among them. Deleting it by hand keeps it from outliving its menu.
AppDelegate::~AppDelegate()
{
    // Before the menu it shows.
    delete m_trayIcon;
    m_trayIcon = nullptr;
    // The application object may already be gone when the delegate is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    removeSkinObservation();
    // A delegate made later may have registered itself meanwhile; its pointer must stay.
    if (runningDelegate == this)
        runningDelegate = nullptr;
}

AppDelegate* AppDelegate::shared()
{
    return runningDelegate;
}

// Returns false only when the user declines the general conditions. In that case the vitals, the
// update offer and the splash update are all skipped.
bool AppDelegate::applicationWillFinishLaunching()
{
    logStep(QStringLiteral("applicationWillFinishLaunching(_:)"));
    // Dropping an earlier observation first keeps a repeated call from applying the skin twice for
    // one change.
    removeSkinObservation();
    m_skinObservation = UserDefaults::standard().observe(
        QString::fromLatin1(PreferenceIdentifier::General::skin), [this](const QVariant&) { applySkin(); });

    // The splash window is hidden while the conditions are asked. The controller pointer is tested
    // here and again below, as there may be no shared controller.
    auto* controller = QorlDocumentController::shared();
    if (controller) {
        if (QWidget* splash = controller->splashWindow())
            splash->hide();
    }
    if (GeneralConditionsViewController::askAcceptance(false) == GeneralConditionsViewController::Answer::quit) {
        logStep(QStringLiteral("general conditions declined"));
        return false;
    }
    // The vitals watch memory from here on.
    SystemVitals::shared();
    // The offer is made here; its request starts once the first window is on the screen: the network thread loading
    // TLS beside that window's own libraries and plug-ins would slow it by a third.
    if (m_afterFirstWindowQueued)
        offerUpdateAtLaunch();
    else
        m_updateOfferAfterFirstWindow = true;
    // The splash was hidden above for the question, so the controller now settles again whether it
    // should show.
    if (controller)
        controller->updateSplashVisibility();
    return true;
}

// The controller is built on first use and kept, so later calls bring back the same window. The
// layout editor and the about window work the same way.
void AppDelegate::showPreferencesWindow()
{
    if (!m_preferencesWindowController)
        m_preferencesWindowController = std::make_unique<PreferencesWindowController>();
    m_preferencesWindowController->showWindow();
}

void AppDelegate::showAngleLayoutEditor()
{
    if (!m_angleLayoutEditorWindowController)
        m_angleLayoutEditorWindowController = std::make_unique<AngleLayoutEditorWindowController>();
    m_angleLayoutEditorWindowController->showWindow();
}

void AppDelegate::applicationDidFinishLaunching()
{
    logStep(QStringLiteral("applicationDidFinishLaunching(_:)"));
    // First: it renews the launch marker and offers the crash files of the previous run.
    CrashHandler::registerLaunch();
    AnalyticsManager::shared().track(AnalyticsManager::Event::applicationLaunched());
}

// Runs once, from the zero timer that eventFilter() starts at the first visible, exposed window.
void AppDelegate::afterFirstWindow()
{
    // The flag is set when the launch step ran before any window was exposed; otherwise that step
    // made the offer itself. Reading and clearing it together means the offer is made once.
    if (std::exchange(m_updateOfferAfterFirstWindow, false))
        offerUpdateAtLaunch();
    // Nothing on the first window needs the database: it opens once that window is on the screen.
    CoreDataController::shared();
    // The cameras and microphones this user may not open are told in the log (it lists the devices).
    HardwareAuthorisation().request();
    // Its SVG loads the icon engine plugin and Qt SVG; every window shown before takes it now.
    QApplication::setWindowIcon(applicationIcon());
    // The tray stands in for the dock's menu; a desktop without one has none.
    if (QSystemTrayIcon::isSystemTrayAvailable() && !m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(DockProgress::applicationIcon())), this);
        m_trayIcon->setToolTip(QStringLiteral("Quorlane"));
        // The menu has no parent, and setContextMenu() does not take ownership, so m_dockMenu has
        // to keep it alive.
        auto* menu = new QMenu;
        m_dockMenu.reset(menu);
        // Filling the menu just before it opens keeps the project list current. The separate call
        // below fills it once in advance, so that the tray never starts with an empty menu.
        connect(menu, &QMenu::aboutToShow, this, [this] { dockMenu(); });
        m_trayIcon->setContextMenu(menu);
        dockMenu();
        m_trayIcon->show();
    }
}

// An identifier that names no help type is ignored, and so is a request for which no window comes
// back.
void AppDelegate::showHelp(const QString& identifier)
{
    const auto type = HelpWindowController::fromRawValue(identifier);
    if (!type)
        return;
    if (HelpWindowController* help = HelpWindowController::show(*type))
        help->showWindow();
}

void AppDelegate::showAboutWindow()
{
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<AboutWindowController>();
    m_aboutWindowController->showWindow();
}

void AppDelegate::showProgressWindow()
{
    ExportWindowController::showAndAddRow(nullptr);
}

// The answer is not used here, unlike at launch, where declining stops the start.
void AppDelegate::showGeneralAgreement()
{
    GeneralConditionsViewController::askAcceptance(true);
}

// The check the user asked for, so each outcome shows something: the update window when the server
// was reached, otherwise a warning. The signal follows in both cases. The QPointer covers a result
// that arrives after the delegate is gone.
void AppDelegate::showAutoUpdateWindow()
{
    QPointer<AppDelegate> self(this);
    VersionCheck::run([self](const VersionCheck::Result& result) {
        if (!self)
            return;
        if (result.outcome == VersionCheck::Outcome::reached) {
            self->showUpdateWindow();
        } else {
            QString text = localized("Unable to check for updates!\n\nPlease make sure your internet connection is "
                                     "available.",
                "user tried to open auto update. But we can't connect to our server");
            // A refusal is not a connection problem, so the hint about the internet connection
            // gives way to the message that came with the result.
            if (result.outcome == VersionCheck::Outcome::refused)
                text = localized("Unable to check for updates!", "update check refused") + QStringLiteral("\n\n")
                    + result.message;
            Functions::showMessage(text, AlertStyle::warning);
        }
        emit self->updateCheckFinished();
    });
}

void AppDelegate::showUpdateWindow()
{
    // A new controller each time, in the offer's state.
    if (m_updateWindowController)
        m_updateWindowController->closeWindow();
    // Assigning destroys the previous controller, so its window is closed above while that
    // controller still exists.
    m_updateWindowController = std::make_unique<AutoUpdateWindowController>(new AutoUpdateViewController);
    m_updateWindowController->showWindowOnMain();
}

// The quiet counterpart of showAutoUpdateWindow(): a failed check or a current version shows
// nothing, and only updateCheckFinished() tells that it is over.
void AppDelegate::offerUpdateAtLaunch()
{
    // With the setting off nothing is asked of the network at all.
    if (!Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), true)) {
        // Sent from the event loop rather than from within this call, so a listener connected
        // right after the call still hears it.
        QTimer::singleShot(0, this, &AppDelegate::updateCheckFinished);
        return;
    }
    QPointer<AppDelegate> self(this);
    VersionCheck::run([self](const VersionCheck::Result& result) {
        if (!self)
            return;
        const AvailableVersion& offered = AvailableVersion::shared();
        // The setting is read a second time because the user may have switched it off while the
        // check was running.
        if (result.outcome == VersionCheck::Outcome::reached && offered.offersUpdate(buildNumber())
            && Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), true))
            self->showUpdateWindow();
        emit self->updateCheckFinished();
    });
}

// Refills the one QMenu in place, since the tray icon keeps pointing at it. With two projects open
// it holds both names, a separator, the two "new" items, another separator and the progress item.
// With none open, the first separator is left out.
QMenu* AppDelegate::dockMenu()
{
    if (!m_dockMenu)
        m_dockMenu = std::make_unique<QMenu>();
    QMenu* menu = m_dockMenu.get();
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // filling does not pile up handlers.
    menu->clear();
    menu->setTitle(localized("Quick load", "menu items loaded by AppDelegate"));
    bool listed = false;
    for (const auto& document : DocumentController::shared().documents()) {
        if (!qobject_cast<ProjectDocument*>(document.get()))
            continue;
        QAction* item = menu->addAction(document->displayName());
        item->setObjectName(QStringLiteral("openProject"));
        // A strong reference in the menu would keep a closed document alive until the next refill.
        // With a weak one, clicking its stale item does nothing.
        std::weak_ptr<Document> weak = document;
        connect(item, &QAction::triggered, this, [weak] {
            if (auto shown = weak.lock())
                shown->showWindows();
        });
        listed = true;
    }
    if (listed)
        menu->addSeparator();
    if (auto* controller = QorlDocumentController::shared()) {
        QAction* newProject = menu->addAction(localized("New project", "menu items loaded by AppDelegate"));
        newProject->setObjectName(QStringLiteral("newDocument"));
        // The controller is the context of the connection, so the handler is dropped if the
        // controller is destroyed before the menu.
        connect(newProject, &QAction::triggered, controller, [controller, newProject] {
            AnalyticsManager::shared().track(AnalyticsManager::Event::buttonClicked(
                AnalyticsManager::Action::createProject, AnalyticsManager::buttonLocation(newProject)));
            controller->newDocument();
        });
        QAction* newCapture = menu->addAction(localized("New capturing project", "menu items loaded by AppDelegate"));
        newCapture->setObjectName(QStringLiteral("startNewCapturingProject"));
        connect(newCapture, &QAction::triggered, controller, [controller, newCapture] {
            AnalyticsManager::shared().track(AnalyticsManager::Event::buttonClicked(
                AnalyticsManager::Action::startCapture, AnalyticsManager::buttonLocation(newCapture)));
            controller->startNewCapturingProject();
        });
        menu->addSeparator();
    }
    QAction* progress = menu->addAction(localized("Show video export progress", "menu items loaded by AppDelegate"));
    progress->setObjectName(QStringLiteral("showProgressWindow"));
    connect(progress, &QAction::triggered, this, &AppDelegate::showProgressWindow);
    return menu;
}

bool AppDelegate::applicationShouldHandleReopen()
{
    if (auto* controller = QorlDocumentController::shared())
        controller->updateSplashVisibility();
    return true;
}

void AppDelegate::applySkin()
{
    Appearance::shared().applySkin();
}

// Resetting the handle makes repeated calls harmless: the launch step, the end of quitting and the
// destructor can each call this without knowing about the others.
void AppDelegate::removeSkinObservation()
{
    if (m_skinObservation) {
        UserDefaults::standard().removeObserver(m_skinObservation);
        m_skinObservation = {};
    }
}

// Swallows only the Quit event sent to the application itself; whatever else it sees is passed on
// after a look.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        // Every way of quitting comes here first; the decision ends the event loop itself.
        applicationShouldTerminate();
        // Returning true keeps Qt from ending the event loop on its own. The exit() call in
        // reply() sends no Quit event, so it does not come back here.
        return true;
    }
    // A window also gets an expose event when it is hidden, hence the visibility test. The flag is
    // never cleared, so later windows do not start this work again.
    if (!m_afterFirstWindowQueued && event->type() == QEvent::Expose) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isVisible()) {
            m_afterFirstWindowQueued = true;
            // The zero timer lets the expose event finish first, so the heavier work does not hold
            // up the window's own drawing.
            QTimer::singleShot(0, this, [this] { afterFirstWindow(); });
        }
    }
    if (event->type() == QEvent::ThemeChange && !m_themeChangeQueued) {
        // Every window hears of a desktop theme change: follow it once.
        m_themeChangeQueued = true;
        // If ten windows report the same change, the first one starts this timer and the other
        // nine find the flag set, giving one refresh.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the refresh, so that a theme change arriving during it queues another
            // pass.
            m_themeChangeQueued = false;
            Appearance::shared().refreshSystemPalette();
            applySkin();
        });
    }
    return QObject::eventFilter(watched, event);
}

// The enum value is the array index. The group is borrowed, not owned, and must stay alive while
// it is registered; the code that reads the array skips null entries.
void AppDelegate::setTransferQueue(TransferQueue queue, SerialGroup* group)
{
    m_transferQueues[std::size_t(queue)] = group;
}

// Collects the projects afresh on each call, so callers can use it to poll. Other document types
// and projects without a main video are passed over. The pointers are borrowed from the open
// documents and should not be kept.
std::vector<ProjectDocument*> AppDelegate::recordingProjects()
{
    std::vector<ProjectDocument*> projects;
    for (const auto& document : DocumentController::shared().documents()) {
        auto* project = qobject_cast<ProjectDocument*>(document.get());
        if (project && project->mainVideo() && project->mainVideo()->recording())
            projects.push_back(project);
    }
    return projects;
}

// Decides nothing itself but picks the next step and starts it from a zero timer, so the Quit
// event returns before any question opens. Recordings are looked at before transfers. Further quit
// requests are ignored until reply(false) clears the terminating flag.
void AppDelegate::applicationShouldTerminate()
{
    if (ApplicationTermination::isTerminating())
        return;
    ApplicationTermination::setTerminating(true);
    if (!recordingProjects().empty()) {
        logInternal(QStringLiteral("Still capturing, asking user to respond"), terminateContext);
        QTimer::singleShot(0, this, [this] { askToStopCapturing(); });
        return;
    }
    if (hasQueuedTransfers()) {
        logInternal(QStringLiteral("Still exporting, asking user to respond"), terminateContext);
        QTimer::singleShot(0, this, [this] { askToCancelTransfers(); });
        return;
    }
    // No question is due on this path, so an agreement given earlier is dropped. Left in place, it
    // would answer the question of some later quit.
    m_quitAgreed = false;
    QTimer::singleShot(0, this, [this] { finishTermination(true); });
    logInternal(QStringLiteral("Terminate Later"), terminateContext);
}

// A queue counts as soon as its group holds one item; a queue without a group counts as empty.
bool AppDelegate::hasQueuedTransfers() const
{
    const TransferQueue checkOrder[] = { TransferQueue::normalExport, TransferQueue::cloudDownload,
        TransferQueue::cloudUpload, TransferQueue::standaloneExport };
    for (TransferQueue queue : checkOrder) {
        SerialGroup* group = m_transferQueues[std::size_t(queue)];
        if (group && group->count() > 0)
            return true;
    }
    return false;
}

// Tests the same two conditions that make applicationShouldTerminate() ask, without starting to
// quit.
bool AppDelegate::hasWorkThatAsksBeforeQuitting() const
{
    return !recordingProjects().empty() || hasQueuedTransfers();
}

// Puts the question ahead of the actual quit and remembers a yes in m_quitAgreed, where the quit
// that follows finds it. Meant for when hasWorkThatAsksBeforeQuitting() is true: without a
// recording it always asks about transfers.
bool AppDelegate::askWhetherToQuitDuringWork()
{
    const bool recording = !recordingProjects().empty();
    // The confirm methods take a set flag as the answer, so an old yes has to go before the
    // question is put.
    m_quitAgreed = false;
    m_quitAgreed = recording ? confirmStopCapturing() : confirmCancelTransfers();
    return m_quitAgreed;
}

// Uses up an earlier agreement: if m_quitAgreed is true, this returns true without a dialog and
// leaves it false, so the next call asks again.
bool AppDelegate::confirmStopCapturing()
{
    return std::exchange(m_quitAgreed, false)
        || Functions::confirm(localized("Are you sure you want to stop capturing?", "stop capture warning"));
}

// Consumes the same flag as confirmStopCapturing(), so one agreement answers one question,
// whichever of the two comes next.
bool AppDelegate::confirmCancelTransfers()
{
    return std::exchange(m_quitAgreed, false)
        || Functions::confirm(localized(
            "There are still videos being exported, downloaded or uploaded. Do you really want to quit Quorlane?",
            "on quit Qorl"));
}

// A no ends the attempt through reply(false). After a yes, quitting continues when no project
// records any more or when the time limit is reached.
void AppDelegate::askToStopCapturing()
{
    if (!confirmStopCapturing()) {
        reply(false);
        return;
    }
    // A recording ends only once its files are complete: stop every one and wait for them to finish.
    for (ProjectDocument* project : recordingProjects())
        project->mainVideo()->stopRecording();
    auto* timer = new QTimer(this);
    // The counter is shared because the handler captures by value and cannot change its own
    // copies; this way each timeout adds to the same number.
    auto waited = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, waited] {
        *waited += timer->interval();
        const bool stillRecording = !recordingProjects().empty();
        if (stillRecording && *waited < recordingStopTimeoutMs)
            return;
        // Reaching the limit does not stop the quit: it is logged, and termination goes on as it
        // does after a normal stop.
        if (stillRecording)
            logInternal(QStringLiteral("Recording did not stop in time"), terminateContext);
        timer->deleteLater();
        finishTermination(false);
    });
    // With this interval the count stands at 200 on the fourth timeout. It adds up intervals and
    // does not measure elapsed time.
    timer->start(50);
}

// After a yes, the registered groups are all told to cancel before the documents are closed.
void AppDelegate::askToCancelTransfers()
{
    if (!confirmCancelTransfers()) {
        logInternal(QStringLiteral("Terminate Cancel"), terminateContext);
        reply(false);
        return;
    }
    const TransferQueue cancelOrder[] = { TransferQueue::normalExport, TransferQueue::standaloneExport,
        TransferQueue::cloudDownload, TransferQueue::cloudUpload };
    for (TransferQueue queue : cancelOrder) {
        if (SerialGroup* group = m_transferQueues[std::size_t(queue)])
            group->cancelAll();
    }
    finishTermination(true);
}

// The last stage of each agreed quit: close the documents, hide the windows, clean up if asked,
// then reply. The path that stopped recordings passes false and skips Functions::clean(). Both
// callbacks test the QPointer, as either may run after the delegate is gone.
void AppDelegate::finishTermination(bool cleanUp)
{
    // The documents' own checks come last: an edited project asks to be saved, and Cancel keeps the application.
    QPointer<AppDelegate> self(this);
    DocumentController::shared().closeAllDocuments([self, cleanUp](bool allClosed) {
        if (!self)
            return;
        // One document that stays open is enough to call off the whole quit.
        if (!allClosed) {
            logInternal(QStringLiteral("Terminate Cancel"), terminateContext);
            self->reply(false);
            return;
        }
        // Hidden only now, when no document can object any more; earlier, a cancelled quit would
        // have left the user without windows.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        if (!cleanUp) {
            self->reply(true);
            return;
        }
        Functions::clean([self] {
            if (!self)
                return;
            self->removeSkinObservation();
            self->reply(true);
        });
    });
}

// Ends the attempt either way. A refusal clears the terminating flag, so that the next quit
// request is heard, and lets the controller show the splash window again if it should.
void AppDelegate::reply(bool terminate)
{
    if (!terminate) {
        ApplicationTermination::setTerminating(false);
        if (auto* controller = QorlDocumentController::shared())
            controller->updateSplashVisibility();
    }
    // When m_reply is set it receives the decision, yes or no, and the exit below is left to it.
    if (m_reply) {
        m_reply(terminate);
        return;
    }
    if (terminate) {
        // Called before exit(), while the event loop has not yet been told to end.
        applicationWillTerminate();
        QCoreApplication::exit(0);
    }
}

void AppDelegate::applicationWillTerminate()
{
    logStep(QStringLiteral("applicationWillTerminate(_:)"));
    AnalyticsManager::shared().track(AnalyticsManager::Event::applicationTerminated());
}
