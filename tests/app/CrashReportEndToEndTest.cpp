// After a crash: the application killed by SIGSEGV leaves its crash file, the next launch opens the crash window
// with it, and Send delivers the file with the logs to the issue endpoint. The form's own rules (which log lines
// go, Cancel's question) are checked on the form.
#include "app/AppDelegate.h"
#include "app/ui/CrashHandlerViewController.h"
#include "app/ui/CrashHandlerWindowController.h"
#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "services/CrashHandler.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/QorlLogging.h"
#include "services/vSlack.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/ReportServer.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace {

using CrashKeys = PreferenceIdentifier::General;

struct CrashReport : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QByteArray previousState = qgetenv("XDG_STATE_HOME");
    ReportServer server;

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        qputenv("XDG_STATE_HOME", QFile::encodeName(temporary.filePath("state")));
        Preferences::set(QString::fromLatin1(vSlack::endpointKey), server.url());
        Preferences::set(QString::fromLatin1(CrashKeys::userName), "Ann Coach");
        Preferences::set(QString::fromLatin1(CrashKeys::userEmail), "ann@example.com");
    }
    void TearDown() override
    {
        qputenv("XDG_STATE_HOME", previousState);
        UserDefaults::setStandardForTesting(nullptr);
    }

    // The crash files the folder holds.
    QStringList crashFiles() const { return QDir(CrashHandler::crashFolder()).entryList({ "*.crash" }, QDir::Files); }

    // The application as a separate process in this test's folders, killed once its handler is in place.
    qint64 crashApplication()
    {
        QProcess application;
        QProcessEnvironment environment = childTestEnvironment();
        for (const char* folder : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            environment.insert(folder, temporary.filePath(QString::fromLatin1(folder).toLower()));
        environment.insert("XDG_STATE_HOME", temporary.filePath("state"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // A sanitizer's own SIGSEGV handler would report the signal in place of the application's.
        const QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "handle_segv=0");
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start(QCoreApplication::applicationDirPath() + "/../Quorlane");
        EXPECT_TRUE(application.waitForStarted(scaledMs(10000)));
        // The handler is in place once its folder exists; the general conditions' question then holds the run.
        EXPECT_TRUE(waitUntil([&] { return QDir(CrashHandler::crashFolder()).exists(); }));
        QThread::msleep(300);
        const qint64 pid = application.processId();
        ::kill(pid_t(pid), SIGSEGV);
        EXPECT_TRUE(application.waitForFinished(scaledMs(20000)));
        EXPECT_EQ(application.exitStatus(), QProcess::CrashExit);
        return pid;
    }
};

} // namespace

TEST_F(CrashReport, AKilledRunIsReportedAtTheNextLaunch)
{
    Preferences::set(QString::fromLatin1(CrashKeys::lastStartDateV2), QDateTime::currentDateTime().addSecs(-1));
    const qint64 pid = crashApplication();
    const QStringList files = crashFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Quorlane-%1-").arg(pid))) << files[0].toStdString();
    QFile written(QDir(CrashHandler::crashFolder()).filePath(files[0]));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString crashText = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(crashText.startsWith("Signal: 11 (SIGSEGV)\nVersion: ")) << crashText.toStdString();
    EXPECT_TRUE(crashText.contains("Backtrace:"));
    QThread::msleep(20);

    // The next launch: the crash window, filled from the settings, the focus in the description.
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    delegate.applicationDidFinishLaunching();
    CrashHandlerWindowController* window = CrashHandlerWindowController::shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "CrashHandler Window Controller");
    ASSERT_TRUE(waitUntil([&] { return window->window()->isVisible(); }));
    CrashHandlerViewController* form = window->contentViewController();
    EXPECT_EQ(form->resources, QStringList({ written.fileName() }));
    EXPECT_EQ(form->name()->text(), "Ann Coach");
    EXPECT_EQ(form->email()->text(), "ann@example.com");
    EXPECT_TRUE(form->sendButton()->isVisible());
    EXPECT_EQ(window->window()->focusWidget(), form->userDescription());

    QTest::keyClicks(form->userDescription(), "Tagging during capture");
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    // The window closes at once and goes with its controller.
    EXPECT_TRUE(waitUntil([&] { return !CrashHandlerWindowController::shown(); }));
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    const QJsonObject body = server.requests[0].json().object();
    EXPECT_EQ(body["crashVersion"], 2);
    EXPECT_EQ(body["comment"], "Tagging during capture");
    const QJsonArray resources = body["resources"].toArray();
    ASSERT_FALSE(resources.isEmpty());
    EXPECT_EQ(resources[0].toObject(), (QJsonObject { { "filename", files[0] }, { "content", crashText } }));

    // Offered once: the next launch shows nothing.
    CrashHandler::registerLaunch();
    EXPECT_FALSE(CrashHandlerWindowController::shown());
}

TEST_F(CrashReport, TheFormSendsTheOldestInternalLinesAndPurgesTheEarlierRuns)
{
    // Lines logged in the background wait on the store's thread; one dated before a purge but written after it
    // would stay as if from an earlier run. In the application the form's start is the run's, so no line of this
    // process is dated before it; here the program logged before, and such lines are written before each purge.
    const auto writeQueuedLines = [] {
        std::atomic<bool> written = false;
        CoreDataController::performInBackgroundOnShared([&written](CoreDataController&) { written = true; });
        return waitUntil([&] { return written.load(); });
    };
    // The log starts empty, whatever the program's earlier tests logged (its shard's cases differ by run).
    ASSERT_TRUE(writeQueuedLines());
    QorlLogging::purge(QDateTime::currentDateTime().addYears(1));
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
    for (int index = 0; index < 150; ++index)
        QorlLogging::insert(earlier.addSecs(index), "internal", QStringLiteral("line %1").arg(index));
    QorlLogging::insert(earlier, "system", "booted");
    QorlLogging::insert(earlier.addSecs(1), "system", "docked");
    QorlLogging::insert(earlier.addSecs(2), "system",
        "RemoteServer :: Black listed device with ID secret-tablet-7 tried connecting, declined access!");
    const QString crash = temporary.filePath("Quorlane-1-1.crash");
    ASSERT_TRUE(writeTestFile(crash, "Signal: 6\n"));

    CrashHandlerViewController form;
    form.resources = { crash, temporary.filePath("Quorlane-gone.crash") };
    form.startDate = QDateTime::currentDateTime();
    ASSERT_TRUE(writeQueuedLines());
    const QJsonArray attachments = CrashHandlerViewController::reportAttachments(form.resources);
    ASSERT_EQ(attachments.size(), 4);
    EXPECT_EQ(attachments[0]["content"], "Signal: 6\n");
    EXPECT_EQ(attachments[1].toObject(),
        (QJsonObject { { "filename", "Quorlane-gone.crash" }, { "content", QJsonValue::Null } }));
    EXPECT_EQ(attachments[2]["filename"], "system.log");
    const QStringList system = attachments[2]["content"].toString().split('\n');
    ASSERT_EQ(system.size(), 3);
    EXPECT_TRUE(system[2].endsWith("Black listed device with ID (left out) tried connecting, declined access!"))
        << system[2].toStdString();
    EXPECT_TRUE(system[0].endsWith("] [system] booted"));
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{4}\] \[system\] booted$)")
                    .match(system[0])
                    .hasMatch())
        << system[0].toStdString();
    const QStringList internal = attachments[3]["content"].toString().split('\n');
    ASSERT_EQ(internal.size(), 100);
    EXPECT_TRUE(internal.first().endsWith("line 0"));
    EXPECT_TRUE(internal.last().endsWith("line 99"));

    // A typed name replaces the stored one, an empty e-mail keeps it; the earlier runs' lines go once sent.
    form.show();
    EXPECT_EQ(form.attached()->text(), "Sent with the report: Quorlane-1-1.crash, Quorlane-gone.crash, the system log "
                                       "(3 lines), the program's log (100 lines). Device identities in the logs are "
                                       "left out.");
    form.name()->setText("Bo");
    form.email()->clear();
    form.send();
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(CrashKeys::userName), {}), "Bo");
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(CrashKeys::userEmail), {}), "ann@example.com");
    // Lines this run logs while sending stay; every earlier one goes.
    const QDateTime started = form.startDate;
    EXPECT_TRUE(waitUntil([&] {
        const auto left = QorlLogging::fetch("internal");
        return std::none_of(left.begin(), left.end(), [&](const QorlLogging& line) { return line.date < started; });
    }));
    EXPECT_EQ(server.requests[0].json()["resources"].toArray().size(), 4);
}

TEST_F(CrashReport, CancelAsksAndNoKeepsTheForm)
{
    CrashHandlerWindowController window;
    window.showWindow();
    CrashHandlerViewController* form = window.contentViewController();
    QTest::keyClicks(form->userDescription(), "half a sentence");
    {
        AlertAnswerer no([](const QString&, const QStringList&) { return 1; });
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(no.shown, 1);
        EXPECT_TRUE(no.texts.value(0).startsWith("Are you sure you do not want to send the crash report?"));
    }
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(form->userDescription()->toPlainText(), "half a sentence");
    {
        AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(window.window()->isVisible());
    spinEventLoop(100);
    EXPECT_TRUE(server.requests.isEmpty());

}

// A build without an endpoint says where the file is and shows the report as text, kept up to date as the fields
// are typed; "Copy and Close" puts it on the clipboard and closes, "Close" leaves the clipboard be.
TEST_F(CrashReport, WithoutAnEndpointTheFormGivesTheReportToCopy)
{
    Preferences::set(QString::fromLatin1(vSlack::endpointKey), QString());
    const QString crash = temporary.filePath("Quorlane-1-1.crash");
    ASSERT_TRUE(writeTestFile(crash, "Signal: 11 (SIGSEGV)\nBacktrace:\n"));
    for (const bool copy : { true, false }) {
        SCOPED_TRACE(copy ? "Copy and Close" : "Close");
        QGuiApplication::clipboard()->setText("before");
        CrashHandlerWindowController offline;
        CrashHandlerViewController* form = offline.contentViewController();
        form->resources = { crash };
        offline.showWindow();
        EXPECT_TRUE(form->note()->text().contains(temporary.path()));
        EXPECT_EQ(form->sendButton()->text(), "Copy and Close");
        EXPECT_TRUE(form->sendButton()->isVisible());
        EXPECT_EQ(form->cancelButton()->text(), "Close");
        ASSERT_TRUE(form->reportText()->isVisible());
        EXPECT_TRUE(form->reportText()->isReadOnly());
        QTest::keyClicks(form->userDescription(), "Tagging during capture");
        form->email()->setText("bo@example.com");
        const QString shown = form->reportText()->toPlainText();
        for (const char* part : { "Name: Ann Coach\n", "Email: bo@example.com\n", "\nOperating system: ",
                 "Description:\nTagging during capture\n", "Quorlane-1-1.crash:\nSignal: 11 (SIGSEGV)\nBacktrace:" })
            EXPECT_TRUE(shown.contains(part)) << part << " in " << shown.toStdString();
        QTest::mouseClick(copy ? form->sendButton() : form->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(offline.window()->isVisible());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copy ? shown : QString("before"));
    }
    spinEventLoop(100);
    EXPECT_TRUE(server.requests.isEmpty());
}
