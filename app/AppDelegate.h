#pragma once

#include "platform/ApplicationTermination.h"
#include "platform/UserDefaults.h"
#include "project/RecordingSession.h"
#include "widgets/ApplicationCommands.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AboutWindowController;
class AngleLayoutEditorWindowController;
class AutoUpdateWindowController;
class CombineProjectsWindowController;
class ApplicationShortcuts;
class KeyMonitor;
class PreferencesWindowController;
class QMenu;
class QSystemTrayIcon;
class ProjectDocument;
class SerialGroup;
class SessionEnd;
class SplashWindowController;

// The life of the process. The constructor prepares the application-wide services in this order: the key
// monitor, the shared document controller, the skin, the defaults of every setting, the local database and the
// legacy archive names; then it makes the splash window. applicationWillFinishLaunching follows the skin
// settings, asks once for the general conditions (declining ends the run) and shows the splash window.
//
// Quitting (a Quit event, however it was asked for) is decided here: with a project recording it asks whether
// to stop capturing, and "Yes" stops and finalises the recordings before the process ends; otherwise, with jobs
// in the export or cloud transfer queues, it asks whether to quit anyway and cancels them; then the documents'
// own close checks run (an edited project asks to save), the scratch folders are removed and the process ends.
// "No" and "Cancel" leave everything running as it was. Main thread only.
class AppDelegate : public QObject, public ApplicationCommands {
    Q_OBJECT
public:
    // The queues whose jobs keep the application from quitting without a question. Their subsystems hand them
    // over when they make them.
    enum class TransferQueue { normalExport, standaloneExport, cloudDownload, cloudUpload };

    AppDelegate();
    ~AppDelegate() override;

    // The running delegate, or null.
    static AppDelegate* shared();

    // False when the application must end here (the general conditions were declined).
    bool applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // The application was activated again: the splash window follows the open documents. Always true.
    bool applicationShouldHandleReopen();
    // Never: the splash window is the start window.
    static bool applicationShouldOpenUntitledFile() { return false; }

    // Starts the decision whether the application may end; the answer comes later through `reply`, which the
    // default form ends the event loop with. A request while a decision runs is ignored.
    void applicationShouldTerminate();
    void setTerminationReply(std::function<void(bool terminate)> reply) { m_reply = std::move(reply); }
    void applicationWillTerminate();

    // The end of the desktop session (SessionEnd): the commit-data handler and the termination signals.
    SessionEnd& sessionEnd() { return *m_sessionEnd; }
    // A project records, or a transfer queue holds a job: quitting asks first.
    bool hasWorkThatAsksBeforeQuitting() const;
    // Asks the quit's question about that work (the capture's first), changing nothing; a "Yes" also answers the
    // quit that follows.
    bool askWhetherToQuitDuringWork();

    // True from a request to terminate until it is declined; documents skip deferred clean-up meanwhile.
    bool isTerminating() const { return ApplicationTermination::isTerminating(); }

    // The preferences window, made on first use and kept for the run.
    void showPreferencesWindow() override;
    void showAngleLayoutEditor() override;
    AngleLayoutEditorWindowController* angleLayoutEditorWindowController() const
    {
        return m_angleLayoutEditorWindowController.get();
    }
    PreferencesWindowController* preferencesWindowController() const { return m_preferencesWindowController.get(); }

    void showHelp(const QString& identifier) override;
    void showAboutWindow() override;
    void showProgressWindow() override;
    void showGeneralAgreement() override;
    // Checks now; a failed check says why (the launch's check is silent).
    void showAutoUpdateWindow() override;
    // A new update window, which closes itself and says so when nothing newer is offered.
    void showUpdateWindow();
    // At launch, when the setting allows: checks, and shows the update window only for a newer build. Offline,
    // server errors and refused answers are logged only. `updateCheckFinished` follows either way.
    void offerUpdateAtLaunch();
    AboutWindowController* aboutWindowController() const { return m_aboutWindowController.get(); }

    // MARK: - Issue report (AppDelegateIssueReport.cpp)
    void reportIssue() override;
    // Offline: says so. Older than the offered build (unless skipped): offers the update first. Then the form;
    // Send with an e-mail address and an issue sends it in the background ("Sending…", then the outcome), an
    // incomplete form comes again with the texts typed. The name and e-mail address are kept either way.
    void reportIssue(
        const std::optional<QString>& issue, const std::optional<QString>& steps, bool skipVersionComparison);
    AutoUpdateWindowController* updateWindowController() const { return m_updateWindowController.get(); }

    // MARK: - Combine projects (AppDelegateCombineProjects.cpp)
    void combineProjects() override;
    void convertSportsCode(bool standalone) override;
    // The combine window with these packages, made once and reused (a shown one is closed and reset first).
    void showCombineProjects(const QStringList& urls);
    CombineProjectsWindowController* combineProjectsWindowController() const
    {
        return m_combineProjectsWindowController.get();
    }

    // The tray icon's menu, built anew each time: the open projects, the new-project commands and the export
    // queue.
    QMenu* dockMenu();
    // Null where the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    KeyMonitor* keyMonitor() const { return m_keyMonitor.get(); }
    SplashWindowController* splashWindowController() const { return m_splash.get(); }

    void setTransferQueue(TransferQueue queue, SerialGroup* group);
    // The open projects whose main video records.
    static std::vector<ProjectDocument*> recordingProjects();

    // How long quitting waits for recordings to finish before it ends anyway.
    static constexpr int recordingStopTimeoutMs = RecordingSession::stopTimeoutMs;

signals:
    void updateCheckFinished();
    // An issue report's delivery ended (its outcome alert has been answered).
    void issueReportFinished(bool delivered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askToStopCapturing();
    void askToCancelTransfers();
    bool hasQueuedTransfers() const;
    // The quit's two questions; an agreement given at the session's end answers "Yes" once.
    bool confirmStopCapturing();
    bool confirmCancelTransfers();
    void finishTermination(bool cleanUp);
    void reply(bool terminate);
    void applySkin();
    void removeSkinObservation();
    // The turn after the first window shows: what that window does not need (the database, the window icon, the
    // tray).
    void afterFirstWindow();

    std::unique_ptr<KeyMonitor> m_keyMonitor;
    std::unique_ptr<ApplicationShortcuts> m_applicationShortcuts;
    std::unique_ptr<SplashWindowController> m_splash;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::unique_ptr<AngleLayoutEditorWindowController> m_angleLayoutEditorWindowController;
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
    std::unique_ptr<AutoUpdateWindowController> m_updateWindowController;
    std::unique_ptr<CombineProjectsWindowController> m_combineProjectsWindowController;
    QSystemTrayIcon* m_trayIcon = nullptr;
    std::unique_ptr<QMenu> m_dockMenu;
    std::array<SerialGroup*, 4> m_transferQueues {};
    UserDefaults::ObservationToken m_skinObservation;
    std::function<void(bool)> m_reply;
    std::unique_ptr<SessionEnd> m_sessionEnd;
    bool m_quitAgreed = false;
    bool m_themeChangeQueued = false;
    bool m_afterFirstWindowQueued = false;
    bool m_updateOfferAfterFirstWindow = false;
};
