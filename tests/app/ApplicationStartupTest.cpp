/*
 * Takes an AppDelegate through launching, asking for the general conditions, showing the start
 * window and quitting, and checks the order of the steps as well as their results. The fixture
 * gives each test fresh defaults, records the internal log lines, and passes each alert to the
 * test's own answer function. A test sets answer before the step that raises the alert, since the
 * alert is answered while that step runs. Delegates are locals of the test body, so they are gone
 * before TearDown removes the responder and the recorder. Window places and accepted conditions
 * pass from one object to the next through the shared defaults.
 */
#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/PreferencesGeneralViewController.h"
#include "app/ui/PreferencesWindowController.h"
#include "app/ui/RecentDocumentItem.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "platform/Document.h"
#include "platform/ModalResponse.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "video/MainVideo.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/KeyMonitor.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <tuple>

namespace {

// The internal log lines written while a test runs.
QStringList& loggedLines()
{
    // Made on first use and kept for the whole program. It is read and changed only while logMutex
    // is held.
    static QStringList lines;
    return lines;
}
// Qt calls the message handler on whichever thread logs, so the recorded lines need a lock.
std::mutex logMutex;
QtMessageHandler previousHandler = nullptr;

// Qt takes a plain function pointer as handler, which cannot capture a fixture, so the lines live
// outside it. Messages of the "internal" category are recorded and go no further; others,
// including those without a category, pass to the handler that was installed before, if there was
// one.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("internal")) {
        std::lock_guard lock(logMutex);
        loggedLines().append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

struct Launch : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    // Decides how an alert is answered. While it is empty, the responder only notes the text and
    // calls failIfLeftOpen, and presses no button.
    std::function<void(SkinnedAlert&)> answer;
    QStringList alertTexts;

    void SetUp() override
    {
        endSharedDocumentController();
        // The test's defaults must be in place before the values below are registered and set, or
        // these would go to the program's ordinary defaults.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        // No update check leaves the machine.
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        {
            // Emptied before the recorder is installed, so the log holds nothing from an earlier
            // test and the first match of a step belongs to this launch.
            std::lock_guard lock(logMutex);
            loggedLines().clear();
        }
        previousHandler = qInstallMessageHandler(recordMessage);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            // The text is noted before the answer runs, because the answer usually closes the
            // alert.
            alertTexts.append(alert.text());
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must not outlast it.
        SkinnedAlert::setTestResponder({});
        qInstallMessageHandler(previousHandler);
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Returns a copy made under the lock, so a test can search it while other threads go on
    // logging.
    static QStringList lines()
    {
        std::lock_guard lock(logMutex);
        return loggedLines();
    }
    // Gives the first line that contains the text, or -1 when none does. The order check relies on
    // -1 being too small to pass.
    static qsizetype lineIndex(const QStringList& lines, const QString& text)
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(text))
                return i;
        }
        return -1;
    }
    // Null when the alert's accessory view is not the conditions view, so a test can also tell
    // which alert it was given.
    static GeneralConditionsViewController* conditionsOf(SkinnedAlert& alert)
    {
        return qobject_cast<GeneralConditionsViewController*>(alert.accessoryView());
    }
    // Stores the acceptance before a launch, so that applicationWillFinishLaunching asks no
    // question in tests that set no answer for it.
    void acceptConditions()
    {
        Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion, qint64(1));
    }
};

} // namespace

TEST_F(Launch, componentsStartInOrderAndTheSplashFollowsTheConditions)
{
    bool splashHiddenDuringQuestion = false;
    answer = [&](SkinnedAlert& alert) {
        // The delegate is declared further down, so the answer reaches it through shared(). This
        // runs in the middle of applicationWillFinishLaunching, the only moment at which the
        // window's state during the question can be seen.
        auto* splash = AppDelegate::shared()->splashWindowController()->window();
        splashHiddenDuringQuestion = !splash->isVisible();
        // Continue stays disabled until the box is ticked, so this must come before the button.
        conditionsOf(alert)->accepted()->setChecked(true);
        alert.pressButton(0);
    };
    AppDelegate delegate;
    // Both classes give the same object, so code that knows only the general controller still
    // reaches the application's own.
    EXPECT_EQ(QorlDocumentController::shared(), &DocumentController::shared());
    EXPECT_TRUE(delegate.keyMonitor()->isInstalled());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    delegate.applicationDidFinishLaunching();
    QWidget* splash = delegate.splashWindowController()->window();
    EXPECT_EQ(QorlDocumentController::shared()->splashWindow(), splash);
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));
    EXPECT_TRUE(splashHiddenDuringQuestion);

    const QStringList log = lines();
    const QStringList order = {
        "init() :: KeyMonitor",
        "init() :: QorlDocumentController",
        "init() :: Preferences.defaults",
        "init() :: Appearance",
        "init() :: CoreDataController",
        "SplashWindowController :: windowDidLoad()",
        "applicationWillFinishLaunching(_:)",
        "GeneralConditionsViewController :: viewDidLoad()",
        "applicationDidFinishLaunching(_:)",
        // Shown on the main queue, once launching has finished.
        "SplashViewController :: viewDidAppear()",
    };
    qsizetype previous = -1;
    for (const QString& step : order) {
        // A step must first appear later than all steps before it. With steps found at 0, 3 and 2,
        // the third fails because 2 is not above 3, and the maximum keeps 3 for the next
        // comparison. A missing step gives -1, which fails even as the first one, since previous
        // starts at -1.
        const qsizetype index = lineIndex(log, step);
        EXPECT_GT(index, previous) << step.toStdString() << " out of order in\n" << log.join('\n').toStdString();
        previous = std::max(previous, index);
    }
    EXPECT_EQ(alertTexts.size(), 1);
    // Accepted once, the next launch asks nothing.
    EXPECT_EQ(GeneralConditionsViewController::askAcceptance(false), GeneralConditionsViewController::Answer::notAsked);
    EXPECT_EQ(alertTexts.size(), 1);
}

TEST_F(Launch, decliningTheConditionsEndsTheLaunchWithoutTheSplash)
{
    // Button 1 is Quit, pressed here with the box left unticked.
    answer = [](SkinnedAlert& alert) { alert.pressButton(1); };
    AppDelegate delegate;
    EXPECT_FALSE(delegate.applicationWillFinishLaunching());
    // In an accepted launch the start window appears from the event loop after this same call, so
    // the loop must run for a while before a hidden window proves anything.
    spinEventLoop(20);
    EXPECT_FALSE(delegate.splashWindowController()->window()->isVisible());
    EXPECT_FALSE(GeneralConditionsViewController::hasAccepted());
}

TEST_F(Launch, generalConditionsGate)
{
    using Answer = GeneralConditionsViewController::Answer;
    // One round of the question: what is stored before, what the user does, and what must be
    // returned and stored afterwards.
    struct Case {
        const char* name;
        // Empty stands for a first launch with neither version nor date stored. A value is stored
        // together with a fixed old date.
        std::optional<qint64> storedVersion;
        // True asks even when the conditions are already accepted, as the menu command does.
        bool force;
        bool tick; // the box's state when the button is pressed
        int button;
        Answer expected;
        bool storedAfter; // version 1 stored afterwards
    };
    // Button 0 continues and button 1 quits. Quit in a forced question has two meanings: with the
    // box ticked the acceptance stays and the answer is kept, with it unticked the acceptance is
    // withdrawn and the answer is quit. On a first launch, quitting with a ticked box still stores
    // nothing.
    const Case cases[] = {
        { "fresh: tick and continue", std::nullopt, false, true, 0, Answer::accepted, true },
        { "fresh: quit unticked", std::nullopt, false, false, 1, Answer::quit, false },
        { "fresh: quit ticked stores nothing", std::nullopt, false, true, 1, Answer::quit, false },
        { "newer version counts as not accepted", 2, false, true, 0, Answer::accepted, true },
        { "menu: continue keeps the acceptance", 1, true, true, 0, Answer::accepted, true },
        { "menu: quit ticked changes nothing", 1, true, true, 1, Answer::kept, true },
        { "menu: untick and quit withdraws", 1, true, false, 1, Answer::quit, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one set of defaults, so both keys are removed or the acceptance of one
        // row would carry over into the next.
        defaults->removeObject("acceptedGeneralConditionsVersion");
        defaults->removeObject("acceptedGeneralConditionsDate");
        if (c.storedVersion) {
            Preferences::set("acceptedGeneralConditionsVersion", *c.storedVersion);
            // A fixed date in the past can be told from one written now, which lets the check
            // below see whether the first acceptance was overwritten.
            Preferences::set("acceptedGeneralConditionsDate", QStringLiteral("2024-03-05 14.07.09"));
        }
        bool continueEnabledAtStart = false;
        bool startedTicked = false;
        answer = [&](SkinnedAlert& alert) {
            auto* conditions = conditionsOf(alert);
            ASSERT_TRUE(conditions);
            startedTicked = conditions->accepted()->isChecked();
            continueEnabledAtStart = alert.alertButtons().at(0)->isEnabled();
            conditions->accepted()->setChecked(c.tick);
            // The button follows the box at once, in both directions: the forced rows start
            // enabled and the last of them unticks.
            EXPECT_EQ(alert.alertButtons().at(0)->isEnabled(), c.tick);
            alert.pressButton(c.button);
        };
        EXPECT_EQ(GeneralConditionsViewController::askAcceptance(c.force), c.expected);
        // In this table the forced rows are those with version 1 stored, so they start ticked and
        // with Continue enabled. The row with version 2 is not forced and starts unticked, like a
        // first launch.
        EXPECT_EQ(startedTicked, c.force);
        EXPECT_EQ(continueEnabledAtStart, c.force);
        EXPECT_EQ(GeneralConditionsViewController::hasAccepted(), c.storedAfter);
        // The date goes with the acceptance: it is gone after a withdrawal, unchanged after a
        // forced question, and written anew otherwise. The new one depends on the clock, so only
        // its form is checked.
        const QString date = Preferences::getString("acceptedGeneralConditionsDate", QString());
        if (!c.storedAfter)
            EXPECT_TRUE(date.isEmpty());
        else if (c.force)
            EXPECT_EQ(date, "2024-03-05 14.07.09"); // the first acceptance stays
        else
            EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}$").match(date).hasMatch())
                << date.toStdString();
    }
}

TEST_F(Launch, splashListsTheRecentDocumentsThatStillExist)
{
    acceptConditions();
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    // Symbolic links in the temporary path are resolved here, so that paths compared as text below
    // have one spelling.
    QDir folder(QDir(temporary.path()).canonicalPath());
    // Projects are folders, while the highlight scheme below is a single file. The list must take
    // both as existing documents.
    ASSERT_TRUE(folder.mkpath("Match.final.Qorlproject"));
    ASSERT_TRUE(folder.mkpath("Gone.Qorlproject"));
    QFile scheme(folder.filePath("Board.Qorlhighlightscheme"));
    ASSERT_TRUE(scheme.open(QIODevice::WriteOnly));
    scheme.close();
    auto& controller = DocumentController::shared();
    controller.clearRecentDocuments();
    // Noted from oldest to newest, as the list shows the newest first: Gone, Match, Board is
    // expected back as Board, Match.
    controller.noteNewRecentDocumentUrl(folder.filePath("Gone.Qorlproject"));
    controller.noteNewRecentDocumentUrl(folder.filePath("Match.final.Qorlproject"));
    controller.noteNewRecentDocumentUrl(folder.filePath("Board.Qorlhighlightscheme"));
    // Removed only after it was noted, so it is the list's own check for existence that must drop
    // it.
    ASSERT_TRUE(QDir(folder.filePath("Gone.Qorlproject")).removeRecursively());

    SplashViewController* splash = delegate.splashWindowController()->contentViewController();
    // Hidden first, so that showWindow is a fresh opening even if the launch has already shown the
    // window.
    delegate.splashWindowController()->window()->hide();
    delegate.splashWindowController()->showWindow();
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));
    EXPECT_EQ(splash->recentDocumentURLs(),
        QStringList({ folder.filePath("Board.Qorlhighlightscheme"), folder.filePath("Match.final.Qorlproject") }));
    ASSERT_EQ(splash->tableView()->count(), 2);
    EXPECT_EQ(splash->tableView()->item(0)->sizeHint().height(), SplashViewController::rowHeight);
    RecentDocumentItem* board = splash->itemAt(0);
    RecentDocumentItem* match = splash->itemAt(1);
    ASSERT_TRUE(board && match);
    EXPECT_EQ(board->imageName(), "Qorl_highlightscheme");
    EXPECT_EQ(board->documentName()->text(), "Board");
    EXPECT_EQ(match->imageName(), "Qorl_project");
    // The name ends at the first dot, so Match.final.Qorlproject reads "Match", while the icon
    // still goes by the last ending.
    EXPECT_EQ(match->documentName()->text(), "Match");
    // folderText drops the file name, so x only stands for some file in the folder and need not
    // exist.
    EXPECT_EQ(match->documentPath()->text(), RecentDocumentItem::folderText(folder.filePath("x")));
    EXPECT_EQ(splash->itemAt(2), nullptr);
    EXPECT_TRUE(splash->versionLabel()->text().startsWith("Version "));

    // The list is read afresh each time the window opens.
    controller.clearRecentDocuments();
    delegate.splashWindowController()->window()->hide();
    delegate.splashWindowController()->showWindow();
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));
    EXPECT_EQ(splash->tableView()->count(), 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the documents can be checked straight away.
    QApplication::sendEvent(splash->tableView(), &enter); // nothing selected, nothing happens
    EXPECT_TRUE(controller.documents().empty());
}

TEST(RecentDocumentItem, namesAndIconsByExtension)
{
    // An ending that is not known falls back to the project icon, as the last row shows.
    const std::pair<const char*, const char*> cases[][1] = {
        { { "/p/Weekly.Qorlreport", "Qorl_report" } },
        { { "/p/All.QorlmultiProjectReport", "Qorl_multiprojectreport" } },
        { { "/p/List.Qorlstandaloneplaylist", "Qorl_standalone" } },
        { { "/p/Odd.unknown", "Qorl_project" } },
    };
    for (const auto& row : cases) {
        EXPECT_EQ(RecentDocumentItem::imageNameForExtension(QFileInfo(row[0].first).suffix()), row[0].second);
    }
    EXPECT_EQ(RecentDocumentItem::displayName("/p/Weekly.Qorlreport"), "Weekly");
    EXPECT_EQ(RecentDocumentItem::folderText(QDir::homePath() + "/Matches/A.Qorlproject"), "~/Matches");
}

namespace {
// A document that says no to closing, as an edited project whose user pressed Cancel does.
class RefusingDocument : public Document {
public:
    // Can be changed during a test, so the same document first blocks quitting and later lets it
    // pass.
    bool refuse = true;
    void canClose(std::function<void(bool)> completion) override { completion(!refuse); }
};

// Stands for a queued transfer and does no work of its own, it only notes that it was cancelled.
// The flag is atomic so that it can be set on one thread and read on another.
class WaitingJob : public SerialGroupElement {
public:
    std::atomic<bool> cancelled = false;
    void cancel() override { cancelled = true; }
};
} // namespace

TEST_F(Launch, quittingAsksWhatRunsAndDocumentsAndRepliesOnce)
{
    acceptConditions();
    // Both delegates hold callbacks that write to this vector, so it is declared before them and
    // outlives them.
    std::vector<bool> replies;
    {
        // Nothing open or queued: terminates after the queued reply.
        AppDelegate delegate;
        ASSERT_TRUE(delegate.applicationWillFinishLaunching());
        // The reply is collected here in place of ending the application, so the test program runs
        // on after a reply of true.
        delegate.setTerminationReply([&](bool terminate) { replies.push_back(terminate); });
        // However quitting is asked for, it reaches the application as a Quit event.
        QEvent quit(QEvent::Quit);
        // The event is handled before sendEvent returns. The delegate is therefore terminating at
        // once, while its reply is still queued and replies is empty until the event loop runs.
        QCoreApplication::sendEvent(qApp, &quit);
        EXPECT_TRUE(delegate.isTerminating());
        EXPECT_TRUE(replies.empty());
        ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
        EXPECT_EQ(replies, std::vector<bool>({ true }));
        EXPECT_GE(lineIndex(lines(), "Terminate Later :: applicationShouldTerminate(_:)"), 0);
    }

    // The first delegate stays terminating after its reply, so the remaining cases need a new one.
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    delegate.setTerminationReply([&](bool terminate) { replies.push_back(terminate); });
    // A document that refuses to close keeps the application, and a later quit asks again.
    replies.clear();
    auto document = std::make_shared<RefusingDocument>();
    DocumentController::shared().addDocument(document);
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies, std::vector<bool>({ false }));
    // A refusal ends the attempt, otherwise the later quits would find the delegate still
    // terminating.
    EXPECT_FALSE(delegate.isTerminating());
    // From here on the document no longer objects, so the replies below depend only on the answer
    // to the alert.
    document->refuse = false;

    // A queued transfer asks first: "No" keeps the job, "Yes" cancels it.
    SerialGroup upload;
    auto job = std::make_shared<WaitingJob>();
    upload.add(job);
    // The job must be counted before quitting is asked for, or the delegate could find an empty
    // queue and ask nothing.
    ASSERT_TRUE(waitUntil([&] { return upload.count() == 1; }));
    delegate.setTransferQueue(AppDelegate::TransferQueue::cloudUpload, &upload);
    // The order matters. Button 1 says no and leaves both job and delegate running, so button 0
    // can then be tried on the same job. The other way round, the queue would be empty and no
    // second alert would come.
    for (int button : { 1, 0 }) {
        replies.clear();
        alertTexts.clear();
        answer = [button](SkinnedAlert& alert) { alert.pressButton(button); };
        delegate.applicationShouldTerminate();
        ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
        ASSERT_EQ(alertTexts.size(), 1);
        EXPECT_TRUE(alertTexts[0].startsWith("There are still videos being exported"));
        // With button 1 the reply, the cancelled flag and isTerminating are all false, with button
        // 0 all are true.
        EXPECT_EQ(replies.front(), button == 0);
        EXPECT_EQ(job->cancelled.load(), button == 0);
        EXPECT_EQ(delegate.isTerminating(), button == 0);
    }
    EXPECT_EQ(upload.count(), 0u);
    EXPECT_TRUE(DocumentController::shared().documents().empty());
    // The delegate was given a bare pointer to the queue, and the queue is destroyed first because
    // it was declared later, so it is taken back here.
    delegate.setTransferQueue(AppDelegate::TransferQueue::cloudUpload, nullptr);
}

TEST_F(Launch, quittingWhileRecordingAsksOnlyAboutTheCaptureAndWaitsForItToEnd)
{
    acceptConditions();
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    std::vector<bool> replies;
    delegate.setTerminationReply([&](bool terminate) { replies.push_back(terminate); });
    auto project = std::make_shared<ProjectDocument>();
    DocumentController::shared().addDocument(project);
    // Puts the video in the recording state by hand, with no capture device involved.
    project->mainVideo()->didStartRecording();
    SerialGroup exports;
    auto job = std::make_shared<WaitingJob>();
    exports.add(job);
    // The queued export gives the delegate a second reason to ask, so the single alert checked
    // below shows that the capture question replaces the export question.
    delegate.setTransferQueue(AppDelegate::TransferQueue::normalExport, &exports);

    answer = [](SkinnedAlert& alert) { alert.pressButton(1); };
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies, std::vector<bool>({ false }));
    EXPECT_EQ(alertTexts, QStringList({ "Are you sure you want to stop capturing?" }));
    // Saying no leaves the recording running, which the second attempt below depends on.
    EXPECT_TRUE(project->mainVideo()->recording());

    replies.clear();
    alertTexts.clear();
    bool stopAnswered = false;
    answer = [&](SkinnedAlert& alert) {
        alert.pressButton(0);
        // No reply comes until the recording has ended, so the test needs this flag to know that
        // the question was answered.
        stopAnswered = true;
    };
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return stopAnswered; }));
    // Gives a reply sent too early the time to arrive, so that the empty list below means the
    // delegate is really waiting.
    spinEventLoop(100);
    EXPECT_TRUE(replies.empty()); // still finishing the recording
    // The capture engine reports the end of the recording later.
    project->mainVideo()->didStopRecording();
    ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies, std::vector<bool>({ true }));
    EXPECT_EQ(alertTexts.size(), 1);
    EXPECT_FALSE(project->mainVideo()->recording());
    EXPECT_FALSE(job->cancelled.load()); // the export queue is left as it is
    // The queue is destroyed before the delegate, so the delegate must let go of it first.
    delegate.setTransferQueue(AppDelegate::TransferQueue::normalExport, nullptr);
}

TEST_F(Launch, preferencesCommandMakesTheWindowOnceAndTheSkinChoiceReskinsAtOnce)
{
    acceptConditions();
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    // The delegate registers itself as the shared receiver of application commands, which lets
    // widgets reach it without knowing its class.
    EXPECT_EQ(ApplicationCommands::shared(), &delegate);
    // The window is made on first use, so there is no controller before the button is clicked.
    EXPECT_EQ(delegate.preferencesWindowController(), nullptr);
    SplashViewController* splash = delegate.splashWindowController()->contentViewController();
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));
    splash->preferencesButton()->click();
    PreferencesWindowController* preferences = delegate.preferencesWindowController();
    ASSERT_NE(preferences, nullptr);
    ASSERT_TRUE(waitUntil([&] { return preferences->window()->isVisible(); }));

    auto* general
        = qobject_cast<PreferencesGeneralViewController*>(preferences->pane(PreferencesWindowController::generalPane));
    general->skin()->setCurrentIndex(1);
    // A combo box emits activated only when a user chooses an item, not when code sets the index,
    // so the signal is sent by hand. Index 1 is the light skin.
    emit general->skin()->activated(1);
    EXPECT_EQ(Appearance::shared().skin(), Appearance::Skin::light);

    preferences->window()->close();
    ASSERT_TRUE(waitUntil([&] { return !preferences->window()->isVisible(); }));
    delegate.showPreferencesWindow();
    EXPECT_EQ(delegate.preferencesWindowController(), preferences);
    ASSERT_TRUE(waitUntil([&] { return preferences->window()->isVisible(); }));
    // The closed window was kept, and its pane still shows the skin chosen before.
    EXPECT_EQ(general->skin()->currentIndex(), 1);
    // The skin belongs to the whole program and TearDown does not reset it, so dark is put back
    // for the tests that follow.
    Appearance::shared().applySkin(QStringLiteral("Dark"));
}

// The start window opens in the middle of the screen, at its full size, until the analyst moves it, and then where
// it was left: a place the window manager passes through while framing it is not kept.
TEST_F(Launch, theStartWindowKeepsOnlyAPlaceTheAnalystMovedItTo)
{
    // Gives the top left corner at which the window's centre meets the screen's. On a free area of
    // 1920 by 1080 the centre is 959, 539, a window of 800 by 600 has its own at 399, 299, and the
    // corner is 560, 240.
    const auto middle = [](QWidget* window) {
        return window->screen()->availableGeometry().center() - window->rect().center();
    };
    {
        // Each block makes and destroys one controller, like one run of the application. What a
        // block leaves behind reaches the next through the test's defaults.
        SplashWindowController splash;
        splash.showWindow();
        ASSERT_TRUE(waitUntil([&] { return splash.window()->isVisible(); }));
        EXPECT_EQ(splash.window()->pos(), middle(splash.window()));
        // Moves the window from code with no mouse involved, as a window manager might. The events
        // are processed before the controller goes, so it has had its chance to react to the move.
        splash.window()->move(0, 0);
        QCoreApplication::processEvents();
    }
    QPoint left;
    {
        SplashWindowController splash;
        // Checked before showing, so this is the place chosen by the constructor: the middle
        // again, not the corner of the move above.
        EXPECT_EQ(splash.window()->pos(), middle(splash.window()));
        splash.showWindow();
        ASSERT_TRUE(waitUntil([&] { return splash.window()->isVisible(); }));
        QWidget* window = splash.window();
        const QPoint before = window->pos();
        // Kept in screen coordinates, which stay fixed while the window itself moves during the
        // drag.
        const QPoint from = window->mapToGlobal(QPoint(5, 5));
        const auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            // The local position is worked out anew for each event, because the window has moved
            // under the pointer since the one before. The buttons are those held after the event,
            // so the release passes none.
            QMouseEvent event(type, window->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from - QPoint(20, 10), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from - QPoint(20, 10), Qt::NoButton);
        // The window follows the pointer exactly, so 20 to the left and 10 up moves its corner by
        // the same amount. This is the place the next controller must restore.
        left = window->pos();
        EXPECT_EQ(left, before - QPoint(20, 10));
    }
    {
        SplashWindowController splash;
        EXPECT_EQ(splash.window()->pos(), left);
        // Dragged half off the screen, it opens all in view the next time.
        splash.showWindow();
        ASSERT_TRUE(waitUntil([&] { return splash.window()->isVisible(); }));
        QWidget* window = splash.window();
        const QPoint from = window->mapToGlobal(QPoint(5, 5));
        // A drag of 400 to the right and 300 down with the same three events, meant to push the
        // window over the edge of the screen.
        for (const auto& [type, at, buttons] : { std::tuple { QEvent::MouseButtonPress, from, Qt::LeftButton },
                 std::tuple { QEvent::MouseMove, from + QPoint(400, 300), Qt::LeftButton },
                 std::tuple { QEvent::MouseButtonRelease, from + QPoint(400, 300), Qt::NoButton } }) {
            QMouseEvent event(type, window->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
        // The last check proves nothing unless the window really reaches outside the free area, so
        // the test stops here if it does not.
        ASSERT_FALSE(window->screen()->availableGeometry().contains(window->geometry()));
    }
    SplashWindowController splash;
    // The stored place is brought back into view while the controller is made, before the window
    // is shown.
    EXPECT_TRUE(splash.window()->screen()->availableGeometry().contains(splash.window()->geometry()));
}
